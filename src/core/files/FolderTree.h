#pragma once

#include <cstdint>
#include <string>

namespace tarnex {

// The folder path without trailing white space, then without trailing "/".
std::string trimFolderPath(std::string folder);

// Makes sure the folder exists, creating missing ancestors outermost first. Trailing white
// space, then trailing "/", are ignored. A path naming an existing file gives false; a single
// relative component counts as existing. With `foldersLeft`, each folder created uses one up, and
// none left fails the call: what an archive may make is bounded.
bool createFolderTree(std::string folder, int* foldersLeft = nullptr);

// createFolderTree of the part of `filePath` before its last "/"; false without any "/".
bool createParentFolders(const std::string& filePath, int* foldersLeft = nullptr);

// Sets the open file's last-write time to the MS-DOS date (high 16 bits) and time (low 16 bits),
// read as local time; the last-access time is kept. False for an invalid date.
bool setFileTimeFromDosDate(int fd, std::uint32_t dosDateTime);

}  // namespace tarnex
