#pragma once

#include <string>

#include "UniqueFd.h"

namespace tarnex {

// Holds the extraction folder for one conversion, from extracting the manifest to reading it
// back, so that two running copies of the program never read each other's manifest. The folder
// must be the user's own (see OpenPrivateFolder); once the lock is held, it is emptied of
// everything but the lock file, so every conversion starts clean and never reads a manifest that
// an earlier archive, run or other instance left there.
class ExtractionLock {
public:
    static constexpr const char* kLockFileName = ".tarnex.lock";

    explicit ExtractionLock(const std::string& folder);
    // False when the folder was refused or could not be locked or emptied.
    explicit operator bool() const { return bool(m_lockFile); }

private:
    UniqueFd m_lockFile;  // the advisory lock goes with the descriptor
};

}  // namespace tarnex
