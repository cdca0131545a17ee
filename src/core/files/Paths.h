#pragma once

#include <string>
#include <string_view>

namespace tarnex {

// A job's path as its row holds it: the file name after the last "/" and the folder before it.
struct JobPath {
    std::string name;
    std::string folder;
};

// Splits at the last "/". A path without "/" is not split: name and folder stay empty. A file in
// the root gives the folder "" ("/game.jar" -> "game.jar", "").
JobPath splitJobPath(std::string_view path);

// Folder and name joined with one "/" (none added after a folder that ends with one, the root
// given as "/"): the inverse of splitJobPath for every split path.
std::string joinPath(std::string_view folder, std::string_view name);

// The folder as a job's path holds it: without trailing "/", so the root is "".
std::string withoutTrailingSlashes(std::string_view folder);

// The path made absolute against the current folder, naming the file the system opens for it:
// "." components and repeated "/" are folded away, and a ".." is resolved as the system resolves
// it, through the links before it (the folder part up to the last ".." becomes its real path; a
// path whose folder part cannot be resolved keeps its ".."). The name after the last "/" keeps
// its bytes. Empty when the current folder cannot be had.
std::string makeAbsolute(std::string_view path);

// The text after the last "/" (the whole text when there is none).
std::string_view lastComponent(std::string_view path);
// The folder that holds what the path names, as the system opens it: the text before the last
// "/", "/" for a name in the root, "." for a bare name.
std::string folderOf(std::string_view path);

// The path with the extension of its last component cut off (from its last ".").
std::string withoutExtension(std::string_view path);

// The path of `name` in `folder` as the user writes it: as joinPath gives it, except that a
// name in the current folder "." stands alone ("a.jad", not "./a.jad").
std::string pathInFolder(std::string_view folder, std::string_view name);

// Whether any "/"-separated component is "..".
bool hasDotDotComponent(std::string_view path);

}  // namespace tarnex
