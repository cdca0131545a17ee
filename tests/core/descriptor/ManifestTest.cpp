// How a manifest's lines are read, as MIDP readers read them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/descriptor/Manifest.h"

namespace tarnex {
namespace {

// Each row gives the bytes of a manifest, the name and value pairs expected from its main section
// in order, and which of the three conditions the parser must report.
TEST(ManifestTest, linesAsMidpReadersReadThem) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> attributes;
        // The three flags default to false, so a row that leaves them out expects none of the
        // conditions; the "CRLF" row, for one, expects all three false.
        bool continuation = false, bom = false, notUtf8 = false;
    };
    // In the "continuation" row the line " two" drops its leading space and joins the value before
    // it, giving "onetwo". In "main section only" the blank line ends the main section, so "Name:
    // x" is not among the attributes.
    const std::vector<Case> cases = {
        {"CRLF", "A: 1\r\nB: 2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"LF and a last line without break", "A: 1\nB:2", {{"A", "1"}, {"B", "2"}}},
        {"CR alone", "A: 1\rB: 2\r", {{"A", "1"}, {"B", "2"}}},
        {"continuation", "A: one\r\n two\r\nB: 3\r\n", {{"A", "onetwo"}, {"B", "3"}}, true},
        {"blanks around the value", "A:   x y  \r\n", {{"A", "x y"}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "A: 1\r\n",
         {{"A", "1"}},
         false,
         true},
        {"not UTF-8", "A: \xD3\xCE\r\n", {{"A", "\xD3\xCE"}}, false, false, true},
        {"main section only", "A: 1\r\n\r\nName: x\r\n", {{"A", "1"}}},
        {"line without colon skipped", "junk\r\nA: 1\r\n", {{"A", "1"}}},
    };
    for (const Case& c : cases) {
        // Every row is parsed with true as the second argument; the duplicate check below passes
        // false.
        const ParsedManifest parsed = parseManifest(c.bytes, true);
        // Pairs are copied in the order the parser holds them, so the comparison checks order as
        // well as content.
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& attribute : parsed.attributes) {
            got.emplace_back(attribute.name, attribute.value);
        }
        EXPECT_EQ(got, c.attributes) << c.what;
        EXPECT_EQ(parsed.continuationLines, c.continuation) << c.what;
        EXPECT_EQ(parsed.byteOrderMark, c.bom) << c.what;
        EXPECT_EQ(parsed.notUtf8, c.notUtf8) << c.what;
    }
    // "A" appears twice in one section; the result is dereferenced unchecked, so the test expects
    // a value to be there.
    const ParsedManifest twice = parseManifest("A: 1\nA: 2\n", false);
    EXPECT_EQ(*twice.value("A"), "2");  // the last one counts, as readers take it
}

}  // namespace
}  // namespace tarnex
