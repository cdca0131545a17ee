/*
 * Keeps each suite's last made descriptor by archive path, keyed on stat identities of the archive
 * and the descriptor beside it plus the two URLs. descriptor() stats both files first, then
 * returns a stored entry under the lock when all four match. Otherwise it calls
 * descriptorOnRequest outside the lock and stores the result only when it has bytes and both files
 * have been still for a second. Two threads may make the same descriptor at once; the later store
 * replaces the earlier.
 */
#include "cli/serve/DescriptorCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "core/descriptor/DescriptorName.h"
#include "core/files/Paths.h"

namespace tarnex::cli {

bool DescriptorCache::FileIdentity::operator==(const FileIdentity& other) const {
    return present == other.present && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
}

// Times become signed nanoseconds. Modified at 10.2 s with now at 11.1 s gives 0.9 s, not settled;
// an absent file has no times to change and counts as settled.
bool DescriptorCache::FileIdentity::settled(const timespec& now) const {
    // File times come from a clock that moves in ticks of a few milliseconds: a file last
    // changed a second ago would show its next change in them.
    constexpr std::int64_t kSettledNs = 1'000'000'000;
    const auto ns = [](const timespec& time) {
        return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return !present || ns(now) - std::max(ns(modified), ns(changed)) >= kSettledNs;
}

DescriptorCache::FileIdentity DescriptorCache::identityOf(const std::string& path) {
    FileIdentity identity;
    struct stat status {};
    // When stat fails the identity keeps its zero fields with present false, so two absent files
    // compare equal and a missing beside descriptor can itself be stored.
    if (::stat(path.c_str(), &status) == 0) {
        identity.present = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.size = status.st_size;
        identity.modified = status.st_mtim;
        identity.changed = status.st_ctim;
    }
    return identity;
}

ServedDescriptor DescriptorCache::descriptor(const ServedSuites& suites, std::size_t suite,
                                             std::string_view jarUrl, std::string_view notifyUrl) {
    const JobPath& jobPath = suites[suite];
    const std::string path = suites.path(suite);
    // Taken before the descriptor is made: a file that changes while it is read is made again
    // at the next request.
    const FileIdentity archive = identityOf(path);
    const FileIdentity beside =
        identityOf(joinPath(jobPath.folder, descriptorNameFor(jobPath.name)));
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_entries.find(path);
        if (found != m_entries.end() && found->second.archive == archive &&
            found->second.beside == beside && found->second.jarUrl == jarUrl &&
            found->second.notifyUrl == notifyUrl) {
            // The reason is left empty, as only descriptors that have bytes are ever stored.
            return {found->second.bytes, {}, found->second.warning};
        }
    }
    ServedDescriptor made = descriptorOnRequest(suites, suite, jarUrl, notifyUrl);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::lock_guard lock(m_lock);
    // Erasing instead of keeping an older entry means a failed or still-changing suite is made
    // again at its next request.
    if (made.bytes.empty() || !archive.present || !archive.settled(now) || !beside.settled(now)) {
        m_entries.erase(path);
    } else {
        m_entries[path] = {archive,    beside,      std::string(jarUrl), std::string(notifyUrl),
                           made.bytes, made.warning};
    }
    return made;
}

}  // namespace tarnex::cli
