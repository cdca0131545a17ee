/*
 * Keeps the job rows of the table and follows the row that a conversion pass is working on. AddJob
 * appends a row in the ready state. BeginRow marks a row as converting and points the cursor at
 * it. FinishRow writes the outcome into that row if it still exists, reports it, and returns the
 * row to convert next. RemoveRows keeps the cursor in step with deletions.
 */
#include "JobTable.h"

#include "Paths.h"
#include "StringTable.h"

namespace tarnex {

void JobTable::AddJob(const std::string& path) {
    const JobPath parts = SplitJobPath(path);
    m_rows.push_back({{parts.name, parts.folder}, kTextReady});
}

void JobTable::RemoveRows(int first, int count) {
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_cursor.OnRowsRemoved(first, count);
}

JobCells JobTable::BeginRow(int index) {
    m_cursor.Set(index);
    m_rows[std::size_t(index)].statusText = kTextConverting;
    // The cells are returned by value, so the caller keeps them even if the row is deleted during
    // conversion.
    return m_rows[std::size_t(index)].cells;
}

int JobTable::FinishRow(int statusText) {
    if (const int row = m_cursor.Row(); row >= 0) {
        m_rows[std::size_t(row)].statusText = statusText;
        if (m_onFinished) {
            m_onFinished(m_rows[std::size_t(row)]);
        }
    }
    const int next = m_cursor.Next();
    // Next is read before Clear. Example: with row 3 converting, removing rows 2 and 3 marks it
    // gone, so nothing is written and 2 is returned.
    m_cursor.Clear();
    return next;
}

}  // namespace tarnex
