#pragma once

#include <functional>
#include <string>

namespace tarnex {

// Walks `folder` (given without a trailing "/"; "" is the root) depth first and hands the path
// of every archive found to `addJob`: every file whose name, case folded, holds ".jar" after its
// first character. Names beginning with "." are skipped, files and folders alike. A sub-folder's
// archives come where the sub-folder is met; entries are taken in name order. Each real folder
// (device and inode) is walked once, however many links lead to it. Only one folder is open at a
// time, so a tree of any depth is walked whole. A folder that cannot be read adds nothing and is
// handed to `unreadable` with the error number, when given.
void ScanFolder(const std::string& folder, const std::function<void(const std::string&)>& addJob,
                const std::function<void(const std::string&, int)>& unreadable = {});

}  // namespace tarnex
