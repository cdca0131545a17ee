#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnex {

enum class ReplaceResult {
    Replaced,
    CannotCreate,  // read-only file, a folder in the way, or a folder we may not write in
    WriteFailed,   // created, but writing failed (a full disk); the old file is still whole
};

// Writes `parts` one after another as the whole new content of `path`. The bytes go to a fresh
// file beside it that is renamed over the old one, so a failure at any point leaves the old file
// as it was. A read-only file is refused, as is a folder; an existing file keeps its mode.
ReplaceResult ReplaceFile(const std::string& path, std::initializer_list<std::string_view> parts);

}  // namespace tarnex
