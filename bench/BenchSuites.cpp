#include "BenchSuites.h"

#include <vector>

#include "ZipBuilder.h"

namespace tarnex::bench {
namespace {

// Class files of a suite: a few hundred bytes each, compressible as real ones are.
std::vector<tarnex::testing::ZipEntrySpec> suiteEntries(int classes, int seed) {
    std::vector<tarnex::testing::ZipEntrySpec> entries;
    for (int c = 0; c < classes; ++c) {
        std::string code = "\xCA\xFE\xBA\xBE";
        for (int k = 0; k < 40 + (c * 7 + seed) % 200; ++k) {
            code += "java/lang/Object" + std::to_string((k * 31 + c + seed) % 97);
        }
        entries.push_back({"game/C" + std::to_string(c) + ".class", code});
    }
    return entries;
}

std::string suiteManifest(int i) {
    return "Manifest-Version: 1.0\r\nMIDlet-Name: Suite " + std::to_string(i) +
           "\r\nMIDlet-Vendor: Bench\r\nMIDlet-Version: 1.0\r\nMIDlet-1: Suite, , game.C0\r\n"
           "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n";
}

}  // namespace

// COUNT MIDlet suites of 10 to 250 entries, the manifest among the first entries as jar tools
// put it.
int makeSuites(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        std::vector<tarnex::testing::ZipEntrySpec> entries = {
            {"META-INF/MANIFEST.MF", suiteManifest(i)}};
        for (auto& entry : suiteEntries(9 + (i * 37) % 241, i)) {
            entries.push_back(std::move(entry));
        }
        if (!tarnex::testing::buildZip(folder + "/suite" + std::to_string(i) + ".jar", entries)) {
            return 1;
        }
    }
    return 0;
}

// One suite of ENTRIES entries with the manifest last.
int makeBigSuite(const std::string& file, int count) {
    std::vector<tarnex::testing::ZipEntrySpec> entries;
    for (int c = 0; c + 1 < count; ++c) {
        entries.push_back({"game/C" + std::to_string(c) + ".class", "\xCA\xFE\xBA\xBE"});
    }
    entries.push_back({"META-INF/MANIFEST.MF", suiteManifest(0)});
    return tarnex::testing::buildZip(file, entries) ? 0 : 1;
}

}  // namespace tarnex::bench
