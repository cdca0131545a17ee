#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/text/Reason.h"

namespace tarnex {

// The descriptors one pass has written, so that a later archive of the same pass never
// overwrites the descriptor written for another one ("a.v1.jar" and "a.v2.jar" both name
// "a.jad"). A descriptor is known by where it is: its folder's device and inode (whatever path
// reaches the folder) and the name's bytes. Never by the file's own inode: another process that
// replaces a file frees that inode for reuse, and an editor saving the descriptor gives it a new
// one, yet it is still the descriptor this pass wrote. The same archive converted twice may
// write its own descriptor again, and so may a later archive once the one it was written for is
// gone (a build that replaces app.1.0.jar by app.1.1.jar, or a whole folder by a new one).
class DescriptorLedger {
public:
    // Why the archive may not write the descriptor at that path: the pass wrote it for another
    // archive. No reason when it may.
    Reason refusal(const std::string& archivePath, const std::string& descriptorPath);
    // Notes that the archive's descriptor now stands at that path.
    void record(const std::string& archivePath, const std::string& descriptorPath);

private:
    // A name in a folder, the folder known by its identity.
    struct Location {
        dev_t device = 0;
        ino_t inode = 0;
        std::string name;
        bool operator==(const Location&) const = default;
    };
    struct Writer {
        std::string descriptorName;  // its bytes as written
        Location archive;
        std::string archivePath;  // as the pass named it, for the reason
    };
    using FoldedKey = std::tuple<dev_t, ino_t, std::string>;

    std::optional<Location> locationOf(const std::string& path);
    static FoldedKey foldedKeyOf(const Location& location);
    bool isSameArchive(const Writer& writer, const Location& archive,
                       const std::string& archivePath) const;

    // By the descriptor's folder and its name in ASCII lower case, so that a name written in
    // other case is found too; whether it is the same file is then asked of the file system,
    // which may or may not ignore case.
    std::map<FoldedKey, std::vector<Writer>> m_written;
    // The last folder resolved: a pass meets the archives of one folder together.
    std::string m_lastFolder;
    std::optional<std::pair<dev_t, ino_t>> m_lastFolderId;
};

}  // namespace tarnex
