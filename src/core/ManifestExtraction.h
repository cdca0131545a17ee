#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Reason.h"

namespace tarnex {

// Writes every manifest entry of the archive into `targetFolder` (with `flatten`, under its bare
// file name). True also when the archive holds no manifest entry; false when it is no readable
// ZIP archive, holds no entries, or a manifest entry cannot be written.
// What an extraction tells besides its result.
struct ExtractionReport {
    Reason why;                           // after false
    std::vector<std::string> entryNames;  // every entry's name, in order
};

// A set `stopRequested` ends the extraction early, as a failure. `targetEmptied` says that the
// caller has just emptied the target folder (see CJarReader::SetTargetEmptied).
bool ExtractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        bool flatten, const std::atomic<bool>* stopRequested = nullptr,
                        bool targetEmptied = false, ExtractionReport* report = nullptr);

}  // namespace tarnex
