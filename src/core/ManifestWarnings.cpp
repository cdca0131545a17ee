#include "ManifestWarnings.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "StringTable.h"

namespace tarnex {
namespace {

std::string Trimmed(std::string_view text) {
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
        fields.push_back(Trimmed(std::string_view(value).substr(start, comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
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
    Checker(const ParsedManifest& manifest, const std::vector<std::string>& entryNames)
        : m_manifest(manifest), m_entries(entryNames.begin(), entryNames.end()) {}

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
        return std::move(m_warnings);
    }

private:
    void Warn(int text, const std::string& detail = {}) {
        m_warnings.push_back(FormatString(text, {detail}));
    }

    bool InArchive(std::string path) const {
        while (path.starts_with('/')) {
            path.erase(0, 1);
        }
        return m_entries.contains(path);
    }

    void CheckIcon(const std::string& icon) {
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
                std::string classFile = fields[2];
                std::replace(classFile.begin(), classFile.end(), '.', '/');
                if (!InArchive(classFile + ".class")) {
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
            if (++counts[attribute.name] == 2) {
                Warn(kWarnDuplicate, attribute.name);
            }
        }
    }

    const ParsedManifest& m_manifest;
    std::unordered_set<std::string> m_entries;
    std::vector<std::string> m_warnings;
};

}  // namespace

std::vector<std::string> ManifestWarnings(const ParsedManifest& manifest,
                                          const std::vector<std::string>& entryNames) {
    return Checker(manifest, entryNames).Run();
}

}  // namespace tarnex
