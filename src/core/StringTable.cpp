#include "StringTable.h"

#include <cstdlib>
#include <map>
#include <string_view>

namespace tarnex {
namespace detail {
extern const char* const kStringTableData;
extern const char* const kDefaultAdHost;
}  // namespace detail

namespace {

using Table = std::map<int, std::string>;

Table ParseTable(std::string_view data) {
    Table table;
    while (!data.empty()) {
        const auto end = data.find('\n');
        std::string_view line = data.substr(0, end);
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
        const auto tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) {
            continue;
        }
        table[std::atoi(std::string(line.substr(0, tab)).c_str())] =
            std::string(line.substr(tab + 1));
    }
    return table;
}

const Table& TheTable() {
    static const Table table = ParseTable(detail::kStringTableData);
    return table;
}

}  // namespace

std::string AdHost() {
    const char* host = std::getenv("TARNEX_AD_HOST");
    return host && *host ? host : detail::kDefaultAdHost;
}

std::string LoadString(int id) {
    const auto it = TheTable().find(id);
    if (it == TheTable().end()) {
        return {};
    }
    std::string text = it->second;
    static constexpr std::string_view kHostMark = "{AD_HOST}";
    if (const auto at = text.find(kHostMark); at != std::string::npos) {
        text.replace(at, kHostMark.size(), AdHost());
    }
    return text;
}

}  // namespace tarnex
