#pragma once

#include <string>

#include "core/files/UniqueFd.h"

namespace tarnex {

// A folder of this process's own under TMPDIR (default /tmp): a name nobody can guess, mode 0700,
// owned by the user, locked for as long as it lives (see OwnerLock.h). It goes, with all it
// holds, when the object goes; one that a killed run left is removed by the next run that makes
// one with the same prefix.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Makes the folder, its name starting with `prefix`; false when none can be made.
    bool create(const std::string& prefix);
    const std::string& path() const { return m_path; }
    explicit operator bool() const { return !m_path.empty(); }

private:
    std::string m_path;
    UniqueFd m_ownerLock;  // the folder itself, open and locked
};

// The folder temporary files go into: $TMPDIR when it holds an absolute path, else /tmp.
std::string temporaryFilesFolder();

}  // namespace tarnex
