#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/files/FolderScan.h"
#include "core/files/Paths.h"

namespace tarnex::cli {

// One item of a run, in the order the paths and the folder scans give them: an archive to
// convert or check, or a folder that could not be searched for archives. Paths are as the user
// gave them, a relative one relative to the current folder, as GNU tools name files: the
// system resolves them, ".." after a link included, when it opens them.
struct RunItem {
    // The archive, when `unreadableFolder` is empty: its folder as the path spells it, with its
    // "/" ("dist/", "./"), or "." for a name alone.
    JobPath jobPath;
    std::string path;              // the archive as given, or as the folder's search found it
    std::string unreadableFolder;  // a folder that could not be read, and why (an errno)
    int error = 0;

    bool isArchive() const { return unreadableFolder.empty(); }
};

// Gives the run's paths one at a time: the next one, or nothing once all are given. It calls
// `waiting` before it waits for a path that has not come yet (a list still being written).
using PathSource = std::function<std::optional<std::string>(const std::function<void()>& waiting)>;

// 0 when the path leads to a folder, else the error that says why it does not.
int folderError(const std::string& path);

// Hands each item the paths name to `take`, in order, as it is found: a folder is searched as
// "add folder" searches it (see scanFolder), with the links to folders met on the way followed
// or left alone as `links` says, and what it finds is named by the folder as given ("dist/" gives
// "dist/a.jar", "." gives "./a.jar"); anything else is one archive. A path named by `paths` is
// taken as soon as it comes, and nothing is collected, so a tree of any size is listed in flat
// memory. `waiting` is handed to `paths`.
void listItems(const PathSource& paths, FolderLinks links, const std::function<void(RunItem)>& take,
               const std::function<void()>& waiting);

}  // namespace tarnex::cli
