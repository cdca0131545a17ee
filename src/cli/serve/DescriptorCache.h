#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/serve/DescriptorOnRequest.h"
#include "cli/serve/ServedSuites.h"

namespace tarnex::cli {

// Descriptors as descriptorOnRequest last made them, one a suite, each handed out again for as
// long as the archive and the descriptor beside it (or its absence) stay the files they were
// and the URLs are the same. Making a descriptor opens and reads the archive; finding that
// nothing changed takes two stat calls, no more than a static file server spends on a request.
// A descriptor that could not be made, or made from a file changed in the last second (whose
// next change could fall within the same tick of the file system's clock and go unseen),
// is made again at every request. Safe to call from any thread.
class DescriptorCache {
public:
    ServedDescriptor descriptor(const ServedSuites& suites, std::size_t suite,
                                std::string_view jarUrl, std::string_view notifyUrl);

private:
    // A file as stat sees it: a file replaced, rewritten, renamed over or given another link
    // is another file here.
    struct FileIdentity {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const FileIdentity& other) const;
        // Unchanged for long enough that a change would show in its times.
        bool settled(const timespec& now) const;
    };
    static FileIdentity identityOf(const std::string& path);

    struct Entry {
        FileIdentity archive;
        FileIdentity beside;
        std::string jarUrl;
        std::string notifyUrl;
        std::string bytes;
        std::string warning;
    };

    std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;  // by the archive's path
};

}  // namespace tarnex::cli
