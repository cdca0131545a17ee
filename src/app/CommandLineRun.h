#pragma once

#include <QObject>
#include <string>
#include <vector>

namespace tarnex {

class JobListModel;
class MainWindow;

// A run of the window program started with archives on its command line. It adds them to the
// window and converts them at once; when a pass ends it closes the window unless the run needs
// attention, and then the window stays for the user (windowStays). The run needs attention
// once any of its passes did, or was stopped before its end: the exit status is then 1, else 0.
// Where nobody can see the window, a run that needs attention writes its rows on standard error
// and closes the window.
class CommandLineRun : public QObject {
    Q_OBJECT
public:
    CommandLineRun(MainWindow& window, std::vector<std::string> files, bool unattended);

    // Adds the files (a folder is scanned as the Add folder button scans one) and starts the
    // pass.
    void start();
    bool needsAttention() const { return m_needsAttention; }
    int exitStatus() const { return m_needsAttention || m_rowFailed ? 1 : 0; }

    // The rows as the unattended run reports them, one a line: the status, a tab, the path
    // escaped as tarnex-cli escapes it, and a tab and the reasons or warnings when there are any.
    static std::string report(const JobListModel& rows);

signals:
    // The window stays open for the user: a pass needed attention.
    void windowStays();

private:
    void onPassEnded(bool needsAttention);

    MainWindow& m_window;
    std::vector<std::string> m_files;
    bool m_unattended;
    bool m_needsAttention = false;
    bool m_rowFailed = false;  // a pass of the run left a row other than done
    bool m_stays = false;
};

}  // namespace tarnex
