// libFuzzer target: one conversion of an archive made of the fuzzer's bytes. Beyond what the
// sanitizers catch, it aborts when the conversion writes anywhere but the extraction folder and
// the descriptor, when a descriptor exists without 完成, or when a descriptor holds anything but
// the two lines and the manifest that was extracted from this archive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "DescriptorWriter.h"
#include "FileHelpers.h"
#include "FixedPaths.h"
#include "StringTable.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using tarnex::testing::ReadFile;

constexpr const char* kPlantedManifest = "Planted-By: an earlier archive\r\n";

std::unique_ptr<tarnex::testing::TempHome> g_home;
std::string g_jars;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Every path below the temporary home that is not inside the extraction folder.
std::set<std::string> PathsOutsideExtraction() {
    std::set<std::string> paths;
    const fs::path extraction = tarnex::ExtractionFolder();
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(g_home->Path(), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->path() == extraction) {
            it.disable_recursion_pending();
        }
        paths.insert(it->path().string());
    }
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_home = std::make_unique<tarnex::testing::TempHome>();
    g_jars = g_home->MakeFolder("jars");
    // The extraction folder's parents are made once here, not counted as writes of a run.
    fs::create_directories(tarnex::ExtractionFolder());
    std::atexit([] { g_home.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<char> buffer(tarnex::kManifestBufferSize);
    const std::string archive = g_jars + "/fuzz.jar";
    const std::string descriptor = g_jars + "/fuzz.jad";
    fs::remove(descriptor);
    tarnex::testing::WriteFile(archive, std::string(reinterpret_cast<const char*>(data), size));

    // A manifest another archive left: a conversion must never hand it out as this one's.
    const std::string planted = tarnex::ExtractionFolder() + "/MANIFEST.MF";
    fs::remove(planted);
    tarnex::testing::WriteFile(planted, kPlantedManifest);

    std::set<std::string> before = PathsOutsideExtraction();
    const tarnex::Outcome outcome = tarnex::ConvertArchive("fuzz.jar", g_jars, buffer);
    std::set<std::string> after = PathsOutsideExtraction();
    before.insert(descriptor);
    before.insert(tarnex::ExtractionFolder());
    for (const std::string& path : after) {
        if (!before.contains(path)) {
            Fail(("written outside the extraction folder: " + path).c_str());
        }
    }

    const bool done = outcome.statusText == tarnex::kTextDone;
    if (fs::exists(descriptor) != done) {
        Fail("a descriptor exists exactly when the outcome is done");
    }
    if (done) {
        const std::string manifest =
            tarnex::FindIgnoringCase(tarnex::ExtractionFolder(), "MANIFEST.MF");
        const std::string expected = "MIDlet-Jar-Size: " + std::to_string(size) +
                                     "\r\nMIDlet-Jar-URL: fuzz.jar\r\n" + ReadFile(manifest);
        if (manifest.empty() || ReadFile(manifest) == kPlantedManifest ||
            ReadFile(descriptor) != expected) {
            Fail("the descriptor holds the two lines and the extracted manifest");
        }
    }
    return 0;
}
