#include "cli/serve/Validators.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>

#include "core/descriptor/Manifest.h"

namespace tarnex::cli {
namespace {

constexpr std::string_view kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kLongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <typename Names>
int indexIn(const Names& names, std::string_view name) {
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    return -1;
}

// Digits only, every one of them.
bool digitsOf(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.front() != '-' && error == std::errc{} &&
           end == text.data() + text.size();
}

// The moment of a date in UTC with its "HH:MM:SS"; nothing when a part is out of its range.
std::optional<std::time_t> momentOf(int year, int month, std::string_view day,
                                    std::string_view clock) {
    int dayNumber = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (month < 0 || !digitsOf(trimBlanks(day), dayNumber) || clock.size() != 8 ||
        clock[2] != ':' || clock[5] != ':' || !digitsOf(clock.substr(0, 2), hour) ||
        !digitsOf(clock.substr(3, 2), minute) || !digitsOf(clock.substr(6, 2), second) ||
        dayNumber < 1 || dayNumber > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month;
    parts.tm_mday = dayNumber;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return ::timegm(&parts);
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<std::time_t> fixDate(std::string_view text) {
    int year = 0;
    if (text.size() != 29 || indexIn(kDayNames, text.substr(0, 3)) < 0 ||
        text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text.substr(25) != " GMT" || text[5] == ' ' || !digitsOf(text.substr(12, 4), year)) {
        return std::nullopt;
    }
    return momentOf(year, indexIn(kMonthNames, text.substr(8, 3)), text.substr(5, 2),
                    text.substr(17, 8));
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
std::optional<std::time_t> rfc850Date(std::string_view text) {
    const auto comma = text.find(", ");
    if (comma == std::string_view::npos || indexIn(kLongDayNames, text.substr(0, comma)) < 0) {
        return std::nullopt;
    }
    text.remove_prefix(comma + 2);
    int year = 0;
    if (text.size() != 22 || text[2] != '-' || text[6] != '-' || text[9] != ' ' ||
        text.substr(18) != " GMT" || text[0] == ' ' || !digitsOf(text.substr(7, 2), year)) {
        return std::nullopt;
    }
    // Two digits of a year: the most recent year that ends so, as HTTP reads them.
    year += year < 70 ? 2000 : 1900;
    return momentOf(year, indexIn(kMonthNames, text.substr(3, 3)), text.substr(0, 2),
                    text.substr(10, 8));
}

// "Sun Nov  6 08:49:37 1994"
std::optional<std::time_t> asctimeDate(std::string_view text) {
    int year = 0;
    if (text.size() != 24 || indexIn(kDayNames, text.substr(0, 3)) < 0 || text[3] != ' ' ||
        text[7] != ' ' || text[10] != ' ' || text[19] != ' ' ||
        !digitsOf(text.substr(20, 4), year)) {
        return std::nullopt;
    }
    return momentOf(year, indexIn(kMonthNames, text.substr(4, 3)), text.substr(8, 2),
                    text.substr(11, 8));
}

// An entity tag as it stands in a header: its opaque part with the quotes, and whether it is
// weak ("W/" before it).
struct EntityTag {
    std::string_view opaque;
    bool weak = false;
};

// The entity tags of a list ("\"a\", W/\"b\""); false when the list does not parse.
template <typename Each>
bool forEachTag(std::string_view list, Each each) {
    std::size_t at = 0;
    bool any = false;
    while (at < list.size()) {
        if (list[at] == ' ' || list[at] == '\t' || list[at] == ',') {
            ++at;
            continue;
        }
        EntityTag tag;
        if (list.substr(at, 2) == "W/") {
            tag.weak = true;
            at += 2;
        }
        if (at >= list.size() || list[at] != '"') {
            return false;
        }
        const auto close = list.find('"', at + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        tag.opaque = list.substr(at, close + 1 - at);
        at = close + 1;
        any = true;
        if (each(tag)) {
            return true;
        }
    }
    return any;
}

// Whether the list in an If-Match or If-None-Match names the version: "*" names any.
bool listNames(std::string_view list, const FileVersion& version, bool strong) {
    list = trimBlanks(list);
    if (list == "*") {
        return true;
    }
    bool found = false;
    forEachTag(list, [&](const EntityTag& tag) {
        found = tag.opaque == version.etag && !(strong && tag.weak);
        return found;
    });
    return found;
}

}  // namespace

std::optional<FileVersion> versionOfOpen(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    char tag[96];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx.%lx\"",
                  static_cast<unsigned long long>(status.st_ino),
                  static_cast<unsigned long long>(status.st_size),
                  static_cast<unsigned long long>(status.st_mtim.tv_sec),
                  static_cast<unsigned long>(status.st_mtim.tv_nsec));
    return FileVersion{tag, status.st_mtim.tv_sec};
}

FileVersion versionOfBytes(std::string_view bytes, std::time_t modified) {
    // FNV-1a: the same bytes give the same tag in every run.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"d-%llx-%llx\"", static_cast<unsigned long long>(hash),
                  static_cast<unsigned long long>(bytes.size()));
    return FileVersion{tag, modified};
}

std::string httpDate(std::time_t time) {
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  kDayNames[parts.tm_wday].data(), parts.tm_mday, kMonthNames[parts.tm_mon].data(),
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    text = trimBlanks(text);
    if (auto moment = fixDate(text)) {
        return moment;
    }
    if (auto moment = rfc850Date(text)) {
        return moment;
    }
    return asctimeDate(text);
}

Precondition evaluateConditions(const Conditions& conditions, const FileVersion& version) {
    if (conditions.ifMatch) {
        if (!listNames(conditions.ifMatch, version, true)) {
            return Precondition::kFailed;
        }
    } else if (conditions.ifUnmodifiedSince) {
        const std::optional<std::time_t> since = parseHttpDate(conditions.ifUnmodifiedSince);
        if (since && version.modified > *since) {
            return Precondition::kFailed;
        }
    }
    if (conditions.ifNoneMatch) {
        if (listNames(conditions.ifNoneMatch, version, false)) {
            return Precondition::kNotModified;
        }
    } else if (conditions.ifModifiedSince) {
        // A date still to come is no date the client had from this server.
        const std::optional<std::time_t> since = parseHttpDate(conditions.ifModifiedSince);
        if (since && version.modified <= *since && *since <= std::time(nullptr)) {
            return Precondition::kNotModified;
        }
    }
    return Precondition::kProceed;
}

bool rangeStillApplies(const Conditions& conditions, const FileVersion& version) {
    if (!conditions.ifRange) {
        return true;
    }
    const std::string_view validator = trimBlanks(conditions.ifRange);
    if (validator.starts_with('"') || validator.starts_with("W/")) {
        // A weak tag never names a version closely enough for a part of it.
        return validator == version.etag;
    }
    // A date names one version only when the file has stood unchanged for a while since:
    // two versions written within one second share their date.
    const std::optional<std::time_t> date = parseHttpDate(validator);
    return date && *date == version.modified && version.modified + 1 < std::time(nullptr);
}

}  // namespace tarnex::cli
