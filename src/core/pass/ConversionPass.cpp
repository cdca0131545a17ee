#include "core/pass/ConversionPass.h"

#include "core/archive/ArchiveFile.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/DescriptorLedger.h"
#include "core/descriptor/DirectConversion.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex {

Outcome convertJob(const JobPath& jobPath, std::span<char> manifestBuffer,
                   const std::atomic<bool>& stopRequested, ExtractionSite& site,
                   DescriptorLedger& ledger, const DescriptorOptions& options) {
    const std::string archivePath = pathInFolder(jobPath.folder, jobPath.name);
    const std::string descriptorPath = descriptorPathFor(jobPath.name, jobPath.folder, options);
    if (Reason refusal = ledger.refusal(archivePath, descriptorPath)) {
        // An archive that cannot be opened says so, whatever its descriptor's name.
        std::uint64_t size = 0;
        Reason why;
        if (!openArchiveFile(archivePath, size, why)) {
            return {JobStatus::kCannotOpen, true, std::move(why), {}};
        }
        return {JobStatus::kInvalidJar, true, std::move(refusal), {}};
    }
    Outcome outcome = convertArchiveDirectly(jobPath.name, jobPath.folder, manifestBuffer, site,
                                             options, &stopRequested);
    if (outcome.status == JobStatus::kDone && !options.toStandardOutput) {
        ledger.record(archivePath, descriptorPath);
    }
    return outcome;
}

PassResult runConversionPass(JobRows& rows, const std::atomic<bool>& stopRequested,
                             const DescriptorOptions& options) {
    // One buffer for the whole pass, not one per archive.
    ManifestBuffer manifestBuffer;
    // The extraction folder stays open for the whole pass; it is first touched by the first
    // archive that only extraction can judge.
    ExtractionSite site(extractionFolder());
    DescriptorLedger ledger;
    PassResult result;
    rows.startPass();
    while (!(result.stopped = stopRequested.load())) {
        const std::optional<JobPath> jobPath = rows.beginNextRow();
        if (!jobPath) {
            break;
        }
        const Outcome outcome =
            convertJob(*jobPath, manifestBuffer, stopRequested, site, ledger, options);
        result.needsAttention = result.needsAttention || outcome.needsAttention;
        rows.finishRow(outcome);
    }
    return result;
}

}  // namespace tarnex
