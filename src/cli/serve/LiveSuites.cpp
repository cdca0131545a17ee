#include "cli/serve/LiveSuites.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

using Clock = std::chrono::steady_clock;

// What changes the table: a name that comes or goes (a rename over an archive is both), an
// archive written to its end, a folder's permissions, a watched folder that goes away.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_ONLYDIR;

// A build writes many files at once: the search waits for a short quiet, and for no longer than
// the bound, so that what changed shows within a second however busy the folder stays.
constexpr auto kQuiet = std::chrono::milliseconds(100);
constexpr auto kMostDelay = std::chrono::milliseconds(400);

struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

bool isFolder(const std::string& path, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LiveSuites::LiveSuites(std::vector<std::string> paths, Reports reports)
    : m_paths(std::move(paths)),
      m_reports(std::move(reports)),
      m_inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_inotify) {
        for (const std::string& path : m_paths) {
            m_reports.cannotWatch(path, errno);
        }
    }
    // Watched first, searched after: nothing that changes in between is missed.
    watchFolders();
    search();
}

LiveSuites::~LiveSuites() {
    stop();
}

void LiveSuites::start() {
    if (m_inotify && m_wake && !m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
    }
}

void LiveSuites::stop() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        while (::write(m_wake.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
}

// Every folder the search covers: each path given that is a folder and the folders below it,
// links to folders met on the way left alone as the search leaves them; for a path given that is
// no folder, the folder it lies in, where a build renames its new archive over it. Watching a
// folder twice is watching it once.
void LiveSuites::watchFolders() {
    if (!m_inotify) {
        return;
    }
    for (const std::string& path : m_paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            watchTree(path, true, true);
        } else {
            watchTree(folderOf(path), true, false);  // that folder alone, not the tree under it
        }
    }
}

void LiveSuites::watchTree(const std::string& folder, bool given, bool below) {
    if (::inotify_add_watch(m_inotify.get(), folder.c_str(), kWatchedEvents) < 0) {
        const int error = errno;
        // A folder that vanished as it was walked is no folder to tell of, and one that cannot
        // be read is told of by the search.
        if (error != ENOENT && error != EACCES && (given || error != ENOTDIR)) {
            const std::string told = "watch\n" + folder;
            m_toldNow.insert(told);
            if (!m_told.contains(told)) {
                m_reports.cannotWatch(folder, error);
            }
        }
        return;
    }
    if (!below) {
        return;
    }
    const std::unique_ptr<DIR, DirectoryClose> directory(::opendir(folder.c_str()));
    if (!directory) {
        return;  // the search tells of a folder it cannot read
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = joinPath(folder, name);
        if (isFolder(path, *entry)) {
            watchTree(path, false, true);
        }
    }
}

void LiveSuites::search() {
    ServedSuites::Reports reports;
    reports.unreadableFolder = [this](const std::string& folder, int error) {
        const std::string told = "folder\n" + folder + "\n" + std::to_string(error);
        m_toldNow.insert(told);
        if (!m_told.contains(told)) {
            m_reports.unreadableFolder(folder, error);
        }
    };
    reports.leftOut = [this](const std::string& path, const Reason& why) {
        const std::string told = "archive\n" + path + "\n" + why.message();
        m_toldNow.insert(told);
        if (!m_told.contains(told)) {
            m_reports.leftOut(path, why);
        }
    };
    std::shared_ptr<const ServedSuites> table =
        std::make_shared<const ServedSuites>(ServedSuites::find(m_paths, reports, m_numbers));
    {
        const std::lock_guard lock(m_currentLock);
        m_current.swap(table);
    }
    table.reset();  // the table replaced, let go outside the lock
    // Said again only once it has been set right and goes wrong anew.
    m_told = std::move(m_toldNow);
    m_toldNow.clear();
}

void LiveSuites::run() {
    pollfd waits[] = {{m_inotify.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
    bool pending = false;
    Clock::time_point first;
    Clock::time_point last;
    alignas(inotify_event) char events[16 * 1024];
    while (true) {
        int timeout = -1;
        if (pending) {
            const auto now = Clock::now();
            const auto due = std::min(last + kQuiet, first + kMostDelay);
            timeout = due <= now
                          ? 0
                          : int(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        }
        waits[0].revents = waits[1].revents = 0;
        const int ready = ::poll(waits, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        if (ready > 0 && waits[0].revents != 0) {
            bool read = false;
            while (::read(m_inotify.get(), events, sizeof events) > 0) {
                read = true;
            }
            if (read) {
                last = Clock::now();
                if (!pending) {
                    pending = true;
                    first = last;
                }
            }
        }
        if (pending && Clock::now() >= std::min(last + kQuiet, first + kMostDelay)) {
            pending = false;
            // New folders are watched before they are searched, as at the start.
            watchFolders();
            search();
        }
    }
}

}  // namespace tarnex::cli
