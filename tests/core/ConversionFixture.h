#pragma once

// What the conversion tests start from: a temporary home with a folder of archives, one manifest
// buffer, and the conversion of an archive in that folder. Small MIDlet suites to build there.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/DirectConversion.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"

namespace tarnex {

using testing::buildZip;
using testing::TempHome;
using testing::ZipEntrySpec;

inline const std::string kCleanManifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, /icons/h.png, hello.Main\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

inline std::vector<ZipEntrySpec> suite(const std::string& manifest) {
    return {
        {"META-INF/MANIFEST.MF", manifest}, {"hello/Main.class", "code"}, {"icons/h.png", "png"}};
}

// A home of its own for as long as the object lives, with the folder `jars` for the archives.
struct ConversionFolder {
    TempHome home;
    std::string jars = home.makeFolder("jars");
    ManifestBuffer buffer;
    // The extraction folder held across the conversions, as a pass holds it.
    ExtractionSite site{extractionFolder()};

    // Converts `jars`/`name` through the extraction folder.
    Outcome convert(const std::string& name, const std::atomic<bool>* stopRequested = nullptr) {
        return convertArchive(name, jars, buffer, site, {}, stopRequested);
    }
    // Converts `jars`/`name` as a run of this one archive does: through the extraction folder
    // that the environment names now, held for this conversion alone and let go after it.
    Outcome convertAlone(const std::string& name) {
        ExtractionSite own{extractionFolder()};
        return convertArchive(name, jars, buffer, own);
    }
    // Converts `jars`/`name` reading the manifest straight from the archive where it can.
    Outcome convertDirectly(const std::string& name) {
        return convertArchiveDirectly(name, jars, buffer, site);
    }
};

// The fixture of the conversion tests: each test has a fresh ConversionFolder.
class ConversionFixture : public ::testing::Test, protected ConversionFolder {};

}  // namespace tarnex
