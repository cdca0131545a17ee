// tarnex-cli's pass over the items of a run, driven in this process: conversions start while the
// search goes on, and are reported in the order of the items, on any number of workers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "cli/OrderedPass.h"
#include "core/descriptor/DescriptorName.h"
#include "core/files/Paths.h"

namespace tarnex::cli {
namespace {

using testing::TempHome;

// What the pass reported, in order.
class Reported {
public:
    void add(std::string line) {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::size_t count() {
        const std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    std::vector<std::string> lines() {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Waits, a while at most, until the file is there.
bool appears(const std::string& path) {
    for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
}

TEST(OrderedPassTest, archivesConvertedWhileTheSourceGoesOn_toldInOrder_inAWindow) {
    TempHome home;
    const std::string jars = home.makeFolder("jars");
    for (const char* name : {"a.jar", "b.jar", "a.v2.jar"}) {
        ASSERT_TRUE(testing::buildMidletSuite(jars + "/" + name, "Manifest-Version: 1.0\r\n"));
    }
    // Many more items than the pass holds at once: folders that could not be read.
    constexpr std::size_t kFolders = 5000;
    for (const unsigned workers : {1u, 2u, 3u}) {
        std::filesystem::remove(jars + "/a.jad");
        std::filesystem::remove(jars + "/b.jad");
        Reported reported;
        std::vector<bool> convertedAtOnce;
        std::size_t handed = 0;
        std::size_t mostHeld = 0;
        const ItemSource source = [&](const std::function<void(RunItem)>& take, const auto&) {
            for (const char* name : {"a.jar", "missing.jar", "b.jar", "a.v2.jar"}) {
                take({splitJobPath(jars + "/" + name), jars + "/" + name, {}, 0});
                ++handed;
                // The search goes on only once the archive's descriptor is written.
                const std::string descriptor = jars + "/" + descriptorNameFor(name);
                if (std::string_view(name) == "a.jar" || std::string_view(name) == "b.jar") {
                    convertedAtOnce.push_back(appears(descriptor));
                }
            }
            for (std::size_t i = 0; i < kFolders; ++i) {
                mostHeld = std::max(mostHeld, ++handed - reported.count());
                take({{}, {}, "/folder", 13});
            }
        };
        const ItemHandler finished = [&](const RunItem& item, const Outcome* outcome) {
            reported.add(item.isArchive()
                             ? item.jobPath.name + " " + std::to_string(int(outcome->status))
                             : "folder " + std::to_string(item.error));
        };
        convertInOrder(source, workers, {}, finished, [] {});

        EXPECT_EQ(convertedAtOnce, std::vector<bool>(2, true)) << workers;
        std::vector<std::string> expected = {"a.jar 202", "missing.jar 301", "b.jar 202",
                                             "a.v2.jar 203"};  // a.jad is a.jar's in this run
        expected.resize(4 + kFolders, "folder 13");
        EXPECT_EQ(reported.lines(), expected) << workers;
        EXPECT_LE(mostHeld, 2048u) << workers;
    }
}

TEST(OrderedPassTest, oneDescriptorThroughALinkedFolder_laterArchiveRefusedOnAnyWorker) {
    // Each pair names one descriptor: p<i>.jad, once by the folder's own path, once through a
    // link to it. Whichever worker takes the first, the second must meet its ledger.
    TempHome home;
    const std::string jars = home.makeFolder("jars");
    const std::string link = home.path() + "/link";
    std::filesystem::create_directory_symlink(jars, link);
    constexpr int kPairs = 8;
    for (int i = 0; i < kPairs; ++i) {
        const std::string stem = jars + "/p" + std::to_string(i);
        ASSERT_TRUE(testing::buildMidletSuite(stem + ".v1.jar", "Manifest-Version: 1.0\r\n"));
        ASSERT_TRUE(testing::buildMidletSuite(stem + ".v2.jar", "Manifest-Version: 1.0\r\n"));
    }
    for (const unsigned workers : {2u, 3u}) {
        for (int i = 0; i < kPairs; ++i) {
            std::filesystem::remove(jars + "/p" + std::to_string(i) + ".jad");
        }
        Reported reported;
        const ItemSource source = [&](const std::function<void(RunItem)>& take, const auto&) {
            for (int i = 0; i < kPairs; ++i) {
                const std::string name = "p" + std::to_string(i);
                take({splitJobPath(jars + "/" + name + ".v1.jar"), {}, {}, 0});
                take({splitJobPath(link + "/" + name + ".v2.jar"), {}, {}, 0});
            }
        };
        convertInOrder(
            source, workers, {},
            [&](const RunItem& item, const Outcome* outcome) {
                reported.add(item.jobPath.name + " " + std::to_string(int(outcome->status)));
            },
            [] {});
        std::vector<std::string> expected;
        for (int i = 0; i < kPairs; ++i) {
            expected.push_back("p" + std::to_string(i) + ".v1.jar 202");
            expected.push_back("p" + std::to_string(i) + ".v2.jar 203");
        }
        EXPECT_EQ(reported.lines(), expected) << workers;
    }
}

}  // namespace
}  // namespace tarnex::cli
