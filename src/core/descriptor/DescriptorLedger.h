#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/text/Reason.h"

namespace tarnex {

// The descriptors one pass has written, so that a later archive of the same pass never
// overwrites the descriptor written for another one ("a.v1.jar" and "a.v2.jar" both name
// "a.jad"). Files are told apart by device and inode, whatever path reaches them; the same
// archive converted twice may write its own descriptor again.
class DescriptorLedger {
public:
    // Why the archive may not write the descriptor at that path: the pass wrote it for another
    // archive. No reason when it may.
    Reason Refusal(const std::string& archivePath, const std::string& descriptorPath) const;
    // Notes that the archive's descriptor now stands at that path.
    void Record(const std::string& archivePath, const std::string& descriptorPath);

private:
    using FileId = std::pair<dev_t, ino_t>;
    struct Writer {
        FileId archive;
        std::string archivePath;
    };
    static std::optional<FileId> IdOf(const std::string& path, bool followLink);

    std::map<FileId, Writer> m_written;  // by the descriptor's identity
};

}  // namespace tarnex
