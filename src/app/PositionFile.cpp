/*
 * Keeps the drop box position as eight bytes, X then Y, each a signed 32-bit little-endian
 * integer, and rewrites the file only when its contents differ.
 */
#include "app/PositionFile.h"

#include <optional>

#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/FolderTree.h"
#include "core/files/ReplaceFile.h"

namespace tarnex {
namespace {

constexpr std::size_t kBlockSize = 8;

// Goes through uint32 so a negative value splits bitwise: -1 becomes FF FF FF FF, and 560 becomes
// 30 02 00 00.
void putLittleEndian(char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

std::int32_t getLittleEndian(const char* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= std::uint32_t(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

DropBoxPosition loadPosition(const std::string& path) {
    std::string block = readPlainFile(path, kBlockSize).bytes;
    // A short or missing file is padded with zero bytes, so absent coordinates read as 0.
    block.resize(kBlockSize, '\0');
    return {getLittleEndian(block.data()), getLittleEndian(block.data() + 4)};
}

bool savePosition(const std::string& path, DropBoxPosition position) {
    char block[kBlockSize];
    putLittleEndian(block, position.dropBoxX);
    putLittleEndian(block + 4, position.dropBoxY);
    const std::string_view wanted(block, sizeof block);
    // A file that already holds the position, and nothing more, is left alone.
    if (const PlainFileRead held = readPlainFile(path, kBlockSize + 1);
        held && held.bytes == wanted) {
        return true;
    }
    return !liesInMissingHome(path) && createParentFolders(path) &&
           replaceFile(path, {wanted}).written();
}

}  // namespace tarnex
