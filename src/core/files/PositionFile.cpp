/*
 * The drop box position is kept as one 8-byte block: x, then y, each a 32-bit little-endian
 * integer. Loading pads a short or missing file with zero bytes. Saving skips the write when the
 * file already holds the same block.
 */
#include "core/files/PositionFile.h"

#include <optional>

#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/FolderTree.h"
#include "core/files/ReplaceFile.h"

namespace tarnex {
namespace {

constexpr std::size_t kBlockSize = 8;

void PutLittleEndian(char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        // Byte i holds bits 8i to 8i+7; -1 becomes four 0xFF bytes.
        at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

std::int32_t GetLittleEndian(const char* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        // Casting to unsigned char first keeps a byte such as 0xFF from sign-extending across the
        // other bytes.
        bits |= std::uint32_t(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

DropBoxPosition LoadPosition(const std::string& path) {
    // A 5-byte file gives x from bytes 0-3 and y from byte 4 followed by three padded zeros.
    std::string block = ReadPlainFile(path, kBlockSize).bytes;
    block.resize(kBlockSize, '\0');
    return {GetLittleEndian(block.data()), GetLittleEndian(block.data() + 4)};
}

bool SavePosition(const std::string& path, DropBoxPosition position) {
    char block[kBlockSize];
    PutLittleEndian(block, position.m_dropBoxX);
    PutLittleEndian(block + 4, position.m_dropBoxY);
    const std::string_view wanted(block, sizeof block);
    // A file that already holds the position, and nothing more, is left alone.
    if (const PlainFileRead held = ReadPlainFile(path, kBlockSize + 1);
        held && held.bytes == wanted) {
        return true;
    }
    // The missing-home test comes first, so nothing is created beneath such a home.
    return !LiesInMissingHome(path) && CreateParentFolders(path) &&
           ReplaceFile(path, {wanted}).Written();
}

}  // namespace tarnex
