/*
 * Checks a parsed manifest against MIDP 2.0 rules and turns each breach into a warning.
 * Checker::run emits them in a fixed order: several manifest entries, missing required attributes,
 * a malformed MIDlet-Version, MIDlet numbering and missing named entries, MIDlet-Jar-Size or
 * MIDlet-Jar-URL present, then form problems. namedEntries maps MIDlet-Icon and each MIDlet-<n>
 * icon and class to archive paths. presentEntries matches those paths against the NUL-separated
 * entry list. namedEntryPaths hands out the same paths, so a caller need only list those entries.
 */
#include "core/descriptor/ManifestWarnings.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

std::string trimmed(std::string_view text) {
    return std::string(trimBlanks(text));
}

// The comma-separated fields of a MIDlet-<n> value: name, icon, class.
std::vector<std::string> splitFields(const std::string& value) {
    // Example: "Game, /i.png, game.Main" gives "Game", "/i.png" and "game.Main". A value without a
    // comma gives one field, and an empty value one empty field.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = value.find(',', start);
        // On the last field comma is npos, so the length wraps around and substr takes the rest of
        // the value.
        fields.push_back(trimmed(std::string_view(value).substr(start, comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// The entry of a MIDlet class: "game.Main" is "game/Main.class".
std::string classFile(std::string className) {
    // Every dot becomes a slash, and nothing else changes.
    std::replace(className.begin(), className.end(), '.', '/');
    return className + ".class";
}

// major.minor[.micro], each a number from 0 to 99.
bool isMidpVersion(const std::string& version) {
    // Example: "1.0.12" is three parts and passes; "1.100" fails on three digits, "1." on an empty
    // part, and "1" on having one part.
    int parts = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t digits = 0;
        while (at + digits < version.size() && version[at + digits] >= '0' &&
               version[at + digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits > 2) {
            return false;
        }
        ++parts;
        at += digits;
        if (at == version.size()) {
            return parts >= 2 && parts <= 3;
        }
        if (version[at] != '.') {
            return false;
        }
        ++at;
    }
}

// The MIDlet numbers the manifest declares: n of every attribute named MIDlet-<n>.
std::set<int> midletNumbers(const ParsedManifest& manifest) {
    std::set<int> numbers;
    for (const ManifestAttribute& attribute : manifest.attributes) {
        const std::string_view name = attribute.name;
        // Only names of 8 to 12 bytes pass, so at most five digits follow "MIDlet-" and stoi stays
        // within int; names such as "MIDlet-Name" then fail the digit check.
        if (!name.starts_with("MIDlet-") || name.size() == 7 || name.size() > 12) {
            continue;
        }
        const std::string_view digits = name.substr(7);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            numbers.insert(std::stoi(std::string(digits)));
        }
    }
    return numbers;
}

// An entry the manifest names: an icon or a MIDlet's class, as the manifest writes it, the
// entry's path in the archive, and the warning when the archive lacks it.
struct NamedEntry {
    std::string shown;
    std::string path;
    int warning;
};

std::string withoutLeadingSlashes(std::string path) {
    // Example: "//icons/a.png" becomes "icons/a.png"; an all-slash path becomes empty.
    path.erase(0, path.find_first_not_of('/'));
    return path;
}

// Every entry the manifest names, in the order it names them: MIDlet-Icon, then each MIDlet's
// icon and class.
std::vector<NamedEntry> namedEntries(const ParsedManifest& manifest, const std::set<int>& midlets) {
    std::vector<NamedEntry> named;
    auto addIcon = [&](const std::string& icon) {
        if (!icon.empty()) {
            named.push_back({icon, withoutLeadingSlashes(icon), kWarnIconMissing});
        }
    };
    if (const std::string* icon = manifest.value("MIDlet-Icon")) {
        addIcon(trimmed(*icon));
    }
    // A std::set yields the numbers in ascending order, so warnings follow MIDlet-1, MIDlet-2, and
    // so on.
    for (const int n : midlets) {
        // The value exists because midlets must come from midletNumbers on this same manifest.
        const std::vector<std::string> fields =
            splitFields(*manifest.value("MIDlet-" + std::to_string(n)));
        if (fields.size() > 1) {
            addIcon(fields[1]);
        }
        // An empty class field is not looked up, while an empty icon is dropped inside addIcon.
        if (fields.size() > 2 && !fields[2].empty()) {
            named.push_back({fields[2], classFile(fields[2]), kWarnClassMissing});
        }
    }
    return named;
}

// Which of the named entries the archive holds: one pass over its names (each ended by a NUL
// byte), looked up by view so that no name is copied.
std::set<std::string, std::less<>> presentEntries(std::string_view entryNames,
                                                  const std::vector<NamedEntry>& named) {
    // Lookup with std::less<> takes the string_view slices directly, so each archive name costs
    // one search and no copy.
    std::set<std::string, std::less<>> wanted;
    for (const NamedEntry& entry : named) {
        wanted.insert(entry.path);
    }
    std::set<std::string, std::less<>> present;
    std::size_t start = 0;
    // Only names ended by a NUL are seen, so a final name without one is never matched.
    for (auto end = entryNames.find('\0'); end != std::string_view::npos;
         start = end + 1, end = entryNames.find('\0', start)) {
        if (const auto found = wanted.find(entryNames.substr(start, end - start));
            found != wanted.end()) {
            present.insert(*found);
        }
    }
    return present;
}

class Checker {
public:
    Checker(const ParsedManifest& manifest, std::string_view entryNames,
            const std::vector<std::string>& manifestEntries)
        : m_manifest(manifest), m_entryNames(entryNames), m_manifestEntries(manifestEntries) {}

    std::vector<Warning> run() {
        // First, since every other warning speaks of the manifest this one names.
        if (m_manifestEntries.size() > 1) {
            m_warnings.push_back(
                makeWarning(kWarnSeveralManifests,
                            {std::to_string(m_manifestEntries.size()), m_manifestEntries.back()}));
        }
        // An attribute present with an empty value counts as present here.
        for (const std::string_view name : kRequiredManifestAttributes) {
            if (!m_manifest.value(name)) {
                warn(kWarnMissing, std::string(name));
            }
        }
        // Checked only when present; a missing version was already warned above.
        if (const std::string* version = m_manifest.value("MIDlet-Version");
            version && !isMidpVersion(*version)) {
            warn(kWarnBadVersion, *version);
        }
        checkMidlets();
        for (const char* name : {"MIDlet-Jar-Size", "MIDlet-Jar-URL"}) {
            if (m_manifest.value(name)) {
                warn(kWarnOwnJarAttribute, name);
            }
        }
        checkForm();
        return std::move(m_warnings);
    }

private:
    void warn(int text, const std::string& detail = {}) {
        m_warnings.push_back(makeWarning(text, {detail}));
    }

    void checkMidlets() {
        const std::set<int> numbers = midletNumbers(m_manifest);
        if (!numbers.contains(1)) {
            warn(kWarnNoMidlet1);
        }
        // Example: numbers {1, 2, 5} give highest 5 and gap warnings for 3 and 4. With no numbers,
        // highest is 0 and the loop does not run.
        const int highest = numbers.empty() ? 0 : *numbers.rbegin();
        for (int n = 2; n < highest; ++n) {
            if (!numbers.contains(n)) {
                warn(kWarnMidletGap, std::to_string(n));
            }
        }
        const std::vector<NamedEntry> named = namedEntries(m_manifest, numbers);
        const auto present = presentEntries(m_entryNames, named);
        for (const NamedEntry& entry : named) {
            // A path named twice, say as an icon of two MIDlets, is warned once per naming.
            if (!present.contains(entry.path)) {
                warn(entry.warning, entry.shown);
            }
        }
    }

    void checkForm() {
        if (m_manifest.continuationLines) {
            warn(kWarnContinuation);
        }
        if (m_manifest.byteOrderMark) {
            warn(kWarnBom);
        }
        if (m_manifest.notUtf8) {
            warn(kWarnNotUtf8);
        }
        if (m_manifest.nulBytes) {
            warn(kWarnNulBytes);
        }
        std::map<std::string, int> counts;
        for (const ManifestAttribute& attribute : m_manifest.attributes) {
            // Warns once per name, on its second occurrence, however many more follow.
            if (++counts[attribute.name] == 2) {
                warn(kWarnDuplicate, attribute.name);
            }
        }
    }

    // Held by reference, so a Checker must not outlive its inputs; run moves the warnings out, so
    // each Checker is used once.
    const ParsedManifest& m_manifest;
    std::string_view m_entryNames;
    const std::vector<std::string>& m_manifestEntries;
    std::vector<Warning> m_warnings;
};

}  // namespace

std::vector<Warning> manifestWarnings(const ParsedManifest& manifest, std::string_view entryNames,
                                      const std::vector<std::string>& manifestEntries) {
    return Checker(manifest, entryNames, manifestEntries).run();
}

std::vector<std::string> namedEntryPaths(const ParsedManifest& manifest) {
    std::vector<std::string> paths;
    // The same midletNumbers and namedEntries steps as checkMidlets, so these paths are exactly
    // the ones the warnings look up.
    for (NamedEntry& entry : namedEntries(manifest, midletNumbers(manifest))) {
        paths.push_back(std::move(entry.path));
    }
    return paths;
}

}  // namespace tarnex
