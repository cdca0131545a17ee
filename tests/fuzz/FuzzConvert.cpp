// libFuzzer target: one conversion pass, as both programs run it, over the archives made of the
// fuzzer's bytes (split at kSeparator, so that one archive's leftovers in the extraction folder
// meet the next). Beyond what the sanitizers catch, it aborts when the pass writes anywhere but
// the extraction folder and the descriptors, when a descriptor stands for a job that did not end
// 完成, or when a descriptor holds anything but the two lines and the manifest that extracting
// its own archive leaves (the pass reads most manifests straight from the archive; the check
// extracts each one). Its own bookkeeping never stops the run: whatever an input left behind
// is cleared without throwing.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/DescriptorName.h"
#include "core/files/CaseInsensitiveNames.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/pass/ConversionPass.h"
#include "core/text/StringTable.h"

namespace {

namespace fs = std::filesystem;
using tarnex::testing::readFile;

constexpr std::string_view kSeparator = "TARNEX-NEXT-ARCHIVE";
constexpr const char* kPlantedManifest = "Planted-By: an earlier archive\r\n";
// Two of them share one descriptor name, so the pass's one-writer rule is fuzzed as well.
constexpr const char* kNames[] = {"fuzz.jar", "same.v1.jar", "same.v2.jar"};

std::unique_ptr<tarnex::testing::TempHome> g_home;
std::string g_jars;
// The check's own hold on the extraction folder, apart from the pass's.
std::unique_ptr<tarnex::ExtractionSite> g_site;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// Every path below the temporary home that is not inside the extraction folder.
std::set<std::string> PathsOutsideExtraction() {
    std::set<std::string> paths;
    const fs::path extraction = tarnex::extractionFolder();
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(g_home->path(), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->path() == extraction) {
            it.disable_recursion_pending();
        }
        paths.insert(it->path().string());
    }
    return paths;
}

// What extracting the archive leaves as the manifest, read back: through the extraction folder
// emptied first, as a conversion through it goes. Nothing when the extraction fails or leaves
// no manifest.
std::optional<std::string> extractedManifest(const std::string& archive) {
    const tarnex::ExtractionLock lock(*g_site);
    if (!lock || !tarnex::extractJarManifest(archive, lock.folder(), {nullptr, true})) {
        return std::nullopt;
    }
    const std::string manifest = tarnex::findIgnoringCase(lock.folder(), "MANIFEST.MF");
    if (manifest.empty()) {
        return std::nullopt;
    }
    return readFile(manifest);
}

// The jobs of one pass; each outcome is checked the moment it comes.
class CheckedJobs : public tarnex::JobRows {
public:
    explicit CheckedJobs(std::vector<std::string> names) : m_names(std::move(names)) {}

    void startPass() override { m_next = 0; }
    std::optional<tarnex::JobPath> beginNextRow() override {
        if (m_next >= m_names.size()) {
            return std::nullopt;
        }
        return tarnex::JobPath{m_names[m_next++], g_jars};
    }
    void finishRow(const tarnex::Outcome& outcome) override {
        const std::string& name = m_names[m_next - 1];
        const std::string descriptor = tarnex::joinPath(g_jars, tarnex::descriptorNameFor(name));
        if (outcome.status != tarnex::JobStatus::kDone) {
            return;
        }
        m_doneDescriptors.insert(descriptor);
        const std::optional<std::string> manifest = extractedManifest(g_jars + "/" + name);
        std::error_code ignored;
        const std::string expected =
            "MIDlet-Jar-Size: " + std::to_string(fs::file_size(g_jars + "/" + name, ignored)) +
            "\r\nMIDlet-Jar-URL: " + name + "\r\n" + manifest.value_or("");
        if (!manifest || *manifest == kPlantedManifest || readFile(descriptor) != expected) {
            Fail("the descriptor of " + name + " holds the two lines and its extracted manifest");
        }
    }
    const std::set<std::string>& DoneDescriptors() const { return m_doneDescriptors; }

private:
    std::vector<std::string> m_names;
    std::size_t m_next = 0;
    std::set<std::string> m_doneDescriptors;
};

// Clears what the last input left, and plants a manifest that no conversion may hand out.
void ResetFolders() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(g_jars, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
    const std::string planted = tarnex::extractionFolder() + "/MANIFEST.MF";
    fs::remove_all(planted, ignored);
    tarnex::testing::writeFile(planted, kPlantedManifest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_home = std::make_unique<tarnex::testing::TempHome>();
    g_jars = g_home->makeFolder("jars");
    // The extraction folder's parents are made once here, not counted as writes of a run.
    std::error_code ignored;
    fs::create_directories(tarnex::extractionFolder(), ignored);
    g_site = std::make_unique<tarnex::ExtractionSite>(tarnex::extractionFolder());
    std::atexit([] {
        g_site.reset();
        g_home.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetFolders();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    for (const char* name : kNames) {
        const std::size_t cut = input.find(kSeparator);
        tarnex::testing::writeFile(g_jars + "/" + name, std::string(input.substr(0, cut)));
        names.push_back(name);
        if (cut == std::string_view::npos) {
            break;
        }
        input.remove_prefix(cut + kSeparator.size());
    }

    std::set<std::string> before = PathsOutsideExtraction();
    CheckedJobs jobs(names);
    const std::atomic<bool> neverStop{false};
    tarnex::runConversionPass(jobs, neverStop);

    before.insert(tarnex::extractionFolder());
    for (const std::string& name : names) {
        const std::string descriptor = tarnex::joinPath(g_jars, tarnex::descriptorNameFor(name));
        std::error_code ignored;
        if (fs::exists(descriptor, ignored) != jobs.DoneDescriptors().contains(descriptor)) {
            Fail("a descriptor exists exactly when a job that writes it is done: " + descriptor);
        }
        before.insert(descriptor);
    }
    for (const std::string& path : PathsOutsideExtraction()) {
        if (!before.contains(path)) {
            Fail("written outside the extraction folder: " + path);
        }
    }
    return 0;
}
