#pragma once

#include <string>
#include <string_view>

#include "core/files/UniqueFd.h"

namespace tarnex {

// Names in the extraction folder match without regard to ASCII case, so that the manifest is found
// whatever case the archive spells it in: "meta-inf/manifest.mf" is the manifest all the same.

// The path of the entry in `folder` whose name equals `name` ignoring ASCII case, the exact
// spelling preferred; empty when there is none.
std::string findIgnoringCase(const std::string& folder, std::string_view name);

// Creates `path` for writing, or empties the existing file of that name in any letter case
// (whose path is then returned in `actualPath`). Fails for a read-only file, a folder or a link:
// nothing is ever written through a link; `error` then gets the system's error.
UniqueFd createAlways(const std::string& path, std::string& actualPath, int& error);

}  // namespace tarnex
