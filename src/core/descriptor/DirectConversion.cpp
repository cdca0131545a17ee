#include "core/descriptor/DirectConversion.h"

#include "core/archive/ArchiveBytes.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/ArchiveWatch.h"
#include "core/archive/DirectManifest.h"
#include "core/descriptor/DescriptorFile.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/ManifestWarnings.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

Outcome failed(bool needsAttention, Reason why) {
    return {JobStatus::kInvalidJar, needsAttention, std::move(why), {}};
}

// What reading an archive straight gives a descriptor: the manifest, parsed, and the names of
// the entries it names that the archive holds. Unsure: only extraction can judge this archive.
struct DirectRead {
    std::size_t manifestLimit = 0;  // a longer manifest is refused
    DirectManifest manifest;
    ParsedManifest parsed;
    std::string present;
    bool unsure = false;
};

Outcome readDirectly(ArchiveBytes& archive, const std::atomic<bool>* stopRequested,
                     DirectRead& read) {
    if (archive.readTail()) {
        read.manifest = readManifestDirectly(archive, stopRequested);
    }
    switch (read.manifest.result) {
        case DirectManifest::Result::kUnsure:
            read.unsure = true;
            return {};
        case DirectManifest::Result::kFailed:
            return failed(true, std::move(read.manifest.why));
        case DirectManifest::Result::kNoManifest:
            // No descriptor can be made of it: the user has to see that.
            return failed(true, noManifestReason(read.manifest.layout.shift));
        case DirectManifest::Result::kRead:
            break;
    }
    if (read.manifest.manifest.size() > read.manifestLimit) {
        return failed(true, {ReasonText::kManifestTooLarge, {}});
    }
    read.parsed = parseManifest(read.manifest.manifest, true);
    if (!findEntryNames(archive, read.manifest.layout, namedEntryPaths(read.parsed), read.present,
                        stopRequested)) {
        read.unsure = true;
    }
    return {};
}

// One reading of the archive, from one open file, checked unchanged before its descriptor is
// written.
Outcome convertOnce(const std::string& name, const std::string& folder,
                    std::span<char> manifestBuffer, ExtractionSite& site,
                    const DescriptorOptions& options, const std::atomic<bool>* stopRequested) {
    const auto throughExtraction = [&] {
        return convertArchive(name, folder, manifestBuffer, site, options, stopRequested);
    };
    // Signing reads the whole archive anyway; one way of signing serves both readers.
    if (options.signer) {
        return throughExtraction();
    }
    const std::string descriptorPath = descriptorPathFor(name, folder, options);
    const std::string archivePath = pathInFolder(folder, name);
    Reason why;
    std::uint64_t archiveSize = 0;
    const UniqueFd archiveFile = openArchiveFile(archivePath, archiveSize, why);
    if (!archiveFile) {
        return {JobStatus::kCannotOpen, true, std::move(why), {}};
    }
    if (Reason refusal = refusalBeforeConverting(name, archiveFile.get(), descriptorPath)) {
        return failed(true, std::move(refusal));
    }
    const ArchiveWatch watch(archiveFile.get(), archivePath, archiveSize);
    ArchiveBytes archive(archiveFile.get(), archiveSize);
    DirectRead read;
    read.manifestLimit = manifestBuffer.size();
    Outcome verdict = readDirectly(archive, stopRequested, read);
    if (!watch.unchanged()) {
        return failed(true, {ReasonText::kArchiveChanged, {}});
    }
    if (read.unsure) {
        return throughExtraction();
    }
    if (verdict.status != JobStatus::kDone) {
        return verdict;
    }
    Outcome done =
        writeDescriptor(descriptorPath, name, archiveSize,
                        {read.manifest.manifest, read.parsed, {}, watch.readBits()}, options);
    if (done.status == JobStatus::kDone) {
        std::vector<Warning> warnings =
            manifestWarnings(read.parsed, read.present, read.manifest.manifestEntries);
        warnings.insert(warnings.end(), done.warnings.begin(), done.warnings.end());
        done.warnings = std::move(warnings);
    }
    return done;
}

}  // namespace

Outcome convertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite& site,
                               const DescriptorOptions& options,
                               const std::atomic<bool>* stopRequested) {
    // An archive rewritten while it was read is read again from the start: a build that copies
    // a new archive in is done within moments. One that keeps changing fails with that reason.
    Outcome outcome;
    for (int attempt = 0; attempt < kArchiveReadAttempts; ++attempt) {
        outcome = convertOnce(name, folder, manifestBuffer, site, options, stopRequested);
        if (outcome.reason.text != ReasonText::kArchiveChanged) {
            break;
        }
    }
    return outcome;
}

}  // namespace tarnex
