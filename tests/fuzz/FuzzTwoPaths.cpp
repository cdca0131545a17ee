// libFuzzer target: every archive made of the fuzzer's bytes is converted twice in the same
// place, once through the extraction folder and once reading the manifest straight from the
// archive. It aborts on any difference in outcome, reason, warnings or descriptor bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/DirectConversion.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<tarnex::testing::TempHome> g_home;
std::string g_jars;
// The extraction folder held across all inputs, as a pass holds it across its archives.
std::unique_ptr<tarnex::ExtractionSite> g_site;

struct Result {
    tarnex::Outcome outcome;
    std::string descriptor;
    bool written = false;
};

template <typename Convert>
Result Run(Convert&& convert) {
    const std::string descriptor = g_jars + "/fuzz.jad";
    fs::remove(descriptor);
    Result result{convert(), {}, fs::exists(descriptor)};
    if (result.written) {
        result.descriptor = tarnex::testing::readFile(descriptor);
    }
    return result;
}

void Compare(const Result& folder, const Result& direct) {
    const char* difference = nullptr;
    if (folder.outcome.status != direct.outcome.status ||
        folder.outcome.needsAttention != direct.outcome.needsAttention) {
        difference = "outcome";
    } else if (folder.outcome.reason.text != direct.outcome.reason.text ||
               folder.outcome.reason.details != direct.outcome.reason.details) {
        difference = "reason";
    } else if (folder.outcome.warnings != direct.outcome.warnings) {
        difference = "warnings";
    } else if (folder.written != direct.written || folder.descriptor != direct.descriptor) {
        difference = "descriptor";
    }
    if (difference) {
        std::fprintf(stderr, "the two ways of reading differ in their %s: %s / %s\n", difference,
                     folder.outcome.reason.message().c_str(),
                     direct.outcome.reason.message().c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_home = std::make_unique<tarnex::testing::TempHome>();
    g_jars = g_home->makeFolder("jars");
    g_site = std::make_unique<tarnex::ExtractionSite>(tarnex::extractionFolder());
    std::atexit([] {
        g_site.reset();
        g_home.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tarnex::ManifestBuffer buffer;
    tarnex::testing::writeFile(g_jars + "/fuzz.jar",
                               std::string(reinterpret_cast<const char*>(data), size));
    const Result folder =
        Run([] { return tarnex::convertArchive("fuzz.jar", g_jars, buffer, *g_site); });
    const Result direct =
        Run([] { return tarnex::convertArchiveDirectly("fuzz.jar", g_jars, buffer, *g_site); });
    Compare(folder, direct);
    return 0;
}
