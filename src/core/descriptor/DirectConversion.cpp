#include "core/descriptor/DirectConversion.h"

#include "core/archive/ArchiveBytes.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/DirectManifest.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorOutput.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/ManifestWarnings.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

Outcome failed(bool needsAttention, Reason why) {
    return {JobStatus::kInvalidJar, needsAttention, std::move(why), {}};
}

}  // namespace

Outcome convertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite& site,
                               const DescriptorOptions& options,
                               const std::atomic<bool>* stopRequested) {
    const auto throughExtraction = [&] {
        return convertArchive(name, folder, manifestBuffer, site, stopRequested, options);
    };
    // Signing reads the whole archive anyway; one way of signing serves both readers.
    if (options.signer) {
        return throughExtraction();
    }
    const std::string descriptorPath = descriptorPathFor(name, folder, options);
    Reason why;
    std::uint64_t archiveSize = 0;
    const UniqueFd archiveFile = openArchiveFile(pathInFolder(folder, name), archiveSize, why);
    if (!archiveFile) {
        return {JobStatus::kCannotOpen, true, std::move(why), {}};
    }
    if (Reason refusal = refusalBeforeConverting(name, archiveFile.get(), descriptorPath)) {
        return failed(true, std::move(refusal));
    }
    ArchiveBytes archive(archiveFile.get(), archiveSize);
    DirectManifest read;
    if (archive.readTail()) {
        read = readManifestDirectly(archive, stopRequested);
    }
    switch (read.result) {
        case DirectManifest::Result::kUnsure:
            return throughExtraction();
        case DirectManifest::Result::kFailed:
            return failed(true, std::move(read.why));
        case DirectManifest::Result::kNoManifest:
            // No descriptor can be made of it: the user has to see that.
            return failed(true, noManifestReason(read.layout.shift));
        case DirectManifest::Result::kRead:
            break;
    }
    if (read.manifest.size() > manifestBuffer.size()) {
        return failed(true, {ReasonText::kManifestTooLarge, {}});
    }
    const ParsedManifest parsed = parseManifest(read.manifest, true);
    std::string present;
    if (!findEntryNames(archive, read.layout, namedEntryPaths(parsed), present, stopRequested)) {
        return throughExtraction();
    }
    Outcome done =
        writeDescriptor(descriptorPath, name, archiveSize, {read.manifest, parsed, {}}, options);
    if (done.status == JobStatus::kDone) {
        std::vector<std::string> warnings = manifestWarnings(parsed, present, read.manifestEntries);
        warnings.insert(warnings.end(), done.warnings.begin(), done.warnings.end());
        done.warnings = std::move(warnings);
    }
    return done;
}

}  // namespace tarnex
