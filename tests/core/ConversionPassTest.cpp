// The pass over an in-memory job list, the end rule, and the cursor that keeps the pass on its
// row while rows are deleted.
#include <gtest/gtest.h>

#include <cstdio>

#include "TempHome.h"
#include "ZipBuilder.h"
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
        JobPath cells;
        JobStatus status = JobStatus::kReady;
        Reason reason;
        std::vector<std::string> warnings;
    };
    using FinishedHandler = std::function<void(const Row&)>;

    explicit JobTable(FinishedHandler onFinished = {}) : m_onFinished(std::move(onFinished)) {}

    void AddJob(const std::string& path) {
        m_rows.push_back({SplitJobPath(path), JobStatus::kReady, {}, {}});
    }
    const std::vector<Row>& Rows() const { return m_rows; }

    void StartPass() override {
        m_next = 0;
        m_current = -1;
    }
    std::optional<JobPath> BeginNextRow() override {
        if (m_next >= m_rows.size()) {
            m_current = -1;
            return std::nullopt;
        }
        m_current = int(m_next);
        Row& row = m_rows[m_next++];
        row.status = JobStatus::kConverting;
        return row.cells;
    }
    void FinishRow(const Outcome& outcome) override {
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
    TempHome home;
    std::atomic<bool> stop{false};

    std::string Archive(const std::string& name) {
        const std::string path = home / name;
        testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n");
        return path;
    }
    static std::vector<JobStatus> Statuses(const JobTable& table) {
        std::vector<JobStatus> statuses;
        for (const auto& row : table.Rows()) {
            statuses.push_back(row.status);
        }
        return statuses;
    }
};

TEST_F(ConversionPassTest, missingArchiveInTheMiddle_onlyThatRowFails) {
    JobTable table;
    table.AddJob(Archive("a.jar"));
    table.AddJob(home / "missing.jar");
    table.AddJob(Archive("c.jar"));
    const PassResult result = RunConversionPass(table, stop);
    EXPECT_TRUE(result.needsAttention);
    EXPECT_EQ(Statuses(table),
              (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kCannotOpen, JobStatus::kDone}));
}

TEST_F(ConversionPassTest, emptyList_needsNoAttention) {
    JobTable table;
    EXPECT_FALSE(RunConversionPass(table, stop).needsAttention);
}

TEST_F(ConversionPassTest, stopRequest_endsPassBetweenRows) {
    JobTable table([this](const JobTable::Row&) { stop = true; });
    table.AddJob(Archive("a.jar"));
    table.AddJob(Archive("b.jar"));
    const PassResult result = RunConversionPass(table, stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(Statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kReady}));
}

TEST_F(ConversionPassTest, twoArchivesOneDescriptor_laterOneRefusedInThePassOnly) {
    JobTable table;
    const std::string first = Archive("a.v1.jar");
    table.AddJob(first);
    table.AddJob(Archive("a.v2.jar"));
    table.AddJob(first);  // the same archive again may write its own descriptor again
    EXPECT_TRUE(RunConversionPass(table, stop).needsAttention);
    EXPECT_EQ(Statuses(table),
              (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kInvalidJar, JobStatus::kDone}));
    EXPECT_EQ(table.Rows()[1].reason.text, ReasonText::kDescriptorTaken);
    EXPECT_EQ(table.Rows()[1].reason.detail, first);
    EXPECT_NE(testing::ReadFile(home / "a.jad").find("MIDlet-Jar-URL: a.v1.jar\r\n"),
              std::string::npos);

    // A later pass rewrites it as before.
    JobTable later;
    later.AddJob(home / "a.v2.jar");
    EXPECT_FALSE(RunConversionPass(later, stop).needsAttention);
    EXPECT_NE(testing::ReadFile(home / "a.jad").find("MIDlet-Jar-URL: a.v2.jar\r\n"),
              std::string::npos);
}

// Other processes replace files while a pass runs: an editor saves a descriptor the pass wrote
// (a new file renamed over it), another copy of the program renames a file of its own over a
// name, which hands one descriptor's inode to another name. The pass knows what it wrote by
// where it is, never by the inode.
TEST_F(ConversionPassTest, descriptorsReplacedByOthers_knownByWhereTheyAre) {
    const auto replaceByRename = [this](const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename((home / from).c_str(), (home / to).c_str()), 0);
    };
    JobTable table([&](const JobTable::Row& row) {
        if (row.cells.name == "a.v1.jar") {
            // An editor's save: a copy renamed over the descriptor.
            testing::WriteFile(home / "edited.tmp", testing::ReadFile(home / "a.jad"));
            replaceByRename("edited.tmp", "a.jad");
        } else if (row.cells.name == "b.jar") {
            // The inode of b.jad passes to c.jad, as a rename by another run would hand it on.
            replaceByRename("b.jad", "c.jad");
        }
    });
    const std::string first = Archive("a.v1.jar");
    table.AddJob(first);
    table.AddJob(Archive("a.v2.jar"));
    table.AddJob(Archive("b.jar"));
    table.AddJob(Archive("c.jar"));
    EXPECT_TRUE(RunConversionPass(table, stop).needsAttention);
    EXPECT_EQ(Statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kInvalidJar,
                                                       JobStatus::kDone, JobStatus::kDone}));
    EXPECT_EQ(table.Rows()[1].reason.detail, first);
    EXPECT_NE(testing::ReadFile(home / "a.jad").find("MIDlet-Jar-URL: a.v1.jar\r\n"),
              std::string::npos);
    EXPECT_NE(testing::ReadFile(home / "c.jad").find("MIDlet-Jar-URL: c.jar\r\n"),
              std::string::npos);
}

// A job list that changes while the pass converts, as a window's list may between two calls.
class ChangingTable : public JobTable {
public:
    std::function<void(ChangingTable&)> duringFirstConversion;
    std::optional<JobPath> BeginNextRow() override {
        std::optional<JobPath> cells = JobTable::BeginNextRow();
        if (auto change = std::exchange(duringFirstConversion, nullptr)) {
            change(*this);
        }
        return cells;
    }
};

TEST_F(ConversionPassTest, rowsAddedDuringPass_eachRowConvertedOnce) {
    ChangingTable table;
    for (const char* name : {"a.jar", "b.jar", "c.jar"}) {
        table.AddJob(Archive(name));
    }
    table.duringFirstConversion = [&](ChangingTable& rows) { rows.AddJob(Archive("d.jar")); };
    RunConversionPass(table, stop);
    ASSERT_EQ(table.Rows().size(), 4u);
    EXPECT_EQ(table.Rows()[3].cells.name, "d.jar");
    EXPECT_EQ(Statuses(table), (std::vector<JobStatus>{JobStatus::kDone, JobStatus::kDone,
                                                       JobStatus::kDone, JobStatus::kDone}));
}

}  // namespace
}  // namespace tarnex
