#pragma once

#include <string>

#include "ui/DropBoxPosition.h"

namespace tarnex {

// Reads the first 8 bytes of the file (x then y, little-endian). Bytes the file lacks stay
// zero; a missing or unreadable file gives (0, 0).
DropBoxPosition loadPosition(const std::string& path);

// Replaces the file with exactly 8 bytes, creating its folder when needed; false when it
// cannot (a read-only file, a folder without write access). A file that already holds exactly
// these 8 bytes is not touched.
bool savePosition(const std::string& path, DropBoxPosition position);

}  // namespace tarnex
