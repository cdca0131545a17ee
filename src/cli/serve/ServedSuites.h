#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/files/Paths.h"
#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// The only files the server hands out: the suites that the folder search found when it
// started, each by its number in this table. A request names a number, never a path; nothing
// else of the file system is reachable through it.
class ServedSuites {
public:
    // What the search tells on its way: a folder that could not be read (an errno), and an
    // archive left out, with why.
    struct Reports {
        std::function<void(const std::string& folder, int error)> unreadableFolder;
        std::function<void(const std::string& path, const Reason& why)> leftOut;
    };

    // Searches the paths as tarnex-cli searches them (links to folders met on the way left
    // alone): a folder for the archives below it, anything else as one archive. An archive whose
    // real file lies outside every real path given (a link out of the tree) is left out, and a
    // file reached twice is served once.
    static ServedSuites find(const std::vector<std::string>& paths, const Reports& reports);

    std::size_t size() const { return m_suites.size(); }
    const JobPath& operator[](std::size_t number) const { return m_suites[number]; }
    // The suite's path, for opening it and for messages.
    std::string path(std::size_t number) const {
        return joinPath(m_suites[number].folder, m_suites[number].name);
    }

    // Opens `path` (a suite or the descriptor beside it) for reading, as a plain file that still
    // lies inside the served folders now, whatever was put in its place since the search; its
    // size in `size`. Nothing, with the reason, otherwise.
    UniqueFd openInside(const std::string& path, std::uint64_t& size, Reason& why) const;

private:
    bool isInside(const std::string& realPath) const;

    std::vector<std::string> m_roots;  // the real paths given
    std::vector<JobPath> m_suites;
};

}  // namespace tarnex::cli
