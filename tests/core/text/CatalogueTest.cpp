// The texts the programs ask for, by number, in every language they speak.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PatternMatch.h"
#include "ProgramRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/CatalogueData.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

struct LanguageCatalogue {
    const char* file;  // under res/po
    const detail::Catalogue& texts;
};

const LanguageCatalogue kLanguages[] = {
    {"en.po", detail::kEnglishCatalogue},
    {"zh_CN.po", detail::kChineseCatalogue},
};

const std::string kSourceDir = TARNEX_SOURCE_DIR;

// Every number the code can ask for: each value of the text enum, read from its header, so a
// number added there is checked without touching this test.
std::set<int> numbersTheCodeAsksFor() {
    const std::string header = testing::readFile(kSourceDir + "/src/core/text/TextId.h");
    std::set<int> numbers;
    for (const testing::MatchGroups& value :
         testing::everyMatch(header, R"(\b(k\w+)\s*=\s*(\d+)\s*,)")) {
        numbers.insert(std::stoi(value[2]));
    }
    return numbers;
}

// The marks a text's values go into, in order: printf-style ones and {NAME} ones.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> marks;
    for (const testing::MatchGroups& mark :
         testing::everyMatch(text, R"(%[-+ #0-9.]*[a-zA-Z%]|\{[A-Z_]+\})")) {
        marks.push_back(mark[0]);
    }
    return marks;
}

std::uint32_t word(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// Every numbered text of a compiled gettext catalogue (.mo): each original is the context, a
// 0x04 byte and the English text; its translation sits at the same place in the second table.
std::map<int, std::string> readMo(const std::string& mo) {
    const std::string bytes = testing::readFile(mo);
    EXPECT_GE(bytes.size(), 20u);
    EXPECT_EQ(word(bytes, 0), 0x950412deu) << "msgfmt writes the machine's byte order";
    std::map<int, std::string> texts;
    const std::uint32_t count = word(bytes, 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t original = word(bytes, 12) + 8 * i;
        const std::uint32_t translation = word(bytes, 16) + 8 * i;
        const std::string key = bytes.substr(word(bytes, original + 4), word(bytes, original));
        if (const auto mark = key.find('\004'); mark != std::string::npos) {
            texts[std::stoi(key.substr(0, mark))] =
                bytes.substr(word(bytes, translation + 4), word(bytes, translation));
        }
    }
    return texts;
}

TEST(CatalogueTest, everyTextTheCodeAsksFor_isInEachLanguageWithTheSamePlaceholders) {
    const std::set<int> numbers = numbersTheCodeAsksFor();
    ASSERT_FALSE(numbers.empty());
    for (const int id : numbers) {
        const char* english = detail::findText(detail::kEnglishCatalogue, id);
        const char* chinese = detail::findText(detail::kChineseCatalogue, id);
        ASSERT_TRUE(english && *english) << "no English text " << id;
        ASSERT_TRUE(chinese && *chinese) << "no Chinese text " << id;
        EXPECT_EQ(placeholders(english), placeholders(chinese)) << "text " << id;
    }
    for (const LanguageCatalogue& language : kLanguages) {
        for (std::size_t i = 0; i < language.texts.count; ++i) {
            EXPECT_TRUE(numbers.contains(language.texts.texts[i].id))
                << language.file << " holds " << language.texts.texts[i].id
                << ", which the code never asks for";
        }
    }
}

// gettext's own compiler is the judge of what the catalogues say.
TEST(CatalogueTest, compiledTexts_areWhatGettextReadsFromTheCatalogues) {
    testing::TempHome home;
    for (const LanguageCatalogue& language : kLanguages) {
        const std::string po = kSourceDir + "/res/po/" + language.file;
        const std::string mo = home / "texts.mo";
        const testing::ProgramRun msgfmt = testing::runProgram({"msgfmt", "--check", "-o", mo, po});
        ASSERT_EQ(msgfmt.status, 0) << msgfmt.out << msgfmt.err;
        const std::map<int, std::string> expected = readMo(mo);
        EXPECT_EQ(expected.size(), language.texts.count) << po;
        for (const auto& [id, text] : expected) {
            const char* compiled = detail::findText(language.texts, id);
            ASSERT_NE(compiled, nullptr) << po << ": " << id;
            EXPECT_EQ(compiled, text) << po << ": " << id;
        }
    }
}

TEST(CatalogueTest, loadString_followsTheProcessLanguage) {
    const Language before = currentLanguage();
    setLanguage(Language::kEnglish);
    EXPECT_EQ(loadString(JobStatus::kDone), "done");
    EXPECT_EQ(formatString(kWarnIconMissing, {"/x.png"}), "icon /x.png is not in the archive");
    setLanguage(Language::kSimplifiedChinese);
    EXPECT_EQ(loadString(JobStatus::kDone), "完成");
    EXPECT_EQ(formatString(kWarnIconMissing, {"/x.png"}), "图标 /x.png 不在归档中");
    setLanguage(before);
}

// Every place of a text is filled in order, a number's "%d" as well as a text's "%s".
TEST(CatalogueTest, formatString_fillsNumberAndTextPlacesInOrder) {
    const Language before = currentLanguage();
    setLanguage(Language::kSimplifiedChinese);
    EXPECT_EQ(formatString(kTextFileCount, {"5000"}), "文件数：5000 .");
    EXPECT_EQ(formatString(kTextPassProgress, {"3", "%d"}), "正在转换 3 / %d");
    setLanguage(Language::kEnglish);
    EXPECT_EQ(formatString(kTextFileCount, {"7"}), "Files: 7 .");
    setLanguage(before);
}

// The localiser's reading of the Chinese texts: plain words where the first translation read
// awkwardly, and a status of its own for a descriptor that could not be written.
TEST(CatalogueTest, chineseTexts_readAsTheLocaliserWrote) {
    const Language before = currentLanguage();
    setLanguage(Language::kSimplifiedChinese);
    struct Case {
        int id;
        std::string value;  // what its one place holds; empty: it has none
        std::string chinese;
    };
    const std::vector<Case> cases = {
        {kWarnBadVersion, "1.x",
         "MIDlet-Version 1.x 的格式不正确：应为 主版本号.次版本号[.修订号]，每部分是 0 到 99 "
         "的数字"},
        {kWarnNotUtf8, "", "清单含有非 UTF-8 字节"},
        {kWarnDuplicate, "MIDlet-Name", "MIDlet-Name 重复出现"},
        {int(ReasonText::kNoEntries), "", "归档中没有任何条目"},
        {int(JobStatus::kCannotWrite), "", "无法写入描述文件"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.empty() ? loadString(c.id) : formatString(c.id, {c.value}), c.chinese)
            << c.id;
    }
    setLanguage(before);
    // The first translation's wordings are gone from every text.
    for (std::size_t i = 0; i < detail::kChineseCatalogue.count; ++i) {
        const std::string chinese = detail::kChineseCatalogue.texts[i].text;
        for (const char* old : {"格式不对", "主.次[.微]", "不是 UTF-8 的字节", "出现了不止一次"}) {
            EXPECT_EQ(chinese.find(old), std::string::npos)
                << detail::kChineseCatalogue.texts[i].id << ": " << chinese;
        }
    }
}

// The code points of a UTF-8 text.
std::u32string codePoints(const std::string& text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        }
        points.push_back(point);
        at += length;
    }
    return points;
}

// The Chinese punctuation the catalogue keeps to (res/po/TERMS.md): full-width marks after
// Chinese words, values in “ ” rather than ASCII quotes, and the program-name prefix as GNU
// tools print it in every language. The window's original texts (101-302) are left as they are.
TEST(CatalogueTest, chineseTexts_keepTheCataloguesPunctuation) {
    const auto isChinese = [](char32_t point) { return point >= 0x4E00 && point <= 0x9FFF; };
    for (std::size_t i = 0; i < detail::kChineseCatalogue.count; ++i) {
        const int id = detail::kChineseCatalogue.texts[i].id;
        if (id >= 101 && id <= 302) {
            continue;
        }
        const std::string chinese = detail::kChineseCatalogue.texts[i].text;
        const std::string english = loadString(id, Language::kEnglish);
        for (const std::string prefix : {"tarnex-cli: ", "tarnex: "}) {
            if (english.starts_with(prefix)) {
                EXPECT_TRUE(chinese.starts_with(prefix)) << id << ": " << chinese;
            }
        }
        EXPECT_EQ(chinese.find('\''), std::string::npos) << id << ": " << chinese;
        // ASCII punctuation as prose, after a Chinese word and before a blank or the end; a
        // colon inside a notation such as 地址:端口 is not prose.
        const std::u32string points = codePoints(chinese) + U' ';
        for (std::size_t at = 1; at + 1 < points.size(); ++at) {
            const bool prose = (points[at] == U':' || points[at] == U';' || points[at] == U',') &&
                               (points[at + 1] == U' ' || points[at + 1] == U'\n');
            EXPECT_FALSE(isChinese(points[at - 1]) && prose) << id << ": " << chinese;
        }
    }
}

}  // namespace
}  // namespace tarnex
