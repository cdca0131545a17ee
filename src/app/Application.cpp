#include "app/Application.h"

#include <cstdio>

#include "app/SignalClose.h"
#include "banner/BannerView.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/pass/CommandLine.h"
#include "core/text/StringTable.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tarnex {

Application::StartRequest Application::ParseCommandLine(int argc, const char* const* argv) {
    using Action = StartRequest::Action;
    const CommandLine line = tarnex::ParseCommandLine(argc, argv);
    StartRequest request;
    switch (line.action) {
        case CommandLine::Action::Help:
            request.action = Action::Help;
            return request;
        case CommandLine::Action::Version:
            request.action = Action::Version;
            return request;
        case CommandLine::Action::UsageError:
            request.action = Action::UsageError;
            request.error = FormatString(kTextAppUnknownOption, {PrintablePath(line.badOption)});
            return request;
        case CommandLine::Action::Run:
            break;
    }
    // A name of a single byte is taken for no name at all.
    for (const std::string& path : line.paths) {
        if (path.size() > 1) {
            request.files.push_back(MakeAbsolute(path));
        }
    }
    return request;
}

QWidget* Application::CreateBanner(QWidget* parent) {
    auto* banner = new BannerView(parent);
    banner->Load(QUrl(Text(kTextAdUrl)));
    return banner;
}

int Application::Start(int argc, const char* const* argv) {
    const StartRequest request = ParseCommandLine(argc, argv);
    if (const int status = EndWithoutWindow(request); status >= 0) {
        return status;
    }
    return RunWindow(request);
}

int Application::EndWithoutWindow(const StartRequest& request) {
    using Action = StartRequest::Action;
    const std::string usage = LoadString(kTextAppUsage);
    switch (request.action) {
        case Action::Help:
            std::fputs(usage.c_str(), stdout);
            return m_exitStatus = 0;
        case Action::Version:
            std::puts(LoadString(kTextAppVersion).c_str());
            return m_exitStatus = 0;
        case Action::UsageError:
            std::fprintf(stderr, "%s\n%s", request.error.c_str(), usage.c_str());
            return m_exitStatus = 2;
        case Action::Start:
            break;
    }
    if (m_unattended && request.files.empty()) {
        // Nobody could ever see the window or drop anything on it.
        std::fprintf(stderr, "%s\n", LoadString(kTextAppNothingToShow).c_str());
        return m_exitStatus = 2;
    }
    return -1;
}

int Application::RunWindow(const StartRequest& request) {
    m_position = LoadPosition(PositionFilePath());
    m_ranMainWindow = true;
    MainWindow dialog(m_position);
    dialog.m_files = request.files;
    dialog.m_unattended = m_unattended;
    dialog.SetBannerFactory(&CreateBanner);
    const SignalClose signalClose([&dialog] { dialog.OnClose(); });
    dialog.SetUp();
    dialog.RunModal();
    m_exitStatus = dialog.ExitStatus();
    return -1;
}

int Application::Shutdown() {
    if (m_ranMainWindow) {
        SavePosition(PositionFilePath(), m_position);
    }
    return m_exitStatus;
}

}  // namespace tarnex
