#include "app/Application.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/SignalClose.h"
#include "banner/BannerAddress.h"
#include "banner/BannerView.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tarnex {

Application::StartRequest Application::parseCommandLine(int argc, const char* const* argv) {
    using Action = StartRequest::Action;
    const CommandLine line = tarnex::parseCommandLine(argc, argv);
    StartRequest request;
    switch (line.action) {
        case CommandLine::Action::kHelp:
            request.action = Action::kHelp;
            return request;
        case CommandLine::Action::kVersion:
            request.action = Action::kVersion;
            return request;
        case CommandLine::Action::kUsageError:
            request.action = Action::kUsageError;
            request.error = formatString(kTextAppUnknownOption, {printablePath(line.badOption)});
            return request;
        case CommandLine::Action::kRun:
            break;
    }
    // A name of a single byte is taken for no name at all.
    for (const std::string& path : line.paths) {
        if (path.size() > 1) {
            request.files.push_back(makeAbsolute(path));
        }
    }
    return request;
}

QWidget* Application::createBanner(QWidget* parent) {
    auto* banner = new BannerView(parent);
    banner->load(remotePageUrl());
    return banner;
}

int Application::endWithoutWindow(const StartRequest& request) {
    using Action = StartRequest::Action;
    const std::string usage = loadString(kTextAppUsage);
    switch (request.action) {
        case Action::kHelp:
            std::fputs(usage.c_str(), stdout);
            return m_exitStatus = 0;
        case Action::kVersion:
            std::puts(loadString(kTextAppVersion).c_str());
            return m_exitStatus = 0;
        case Action::kUsageError:
            std::fprintf(stderr, "%s\n%s", request.error.c_str(), usage.c_str());
            return m_exitStatus = 2;
        case Action::kStart:
            break;
    }
    if (unattended && request.files.empty()) {
        // Nobody could ever see the window or drop anything on it.
        std::fprintf(stderr, "%s\n", loadString(kTextAppNothingToShow).c_str());
        return m_exitStatus = 2;
    }
    return -1;
}

int Application::runWindow(const StartRequest& request) {
    dropBoxPosition = loadPosition(positionFilePath());
    m_ranMainWindow = true;
    MainWindow dialog(dropBoxPosition);
    dialog.commandLineFiles = request.files;
    dialog.unattended = unattended;
    dialog.setBannerFactory(&createBanner);
    const SignalClose signalClose([&dialog] { dialog.onClose(); });
    dialog.setUp();
    dialog.runModal();
    m_exitStatus = dialog.exitStatus();
    return -1;
}

int Application::shutdown() {
    if (m_ranMainWindow) {
        savePosition(positionFilePath(), dropBoxPosition);
    }
    return m_exitStatus;
}

}  // namespace tarnex
