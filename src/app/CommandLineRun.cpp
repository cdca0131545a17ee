#include "app/CommandLineRun.h"

#include <cstdio>

#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"

namespace tarnex {

CommandLineRun::CommandLineRun(MainWindow& window, std::vector<std::string> files, bool unattended)
    : m_window(window), m_files(std::move(files)), m_unattended(unattended) {
    connect(&window, &MainWindow::passEnded, this, &CommandLineRun::onPassEnded);
    // Closed before its pass ended, the run did not convert all it was asked to.
    connect(&window, &MainWindow::passStopped, this, [this] { m_needsAttention = true; });
}

void CommandLineRun::start() {
    m_window.addPaths(m_files);
    m_window.startConversionPass();
}

void CommandLineRun::onPassEnded(bool needsAttention) {
    m_needsAttention = m_needsAttention || needsAttention;
    const JobListModel& rows = *m_window.jobModel();
    for (int row = 0; row < rows.rowCount() && !m_rowFailed; ++row) {
        m_rowFailed = rows.rowStatus(row) != JobStatus::kDone;
    }
    if (m_unattended && (m_needsAttention || m_rowFailed)) {
        // Nobody can look at the window: the rows say what went wrong, and the run ends.
        std::fputs(report(rows).c_str(), stderr);
        m_window.onClose();
        return;
    }
    if (!m_needsAttention) {
        m_window.onClose();
        return;
    }
    // A pass that needed no attention after one that did leaves the window as it is.
    if (!std::exchange(m_stays, true)) {
        // The details line under the list explains the first row the user has to look at.
        m_window.selectFirstRowNeedingAttention();
        emit windowStays();
    }
}

std::string CommandLineRun::report(const JobListModel& rows) {
    std::string report;
    for (int row = 0; row < rows.rowCount(); ++row) {
        report += loadString(rows.rowStatus(row)) + "\t" + printableText(rows.path(row));
        if (const QString explanation = rows.explanationLine(row); !explanation.isEmpty()) {
            report += "\t" + explanation.toStdString();
        }
        report += "\n";
    }
    return report;
}

}  // namespace tarnex
