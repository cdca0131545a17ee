#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

// The first error of a write to standard output; 0 while every write went through.
int g_outputError = 0;

void NoteOutcome(std::FILE* stream, bool written) {
    if (!written && stream == stdout && g_outputError == 0) {
        g_outputError = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void GuardStandardStreams() {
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

void BufferStandardError() {
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
}

void WriteText(std::FILE* stream, std::string_view text) {
    errno = 0;
    NoteOutcome(stream, std::fwrite(text.data(), 1, text.size(), stream) == text.size());
}

void FlushLines() {
    errno = 0;
    NoteOutcome(stdout, std::fflush(stdout) == 0);
    std::fflush(stderr);
}

void WriteLine(std::FILE* stream, std::string_view line) {
    WriteText(stream, std::string(line) + '\n');
}

int FinishStandardOutput(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    NoteOutcome(stdout, flushed);
    errno = 0;
    NoteOutcome(stdout, std::fclose(stdout) == 0);
    if (g_outputError == 0) {
        return status;
    }
    const std::string message =
        FormatString(kTextCliWriteError, {std::strerror(g_outputError)}) + "\n";
    std::fputs(message.c_str(), stderr);
    return status == 0 ? 1 : status;
}

}  // namespace tarnex::cli
