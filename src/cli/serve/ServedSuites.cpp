/*
 * Builds the table of served suites from the folder search, and checks each later open against the
 * served folders. find keeps each given path's real path as a root and takes the files listItems
 * reports. It keeps each regular file whose real path lies under a root, once per device and
 * inode. Each kept suite takes its number from SuiteNumbers, stored by index and in m_byNumber,
 * which is sorted at the end so indexOf can search it. openInside opens a file and checks the real
 * path of what was actually opened, so a link put in place after the search cannot lead outside.
 */
#include "cli/serve/ServedSuites.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "cli/RunItems.h"
#include "core/archive/ArchiveFile.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// The path with every link and "." or ".." resolved; empty when it cannot be.
std::string realPathOf(const std::string& path) {
    // With a null buffer realpath allocates the result, freed by FreeDeleter; it fails when any
    // part of the path is missing or unreadable, and the empty result then counts as outside in
    // isInside.
    const std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string{};
}

// The real path of the file open as `fd`, as the system names it now.
std::string realPathOfOpen(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no NUL and truncates silently, so a result that fills the buffer is rejected;
    // without /proc it fails and the result is empty.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::size_t(length) < sizeof target
               ? std::string(target, std::size_t(length))
               : std::string{};
}

}  // namespace

std::size_t SuiteNumbers::numberOf(const std::string& path) {
    // emplace keeps an existing entry: "a" gets 0, "b" gets 1, and "a" asked again gets 0 while
    // m_next stays 2.
    const auto [at, added] = m_numbers.emplace(path, m_next);
    if (added) {
        ++m_next;
    }
    return at->second;
}

ServedSuites ServedSuites::find(const std::vector<std::string>& paths, const Reports& reports) {
    SuiteNumbers numbers;
    return find(paths, reports, numbers);
}

ServedSuites ServedSuites::find(const std::vector<std::string>& paths, const Reports& reports,
                                SuiteNumbers& numbers) {
    ServedSuites table;
    for (const std::string& path : paths) {
        // A path that cannot be resolved adds no root, so its archives pass isInside only when
        // another root covers them.
        if (std::string root = realPathOf(makeAbsolute(path)); !root.empty()) {
            table.m_roots.push_back(std::move(root));
        }
    }
    std::set<std::pair<dev_t, ino_t>> seen;
    std::size_t next = 0;
    listItems(
        [&](const auto&) -> std::optional<std::string> {
            // Hands listItems the given paths in order, then nothing to end the list.
            return next < paths.size() ? std::optional(paths[next++]) : std::nullopt;
        },
        FolderLinks::kFilesOnly,
        [&](const RunItem& item) {
            if (!item.isArchive()) {
                reports.unreadableFolder(item.unreadableFolder, item.error);
                return;
            }
            const std::string path = joinPath(item.jobPath.folder, item.jobPath.name);
            struct stat info {};
            // stat follows links, so a link is judged by its target's type and identity.
            if (::stat(path.c_str(), &info) != 0) {
                reports.leftOut(path, {ReasonText::kCannotOpen, {systemErrorText(errno)}});
                return;
            }
            if (!S_ISREG(info.st_mode)) {
                reports.leftOut(path, {ReasonText::kNotPlainFile, {}});
                return;
            }
            if (!table.isInside(realPathOf(path))) {
                reports.leftOut(path, {ReasonText::kOutsideServedFolders, {}});
                return;
            }
            // A file reached twice (given twice, or through another link or hard link) keeps the
            // first path found.
            if (seen.emplace(info.st_dev, info.st_ino).second) {
                // m_byNumber holds (number, index) for lookups, and m_numbers holds each suite's
                // number by index.
                table.m_byNumber.emplace_back(numbers.numberOf(path), table.m_suites.size());
                table.m_numbers.push_back(table.m_byNumber.back().first);
                table.m_suites.push_back(item.jobPath);
            }
        },
        [] {});
    std::sort(table.m_byNumber.begin(), table.m_byNumber.end());
    return table;
}

std::optional<std::size_t> ServedSuites::indexOf(std::size_t number) const {
    // Searching for (number, 0) lands on the first pair with that number, since indexes are never
    // below 0.
    const auto at = std::lower_bound(m_byNumber.begin(), m_byNumber.end(),
                                     std::pair<std::size_t, std::size_t>(number, 0));
    if (at == m_byNumber.end() || at->first != number) {
        return std::nullopt;
    }
    return at->second;
}

bool ServedSuites::isInside(const std::string& realPath) const {
    if (realPath.empty()) {
        return false;
    }
    for (const std::string& root : m_roots) {
        if (realPath == root ||
            (realPath.starts_with(root) && (root.ends_with('/') || realPath[root.size()] == '/'))) {
            return true;
        }
    }
    return false;
}

UniqueFd ServedSuites::openInside(const std::string& path, std::uint64_t& size, Reason& why) const {
    UniqueFd file = openArchiveFile(path, size, why);
    if (!file) {
        return file;
    }
    // The check uses the file actually opened, not the name, so a link swapped in between the open
    // and the check makes no difference.
    std::string real = realPathOfOpen(file.get());
    if (real.empty()) {
        real = realPathOf(path);  // no /proc: the path as it resolves now
    }
    if (!isInside(real)) {
        why = {ReasonText::kOutsideServedFolders, {}};
        return UniqueFd{};
    }
    return file;
}

}  // namespace tarnex::cli
