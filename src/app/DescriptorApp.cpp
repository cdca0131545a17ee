/*
 * Parses the window program's arguments, then either prints help, the version or a usage error and
 * stops, or loads the saved drop box position, runs the main dialog with the given archive and a
 * banner, and lets ExitInstance save the position. ExitInstance tells the two ends apart by
 * m_ranMainWindow: an early end gives the status InitInstance stored, a dialog run gives 0.
 */
#include "DescriptorApp.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#include "AdBox.h"
#include "FixedPaths.h"
#include "MainDialog.h"
#include "Paths.h"
#include "StringTable.h"
#include "UiText.h"

#ifndef TARNEX_VERSION
// Fallback for a build that does not define the version.
#define TARNEX_VERSION "1.0.0.1"
#endif

namespace tarnex {
namespace {

constexpr const char* kUsage =
    "Usage: tarnex [--] [ARCHIVE]\n"
    "Collects MIDlet suite archives (JAR) in a job list and writes a JAD descriptor beside each.\n"
    "Started with an ARCHIVE, converts it at once and closes unless it failed.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

CDescriptorApp::CommandLine CDescriptorApp::ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList files;
    bool optionsEnded = false;
    // mid(1) skips the program's own name.
    for (const QString& argument : arguments.mid(1)) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(u'-')) {
            line.action = CommandLine::Action::UsageError;
            line.error = QStringLiteral("unknown option '%1'").arg(argument);
            return line;
        } else {
            files.append(argument);
        }
    }
    // Two archives are refused, as in "tarnex a.jar b.jar", even though either alone would be
    // taken.
    if (files.size() > 1) {
        line.action = CommandLine::Action::UsageError;
        line.error = QStringLiteral("one archive at most");
        return line;
    }
    // A name of a single byte is taken for no name at all.
    if (!files.isEmpty() && QFile::encodeName(files.front()).size() > 1) {
        line.file = FromNativePath(MakeAbsolute(ToNativePath(files.front())));
    }
    return line;
}

QWidget* CDescriptorApp::CreateBanner(QWidget* parent) {
    auto* banner = new CADBox(parent);
    banner->Navigate2(QUrl(Text(kTextAdUrl)));
    return banner;
}

int CDescriptorApp::InitInstance(const QStringList& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(kUsage, stdout);
            // Stored so that ExitInstance, which saves nothing after an early end, can return it.
            return m_earlyExit = 0;
        case CommandLine::Action::Version:
            std::puts("tarnex " TARNEX_VERSION);
            return m_earlyExit = 0;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "tarnex: %s\n%s", qPrintable(line.error), kUsage);
            return m_earlyExit = 2;
        case CommandLine::Action::Start:
            break;
    }
    m_position = LoadPosition(PositionFilePath());
    m_ranMainWindow = true;
    CMainDialog dialog(m_position);
    dialog.m_strFile = line.file;
    dialog.SetBannerFactory(&CreateBanner);
    dialog.OnInitDialog();
    dialog.RunModal();
    // -1 marks that the dialog ran; the process status then comes from ExitInstance.
    return -1;
}

int CDescriptorApp::ExitInstance() {
    if (!m_ranMainWindow) {
        return m_earlyExit;
    }
    SavePosition(PositionFilePath(), m_position);
    return 0;
}

}  // namespace tarnex
