#include "core/files/FolderTree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace tarnex {
namespace {

// The MS-DOS date (high 16 bits) and time (low 16 bits) as a moment, read as local time; nothing
// for an impossible date.
std::optional<std::time_t> dosDateTimeToTime(std::uint32_t dosDateTime) {
    const unsigned date = dosDateTime >> 16;
    const unsigned time = dosDateTime & 0xFFFF;
    std::tm local{};
    local.tm_year = int(date >> 9) + 80;
    local.tm_mon = int((date >> 5) & 0x0F) - 1;
    local.tm_mday = int(date & 0x1F);
    local.tm_hour = int(time >> 11);
    local.tm_min = int((time >> 5) & 0x3F);
    local.tm_sec = int(time & 0x1F) * 2;
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday == 0 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 59) {
        return std::nullopt;
    }
    const std::time_t moment = std::mktime(&local);
    if (moment == std::time_t(-1)) {
        return std::nullopt;
    }
    return moment;
}

}  // namespace

std::string trimFolderPath(std::string folder) {
    while (!folder.empty() && isAsciiSpace(folder.back())) {
        folder.pop_back();
    }
    return withoutTrailingSlashes(folder);
}

bool createFolderTree(std::string folder, int* foldersLeft) {
    folder = trimFolderPath(std::move(folder));
    if (folder.empty()) {
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const auto last = folder.rfind('/');
    if (last == std::string::npos) {
        return true;
    }
    // "/name" has the root as its parent, and the root always exists.
    if (last > 0 && !createFolderTree(folder.substr(0, last), foldersLeft)) {
        return false;
    }
    if (foldersLeft) {
        if (*foldersLeft <= 0) {
            return false;
        }
        --*foldersLeft;
    }
    if (::mkdir(folder.c_str(), 0777) == 0) {
        return true;
    }
    // Another process may have made it meanwhile (two first runs at once): a folder is fine.
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createParentFolders(const std::string& filePath, int* foldersLeft) {
    const auto last = filePath.rfind('/');
    if (last == std::string::npos) {
        return false;
    }
    return last == 0 || createFolderTree(filePath.substr(0, last), foldersLeft);
}

bool setFileTimeFromDosDate(int fd, std::uint32_t dosDateTime) {
    const auto moment = dosDateTimeToTime(dosDateTime);
    if (!moment) {
        return false;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {*moment, 0}};
    return ::futimens(fd, times) == 0;
}

}  // namespace tarnex
