#pragma once

#include <functional>
#include <string>

namespace tarnex {

// What a folder scan does with a symbolic link to a folder that it meets inside the folder it
// walks: walk it as the folder it leads to (the window program, whose user picked the folder to
// take everything in it), or leave it alone as find, fd and rg do.
enum class FolderLinks { kFollow, kSkip };

// Walks `folder` (given without a trailing "/"; "" is the root) depth first and hands the path
// of every archive found to `addJob`: every file whose name, case folded, holds ".jar" after its
// first character. Names beginning with "." are skipped, files and folders alike. A sub-folder's
// archives come where the sub-folder is met; entries are taken in name order. Links to folders
// met on the way are walked or left alone as `links` says; `folder` itself is walked wherever it
// leads, and a link to a file counts as the file, either way. Each real folder (device and inode)
// is walked once, however many links lead to it. Only one folder is open at a time, so a tree of
// any depth is walked whole. A folder that cannot be read adds nothing and is handed to
// `unreadable` with the error number, when given.
void scanFolder(const std::string& folder, const std::function<void(const std::string&)>& addJob,
                const std::function<void(const std::string&, int)>& unreadable = {},
                FolderLinks links = FolderLinks::kFollow);

}  // namespace tarnex
