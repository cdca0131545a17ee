#include "ModelJobRows.h"

namespace tarnex {

std::optional<JobCells> ModelJobRows::BeginNextRow() {
    std::optional<PassRow> row = m_channel.TakeRow();
    if (!row) {
        return std::nullopt;
    }
    m_currentId = row->id;
    m_channel.ReportBegun(m_currentId);
    return std::move(row->cells);
}

void ModelJobRows::FinishRow(int statusText) {
    m_channel.ReportFinished(m_currentId, statusText);
}

}  // namespace tarnex
