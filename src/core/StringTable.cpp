/*
 * Loads the program's texts from an embedded table of "number<TAB>text" lines, parsed once on
 * first use into a map. Lines that are empty, start with '#', or have no tab are skipped, and a
 * backslash-n in a text becomes a line break. LoadString fills in the first {AD_HOST} and the
 * first {VERSION}, and FormatString then fills "%s" marks in order.
 */
#include "StringTable.h"

#include <cstdlib>
#include <map>
#include <string_view>

#include "TarnexConfig.h"

namespace tarnex {
namespace detail {
extern const char* const kStringTableData;
}  // namespace detail

namespace {

using Table = std::map<int, std::string>;

// The text with each "\n" (backslash, n) turned into a line break.
std::string WithLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void ReplaceMark(std::string& text, std::string_view mark, const std::string& value) {
    // Only the first occurrence is replaced.
    if (const auto at = text.find(mark); at != std::string::npos) {
        text.replace(at, mark.size(), value);
    }
}

Table ParseTable(std::string_view data) {
    Table table;
    while (!data.empty()) {
        const auto end = data.find('\n');
        std::string_view line = data.substr(0, end);
        // A last line without a trailing newline is still read.
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
        const auto tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) {
            continue;
        }
        // atoi turns a non-numeric key into 0; a later line with the same number replaces the
        // earlier one.
        table[std::atoi(std::string(line.substr(0, tab)).c_str())] =
            WithLineBreaks(line.substr(tab + 1));
    }
    return table;
}

const Table& TheTable() {
    // A function-local static, so the table is parsed once, on first use, even when several
    // threads ask at the same time.
    static const Table table = ParseTable(detail::kStringTableData);
    return table;
}

}  // namespace

std::string AdHost() {
    const char* host = std::getenv("TARNEX_AD_HOST");
    return host && *host ? host : TARNEX_DEFAULT_AD_HOST;
}

std::string LoadString(int id) {
    const auto it = TheTable().find(id);
    if (it == TheTable().end()) {
        return {};
    }
    std::string text = it->second;
    ReplaceMark(text, "{AD_HOST}", AdHost());
    ReplaceMark(text, "{VERSION}", TARNEX_VERSION);
    return text;
}

std::string FormatString(int id, std::initializer_list<std::string_view> values) {
    std::string text = LoadString(id);
    std::size_t from = 0;
    for (const std::string_view value : values) {
        // The search resumes after the inserted value, so a value containing "%s" is not filled in
        // turn. "%s of %s" with {"3","9"} gives "3 of 9"; extra values are ignored, and extra
        // marks are left as they are.
        const auto at = text.find("%s", from);
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

}  // namespace tarnex
