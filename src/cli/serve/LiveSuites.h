#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/serve/ServedSuites.h"
#include "core/files/UniqueFd.h"

namespace tarnex::cli {

// The served suites as the folders hold them now: archives added, replaced (a build's rename
// over the old one among them) or removed while the server runs appear, change and go within a
// second. The folders the search covers, and every folder made in them later, are watched with
// inotify; a change makes the search run again and a new table take the old one's place.
//
// Readers on any thread take the table in force with current(), a pointer they keep for as long
// as they use it: a table never changes, and one that was replaced lives until its last reader
// lets it go. Taking it costs a pointer's copy under a lock held for nothing else, whatever the
// number of suites. (libstdc++ 12's std::atomic<std::shared_ptr> guards its pointer with a lock
// bit that ThreadSanitizer cannot follow; a plain mutex costs as little and is checked.)
class LiveSuites {
public:
    struct Reports : ServedSuites::Reports {
        // A folder whose changes cannot be followed (an errno): what is in it stays as found.
        std::function<void(const std::string& folder, int error)> cannotWatch;
    };

    // Watches the paths and searches them once; `reports` hears of what cannot be served or
    // watched, each thing once for as long as it stays so.
    LiveSuites(std::vector<std::string> paths, Reports reports);
    ~LiveSuites();
    LiveSuites(const LiveSuites&) = delete;
    LiveSuites& operator=(const LiveSuites&) = delete;

    std::shared_ptr<const ServedSuites> current() const {
        const std::lock_guard lock(m_currentLock);
        return m_current;
    }

    // Starts following the changes on a thread of its own, until stop() or the end.
    void start();
    void stop();

private:
    void watchFolders();
    // Watches `folder`, and with `below` every folder under it; `given` when it is a path given
    // or the folder of one, whose failure is always told.
    void watchTree(const std::string& folder, bool given, bool below);
    void search();
    void run();

    const std::vector<std::string> m_paths;
    const Reports m_reports;
    mutable std::mutex m_currentLock;  // held only to copy or swap m_current
    std::shared_ptr<const ServedSuites> m_current;
    SuiteNumbers m_numbers;           // on the watching thread once it runs
    std::set<std::string> m_told;     // what the reports said, so that it is said once
    std::set<std::string> m_toldNow;  // what the last search would have said
    UniqueFd m_inotify;
    UniqueFd m_wake;  // an eventfd that stop() writes to
    std::thread m_thread;
};

}  // namespace tarnex::cli
