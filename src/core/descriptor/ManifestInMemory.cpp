/*
 * Reads an archive's manifest into a string without writing a descriptor. It tries the archive's
 * bytes directly first. Only when that reader is unsure does it hand the open file to
 * extractManifest, which works under the site's lock with a ManifestBuffer of its own. Each
 * failure carries the reason of the reader that gave up.
 */
#include "core/descriptor/ManifestInMemory.h"

#include "core/archive/ArchiveBytes.h"
#include "core/archive/DirectManifest.h"
#include "core/descriptor/ArchiveConversion.h"

namespace tarnex {
namespace {

ManifestInMemory failed(Reason why) {
    return {ManifestInMemory::Result::kFailed, std::move(why), {}};
}

// Each call allocates a fresh buffer of kManifestBufferSize bytes, so a manifest longer than that
// is refused by extractManifest; only the first length bytes are copied out.
ManifestInMemory throughExtraction(const std::string& path, UniqueFd archiveFile,
                                   ExtractionSite& site) {
    ManifestBuffer buffer;
    std::size_t length = 0;
    ExtractionReport report;
    Outcome read =
        extractManifest(path, std::move(archiveFile), buffer, site, nullptr, length, report);
    if (read.status != JobStatus::kDone) {
        return failed(std::move(read.reason));
    }
    const std::span<char> bytes = buffer;
    return {ManifestInMemory::Result::kRead, {}, std::string(bytes.data(), length)};
}

}  // namespace

ManifestInMemory readManifestInMemory(const std::string& path, UniqueFd archiveFile,
                                      std::uint64_t size, ExtractionSite& site) {
    DirectManifest direct;
    {
        // The ArchiveBytes reader over the raw descriptor ends at this brace, before archiveFile
        // can be moved on to extraction.
        ArchiveBytes archive(archiveFile.get(), size);
        if (archive.readTail()) {
            direct = readManifestDirectly(archive);
        }
    }
    switch (direct.result) {
        case DirectManifest::Result::kUnsure:
            return throughExtraction(path, std::move(archiveFile), site);
        case DirectManifest::Result::kFailed:
            return failed(std::move(direct.why));
        case DirectManifest::Result::kNoManifest:
            // No manifest at all is reported as a failure, not as an empty manifest.
            return failed({ReasonText::kNoManifest, {}});
        case DirectManifest::Result::kRead:
            break;
    }
    // A conversion lends the manifest a buffer of this size and refuses a longer one.
    if (direct.manifest.size() > kManifestBufferSize) {
        return failed({ReasonText::kManifestTooLarge, {}});
    }
    return {ManifestInMemory::Result::kRead, {}, std::move(direct.manifest)};
}

}  // namespace tarnex
