/*
 * Finds a folder entry by name ignoring ASCII case, and opens files for writing under whatever
 * spelling already exists. createAlways resolves the spelling with findIgnoringCase, refuses a
 * read-only file and leaves the opening to openEmptied, so an existing file is reused in its own
 * case rather than a second one being made.
 */
#include "core/files/CaseInsensitiveNames.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace tarnex {
std::string findIgnoringCase(const std::string& folder, std::string_view name) {
    const std::string exact = joinPath(folder, name);
    struct stat info {};
    // lstat, not stat, so even a link under the exact name is returned as it is; the listing is
    // walked only when nothing has that exact spelling.
    if (::lstat(exact.c_str(), &info) == 0) {
        return exact;
    }
    FolderListing listing(folder);
    std::string found;
    while (const dirent* entry = listing.next()) {
        // Of several spellings, the smallest wins, so that the choice does not depend on the
        // order the file system lists them in.
        if (equalsIgnoringAsciiCase(entry->d_name, name) &&
            (found.empty() || std::string_view(entry->d_name) < found)) {
            found = entry->d_name;
        }
    }
    // For example, asked for "Manifest.mf" with "MANIFEST.MF" and "manifest.mf" present, this
    // returns the folder joined with "MANIFEST.MF", as 'M' sorts before 'm'.
    return found.empty() ? std::string{} : joinPath(folder, found);
}

UniqueFd createAlways(const std::string& path, std::string& actualPath, int& error) {
    const JobPath parts = splitJobPath(path);
    actualPath = path;
    // A path with no name part skips the lookup and is opened as given.
    if (!parts.name.empty()) {
        if (std::string existing = findIgnoringCase(parts.folder, parts.name); !existing.empty()) {
            actualPath = std::move(existing);
        }
    }
    // This is checked on the spelling that will be opened; EACCES comes back without opening, so
    // the file is neither emptied nor created.
    if (isReadOnly(actualPath)) {
        error = EACCES;
        return UniqueFd{};
    }
    return openEmptied(actualPath, error);
}

}  // namespace tarnex
