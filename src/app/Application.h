#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

#include "app/CommandLine.h"
#include "ui/DropBoxPosition.h"

namespace tarnex {

// The application: reads the command line and the drop box position, runs the main window
// until it closes, and saves the position at shutdown.
class Application {
public:
    // What the command line asks for: a run, with or without a file, or an end right away.
    struct StartRequest {
        using Action = CommandLine::Action;
        Action action = Action::kRun;
        // Absolute, the system's bytes; a name of one byte counts as none.
        std::vector<std::string> files;
        // Opened as a file manager opens a file (--open): the files are listed and wait for the
        // user's Start; nothing is written before it.
        bool listOnly = false;
        std::string error;
    };
    static StartRequest parseCommandLine(int argc, const char* const* argv);

    // The banner strip, from the banner module (loaded the first time); null when the module
    // cannot be found, and the window shows its empty frame.
    static QWidget* makeBanner(QWidget* parent);
    // Sends the banner strip, when there is one, to the remote banner page.
    static void loadBannerPage(QWidget* banner);
    // Both at once.
    static QWidget* createBanner(QWidget* parent);

    // Ends a run that needs no window (help, version, a usage error, or no display and nothing
    // to convert), printing what it has to say: its exit status; nothing when the window must
    // run. Needs no display, nor even a QApplication.
    std::optional<int> endWithoutWindow(const StartRequest& request);
    // Runs the main window until it is closed; the close command also comes from SIGTERM,
    // SIGINT and SIGHUP. Gives the run's exit status: 0, or a command-line run's (see
    // CommandLineRun). shutdown then saves the position.
    int runWindow(const StartRequest& request);
    // Saves the position when the main window ran where it could be seen.
    void shutdown();

    DropBoxPosition dropBoxPosition;  // dropBoxX, dropBoxY
    // No display was reachable and the program runs unseen: no banner, and a command-line run
    // that needs attention reports on standard error (see CommandLineRun).
    bool unattended = false;

private:
    bool m_ranMainWindow = false;
};

}  // namespace tarnex
