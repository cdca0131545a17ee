#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarnex::cli {

// Makes sure descriptors 0, 1 and 2 are open before any file is, so that an archive or a
// descriptor never takes the number of a closed standard stream and receives the report. A
// closed standard output is held by a read-only /dev/null: every write to it fails, as it would
// have, and the run says so at its end.
void guardStandardStreams();

// Standard error buffered like standard output: a run's lines go out in batches (flushLines),
// not one system call a line. Called once, before anything is written.
void bufferStandardError();

// Converts every text written through writeLine and writeText from now on to the character set
// of the user's locale. Called once, before anything is written.
void useLocaleCodeset();

// Writes the text, or the line and a line break, into the stream's buffer: texts for people,
// composed in UTF-8 and converted to the locale's character set (see useLocaleCodeset). A failed
// write to standard output is remembered for finishStandardOutput.
void writeLine(std::FILE* stream, std::string_view line);
void writeText(std::FILE* stream, std::string_view text);

// The same for a line other programs read (JSON, which is UTF-8 in every locale): its bytes go
// out as they are.
void writeDataLine(std::FILE* stream, std::string_view line);

// Lets out the lines written so far, standard output first; a failure is remembered as above.
void flushLines();

// Flushes and closes standard output. Gives the run's exit status: `status`, or 1 when anything
// written to standard output was lost, in which case the reason is on standard error.
int finishStandardOutput(int status);

}  // namespace tarnex::cli
