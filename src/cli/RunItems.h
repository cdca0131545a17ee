#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/files/Paths.h"

namespace tarnex::cli {

// One item of a run, in the order the paths and the folder scans give them: an archive to
// convert or check, or a folder that could not be searched for archives.
struct RunItem {
    JobPath cells;                 // the archive, when `unreadableFolder` is empty
    std::string unreadableFolder;  // a folder that could not be read, and why (an errno)
    int error = 0;

    bool IsArchive() const { return unreadableFolder.empty(); }
};

// 0 when the path leads to a folder, else the error that says why it does not.
int FolderError(const std::string& path);

// Hands each item the paths name to `take`, in order, as it is found: a folder is searched as
// "add folder" searches it (see ScanFolder), anything else is one archive. Nothing is collected,
// so a tree of any size is listed in flat memory.
void ListItems(const std::vector<std::string>& paths, const std::function<void(RunItem)>& take);

}  // namespace tarnex::cli
