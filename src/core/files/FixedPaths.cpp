/*
 * Works out the program's fixed locations from the environment: the home folder, the XDG config
 * and cache folders with a tarnex folder below each, the position file in the config folder, and
 * the extraction folder in the cache. liesInMissingHome tells when such a path lies below a home
 * that is not there.
 */
#include "core/files/FixedPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/files/Paths.h"

namespace tarnex {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default below HOME.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    // A relative or empty value is ignored, so XDG_CACHE_HOME="cache" gives HOME/.cache instead.
    if (value && value[0] == '/') {
        return value;
    }
    return homeFolder() + "/" + fallbackBelowHome;
}

}  // namespace

std::string homeFolder() {
    // An empty HOME counts as unset, and the password entry is asked next.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    // "/" when neither HOME nor the password entry gives a folder.
    return "/";
}

bool liesInMissingHome(const std::string& path) {
    const std::string home = withoutTrailingSlashes(homeFolder());
    // The added slash keeps home "/home/u" from matching "/home/user2/x". A path outside home, or
    // a home that trims to nothing, gives false.
    if (home.empty() || !path.starts_with(home + '/')) {
        return false;
    }
    struct stat info {};
    // True when home cannot be stat'ed or is not a folder, for example HOME="/nonexistent" with
    // the path "/nonexistent/.cache/tarnex/temp".
    return ::stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

std::string configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config") + "/tarnex";
}

std::string positionFilePath() {
    return configFolder() + "/tarnex.dat";
}

std::string extractionFolder() {
    // With XDG_CACHE_HOME unset and HOME "/home/u", this is "/home/u/.cache/tarnex/temp".
    return xdgFolder("XDG_CACHE_HOME", ".cache") + "/tarnex/temp";
}

}  // namespace tarnex
