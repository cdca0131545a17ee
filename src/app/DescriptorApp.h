#pragma once

#include <string>

class QWidget;

#include "PositionFile.h"

namespace tarnex {

// The application: reads the command line and the drop box position, runs the main window
// until it closes, and saves the position at shutdown.
class CDescriptorApp {
public:
    // What the command line asks for: a start, with or without a file, or an end right away.
    struct StartRequest {
        enum class Action { Start, Help, Version, UsageError } action = Action::Start;
        std::string file;  // absolute, the system's bytes; empty for none (one byte counts as none)
        std::string error;
    };
    static StartRequest ParseCommandLine(int argc, const char* const* argv);

    // The banner strip, sent to the remote banner page.
    static QWidget* CreateBanner(QWidget* parent);

    // Runs the program's whole working life; the exit status of an early end, or -1 when the
    // main window ran (shutdown then saves the position).
    int InitInstance(int argc, const char* const* argv);
    // Saves the position when the main window ran; gives the process's exit status.
    int ExitInstance();

    DropBoxPosition m_position;  // m_nDropBoxX, m_nDropBoxY
    // No display was reachable and the program runs unseen (see CMainDialog::m_unattended).
    bool m_unattended = false;

private:
    bool m_ranMainWindow = false;
    int m_exitStatus = 0;
};

}  // namespace tarnex
