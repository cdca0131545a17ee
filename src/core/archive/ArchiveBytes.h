#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnex {

// An open archive read with positioned reads only. Its last bytes are read once and kept: they
// hold the end record and, for most suites, the whole central directory and often every entry,
// so that one read serves the whole conversion.
class ArchiveBytes {
public:
    // The most the kept end holds: the end record may sit this far from the end of the file.
    static constexpr std::size_t kTailSize = 64 * 1024;

    ArchiveBytes(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    // Reads the kept end; false on a read error.
    bool readTail();
    std::uint64_t size() const { return m_size; }
    std::uint64_t tailStart() const { return m_size - m_tail.size(); }
    std::string_view tail() const { return {m_tail.data(), m_tail.size()}; }

    enum class Read { kWhole, kPastEnd, kError };
    // The bytes [offset, offset + length): from the kept end when it holds them, else read into
    // `scratch`. kPastEnd when the file is shorter than that.
    Read view(std::uint64_t offset, std::size_t length, std::vector<char>& scratch,
              std::string_view& view) const;

private:
    int m_fd;
    std::uint64_t m_size;
    std::vector<char> m_tail;
};

// Little-endian fields of ZIP records.
inline std::uint32_t le16(std::string_view bytes, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(bytes[at])) |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
inline std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}
inline std::uint64_t le64(std::string_view bytes, std::size_t at) {
    return le32(bytes, at) | std::uint64_t(le32(bytes, at + 4)) << 32;
}

}  // namespace tarnex
