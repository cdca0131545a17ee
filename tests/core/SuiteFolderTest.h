#pragma once

// Small MIDlet suites built in a temporary home, and their conversion: what the tests of failure
// reasons, manifest warnings and descriptor checks start from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/descriptor/DescriptorWriter.h"

namespace tarnex {

using testing::BuildZip;
using testing::TempHome;
using testing::ZipEntrySpec;

inline const std::string kCleanManifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, /icons/h.png, hello.Main\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

inline std::vector<ZipEntrySpec> Suite(const std::string& manifest) {
    return {
        {"META-INF/MANIFEST.MF", manifest}, {"hello/Main.class", "code"}, {"icons/h.png", "png"}};
}

class SuiteFolderTest : public ::testing::Test {
protected:
    TempHome home;
    std::string jars = home.MakeFolder("jars");
    std::vector<char> buffer = std::vector<char>(kManifestBufferSize);

    Outcome Convert(const std::string& name) { return ConvertArchive(name, jars, buffer); }
};

}  // namespace tarnex
