#include "ui/ModelJobRows.h"

#include "core/files/Paths.h"

namespace tarnex {

std::optional<JobPath> ModelJobRows::BeginNextRow() {
    std::optional<PassRow> row = m_channel.TakeRow();
    if (!row) {
        return std::nullopt;
    }
    m_currentId = row->id;
    m_channel.ReportBegun(m_currentId);
    return std::move(row->cells);
}

void ModelJobRows::FinishRow(const Outcome& outcome) {
    // The row's tooltip: why it failed, or what its manifest breaks; one line each, so a name
    // inside a reason or warning is escaped and never adds lines of its own.
    std::string explanation = PrintablePath(outcome.reason.Message());
    for (const std::string& warning : outcome.warnings) {
        explanation += (explanation.empty() ? "" : "\n") + PrintablePath(warning);
    }
    m_channel.ReportFinished(m_currentId, outcome.status, std::move(explanation));
}

}  // namespace tarnex
