// The pass over an in-memory job list, the end rule, and the cursor that keeps the pass on its
// row while rows are deleted.
#include <gtest/gtest.h>

#include "ConversionPass.h"
#include "JobTable.h"
#include "PassCursor.h"
#include "StringTable.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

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
    static std::vector<int> Statuses(const JobTable& table) {
        std::vector<int> statuses;
        for (const auto& row : table.Rows()) {
            statuses.push_back(row.statusText);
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
    EXPECT_EQ(Statuses(table), (std::vector<int>{kTextDone, kTextCannotOpen, kTextDone}));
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
    EXPECT_EQ(Statuses(table), (std::vector<int>{kTextDone, kTextReady}));
}

// A job list that changes while the pass converts, as a window's list may between two calls.
class ChangingTable : public JobTable {
public:
    std::function<void(ChangingTable&)> duringFirstConversion;
    JobCells BeginRow(int index) override {
        JobCells cells = JobTable::BeginRow(index);
        if (auto change = std::exchange(duringFirstConversion, nullptr)) {
            change(*this);
        }
        return cells;
    }
};

TEST_F(ConversionPassTest, rowsAddedOrDeletedDuringPass_eachRemainingRowConvertedOnce) {
    ChangingTable table;
    for (const char* name : {"a.jar", "b.jar", "c.jar"}) {
        table.AddJob(Archive(name));
    }
    table.duringFirstConversion = [&](ChangingTable& rows) {
        rows.RemoveRows(0, 2);  // the row being converted and the one after it
        rows.AddJob(Archive("d.jar"));
    };
    RunConversionPass(table, stop);
    ASSERT_EQ(table.Rows().size(), 2u);
    EXPECT_EQ(table.Rows()[0].cells.name, "c.jar");
    EXPECT_EQ(table.Rows()[1].cells.name, "d.jar");
    EXPECT_EQ(Statuses(table), (std::vector<int>{kTextDone, kTextDone}));
}

TEST(PassCursorTest, followsRowThroughDeletions) {
    struct Case {
        int row, first, count;
        int expectedRow, expectedNext;
    };
    const std::vector<Case> cases = {
        {5, 7, 2, 5, 6},   // below the row: nothing moves
        {5, 1, 2, 3, 4},   // above: the row moves up
        {5, 5, 1, -1, 5},  // the row itself: nowhere to write, the next row took its place
        {5, 3, 4, -1, 3},  // a block holding the row
        {0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        PassCursor cursor;
        cursor.Set(c.row);
        cursor.OnRowsRemoved(c.first, c.count);
        EXPECT_EQ(cursor.Row(), c.expectedRow) << c.row << " " << c.first << " " << c.count;
        EXPECT_EQ(cursor.Next(), c.expectedNext) << c.row << " " << c.first << " " << c.count;
    }
}

TEST(EndRuleTest, decidesFromCommandLineAndAttention) {
    EXPECT_EQ(EndRule(true, false), EndAction::CloseProgram);
    EXPECT_EQ(EndRule(true, true), EndAction::BringForward);
    EXPECT_EQ(EndRule(false, true), EndAction::BringForward);
    EXPECT_EQ(EndRule(false, false), EndAction::Nothing);
}

}  // namespace
}  // namespace tarnex
