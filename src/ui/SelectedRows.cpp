/*
 * Lists each range's rows top to bottom, range after range, so the result is unsorted and a row in
 * two ranges appears twice.
 */
#include "ui/SelectedRows.h"

namespace tarnex {

std::vector<int> selectedRows(const QItemSelectionModel& selection) {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace tarnex
