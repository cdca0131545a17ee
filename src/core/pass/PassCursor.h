#pragma once

namespace tarnex {

// Where a conversion pass stands in the job list: the row it converts and the first row it has
// not reached. Both follow deletions, so that the pass writes its outcome into its own row only
// and goes on with the row after it: none skipped, none repeated.
class PassCursor {
public:
    // A new pass starts at the first row.
    void Start() {
        m_next = 0;
        m_current = -1;
    }
    // Makes the next row current; -1 when the pass has reached the end of `rowCount` rows.
    int Begin(int rowCount) {
        m_current = m_next < rowCount ? m_next++ : -1;
        return m_current;
    }
    // The row being converted, or -1 when it was deleted meanwhile.
    int Current() const { return m_current; }
    void Finish() { m_current = -1; }

    // Rows [first, first + count) were removed.
    void OnRowsRemoved(int first, int count) {
        const int end = first + count;
        if (m_current >= end) {
            m_current -= count;
        } else if (m_current >= first) {
            m_current = -1;
        }
        if (m_next >= end) {
            m_next -= count;
        } else if (m_next > first) {
            m_next = first;  // the row after the removed ones now stands at `first`
        }
    }

private:
    int m_next = 0;
    int m_current = -1;
};

}  // namespace tarnex
