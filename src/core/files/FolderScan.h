#pragma once

#include <functional>
#include <string>

namespace tarnex {

// What a folder scan does with a symbolic link that it meets inside the folder it walks: take it
// as the folder or file it leads to (the window program, whose user picked the folder to take
// everything in it), or leave it alone as find, fd and rg do. Left alone, a link a user planted
// in their folder never leads root's scan to a file only root may read.
// kFilesOnly takes links to files and leaves links to folders alone, for a caller that looks at
// where each file it is handed leads (tarnex-cli serve serves nothing outside its folders).
enum class FolderLinks { kFollow, kSkip, kFilesOnly };

// Walks `folder` (given without a trailing "/"; "" is the root) depth first and hands the path
// of every archive found to `addJob`: every file whose name, case folded, holds ".jar" after its
// first character. Names beginning with "." are skipped, files and folders alike. A sub-folder's
// archives come where the sub-folder is met; entries are taken in name order. Links met on the
// way, to folders and files alike, are taken or left alone as `links` says; `folder` itself is
// walked wherever it leads. Each real folder (device and inode)
// is walked once, however many links lead to it. Only one folder is open at a time, so a tree of
// any depth is walked whole. A folder that cannot be read adds nothing and is handed to
// `unreadable` with the error number, when given.
void scanFolder(const std::string& folder, const std::function<void(const std::string&)>& addJob,
                const std::function<void(const std::string&, int)>& unreadable = {},
                FolderLinks links = FolderLinks::kFollow);

}  // namespace tarnex
