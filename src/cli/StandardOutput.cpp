/*
 * Every write of the CLI goes through stdio buffers, and the first failure on standard output is
 * recorded in gOutputError. finishStandardOutput flushes and closes stdout at the end and turns a
 * recorded failure into a message and a failing status. Text for people passes through gCodeset,
 * which useLocaleCodeset replaces; data lines skip it.
 */
#include "cli/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/LocaleCodeset.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// The first error of a write to standard output; 0 while every write went through.
int gOutputError = 0;

// The character set texts for people are written in.
LocaleCodeset gCodeset(std::string{});

void noteOutcome(std::FILE* stream, bool written) {
    // Only standard output's failures count, and only the first. errno is cleared before each
    // call, and EIO stands in when the failed call set none.
    if (!written && stream == stdout && gOutputError == 0) {
        gOutputError = errno != 0 ? errno : EIO;
    }
}

void writeBytes(std::FILE* stream, std::string_view bytes) {
    errno = 0;
    noteOutcome(stream, std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size());
}

}  // namespace

void guardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD failing with EBADF means the number is closed.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() gives the lowest free number: this one.
            const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // Another number is not wanted and is closed again; a failed open leaves the slot
            // closed.
            if (held != fd && held >= 0) {
                ::close(held);
            }
        }
    }
}

void bufferStandardError() {
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
}

void useLocaleCodeset() {
    gCodeset = LocaleCodeset::fromEnvironment();
}

void writeText(std::FILE* stream, std::string_view text) {
    writeBytes(stream, gCodeset.fromUtf8(text));
}

void writeDataLine(std::FILE* stream, std::string_view line) {
    writeBytes(stream, std::string(line) + '\n');
}

void flushLines() {
    errno = 0;
    noteOutcome(stdout, std::fflush(stdout) == 0);
    // The result of flushing standard error is not tracked.
    std::fflush(stderr);
}

void writeLine(std::FILE* stream, std::string_view line) {
    writeText(stream, std::string(line) + '\n');
}

int finishStandardOutput(int status) {
    errno = 0;
    // ferror also catches an earlier buffered write that failed without the flush itself reporting
    // it.
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    noteOutcome(stdout, flushed);
    errno = 0;
    // fclose can fail on its own; noteOutcome still keeps only the first error.
    noteOutcome(stdout, std::fclose(stdout) == 0);
    if (gOutputError == 0) {
        return status;
    }
    const std::string message =
        gCodeset.fromUtf8(formatString(kTextCliWriteError, {systemErrorText(gOutputError)})) + "\n";
    std::fputs(message.c_str(), stderr);
    // A successful status becomes 1; any failing status is kept, so 2 stays 2.
    return status == 0 ? 1 : status;
}

}  // namespace tarnex::cli
