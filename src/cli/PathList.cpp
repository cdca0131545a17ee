#include "cli/PathList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files/ReadLoop.h"
#include "core/files/UniqueFd.h"

namespace tarnex::cli {
namespace {

bool ReadAll(int fd, std::string& bytes) {
    char block[65536];
    while (true) {
        const ssize_t count = ReadRetrying(fd, block, sizeof block);
        if (count <= 0) {
            return count == 0;
        }
        bytes.append(block, std::size_t(count));
    }
}

void Split(const std::string& bytes, char separator, std::vector<std::string>& paths) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) {
            end = bytes.size();  // the last name need not be ended
        }
        if (end > start) {
            paths.emplace_back(bytes, start, end - start);
        }
        start = end + 1;
    }
}

}  // namespace

bool ReadPathList(const std::string& file, bool nullSeparated, std::vector<std::string>& paths,
                  std::string& why) {
    std::string bytes;
    bool read = false;
    if (file == "-") {
        read = ReadAll(STDIN_FILENO, bytes);
    } else {
        const tarnex::UniqueFd list(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        read = list && ReadAll(list.Get(), bytes);
    }
    if (!read) {
        why = std::strerror(errno);
        return false;
    }
    Split(bytes, nullSeparated ? '\0' : '\n', paths);
    return true;
}

}  // namespace tarnex::cli
