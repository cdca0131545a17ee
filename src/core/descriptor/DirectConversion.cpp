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

Outcome Failed(bool needsAttention, Reason why) {
    return {JobStatus::kInvalidJar, needsAttention, std::move(why), {}};
}

}  // namespace

Outcome ConvertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite& site,
                               const DescriptorOptions& options) {
    const auto throughExtraction = [&] {
        return ConvertArchive(name, folder, manifestBuffer, site, nullptr, options);
    };
    // Signing reads the whole archive anyway; one way of signing serves both readers.
    if (options.signer) {
        return throughExtraction();
    }
    const std::string descriptorPath =
        JoinPath(options.folder.empty() ? folder : options.folder, DescriptorNameFor(name));
    Reason why;
    std::uint64_t archiveSize = 0;
    const UniqueFd archiveFile = OpenArchiveFile(JoinPath(folder, name), archiveSize, why);
    if (!archiveFile) {
        return {JobStatus::kCannotOpen, true, std::move(why), {}};
    }
    if (Reason refusal = RefusalBeforeConverting(name, archiveFile.Get(), descriptorPath)) {
        return Failed(true, std::move(refusal));
    }
    ArchiveBytes archive(archiveFile.Get(), archiveSize);
    DirectManifest read;
    if (archive.ReadTail()) {
        read = ReadManifestDirectly(archive);
    }
    switch (read.result) {
        case DirectManifest::Result::Unsure:
            return throughExtraction();
        case DirectManifest::Result::Failed:
            return Failed(true, std::move(read.why));
        case DirectManifest::Result::NoManifest:
            return Failed(false, {ReasonText::kNoManifest, {}});
        case DirectManifest::Result::Read:
            break;
    }
    if (read.manifest.size() > manifestBuffer.size()) {
        return Failed(true, {ReasonText::kManifestTooLarge, {}});
    }
    const ParsedManifest parsed = ParseManifest(read.manifest, true);
    std::string present;
    if (!FindEntryNames(archive, read.layout, NamedEntryPaths(parsed), present)) {
        return throughExtraction();
    }
    Outcome done =
        WriteDescriptorFile(descriptorPath, {DescriptorHead(name, archiveSize), read.manifest});
    if (done.status == JobStatus::kDone) {
        done.warnings = ManifestWarnings(parsed, present, read.manifestEntries);
    }
    return done;
}

}  // namespace tarnex
