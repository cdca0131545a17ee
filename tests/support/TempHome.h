#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnex::testing {

// A fresh temporary folder that HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR point
// into for as long as the object lives, so that no test reads or writes the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return m_path; }
    // A path inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Makes a sub-folder (and its parents) and gives its path.
    std::string makeFolder(const std::string& name) const;

private:
    std::string m_path;
};

// Runs a command as the unprivileged user, when put before it (only root may).
inline constexpr const char* kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";

// Under root, hands the folders inside `home` to the unprivileged user and lets it through the
// home to them and to nothing else there; false when that failed. Does nothing for any other
// user, who cannot.
bool handToNobody(const TempHome& home, const std::vector<std::string>& folders);

// Points TMPDIR at `folder` for as long as the object lives, so that what a run leaves among
// temporary files shows, or so that none can be made.
class TemporaryFilesIn {
public:
    explicit TemporaryFilesIn(const std::string& folder);
    ~TemporaryFilesIn();
    TemporaryFilesIn(const TemporaryFilesIn&) = delete;
    TemporaryFilesIn& operator=(const TemporaryFilesIn&) = delete;

private:
    std::optional<std::string> m_previous;
};

}  // namespace tarnex::testing
