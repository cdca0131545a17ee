/*
 * Stores the drop box position as eight bytes: X, then Y, each a 32-bit little-endian
 * two's-complement number, so the file reads the same on any host. Saving goes through
 * ReplaceFile, so a failed save leaves the old file whole. Loading reads up to eight bytes.
 */
#include "PositionFile.h"

#include <fcntl.h>

#include "FolderTree.h"
#include "ReplaceFile.h"
#include "UniqueFd.h"

namespace tarnex {
namespace {

void PutLittleEndian(char* at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        // For example, -2 is written as FE FF FF FF.
        at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

std::int32_t GetLittleEndian(const unsigned char* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= std::uint32_t(at[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

DropBoxPosition LoadPosition(const std::string& path) {
    unsigned char block[8] = {};
    // O_NONBLOCK keeps the open from waiting when a FIFO stands at that path.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::size_t filled = 0;
    while (file && filled < sizeof block) {
        const ssize_t count = ::read(file.Get(), block + filled, sizeof block - filled);
        if (count <= 0) {
            break;
        }
        filled += std::size_t(count);
    }
    // Bytes not read stay zero, so a missing file loads as (0, 0), and a five-byte file gives a
    // full X with a Y taken from one byte.
    return {GetLittleEndian(block), GetLittleEndian(block + 4)};
}

bool SavePosition(const std::string& path, DropBoxPosition position) {
    char block[8];
    PutLittleEndian(block, position.m_nDropBoxX);
    PutLittleEndian(block + 4, position.m_nDropBoxY);
    return CreateParentFolders(path) &&
           ReplaceFile(path, {std::string_view(block, sizeof block)}) == ReplaceResult::Replaced;
}

}  // namespace tarnex
