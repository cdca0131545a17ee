#include "ConversionPass.h"

#include <vector>

#include "DescriptorWriter.h"
#include "ExtractionLock.h"
#include "FixedPaths.h"

namespace tarnex {

EndAction EndRule(bool commandLineRun, bool needsAttention) {
    if (needsAttention) {
        return EndAction::BringForward;
    }
    return commandLineRun ? EndAction::CloseProgram : EndAction::Nothing;
}

PassResult RunConversionPass(JobRows& rows, const std::atomic<bool>& stopRequested,
                             const DescriptorSigner* signer) {
    // One buffer for the whole pass, not one per archive.
    std::vector<char> manifestBuffer(kManifestBufferSize);
    // The extraction folder stays open for the whole pass; it is first touched by the first
    // archive that opens.
    ExtractionSite site(ExtractionFolder());
    PassResult result;
    rows.StartPass();
    while (!(result.stopped = stopRequested.load())) {
        const std::optional<JobCells> cells = rows.BeginNextRow();
        if (!cells) {
            break;
        }
        const Outcome outcome = ConvertArchive(cells->name, cells->folder, manifestBuffer,
                                               &stopRequested, &site, signer);
        result.needsAttention = result.needsAttention || outcome.needsAttention;
        rows.FinishRow(outcome);
    }
    return result;
}

}  // namespace tarnex
