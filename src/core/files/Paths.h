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
// given as "/"): the inverse of SplitJobPath for every split path.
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

// Which part of an archive's name its descriptor's name keeps.
enum class DescriptorStem {
    kFirstDot,   // the name up to its first "." ("my.game.full.jar" gives "my.jad")
    kWholeStem,  // the name less its last extension ("hello-1.0.2.jar" gives "hello-1.0.2.jad")
};

// The descriptor's name for an archive's name: the stem, then ".jad". Up to the first ".", a
// name without any "." has an empty stem; as the whole stem, such a name is the stem itself.
std::string descriptorNameFor(const std::string& archiveName,
                              DescriptorStem stem = DescriptorStem::kFirstDot);

// The path of `name` in `folder` as the user writes it: as JoinPath gives it, except that a
// name in the current folder "." stands alone ("a.jad", not "./a.jad").
std::string pathInFolder(std::string_view folder, std::string_view name);

// The path, or any text that carries names and values from outside (a reason, a warning), as one
// line that hides nothing, much as ls -b shows names: a backslash and every ASCII control (a line
// break, a tab, ...) are written as backslash escapes; so is, in octal, every byte that is not
// part of well-formed UTF-8 ("\377") and every byte of a C1 control or of U+2028 or U+2029
// ("\302\205", "\342\200\250"). Every other character, Chinese as much as ASCII, stays as it
// is. Every text either program shows of a job goes through here.
std::string printablePath(std::string_view path);

// Whether any "/"-separated component is "..".
bool hasDotDotComponent(std::string_view path);

}  // namespace tarnex
