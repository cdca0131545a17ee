#pragma once

#include <string>

namespace tarnex {

// A folder of this process's own under TMPDIR (default /tmp): a name nobody can guess, mode 0700,
// owned by the user. It goes, with all it holds, when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Makes the folder, its name starting with `prefix`; false when none can be made.
    bool Create(const std::string& prefix);
    const std::string& Path() const { return m_path; }
    explicit operator bool() const { return !m_path.empty(); }

private:
    std::string m_path;
};

// The folder temporary files go into: $TMPDIR when it holds an absolute path, else /tmp.
std::string TemporaryFilesFolder();

}  // namespace tarnex
