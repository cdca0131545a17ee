#pragma once

#include <QStringList>

class QWidget;

#include "PositionFile.h"

namespace tarnex {

// The application: reads the command line and the drop box position, runs the main window
// until it closes, and saves the position at shutdown.
class CDescriptorApp {
public:
    // What the command line asks for: a start, with or without a file, or an end right away.
    struct CommandLine {
        enum class Action { Start, Help, Version, UsageError } action = Action::Start;
        QString file;  // absolute; empty for none (a name of one byte counts as none)
        QString error;
    };
    static CommandLine ParseCommandLine(const QStringList& arguments);

    // The banner strip, sent to the remote banner page.
    static QWidget* CreateBanner(QWidget* parent);

    // Runs the program's whole working life; the exit status of an early end, or -1 when the
    // main window ran (shutdown then saves the position).
    int InitInstance(const QStringList& arguments);
    // Saves the position when the main window ran; gives the process's exit status.
    int ExitInstance();

    DropBoxPosition m_position;  // m_nDropBoxX, m_nDropBoxY

private:
    bool m_ranMainWindow = false;
    int m_earlyExit = 0;
};

}  // namespace tarnex
