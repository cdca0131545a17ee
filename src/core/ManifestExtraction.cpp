#include "ManifestExtraction.h"

#include "JarReader.h"

namespace tarnex {

bool ExtractJarManifest(const std::string& archivePath, const std::string& targetFolder,
                        bool flatten, const std::atomic<bool>* stopRequested, bool targetEmptied) {
    CJarReader reader;
    reader.SetStopFlag(stopRequested);
    reader.SetTargetEmptied(targetEmptied);
    return reader.Open(archivePath.c_str()) &&
           reader.ExtractAllEntries(targetFolder.c_str(), flatten);
}

}  // namespace tarnex
