#include "core/pass/JobTable.h"

#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex {

void JobTable::AddJob(const std::string& path) {
    const JobPath parts = SplitJobPath(path);
    m_rows.push_back({{parts.name, parts.folder}, kTextReady, {}, {}});
}

void JobTable::RemoveRows(int first, int count) {
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_cursor.OnRowsRemoved(first, count);
}

std::optional<JobCells> JobTable::BeginNextRow() {
    const int row = m_cursor.Begin(int(m_rows.size()));
    if (row < 0) {
        return std::nullopt;
    }
    m_rows[std::size_t(row)].statusText = kTextConverting;
    return m_rows[std::size_t(row)].cells;
}

void JobTable::FinishRow(const Outcome& outcome) {
    if (const int row = m_cursor.Current(); row >= 0) {
        Row& finished = m_rows[std::size_t(row)];
        finished.statusText = outcome.statusText;
        finished.reason = outcome.reason;
        finished.warnings = outcome.warnings;
        if (m_onFinished) {
            m_onFinished(m_rows[std::size_t(row)]);
        }
    }
    m_cursor.Finish();
}

}  // namespace tarnex
