#pragma once

#include <string>

#include "UniqueFd.h"

namespace tarnex {

// Holds the extraction folder for one conversion, from extracting the manifest to reading it
// back, so that two running copies of the program never read each other's manifest. Creates
// the folder (private to the user) when it is missing.
class ExtractionLock {
public:
    explicit ExtractionLock(const std::string& folder);
    explicit operator bool() const { return bool(m_lockFile); }

private:
    UniqueFd m_lockFile;  // the advisory lock goes with the descriptor
};

}  // namespace tarnex
