/*
 * Checks a parsed MIDlet manifest and returns readable warnings in a fixed order. The checks cover
 * missing required attributes, a malformed MIDlet-Version, gaps in the MIDlet numbering, icons and
 * classes absent from the archive, the presence of MIDlet-Jar-Size or MIDlet-Jar-URL, and form
 * problems such as continuation lines, a BOM, non-UTF-8 text or repeated attributes. The archive's
 * entry names arrive as one string, each name ended by a '\0'; Checker scans it once, on the first
 * lookup. Each warning is a string-table text with one detail filled in.
 */
#include "ManifestWarnings.h"

#include <algorithm>
#include <map>
#include <set>

#include "StringTable.h"

namespace tarnex {
namespace {

std::string Trimmed(std::string_view text) {
    // Only spaces and tabs are trimmed; an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The comma-separated fields of a MIDlet-<n> value: name, icon, class.
std::vector<std::string> Fields(const std::string& value) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = value.find(',', start);
        // For the last field, comma is npos, so the length wraps and substr takes the rest. "a, b
        // ,c" gives "a", "b" and "c"; a trailing comma adds an empty field.
        fields.push_back(Trimmed(std::string_view(value).substr(start, comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// The entry of a MIDlet class: "game.Main" is "game/Main.class".
std::string ClassFile(std::string className) {
    std::replace(className.begin(), className.end(), '.', '/');
    return className + ".class";
}

// major.minor[.micro], each a number from 0 to 99.
bool IsMidpVersion(const std::string& version) {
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
std::set<int> MidletNumbers(const ParsedManifest& manifest) {
    std::set<int> numbers;
    for (const ManifestAttribute& attribute : manifest.attributes) {
        const std::string_view name = attribute.name;
        // A length of 7 is "MIDlet-" alone. A length over 12 allows at most five digits, so stoi
        // cannot overflow. "MIDlet-Name" fails the digit test, and "MIDlet-12" gives 12.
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

class Checker {
public:
    Checker(const ParsedManifest& manifest, std::string_view entryNames)
        : m_manifest(manifest), m_entryNames(entryNames) {}

    std::vector<std::string> Run() {
        for (const char* name : {"MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor",
                                 "MicroEdition-Profile", "MicroEdition-Configuration"}) {
            if (!m_manifest.Value(name)) {
                Warn(kWarnMissing, name);
            }
        }
        if (const std::string* version = m_manifest.Value("MIDlet-Version");
            version && !IsMidpVersion(*version)) {
            Warn(kWarnBadVersion, *version);
        }
        CheckMidlets();
        for (const char* name : {"MIDlet-Jar-Size", "MIDlet-Jar-URL"}) {
            if (m_manifest.Value(name)) {
                Warn(kWarnOwnJarAttribute, name);
            }
        }
        CheckForm();
        // The warnings are moved out, so Run is for one call per Checker.
        return std::move(m_warnings);
    }

private:
    void Warn(int text, const std::string& detail = {}) {
        m_warnings.push_back(FormatString(text, {detail}));
    }

    // Whether the archive holds the entry; the names are gone through once, for all the
    // entries the manifest names, the first time one is asked for.
    bool InArchive(std::string path) {
        // Leading slashes are dropped, so "/icons/a.png" matches the entry "icons/a.png"; matching
        // is otherwise exact and case-sensitive.
        while (path.starts_with('/')) {
            path.erase(0, 1);
        }
        // The lookup set is built only from NamedEntries, so any other path is reported as absent.
        if (!m_looked) {
            m_looked = true;
            for (std::string wanted : NamedEntries()) {
                m_wanted.insert(std::move(wanted));
            }
            std::size_t start = 0;
            // Only names ended by a '\0' are read; any text after the last '\0' is ignored.
            for (auto end = m_entryNames.find('\0'); end != std::string_view::npos;
                 start = end + 1, end = m_entryNames.find('\0', start)) {
                const std::string_view name = m_entryNames.substr(start, end - start);
                // std::less<> lets the view be looked up without making a string.
                if (const auto found = m_wanted.find(name); found != m_wanted.end()) {
                    m_present.insert(*found);
                }
            }
        }
        return m_present.contains(path);
    }

    // Every entry that the manifest names: icons and MIDlet classes.
    std::vector<std::string> NamedEntries() const {
        std::vector<std::string> named;
        auto add = [&](std::string path) {
            while (path.starts_with('/')) {
                path.erase(0, 1);
            }
            named.push_back(std::move(path));
        };
        if (const std::string* icon = m_manifest.Value("MIDlet-Icon")) {
            add(Trimmed(*icon));
        }
        for (const int n : MidletNumbers(m_manifest)) {
            const std::vector<std::string> fields =
                Fields(*m_manifest.Value("MIDlet-" + std::to_string(n)));
            if (fields.size() > 1) {
                add(fields[1]);
            }
            if (fields.size() > 2) {
                add(ClassFile(fields[2]));
            }
        }
        return named;
    }

    void CheckIcon(const std::string& icon) {
        // An empty icon field means no icon and raises no warning.
        if (!icon.empty() && !InArchive(icon)) {
            Warn(kWarnIconMissing, icon);
        }
    }

    void CheckMidlets() {
        const std::set<int> numbers = MidletNumbers(m_manifest);
        if (!numbers.contains(1)) {
            Warn(kWarnNoMidlet1);
        }
        const int highest = numbers.empty() ? 0 : *numbers.rbegin();
        // Missing numbers strictly between the lowest checked and the highest are reported:
        // {1,3,5} warns about 2 and 4.
        for (int n = 2; n < highest; ++n) {
            if (!numbers.contains(n)) {
                Warn(kWarnMidletGap, std::to_string(n));
            }
        }
        if (const std::string* icon = m_manifest.Value("MIDlet-Icon")) {
            CheckIcon(Trimmed(*icon));
        }
        for (const int n : numbers) {
            const std::vector<std::string> fields =
                Fields(*m_manifest.Value("MIDlet-" + std::to_string(n)));
            if (fields.size() > 1) {
                CheckIcon(fields[1]);
            }
            if (fields.size() > 2 && !fields[2].empty()) {
                if (!InArchive(ClassFile(fields[2]))) {
                    Warn(kWarnClassMissing, fields[2]);
                }
            }
        }
    }

    void CheckForm() {
        if (m_manifest.continuationLines) {
            Warn(kWarnContinuation);
        }
        if (m_manifest.byteOrderMark) {
            Warn(kWarnBom);
        }
        if (m_manifest.notUtf8) {
            Warn(kWarnNotUtf8);
        }
        std::map<std::string, int> counts;
        for (const ManifestAttribute& attribute : m_manifest.attributes) {
            // Comparing to exactly 2 means a name repeated three times warns only once; names are
            // compared case-sensitively.
            if (++counts[attribute.name] == 2) {
                Warn(kWarnDuplicate, attribute.name);
            }
        }
    }

    // The manifest and the entry-name buffer are borrowed and must outlive the Checker;
    // ManifestWarnings uses it only as a temporary.
    const ParsedManifest& m_manifest;
    std::string_view m_entryNames;
    bool m_looked = false;
    std::set<std::string, std::less<>> m_wanted;  // looked up by view: no copy per entry
    std::set<std::string, std::less<>> m_present;
    std::vector<std::string> m_warnings;
};

}  // namespace

std::vector<std::string> ManifestWarnings(const ParsedManifest& manifest,
                                          std::string_view entryNames) {
    return Checker(manifest, entryNames).Run();
}

}  // namespace tarnex
