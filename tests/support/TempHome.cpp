/*
 * Gives tests a throwaway home. TempHome makes a unique folder with mkdtemp, points HOME and the
 * XDG variables into it, and removes the tree when it goes. TemporaryFilesIn redirects TMPDIR and
 * restores its earlier state, and handToNobody opens the home to the unprivileged user under root.
 * The changes are made in this process's environment, which programs started later inherit.
 */
#include "TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tarnex::testing {

TempHome::TempHome() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable and end with
    // them.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnex-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_path + "/cache").c_str(), 1);
    // Qt wants a private runtime folder and warns on standard error without one.
    const std::string runtime = m_path + "/runtime";
    std::filesystem::create_directory(runtime);
    // owner_all alone gives mode 0700, the private folder Qt asks for.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TempHome::~TempHome() {
    std::error_code ignored;
    // Read-only fixtures must not keep the folder from going.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Adding owner rights to every entry lets remove_all delete inside folders a test made
        // read-only; errors are ignored so the destructor does not throw.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempHome::makeFolder(const std::string& name) const {
    const std::string folder = m_path + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

TemporaryFilesIn::TemporaryFilesIn(const std::string& folder) {
    if (const char* value = std::getenv("TMPDIR")) {
        m_previous = value;
    }
    setenv("TMPDIR", folder.c_str(), 1);
}

TemporaryFilesIn::~TemporaryFilesIn() {
    if (m_previous) {
        setenv("TMPDIR", m_previous->c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

bool handToNobody(const TempHome& home, const std::vector<std::string>& folders) {
    if (::geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    // 0711 lets other users pass through the home to a path they already know, but not list it.
    bool handed = ::chmod(home.path().c_str(), 0711) == 0;
    for (const std::string& folder : folders) {
        handed = handed && ::chown(folder.c_str(), kNobody, kNoGroup) == 0;
    }
    return handed;
}

}  // namespace tarnex::testing
