/*
 * Makes a descriptor by reading the manifest straight from the archive bytes. When that reading is
 * unsure, or cannot find the entries the manifest names, it falls back to ConvertArchive, which
 * extracts the manifest instead. On success the descriptor is written by WriteDescriptorFile, and
 * the manifest's warnings are attached to the outcome.
 */
#include "DirectConversion.h"

#include "ArchiveBytes.h"
#include "ArchiveFile.h"
#include "DescriptorCheck.h"
#include "DescriptorOutput.h"
#include "DirectManifest.h"
#include "Manifest.h"
#include "ManifestWarnings.h"
#include "Paths.h"
#include "StringTable.h"

namespace tarnex {
namespace {

Outcome Failed(bool needsAttention, Reason why) {
    return {kTextInvalidJar, needsAttention, std::move(why), {}};
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

Outcome ConvertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite* site) {
    Reason why;
    std::uint64_t archiveSize = 0;
    const UniqueFd archiveFile = OpenArchiveFile(JoinPath(folder, name), archiveSize, why);
    if (!archiveFile) {
        return {kTextCannotOpen, true, std::move(why), {}};
    }
    // Tested after the open, so an archive that cannot be opened reports that first; the name goes
    // into the URL line, where a line break would start lines of its own.
    if (HasLineBreak(name)) {
        return Failed(true, {kReasonLineBreakInName, {}});
    }
    ArchiveBytes archive(archiveFile.Get(), archiveSize);
    DirectManifest read;
    if (archive.ReadTail()) {
        read = ReadManifestDirectly(archive);
    }
    switch (read.result) {
        case DirectManifest::Result::Unsure:
            // The fallback is given no stop flag, and it redoes the whole conversion by
            // extraction.
            return ConvertArchive(name, folder, manifestBuffer, nullptr, site);
        case DirectManifest::Result::Failed:
            return Failed(true, std::move(read.why));
        case DirectManifest::Result::NoManifest:
            return Failed(false, {kReasonNoManifest, {}});
        case DirectManifest::Result::Read:
            break;
    }
    // A manifest longer than manifestBuffer is refused, even though it is not copied into the
    // buffer here.
    if (read.manifest.size() > manifestBuffer.size()) {
        return Failed(true, {kReasonManifestTooLarge, {}});
    }
    const ParsedManifest parsed = ParseManifest(read.manifest, true);
    std::string present;
    if (!FindEntryNames(archive, read.layout, NamedEntryPaths(parsed), present)) {
        return ConvertArchive(name, folder, manifestBuffer, nullptr, site);
    }
    Outcome done = WriteDescriptorFile(name, JoinPath(folder, DescriptorNameFor(name)), archiveSize,
                                       read.manifest);
    // Warnings are attached only when the descriptor was written.
    if (done.statusText == kTextDone) {
        done.warnings = ManifestWarnings(parsed, present);
    }
    return done;
}

}  // namespace tarnex
