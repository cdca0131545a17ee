#include "ConversionPass.h"

#include <vector>

#include "DescriptorWriter.h"

namespace tarnex {

EndAction EndRule(bool commandLineRun, bool needsAttention) {
    if (needsAttention) {
        return EndAction::BringForward;
    }
    return commandLineRun ? EndAction::CloseProgram : EndAction::Nothing;
}

PassResult RunConversionPass(JobRows& rows, const std::atomic<bool>& stopRequested) {
    // One buffer for the whole pass, not one per archive.
    std::vector<char> manifestBuffer(kManifestBufferSize);
    PassResult result;
    int index = 0;
    while (index < rows.RowCount()) {
        if (stopRequested.load()) {
            result.stopped = true;
            break;
        }
        const JobCells cells = rows.BeginRow(index);
        const Outcome outcome = ConvertArchive(cells.name, cells.folder, manifestBuffer);
        result.needsAttention = result.needsAttention || outcome.needsAttention;
        index = rows.FinishRow(outcome.statusText);
    }
    return result;
}

}  // namespace tarnex
