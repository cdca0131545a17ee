#include "app/Application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "TarnexConfig.h"
#include "app/CommandLine.h"
#include "app/CommandLineRun.h"
#include "app/SignalClose.h"
#include "banner/BannerAddress.h"
#include "core/files/Paths.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"
#include "ui/WindowSettings.h"

namespace tarnex {
namespace {

// The exit statuses of the window program's own ends: help, version or a window that closed
// with nothing left undone; and a run refused before any window, a usage error or nothing to
// do where nobody can see the window. A command-line run's failure is CommandLineRun's.
constexpr int kDoneStatus = 0;
constexpr int kRefusedStatus = 2;

}  // namespace

Application::StartRequest Application::parseCommandLine(int argc, const char* const* argv) {
    const CommandLine line = tarnex::parseCommandLine(argc, argv);
    StartRequest request;
    request.action = line.action;
    if (line.action == CommandLine::Action::kUsageError) {
        request.error = formatString(kTextAppUnknownOption, {printableText(line.badOption)});
    }
    if (line.action != CommandLine::Action::kRun) {
        return request;
    }
    request.listOnly = line.listOnly;
    // A name of a single byte is taken for no name at all.
    for (const std::string& path : line.paths) {
        if (path.size() > 1) {
            request.files.push_back(makeAbsolute(path));
        }
    }
    return request;
}

QWidget* Application::makeBanner(QWidget* parent) {
    // Beside the program in a build; an installed program finds it as tarnex-cli finds its
    // signing module, in Tarnex's folder under the architecture's library folder.
    using MakeBanner = QWidget* (*)(QWidget*);
    static MakeBanner make = [] {
        const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        for (const QString& path : {folder + QStringLiteral(TARNEX_BANNER_MODULE_NAME),
                                    folder + QStringLiteral(TARNEX_BANNER_MODULE_FROM_BIN)}) {
            if (QFileInfo::exists(path)) {
                return reinterpret_cast<MakeBanner>(QLibrary::resolve(path, "tarnexMakeBanner"));
            }
        }
        return MakeBanner(nullptr);
    }();
    return make ? make(parent) : nullptr;
}

void Application::loadBannerPage(QWidget* banner) {
    if (banner) {
        QMetaObject::invokeMethod(banner, "load", Q_ARG(QUrl, remotePageUrl()));
    }
}

QWidget* Application::createBanner(QWidget* parent) {
    QWidget* banner = makeBanner(parent);
    loadBannerPage(banner);
    return banner;
}

std::optional<int> Application::endWithoutWindow(const StartRequest& request) {
    using Action = StartRequest::Action;
    const std::string usage = loadString(kTextAppUsage);
    switch (request.action) {
        case Action::kHelp:
            std::fputs(usage.c_str(), stdout);
            return kDoneStatus;
        case Action::kVersion:
            std::puts(loadString(kTextAppVersion).c_str());
            return kDoneStatus;
        case Action::kUsageError:
            std::fprintf(stderr, "%s\n%s", request.error.c_str(), usage.c_str());
            return kRefusedStatus;
        case Action::kRun:
            break;
    }
    if (unattended && (request.files.empty() || request.listOnly)) {
        // Nobody could ever see the window, drop anything on it or start its pass.
        std::fprintf(stderr, "%s\n", loadString(kTextAppNothingToShow).c_str());
        return kRefusedStatus;
    }
    return std::nullopt;
}

int Application::runWindow(const StartRequest& request) {
    dropBoxPosition = WindowSettings().loadPosition();
    m_ranMainWindow = true;
    MainWindow window(dropBoxPosition);
    // Unseen, nothing of the window is kept: no user sized it or moved its drop box.
    window.setKeepsState(!unattended);
    const bool commandLineRun = !request.files.empty() && !request.listOnly;
    // Unseen, the window has no banner: no web engine starts where nobody can look. A
    // command-line run shows the banner's empty frame: it starts without the shared OpenGL
    // contexts the web engine needs (see main), so a run that closes by itself costs little
    // more than showing a window.
    if (!unattended && !commandLineRun) {
        window.setBannerFactory(&makeBanner);
    }
    window.setUp(!commandLineRun);
    loadBannerPage(window.banner());
    if (request.listOnly) {
        window.addPaths(request.files);
    }
    bool closed = false;
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::closed, &loop, [&] {
        closed = true;
        loop.quit();
    });
    const SignalClose signalClose([&window] { window.onClose(); });
    std::unique_ptr<CommandLineRun> run;
    if (commandLineRun) {
        run = std::make_unique<CommandLineRun>(window, request.files, unattended);
        run->start();
    }
    window.show();
    if (!closed) {
        loop.exec();
    }
    return run ? run->exitStatus() : kDoneStatus;
}

void Application::shutdown() {
    if (m_ranMainWindow && !unattended) {
        WindowSettings().savePosition(dropBoxPosition);
    }
}

}  // namespace tarnex
