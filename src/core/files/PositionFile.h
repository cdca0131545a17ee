#pragma once

#include <cstdint>
#include <string>

namespace tarnex {

// The drop box's screen position, kept between runs in its fixed 8-byte file. (The window's
// size and column widths are kept too, in a settings file of their own beside it.)
struct DropBoxPosition {
    std::int32_t dropBoxX = 0;
    std::int32_t dropBoxY = 0;
};

// Reads the first 8 bytes of the file (x then y, little-endian). Bytes the file lacks stay
// zero; a missing or unreadable file gives (0, 0).
DropBoxPosition loadPosition(const std::string& path);

// Replaces the file with exactly 8 bytes, creating its folder when needed; false when it
// cannot (a read-only file, a folder without write access). A file that already holds exactly
// these 8 bytes is not touched.
bool savePosition(const std::string& path, DropBoxPosition position);

}  // namespace tarnex
