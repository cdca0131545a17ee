// The pass over an in-memory job list, the end rule, and the cursor that keeps the pass on its
// row while rows are deleted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/pass/ConversionPass.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

// A job list held in memory: rows of name, folder and outcome, only ever appended, so the
// pass's place is two plain indices.
class JobTable : public JobRows {
public:
    struct Row {
        JobPath jobPath;
        JobStatus status = JobStatus::kReady;
        Reason reason;
        std::vector<Warning> warnings;
    };
    using FinishedHandler = std::function<void(const Row&)>;

    explicit JobTable(FinishedHandler onFinished = {}) : m_onFinished(std::move(onFinished)) {}

    void addJob(const std::string& path) {
        m_rows.push_back({splitJobPath(path), JobStatus::kReady, {}, {}});
    }
    const std::vector<Row>& rows() const { return m_rows; }

    void startPass() override {
        m_next = 0;
        m_current = -1;
    }
    std::optional<JobPath> beginNextRow() override {
        if (m_next >= m_rows.size()) {
            m_current = -1;
            return std::nullopt;
        }
        m_current = int(m_next);
        Row& row = m_rows[m_next++];
        row.status = JobStatus::kConverting;
        return row.jobPath;
    }
    void finishRow(const Outcome& outcome) override {
        if (m_current >= 0) {
            Row& finished = m_rows[std::size_t(m_current)];
            finished.status = outcome.status;
            finished.reason = outcome.reason;
            finished.warnings = outcome.warnings;
            if (m_onFinished) {
                m_onFinished(finished);
            }
        }
        m_current = -1;
    }

private:
    std::vector<Row> m_rows;
    std::size_t m_next = 0;
    int m_current = -1;
    FinishedHandler m_onFinished;
};

using testing::TempHome;

class ConversionPassTest : public ::testing::Test {
protected:
    TempHome m_home;
    std::atomic<bool> m_stop{false};

    std::string archive(const std::string& name) {
        const std::string path = m_home / name;
        testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n");
        return path;
    }
    static std::vector<JobStatus> statuses(const JobTable& table) {
        std::vector<JobStatus> statuses;
        for (const auto& row : table.rows()) {
            statuses.push_back(row.status);
        }
        return statuses;
    }
};

TEST_F(ConversionPassTest, missingArchiveInTheMiddle_onlyThatRowFails) {
    JobTable table;
    table.addJob(archive("a.jar"));
    table.addJob(m_home / "missing.jar");
    table.addJob(archive("c.jar"));
    const PassResult result = runConversionPass(table, m_stop);
    EXPECT_TRUE(result.needsAttention);
    EXPECT_EQ(statuses(table),
              (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kCannotOpen, JobStatus::kDone}));
}

TEST_F(ConversionPassTest, emptyList_needsNoAttention) {
    JobTable table;
    EXPECT_FALSE(runConversionPass(table, m_stop).needsAttention);
}

TEST_F(ConversionPassTest, stopRequest_endsPassBetweenRows) {
    JobTable table([this](const JobTable::Row&) { m_stop = true; });
    table.addJob(archive("a.jar"));
    table.addJob(archive("b.jar"));
    const PassResult result = runConversionPass(table, m_stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kReady}));
}

TEST_F(ConversionPassTest, twoArchivesOneDescriptor_laterOneRefusedInThePassOnly) {
    JobTable table;
    const std::string first = archive("a.v1.jar");
    table.addJob(first);
    table.addJob(archive("a.v2.jar"));
    table.addJob(first);  // the same archive again may write its own descriptor again
    EXPECT_TRUE(runConversionPass(table, m_stop).needsAttention);
    EXPECT_EQ(statuses(table),
              (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kInvalidJar, JobStatus::kDone}));
    EXPECT_EQ(table.rows()[1].reason.text, ReasonText::kDescriptorTaken);
    EXPECT_EQ(table.rows()[1].reason.details, std::vector{first});
    EXPECT_NE(testing::readFile(m_home / "a.jad").find("MIDlet-Jar-URL: a.v1.jar\r\n"),
              std::string::npos);

    // A later pass rewrites it as before.
    JobTable later;
    later.addJob(m_home / "a.v2.jar");
    EXPECT_FALSE(runConversionPass(later, m_stop).needsAttention);
    EXPECT_NE(testing::readFile(m_home / "a.jad").find("MIDlet-Jar-URL: a.v2.jar\r\n"),
              std::string::npos);
}

// Other processes replace files while a pass runs: an editor saves a descriptor the pass wrote
// (a new file renamed over it), another copy of the program renames a file of its own over a
// name, which hands one descriptor's inode to another name. The pass knows what it wrote by
// where it is, never by the inode.
TEST_F(ConversionPassTest, descriptorsReplacedByOthers_knownByWhereTheyAre) {
    const auto replaceByRename = [this](const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename((m_home / from).c_str(), (m_home / to).c_str()), 0);
    };
    JobTable table([&](const JobTable::Row& row) {
        if (row.jobPath.name == "a.v1.jar") {
            // An editor's save: a copy renamed over the descriptor.
            testing::writeFile(m_home / "edited.tmp", testing::readFile(m_home / "a.jad"));
            replaceByRename("edited.tmp", "a.jad");
        } else if (row.jobPath.name == "b.jar") {
            // The inode of b.jad passes to c.jad, as a rename by another run would hand it on.
            replaceByRename("b.jad", "c.jad");
        }
    });
    const std::string first = archive("a.v1.jar");
    table.addJob(first);
    table.addJob(archive("a.v2.jar"));
    table.addJob(archive("b.jar"));
    table.addJob(archive("c.jar"));
    EXPECT_TRUE(runConversionPass(table, m_stop).needsAttention);
    EXPECT_EQ(statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kInvalidJar,
                                                       JobStatus::kDone, JobStatus::kDone}));
    EXPECT_EQ(table.rows()[1].reason.details, std::vector{first});
    EXPECT_NE(testing::readFile(m_home / "a.jad").find("MIDlet-Jar-URL: a.v1.jar\r\n"),
              std::string::npos);
    EXPECT_NE(testing::readFile(m_home / "c.jad").find("MIDlet-Jar-URL: c.jar\r\n"),
              std::string::npos);
}

// A run fed by a watcher for hours: a build drops a.v1.jar, removes it, then drops a.v2.jar, or
// replaces the whole folder by a new one of the same name. The descriptor then describes the
// archive that is there; two archives present at once still clash (see above).
TEST_F(ConversionPassTest, archiveGoneOrFolderReplaced_laterArchiveMayWriteItsDescriptor) {
    const std::string dist = m_home / "dist";
    for (const bool wholeFolder : {false, true}) {
        std::filesystem::remove_all(dist);
        std::filesystem::remove_all(m_home / "dist.old");
        std::filesystem::create_directory(dist);
        ASSERT_TRUE(testing::buildMidletSuite(dist + "/a.v1.jar", "MIDlet-Version: 1.0\r\n"));
        JobTable table([&](const JobTable::Row& row) {
            if (row.jobPath.name != "a.v1.jar") {
                return;
            }
            if (wholeFolder) {
                std::filesystem::rename(dist, m_home / "dist.old");
                std::filesystem::create_directory(dist);
            } else {
                std::filesystem::remove(dist + "/a.v1.jar");
            }
            ASSERT_TRUE(testing::buildMidletSuite(dist + "/a.v2.jar", "MIDlet-Version: 2.0\r\n"));
        });
        table.addJob(dist + "/a.v1.jar");
        table.addJob(dist + "/a.v2.jar");
        EXPECT_FALSE(runConversionPass(table, m_stop).needsAttention) << wholeFolder;
        EXPECT_EQ(statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kDone}));
        EXPECT_NE(testing::readFile(dist + "/a.jad").find("MIDlet-Jar-URL: a.v2.jar\r\n"),
                  std::string::npos);
    }
}

// A job list that changes while the pass converts, as a window's list may between two calls.
class ChangingTable : public JobTable {
public:
    std::function<void(ChangingTable&)> duringFirstConversion;
    std::optional<JobPath> beginNextRow() override {
        std::optional<JobPath> jobPath = JobTable::beginNextRow();
        if (auto change = std::exchange(duringFirstConversion, nullptr)) {
            change(*this);
        }
        return jobPath;
    }
};

TEST_F(ConversionPassTest, rowsAddedDuringPass_eachRowConvertedOnce) {
    ChangingTable table;
    for (const char* name : {"a.jar", "b.jar", "c.jar"}) {
        table.addJob(archive(name));
    }
    table.duringFirstConversion = [&](ChangingTable& rows) { rows.addJob(archive("d.jar")); };
    runConversionPass(table, m_stop);
    ASSERT_EQ(table.rows().size(), 4u);
    EXPECT_EQ(table.rows()[3].jobPath.name, "d.jar");
    EXPECT_EQ(statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kDone,
                                                       JobStatus::kDone, JobStatus::kDone}));
}

// The pass reads each manifest straight from its archive, as tarnex-cli does; only an archive
// that extraction alone can judge (here a manifest entry marked read-only) goes through the
// extraction folder, and a stop request still cuts that extraction short.
TEST_F(ConversionPassTest, manifestsReadInMemory_extractionFolderOnlyWhereItJudges) {
    JobTable plain;
    plain.addJob(archive("a.jar"));
    EXPECT_FALSE(runConversionPass(plain, m_stop).needsAttention);
    EXPECT_EQ(statuses(plain), std::vector<JobStatus>{JobStatus::kDone});
    EXPECT_FALSE(std::filesystem::exists(extractionFolder()));

    const std::string readOnly = m_home / "read-only.jar";
    ASSERT_TRUE(testing::buildZip(readOnly, {{"META-INF/MANIFEST.MF", "Name: x\r\n", 0x01}}));
    JobTable odd;
    odd.addJob(readOnly);
    EXPECT_FALSE(runConversionPass(odd, m_stop).needsAttention);
    EXPECT_EQ(statuses(odd), std::vector<JobStatus>{JobStatus::kDone});
    EXPECT_TRUE(std::filesystem::exists(extractionFolder()));

    ChangingTable stopped;
    stopped.addJob(readOnly);
    stopped.duringFirstConversion = [this](ChangingTable&) { m_stop = true; };
    EXPECT_TRUE(runConversionPass(stopped, m_stop).stopped);
    EXPECT_EQ(stopped.rows()[0].reason.text, ReasonText::kStopped);
}

}  // namespace
}  // namespace tarnex
