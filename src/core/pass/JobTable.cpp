/*
 * Keeps a conversion pass's place in an in-memory job list as two indices. StartPass resets them,
 * BeginNextRow hands out rows in order and marks each one converting, and FinishRow writes the
 * outcome into that row and tells the handler.
 */
#include "core/pass/JobTable.h"

#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex {

void JobTable::AddJob(const std::string& path) {
    m_rows.push_back({SplitJobPath(path), JobStatus::kReady, {}, {}});
}

std::optional<JobPath> JobTable::BeginNextRow() {
    if (m_next >= m_rows.size()) {
        m_current = -1;
        return std::nullopt;
    }
    m_current = int(m_next);
    Row& row = m_rows[m_next++];
    row.status = JobStatus::kConverting;
    return row.cells;
}

void JobTable::FinishRow(const Outcome& outcome) {
    // m_current is -1 when no row was begun or the list had ended, so a FinishRow then changes no
    // row and calls no handler.
    if (const int row = m_current; row >= 0) {
        Row& finished = m_rows[std::size_t(row)];
        finished.status = outcome.status;
        finished.reason = outcome.reason;
        finished.warnings = outcome.warnings;
        if (m_onFinished) {
            m_onFinished(m_rows[std::size_t(row)]);
        }
    }
    m_current = -1;
}

}  // namespace tarnex
