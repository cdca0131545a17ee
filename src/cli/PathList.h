#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// A file of paths ("-": standard input), one a line or, with `nullSeparated`, each ended by a
// NUL; every other byte is kept. It is read a piece at a time, and each name is given as soon as
// its end arrives, so a list that a running program writes (a watcher of a folder, say) is
// served while it is written. Empty names are skipped: a blank line names nothing.
class PathList {
public:
    // Opens the list; false, with the reason in `why` (the list and the system's error), when it
    // cannot be read (a missing file, a folder).
    bool open(const std::string& file, bool nullSeparated, Reason& why);

    // The next name, waited for as long as it takes; nothing at the end of the list, or when it
    // could not be read on (`why` then says why, and is left alone otherwise). `waiting` is called
    // before each wait for more bytes, so that what is done so far can be let out meanwhile.
    std::optional<std::string> next(const std::function<void()>& waiting, Reason& why);

private:
    // Reads what has come, waiting for it when nothing has; false at the end or on an error.
    bool readMore(const std::function<void()>& waiting, Reason& why);

    std::string m_file;      // as given, for the reason when it cannot be read
    tarnex::UniqueFd m_own;  // the list's file, when it is not standard input
    int m_fd = -1;
    char m_separator = '\n';
    std::string m_bytes;  // read and not yet given, from m_start on
    std::size_t m_start = 0;
    bool m_ended = false;
};

}  // namespace tarnex::cli
