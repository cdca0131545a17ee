#pragma once

#include <string>
#include <vector>

class QWidget;

#include "core/files/PositionFile.h"

namespace tarnex {

// The application: reads the command line and the drop box position, runs the main window
// until it closes, and saves the position at shutdown.
class Application {
public:
    // What the command line asks for: a start, with or without a file, or an end right away.
    struct StartRequest {
        enum class Action { Start, Help, Version, UsageError } action = Action::Start;
        // Absolute, the system's bytes; a name of one byte counts as none.
        std::vector<std::string> files;
        std::string error;
    };
    static StartRequest ParseCommandLine(int argc, const char* const* argv);

    // The banner strip, sent to the remote banner page.
    static QWidget* CreateBanner(QWidget* parent);

    // Ends a run that needs no window (help, version, a usage error, or no display and nothing
    // to convert), printing what it has to say: its exit status; -1 when the window must run.
    // Needs no display, nor even a QApplication.
    int EndWithoutWindow(const StartRequest& request);
    // Runs the main window until it is closed; the close command also comes from SIGTERM,
    // SIGINT and SIGHUP. Gives -1: shutdown then saves the position.
    int RunWindow(const StartRequest& request);
    // Runs the program's whole working life; the exit status of an early end, or -1 when the
    // main window ran (shutdown then saves the position).
    int Start(int argc, const char* const* argv);
    // Saves the position when the main window ran; gives the process's exit status.
    int Shutdown();

    DropBoxPosition m_position;  // m_dropBoxX, m_dropBoxY
    // No display was reachable and the program runs unseen (see MainWindow::m_unattended).
    bool m_unattended = false;

private:
    bool m_ranMainWindow = false;
    int m_exitStatus = 0;
};

}  // namespace tarnex
