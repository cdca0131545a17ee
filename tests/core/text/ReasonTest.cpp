// A reason: a text of the catalogue and the details that fill its "%s", in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Reason.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

class ReasonTest : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(Language::kEnglish); }
    void TearDown() override { setLanguage(m_language); }

private:
    Language m_language = currentLanguage();
};

TEST_F(ReasonTest, message_fillsEachPlaceWithTheNextDetail) {
    struct Case {
        Reason reason;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{ReasonText::kNoEntries, {}}, "the archive holds no entries"},
        {{ReasonText::kEncrypted, {"META-INF/MANIFEST.MF"}},
         "encrypted entry META-INF/MANIFEST.MF"},
        {{ReasonText::kCliOutputFolder, {"out", "No such file or directory"}},
         "tarnex-cli: out: cannot write descriptors there: No such file or directory"},
        // A detail that holds a mark is not filled in again.
        {{ReasonText::kCliOptionsConflict, {"%s", "--check"}},
         "tarnex-cli: %s does not go with --check"},
        {{ReasonText::kLibraryUnavailable, {"libx.so.1: cannot open shared object file"}},
         "libx.so.1: cannot open shared object file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reason.message(), c.message) << int(c.reason.text);
    }
    setLanguage(Language::kSimplifiedChinese);
    EXPECT_EQ((Reason{ReasonText::kCliOutputFolder, {"out", "x"}}).message(),
              formatString(kTextCliOutputFolder, {"out", "x"}));
}

// fail gives false and keeps the first reason: the one nearest the cause.
TEST_F(ReasonTest, fail_keepsTheFirstReasonGiven) {
    Reason why;
    EXPECT_FALSE(fail(&why, ReasonText::kCliOptionsConflict, "--update", std::string("--check")));
    EXPECT_FALSE(fail(&why, ReasonText::kStopped));
    EXPECT_EQ(why.text, ReasonText::kCliOptionsConflict);
    EXPECT_EQ(why.details, (std::vector<std::string>{"--update", "--check"}));
    EXPECT_FALSE(fail(nullptr, ReasonText::kStopped));
    Reason none;
    EXPECT_FALSE(fail(&none, ReasonText::kStopped));
    EXPECT_TRUE(none.details.empty());
}

}  // namespace
}  // namespace tarnex
