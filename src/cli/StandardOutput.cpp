#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// The first error of a write to standard output; 0 while every write went through.
int gOutputError = 0;

void noteOutcome(std::FILE* stream, bool written) {
    if (!written && stream == stdout && gOutputError == 0) {
        gOutputError = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() gives the lowest free number: this one.
            const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (held != fd && held >= 0) {
                ::close(held);
            }
        }
    }
}

void bufferStandardError() {
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
}

void writeText(std::FILE* stream, std::string_view text) {
    errno = 0;
    noteOutcome(stream, std::fwrite(text.data(), 1, text.size(), stream) == text.size());
}

void flushLines() {
    errno = 0;
    noteOutcome(stdout, std::fflush(stdout) == 0);
    std::fflush(stderr);
}

void writeLine(std::FILE* stream, std::string_view line) {
    writeText(stream, std::string(line) + '\n');
}

int finishStandardOutput(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    noteOutcome(stdout, flushed);
    errno = 0;
    noteOutcome(stdout, std::fclose(stdout) == 0);
    if (gOutputError == 0) {
        return status;
    }
    const std::string message =
        formatString(kTextCliWriteError, {systemErrorText(gOutputError)}) + "\n";
    std::fputs(message.c_str(), stderr);
    return status == 0 ? 1 : status;
}

}  // namespace tarnex::cli
