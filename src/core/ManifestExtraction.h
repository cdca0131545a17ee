#pragma once

#include <string>

namespace tarnex {

// Writes every manifest entry of the archive into `targetFolder` (with `flatten`, under its bare
// file name). True also when the archive holds no manifest entry; false when it is no readable
// ZIP archive, holds no entries, or a manifest entry cannot be written.
bool ExtractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        bool flatten);

}  // namespace tarnex
