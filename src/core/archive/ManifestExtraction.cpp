#include "core/archive/ManifestExtraction.h"

#include "core/archive/JarReader.h"
#include "core/text/StringTable.h"

namespace tarnex {

bool ExtractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        const ExtractionOptions& options, ExtractionReport* report) {
    JarReader reader;
    reader.SetStopFlag(options.stopRequested);
    reader.SetTargetEmptied(options.targetEmptied);
    Reason* why = report ? &report->why : nullptr;
    if (report) {
        reader.SetEntryNameSink(&report->entryNames);
        reader.SetManifestEntrySink(&report->manifestEntries);
    }
    const bool opened = options.archiveFile
                            ? reader.Open(archivePath.c_str(), std::move(*options.archiveFile), why)
                            : reader.Open(archivePath.c_str(), why);
    return opened && reader.ExtractAllEntries(targetFolder.c_str(), why);
}

}  // namespace tarnex
