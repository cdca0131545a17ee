#include "core/files/TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "core/files/PrivateFolder.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

std::string TemporaryFilesFolder() {
    const char* value = std::getenv("TMPDIR");
    return value && value[0] == '/' ? value : "/tmp";
}

bool TemporaryFolder::Create(const std::string& prefix) {
    std::string folder = TemporaryFilesFolder();
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    // mkdtemp makes the folder with mode 0700 under a fresh name, so nobody else can have
    // planted anything in it or under its name.
    std::string pattern = folder + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        return false;
    }
    m_path = std::move(pattern);
    return true;
}

TemporaryFolder::~TemporaryFolder() {
    if (m_path.empty()) {
        return;
    }
    const UniqueFd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder && EmptyFolder(folder.Get(), {})) {
        ::rmdir(m_path.c_str());
    }
}

}  // namespace tarnex
