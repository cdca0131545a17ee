#pragma once

#include <QItemSelectionModel>
#include <vector>

namespace tarnex {

// The rows that have a selected cell, read from the selection's ranges: selectedRows() looks
// at every row of every range against all others, far too slow for tens of thousands.
std::vector<int> selectedRows(const QItemSelectionModel& selection);

}  // namespace tarnex
