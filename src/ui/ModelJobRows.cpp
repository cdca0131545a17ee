#include "ui/ModelJobRows.h"

#include "core/files/Paths.h"
#include "core/text/PrintableText.h"

namespace tarnex {

std::optional<JobPath> ModelJobRows::beginNextRow() {
    std::optional<PassRow> row = m_channel.takeRow();
    if (!row) {
        return std::nullopt;
    }
    m_currentId = row->id;
    m_channel.reportBegun(m_currentId);
    return std::move(row->jobPath);
}

void ModelJobRows::finishRow(const Outcome& outcome) {
    // The row's tooltip: why it failed, or what its manifest breaks; one line each, so a name
    // inside a reason or warning is escaped and never adds lines of its own.
    std::string explanation = printableText(outcome.reason.message());
    for (const Warning& warning : outcome.warnings) {
        explanation += (explanation.empty() ? "" : "\n") + printableText(warning.text);
    }
    m_channel.reportFinished(m_currentId, outcome.status, std::move(explanation));
}

}  // namespace tarnex
