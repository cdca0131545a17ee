#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tarnex::cli {

// What tells one version of a served file from the next: a strong entity tag and the time it
// was last changed. A phone that resumes a download names the version it has (If-Range), so
// that bytes of a rebuilt archive are never spliced onto bytes of the one before.
struct FileVersion {
    std::string etag;          // quoted, as it goes into ETag: "\"...\""
    std::time_t modified = 0;  // whole seconds, as Last-Modified states it
};

// The version of the open file `fd`, from its inode, size and modification time (the file that
// is served, not whatever its path names by now); nothing when it cannot be asked.
std::optional<FileVersion> versionOfOpen(int fd);

// The version of bytes made on request (a descriptor): a tag of the bytes themselves, and the
// time the newest of the files they were made from was changed.
FileVersion versionOfBytes(std::string_view bytes, std::time_t modified);

// An HTTP date (IMF-fixdate): "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::time_t time);
// An HTTP date in any of the three forms a recipient reads (IMF-fixdate, the obsolete RFC 850
// and asctime forms); nothing for anything else.
std::optional<std::time_t> parseHttpDate(std::string_view text);

// The request's conditional headers; null for one it does not have.
struct Conditions {
    const char* ifMatch = nullptr;
    const char* ifNoneMatch = nullptr;
    const char* ifModifiedSince = nullptr;
    const char* ifUnmodifiedSince = nullptr;
    const char* ifRange = nullptr;
};

// What the conditions make of a GET or HEAD of a file at `version`, in the order HTTP
// evaluates them: a failed If-Match (or If-Unmodified-Since without it) is 412; a matching
// If-None-Match (or If-Modified-Since without it, for a file not changed since) is 304.
enum class Precondition { kProceed, kNotModified, kFailed };
Precondition evaluateConditions(const Conditions& conditions, const FileVersion& version);

// Whether a Range may be served as such: always without If-Range; with it, only when it names
// this very version, by its entity tag (compared strongly) or by its exact Last-Modified date.
// Otherwise the whole file is sent.
bool rangeStillApplies(const Conditions& conditions, const FileVersion& version);

}  // namespace tarnex::cli
