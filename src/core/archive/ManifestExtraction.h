#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex {

// Writes every manifest entry of the archive into `targetFolder`, under its bare file name. True
// also when the archive holds no manifest entry; false when it is no readable ZIP archive, holds no
// entries, or a manifest entry cannot be written. What an extraction reports besides its result.
struct ExtractionReport {
    Reason why;              // after false
    std::string entryNames;  // every entry's name, in order, each ended by a NUL byte
    // The entries written as the manifest, in order: the last one is the manifest left.
    std::vector<std::string> manifestEntries;
};

// How an extraction goes about its work.
struct ExtractionOptions {
    const std::atomic<bool>* stopRequested = nullptr;  // once set, ends it early, as a failure
    bool targetEmptied = false;       // the caller has just emptied the target folder
    UniqueFd* archiveFile = nullptr;  // the archive, already open: read instead of the path
};

bool extractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        const ExtractionOptions& options = {}, ExtractionReport* report = nullptr);

}  // namespace tarnex
