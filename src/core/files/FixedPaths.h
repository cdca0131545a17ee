#pragma once

#include <string>

namespace tarnex {

// The name the manifest is read back under, whatever letter case extraction wrote it in.
inline constexpr const char* kManifestFileName = "MANIFEST.MF";

// The user's home folder: $HOME, or the password database's entry when HOME is unset.
std::string homeFolder();

// Whether `path` lies below a home folder that does not exist (a service user's /nonexistent, a
// build chroot's). Nothing is ever created there: making the home folder is the system's
// business, not a program's, even one run as root.
bool liesInMissingHome(const std::string& path);

// $XDG_CONFIG_HOME/tarnex (default ~/.config/tarnex): the window program's settings.
std::string configFolder();

// $XDG_CONFIG_HOME/tarnex/tarnex.dat (default ~/.config/tarnex/tarnex.dat): the drop box position.
std::string positionFilePath();

// $XDG_CACHE_HOME/tarnex/temp (default ~/.cache/tarnex/temp): the one folder every conversion
// extracts manifests into.
std::string extractionFolder();

}  // namespace tarnex
