#pragma once

#include <string>
#include <string_view>

#include "core/files/UniqueFd.h"

namespace tarnex {

// Opens the folder as one only its user can use, creating it (mode 0700) and its parents when
// missing. It must be a real folder, not a link, and owned by the user; a wider mode is narrowed
// to 0700. Anything else gives no descriptor: another user who can write there could plant links.
UniqueFd openPrivateFolder(const std::string& folder);

// Removes everything in the open folder except the entry named `keep`, sub-folders with all they
// hold, without following any link. False when something could not be removed.
bool emptyFolder(int folderFd, std::string_view keep);

}  // namespace tarnex
