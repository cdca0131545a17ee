#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnex {

// One "Name: value" line of a manifest or descriptor, continuation lines joined.
struct ManifestAttribute {
    std::string name;
    std::string value;
};

// A manifest or descriptor as MIDP readers read it: lines end with CR LF, LF or CR (the last one
// may have none), a line that starts with one space continues the line before it, and an
// attribute's value is what follows the first ":" and the blanks after it.
struct ParsedManifest {
    std::vector<ManifestAttribute> attributes;  // in the order they stand
    bool continuationLines = false;
    bool byteOrderMark = false;
    bool notUtf8 = false;
    bool nulBytes = false;

    // The value of the last attribute of that name (readers take the last), or nothing.
    const std::string* value(std::string_view name) const;
};

// With `mainSectionOnly`, parsing stops at the first empty line: a JAR manifest's per-entry
// sections come after it. A descriptor has none. With `onlyNames`, only attributes of those names
// are kept (a name ending in "-" keeps every name it begins): a reader that needs a few values of a
// large file then holds little beside its bytes.
ParsedManifest parseManifest(std::string_view bytes, bool mainSectionOnly,
                             std::span<const std::string_view> onlyNames = {});

// The next line of `bytes` from `at` on, without its line end (CR LF, LF or CR, as MIDP readers
// take them); `at` moves past the line end, so the end is what lies between the two.
std::string_view nextLine(std::string_view bytes, std::size_t& at);

// The text without the blanks and tabs around it.
std::string_view trimBlanks(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace tarnex
