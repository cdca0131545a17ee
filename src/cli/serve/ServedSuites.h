#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/Paths.h"
#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// The numbers suites go by in their URLs, kept for as long as the server runs: a suite keeps its
// number when its archive is replaced, and a number once given never names another archive, so
// a descriptor a phone fetched before a change still leads to its own archive or to nothing.
class SuiteNumbers {
public:
    // The number of the archive at `path`, a new one the first time it is asked for.
    std::size_t numberOf(const std::string& path);

private:
    std::map<std::string, std::size_t> m_numbers;
    std::size_t m_next = 0;
};

// The only files the server hands out: the suites that the folder search found, each by its
// number in this table. A request names a number, never a path; nothing else of the file system
// is reachable through it. A table never changes once made: a change in the folders makes a new
// one (see LiveSuites).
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
    // The suites are numbered by `numbers`; without it, from 0 in the order found.
    static ServedSuites find(const std::vector<std::string>& paths, const Reports& reports);
    static ServedSuites find(const std::vector<std::string>& paths, const Reports& reports,
                             SuiteNumbers& numbers);

    std::size_t size() const { return m_suites.size(); }
    // The number of the suite at `index` in this table, which its URLs carry.
    std::size_t number(std::size_t index) const { return m_numbers[index]; }
    // The index in this table of the suite that goes by `number`; nothing when none does.
    std::optional<std::size_t> indexOf(std::size_t number) const;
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
    std::vector<std::size_t> m_numbers;                           // each suite's number
    std::vector<std::pair<std::size_t, std::size_t>> m_byNumber;  // number and index, sorted
};

}  // namespace tarnex::cli
