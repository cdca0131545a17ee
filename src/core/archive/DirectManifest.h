#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/archive/ArchiveBytes.h"
#include "core/archive/CentralDirectory.h"
#include "core/text/Reason.h"

namespace tarnex {

// The manifest read straight from the archive, without the extraction folder: the bytes an
// extraction into an emptied folder would leave as "MANIFEST.MF", after the same checks of every
// entry it would write (declared sizes, CRC-32, encryption, method, the archive's limits), in the
// same order, failing with the same reasons.
struct DirectManifest {
    enum class Result {
        kRead,        // `manifest` holds it
        kNoManifest,  // the archive extracts well but leaves no manifest
        kFailed,      // extraction would fail: `why`
        kUnsure,      // the archive is of a kind only the extraction itself judges
    };
    Result result = Result::kUnsure;
    Reason why;
    std::string manifest;
    // The entries an extraction would write as the manifest, in order: the last one is read.
    std::vector<std::string> manifestEntries;
    DirectoryLayout layout;
};

// Why an archive that extracts well leaves no manifest: it has no manifest entry; or, when
// `bytesBefore` bytes stand before the ZIP data its directory describes (the end of a file that
// holds another archive or a program first), that ZIP data has none, which is not what the user
// took the file for.
Reason noManifestReason(std::uint64_t bytesBefore);

// The bytes before the ZIP data of the archive open as `fd` (a self-extracting stub, or another
// archive the file holds first); 0 when there are none or the directory is of a kind only the
// archive reader proper judges.
std::uint64_t bytesBeforeZipData(int fd, std::uint64_t size);

// A set `stopRequested` ends the walk of the directory at the record it is at, as a failure
// (ReasonText::kStopped), as it ends an extraction: an archive of millions of entries does not
// hold up the stop.
DirectManifest readManifestDirectly(const ArchiveBytes& archive,
                                    const std::atomic<bool>* stopRequested = nullptr);

// The names among `wanted` that the archive's directory holds, each ended by a NUL byte; false
// when the directory cannot be walked again or `stopRequested` was set meanwhile.
bool findEntryNames(const ArchiveBytes& archive, const DirectoryLayout& layout,
                    const std::vector<std::string>& wanted, std::string& found,
                    const std::atomic<bool>* stopRequested = nullptr);

}  // namespace tarnex
