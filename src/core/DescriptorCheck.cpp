/*
 * Compares a .jad descriptor with the JAR archive beside it in the same folder, and collects what
 * disagrees into a DescriptorCheck. CheckDescriptor opens the archive as a plain file to get its
 * size and reads the descriptor whole. A Checker then compares the size and URL attributes, and
 * after that compares name, version and vendor with the archive's manifest, which is read through
 * CJarReader. Each Find adds a formatted finding and marks the verdict Inconsistent, while a Warn
 * only adds the text. When either file cannot be opened, the check ends early with CannotOpen or
 * Missing.
 */
#include "DescriptorCheck.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "JarReader.h"
#include "Manifest.h"
#include "Paths.h"
#include "StringTable.h"
#include "UniqueFd.h"

namespace tarnex {
namespace {

// The plain file open for reading, or no descriptor (a folder, a pipe, nothing there).
UniqueFd OpenPlainFile(const std::string& path, struct stat& info) {
    // O_NONBLOCK keeps a named pipe under the path from blocking the open; the S_ISREG test then
    // turns it away.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return UniqueFd{};
    }
    return file;
}

// The whole file; false when it does not open as a plain file or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    struct stat info {};
    const UniqueFd file = OpenPlainFile(path, info);
    if (!file) {
        return false;
    }
    bytes.clear();
    char block[16 * 1024];
    while (true) {
        const ssize_t count = ::read(file.Get(), block, sizeof block);
        // A read error gives false and end of file gives true; any other count appends the block
        // and reads on.
        if (count <= 0) {
            return count == 0;
        }
        bytes.append(block, std::size_t(count));
    }
}

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only the exact value "MIDP-1.0" counts; a manifest with no profile, or with any other text, is
// not treated as MIDP-1.0 alone.
bool IsMidp1Only(const ParsedManifest& manifest) {
    const std::string* profile = manifest.Value("MicroEdition-Profile");
    return profile && *profile == "MIDP-1.0";
}

class Checker {
public:
    Checker(DescriptorCheck& result, const ParsedManifest& descriptor, const std::string& name)
        : m_result(result), m_descriptor(descriptor), m_name(name) {}

    void JarAttributes(std::uint64_t archiveSize) {
        // The size is compared as text, so a descriptor value of "0123" for a 123-byte archive is
        // reported as a difference.
        if (const std::string* size = m_descriptor.Value("MIDlet-Jar-Size"); !size) {
            Find(kFindAttributeMissing, {"MIDlet-Jar-Size"});
        } else if (*size != std::to_string(archiveSize)) {
            Find(kFindSize, {*size, std::to_string(archiveSize)});
        }
        if (const std::string* url = m_descriptor.Value("MIDlet-Jar-URL"); !url) {
            Find(kFindAttributeMissing, {"MIDlet-Jar-URL"});
        } else if (LastUrlSegment(*url) != m_name) {
            Find(kFindUrl, {*url, m_name});
        }
    }

    // Name, version and vendor must agree with the manifest; where the manifest declares
    // MIDP-1.0 alone the descriptor's value wins, and a difference is only a warning.
    void SuiteAttributes(const ParsedManifest& manifest) {
        const bool midp1 = IsMidp1Only(manifest);
        for (const char* attribute : {"MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor"}) {
            const std::string* ours = m_descriptor.Value(attribute);
            const std::string* theirs = manifest.Value(attribute);
            // A descriptor without the attribute gives a finding; a manifest without it is not
            // compared at all.
            if (!ours) {
                midp1 ? Warn(kFindMidp1Missing, {attribute})
                      : Find(kFindAttributeMissing, {attribute});
            } else if (theirs && *ours != *theirs) {
                midp1 ? Warn(kFindMidp1Differs, {attribute, *ours, *theirs})
                      : Find(kFindAttributeDiffers, {attribute, *ours, *theirs});
            }
        }
    }

    // Public, so that CheckDescriptor can also report a missing manifest into the same result.
    void Find(int text, std::initializer_list<std::string_view> values) {
        m_result.findings.push_back(FormatString(text, values));
        m_result.verdict = DescriptorCheck::Verdict::Inconsistent;
    }

private:
    void Warn(int text, std::initializer_list<std::string_view> values) {
        m_result.findings.push_back(FormatString(text, values));
    }

    // References to the caller's objects; in CheckDescriptor all of them live on its stack for as
    // long as the Checker does.
    DescriptorCheck& m_result;
    const ParsedManifest& m_descriptor;
    const std::string& m_name;
};

}  // namespace

// The stem ends at the first ".", so "game.v2.jar" gives "game.jad", and a name without any "."
// gives just ".jad".
std::string DescriptorNameFor(const std::string& archiveName) {
    const auto dot = archiveName.find('.');
    return (dot == std::string::npos ? std::string{} : archiveName.substr(0, dot)) + ".jad";
}

std::string LastUrlSegment(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::string_view segment = LastComponent(url);
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // A "%" is decoded only when two hex digits follow it, so "a%41" becomes "aA" while a
        // trailing "%4" stays as written.
        if (segment[i] == '%' && i + 2 < segment.size() && HexValue(segment[i + 1]) >= 0 &&
            HexValue(segment[i + 2]) >= 0) {
            decoded += char(HexValue(segment[i + 1]) * 16 + HexValue(segment[i + 2]));
            i += 2;
        } else {
            decoded += segment[i];
        }
    }
    return decoded;
}

DescriptorCheck CheckDescriptor(const std::string& name, const std::string& folder) {
    DescriptorCheck result;
    const std::string archivePath = JoinPath(folder, name);
    result.descriptorPath = JoinPath(folder, DescriptorNameFor(name));
    struct stat archive {};
    // errno is cleared so that a nonzero value afterwards comes from the failed open or fstat; a
    // file that opens but is not plain leaves it at 0 and gives NotPlainFile.
    errno = 0;
    if (!OpenPlainFile(archivePath, archive)) {
        result.verdict = DescriptorCheck::Verdict::CannotOpen;
        result.reason = errno ? Reason{kReasonCannotOpen, std::strerror(errno)}
                              : Reason{kReasonNotPlainFile, {}};
        return result;
    }
    const auto archiveSize = std::uint64_t(archive.st_size);
    std::string descriptorBytes;
    // A descriptor that cannot be read for any reason, a read error included, is reported as
    // Missing.
    if (!ReadWholeFile(result.descriptorPath, descriptorBytes)) {
        result.verdict = DescriptorCheck::Verdict::Missing;
        result.findings.push_back(FormatString(kFindNoDescriptor, {result.descriptorPath}));
        return result;
    }
    const ParsedManifest descriptor = ParseManifest(descriptorBytes, false);
    Checker checker(result, descriptor, name);
    // Size and URL are checked before the archive is opened as a ZIP, so their findings stay in
    // the result even when the steps below change the verdict to CannotOpen.
    checker.JarAttributes(archiveSize);

    CJarReader reader;
    std::string manifestBytes;
    Reason why;
    if (!reader.Open(archivePath.c_str())) {
        result.verdict = DescriptorCheck::Verdict::CannotOpen;
        result.reason = {kReasonNotZip, {}};
        return result;
    }
    if (!reader.ReadManifest(manifestBytes, &why)) {
        // With a reason the check ends as CannotOpen; without one, the missing manifest is
        // recorded as a finding.
        if (why) {
            result.verdict = DescriptorCheck::Verdict::CannotOpen;
            result.reason = std::move(why);
        } else {
            checker.Find(kFindNoManifest, {});
        }
        return result;
    }
    checker.SuiteAttributes(ParseManifest(manifestBytes, true));
    return result;
}

}  // namespace tarnex
