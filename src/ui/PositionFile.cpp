#include "ui/PositionFile.h"

#include <optional>

#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/FolderTree.h"
#include "core/files/ReplaceFile.h"

namespace tarnex {
namespace {

// Each coordinate is a 32-bit number, x first, then y.
constexpr std::size_t kCoordinateBytes = 4;
constexpr std::size_t kBlockSize = 2 * kCoordinateBytes;
// The bits of one byte, to shift a coordinate's bytes into place.
constexpr std::size_t kByteBits = 8;

void putLittleEndian(char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < kCoordinateBytes; ++i) {
        at[i] = static_cast<char>((bits >> (kByteBits * i)) & 0xFF);
    }
}

std::int32_t getLittleEndian(const char* at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kCoordinateBytes; ++i) {
        bits |= std::uint32_t(static_cast<unsigned char>(at[i])) << (kByteBits * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

DropBoxPosition loadPosition(const std::string& path) {
    std::string block = readPlainFile(path, kBlockSize).bytes;
    block.resize(kBlockSize, '\0');
    return {getLittleEndian(block.data()), getLittleEndian(block.data() + kCoordinateBytes)};
}

bool savePosition(const std::string& path, DropBoxPosition position) {
    char block[kBlockSize];
    putLittleEndian(block, position.dropBoxX);
    putLittleEndian(block + kCoordinateBytes, position.dropBoxY);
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
