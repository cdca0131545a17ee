// tarnex-cli's pass over the items of a run, driven in this process: conversions start while the
// scan goes on, and come out in the order of the items, on any number of workers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "cli/OrderedPass.h"
#include "core/files/Paths.h"

namespace tarnex::cli {
namespace {

using testing::TempHome;

// What the pass told, as the source can see it from its own thread.
class Told {
public:
    void Add(std::string line) {
        {
            const std::lock_guard lock(m_mutex);
            m_lines.push_back(std::move(line));
        }
        m_changed.notify_all();
    }
    // Waits, a while at most, until `count` items have been told.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_lines.size() >= count; });
    }
    std::size_t Count() {
        const std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    std::vector<std::string> Lines() {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

TEST(OrderedPassTest, eachArchiveToldBeforeTheSourceGoesOn_inOrder_inAWindow) {
    TempHome home;
    const std::string jars = home.MakeFolder("jars");
    for (const char* name : {"a.jar", "b.jar", "a.v2.jar"}) {
        ASSERT_TRUE(testing::BuildMidletSuite(jars + "/" + name, "Manifest-Version: 1.0\r\n"));
    }
    // Many more items than the pass holds at once: folders that could not be read.
    constexpr std::size_t kFolders = 5000;
    for (const unsigned workers : {1u, 2u, 3u}) {
        Told told;
        std::vector<bool> toldInTime;
        std::size_t handed = 0;
        std::size_t mostHeld = 0;
        const ItemSource source = [&](const std::function<void(RunItem)>& take) {
            for (const char* name : {"a.jar", "missing.jar", "b.jar", "a.v2.jar"}) {
                take({SplitJobPath(jars + "/" + name), {}, 0});
                toldInTime.push_back(told.WaitFor(++handed));
            }
            for (std::size_t i = 0; i < kFolders; ++i) {
                mostHeld = std::max(mostHeld, ++handed - told.Count());
                take({{}, "/folder", 13});
            }
        };
        const ItemHandler finished = [&](const RunItem& item, const Outcome* outcome) {
            told.Add(item.IsArchive() ? item.cells.name + " " + std::to_string(int(outcome->status))
                                      : "folder " + std::to_string(item.error));
        };
        ConvertInOrder(source, workers, {}, finished, [] {});

        EXPECT_EQ(toldInTime, std::vector<bool>(4, true)) << workers;
        std::vector<std::string> expected = {"a.jar 202", "missing.jar 301", "b.jar 202",
                                             "a.v2.jar 203"};  // a.jad is a.jar's in this run
        expected.resize(4 + kFolders, "folder 13");
        EXPECT_EQ(told.Lines(), expected) << workers;
        EXPECT_LE(mostHeld, 2048u) << workers;
    }
}

}  // namespace
}  // namespace tarnex::cli
