#pragma once

#include <string>
#include <vector>

namespace tarnex::cli {

// Appends the paths that the list file names ("-": standard input), one a line or, with
// `nullSeparated`, each ended by a NUL; every other byte is kept. Empty names are skipped: a
// blank line names nothing. Gives the reason, as text, when the file cannot be read.
bool ReadPathList(const std::string& file, bool nullSeparated, std::vector<std::string>& paths,
                  std::string& why);

}  // namespace tarnex::cli
