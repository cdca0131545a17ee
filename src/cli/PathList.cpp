#include "cli/PathList.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/files/ReadLoop.h"
#include "core/text/PrintableText.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {

bool PathList::open(const std::string& file, bool nullSeparated, Reason& why) {
    m_file = file;
    m_separator = nullSeparated ? '\0' : '\n';
    if (file == "-") {
        m_fd = STDIN_FILENO;
    } else {
        m_own.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        m_fd = m_own.get();
    }
    struct stat info {};
    int error = m_fd < 0 || ::fstat(m_fd, &info) != 0 ? errno : 0;
    // A folder opens for reading, and only its first read fails: found now, before any job.
    if (error == 0 && S_ISDIR(info.st_mode)) {
        error = EISDIR;
    }
    return error == 0 ||
           fail(&why, ReasonText::kCliPathList, printableText(file), systemErrorText(error));
}

std::optional<std::string> PathList::next(const std::function<void()>& waiting, Reason& why) {
    while (true) {
        const std::size_t end = m_bytes.find(m_separator, m_start);
        if (end != std::string::npos) {
            const std::size_t start = std::exchange(m_start, end + 1);
            if (end > start) {
                return m_bytes.substr(start, end - start);
            }
            continue;
        }
        if (!m_ended && readMore(waiting, why)) {
            continue;
        }
        m_ended = true;
        if (m_start < m_bytes.size()) {
            // The last name need not be ended.
            std::string last = m_bytes.substr(m_start);
            m_start = m_bytes.size();
            return last;
        }
        return std::nullopt;
    }
}

bool PathList::readMore(const std::function<void()>& waiting, Reason& why) {
    m_bytes.erase(0, m_start);
    m_start = 0;
    // Only a read that would wait (a pipe, a terminal) lets the caller's output out first: a
    // plain file's names come as fast as the disk gives them.
    pollfd ready = {m_fd, POLLIN, 0};
    if (waiting && ::poll(&ready, 1, 0) == 0) {
        waiting();
    }
    char block[65536];
    const ssize_t count = readRetrying(m_fd, block, sizeof block);
    if (count < 0) {
        const int error = errno;
        return fail(&why, ReasonText::kCliPathList, printableText(m_file), systemErrorText(error));
    }
    if (count == 0) {
        return false;
    }
    m_bytes.append(block, std::size_t(count));
    return true;
}

}  // namespace tarnex::cli
