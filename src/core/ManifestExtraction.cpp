/*
 * Runs one archive's manifest extraction through a CJarReader set up with the caller's stop flag,
 * the target-emptied hint and, when a report is given, its entry-name list. An archive that will
 * not open fails with the not-ZIP reason; otherwise the result is ExtractAllEntries'.
 */
#include "ManifestExtraction.h"

#include "JarReader.h"
#include "StringTable.h"

namespace tarnex {

bool ExtractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        bool flatten, const std::atomic<bool>* stopRequested, bool targetEmptied,
                        ExtractionReport* report) {
    CJarReader reader;
    reader.SetStopFlag(stopRequested);
    reader.SetTargetEmptied(targetEmptied);
    // Without a report, no reason is recorded.
    Reason* why = report ? &report->why : nullptr;
    if (report) {
        reader.SetEntryNameSink(&report->entryNames);
    }
    if (!reader.Open(archivePath.c_str())) {
        return Fail(why, kReasonNotZip);
    }
    return reader.ExtractAllEntries(targetFolder.c_str(), flatten, why);
}

}  // namespace tarnex
