#pragma once

namespace tarnex {

// Follows the row a pass converts while rows are deleted around it, so that the pass writes its
// outcome into that row only and goes on with the row after it: none skipped, none repeated.
class PassCursor {
public:
    void Set(int row) {
        m_row = row;
        m_gone = false;
    }
    void Clear() { m_row = -1; }
    bool IsSet() const { return m_row >= 0; }
    // The row to write the outcome into, or -1 when it was deleted.
    int Row() const { return m_gone ? -1 : m_row; }
    // The first row the pass has not reached yet.
    int Next() const { return m_gone ? m_row : m_row + 1; }

    // Rows [first, first + count) were removed.
    void OnRowsRemoved(int first, int count) {
        if (m_row < 0 || first > m_row) {
            return;
        }
        if (first + count <= m_row) {
            m_row -= count;
        } else {
            // The current row went: the row after it now stands at `first`.
            m_row = first;
            m_gone = true;
        }
    }

private:
    int m_row = -1;
    bool m_gone = false;
};

}  // namespace tarnex
