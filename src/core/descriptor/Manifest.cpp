/*
 * Splits manifest or descriptor bytes into lines and "Name: value" attributes. parseManifest
 * records its form flags (not UTF-8, NUL bytes, byte order mark) first, then walks the text with
 * nextLine. It trims names and values with trimBlanks, joins continuation lines onto the attribute
 * before them, and keeps only the names onlyNames allows. ParsedManifest::value then searches the
 * kept list from its end.
 */
#include "core/descriptor/Manifest.h"

#include <algorithm>

#include "core/text/Utf8.h"

namespace tarnex {

// A CR LF pair counts as one line end only when both bytes are there. Example: "a\r\nb" from 0
// gives "a" with at = 3; a lone CR moves on by one byte.
std::string_view nextLine(std::string_view bytes, std::size_t& at) {
    const std::size_t start = at;
    const std::size_t end = bytes.find_first_of("\r\n", start);
    // No line end is left, so the rest is the last line, and at reaches size, which ends the
    // caller's loop.
    if (end == std::string_view::npos) {
        at = bytes.size();
        return bytes.substr(start);
    }
    at = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    return bytes.substr(start, end - start);
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Walks backwards, so the first match is the last attribute of that name. The pointer stays valid
// only while attributes is unchanged.
const std::string* ParsedManifest::value(std::string_view name) const {
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        if (it->name == name) {
            return &it->value;
        }
    }
    return nullptr;
}

bool isUtf8(std::string_view bytes) {
    return isWellFormedUtf8(bytes);
}

ParsedManifest parseManifest(std::string_view bytes, bool mainSectionOnly,
                             std::span<const std::string_view> onlyNames) {
    ParsedManifest parsed;
    parsed.notUtf8 = !isUtf8(bytes);
    parsed.nulBytes = bytes.find('\0') != std::string_view::npos;
    // The UTF-8 and NUL checks above have already seen the whole input, mark included; only the
    // line walk skips the three bytes.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        parsed.byteOrderMark = true;
        bytes.remove_prefix(3);
    }
    std::size_t at = 0;
    // Starts false, so a continuation line before any attribute sets the flag but adds nothing.
    bool lastKept = false;  // whether a continuation line belongs to a kept attribute
    while (at < bytes.size()) {
        const std::string_view line = nextLine(bytes, at);
        // Without mainSectionOnly, empty lines are skipped, so every section's attributes end up
        // in one list.
        if (line.empty()) {
            if (mainSectionOnly) {
                break;
            }
            continue;
        }
        // Only a leading space counts, and only that one byte is dropped: " abc" appends "abc"
        // untrimmed. A line starting with a tab is read as an attribute line.
        if (line.front() == ' ') {
            parsed.continuationLines = true;
            if (lastKept) {
                parsed.attributes.back().value += line.substr(1);
            }
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;  // not an attribute line: readers skip it
        }
        const std::string_view name = trimBlanks(line.substr(0, colon));
        // A kept name ending in "-" matches by prefix: {"MIDlet-"} keeps "MIDlet-1" and
        // "MIDlet-Name", while {"MIDlet-Name"} keeps only that exact name.
        lastKept = onlyNames.empty() ||
                   std::any_of(onlyNames.begin(), onlyNames.end(), [&](std::string_view kept) {
                       return kept.ends_with('-') ? name.starts_with(kept) : name == kept;
                   });
        if (lastKept) {
            parsed.attributes.push_back(
                {std::string(name), std::string(trimBlanks(line.substr(colon + 1)))});
        }
    }
    return parsed;
}

}  // namespace tarnex
