/*
 * Sets up one JarReader from the options and opens the archive by path or through the descriptor
 * the caller holds. It then walks every entry into the target folder, with names and any failure
 * reason going into the report when one is given.
 */
#include "core/archive/ManifestExtraction.h"

#include "core/archive/JarReader.h"
#include "core/text/StringTable.h"

namespace tarnex {

bool extractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        const ExtractionOptions& options, ExtractionReport* report) {
    JarReader reader;
    reader.setStopFlag(options.stopRequested);
    reader.setTargetEmptied(options.targetEmptied);
    Reason* why = report ? &report->why : nullptr;
    if (report) {
        reader.setEntryNameSink(&report->entryNames);
        reader.setManifestEntrySink(&report->manifestEntries);
    }
    // A failed open returns false at once, because && skips the extraction; with archiveFile set,
    // the caller's descriptor is moved into the reader.
    const bool opened = options.archiveFile
                            ? reader.open(archivePath.c_str(), std::move(*options.archiveFile), why)
                            : reader.open(archivePath.c_str(), why);
    return opened && reader.extractAllEntries(targetFolder.c_str(), why);
}

}  // namespace tarnex
