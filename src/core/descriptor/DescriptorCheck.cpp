#include "core/descriptor/DescriptorCheck.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/JarReader.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/ManifestWarnings.h"
#include "core/files/CaseInsensitiveNames.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/Paths.h"
#include "core/files/UniqueFd.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

// Descriptors are small; one is never read past this, and a larger one is not called consistent.
constexpr std::size_t kMaxDescriptorBytes = 16u * 1024 * 1024;

// The attributes the check compares or verifies; no other is kept from the descriptor.
constexpr std::string_view kCheckedAttributes[] = {
    "MIDlet-Jar-Size", "MIDlet-Jar-URL",      "MIDlet-Name",        "MIDlet-Version",
    "MIDlet-Vendor",   "MIDlet-Jar-RSA-SHA1", "MIDlet-Certificate-"};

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

bool IsMidp1Only(const ParsedManifest& manifest) {
    const std::string* profile = manifest.Value("MicroEdition-Profile");
    return profile && *profile == "MIDP-1.0";
}

class Checker {
public:
    Checker(DescriptorCheck& result, const ParsedManifest& descriptor, const std::string& name)
        : m_result(result), m_descriptor(descriptor), m_name(name) {}

    void JarAttributes(std::uint64_t archiveSize) {
        if (const std::string* size = m_descriptor.Value("MIDlet-Jar-Size"); !size) {
            Find(kFindAttributeMissing, {"MIDlet-Jar-Size"});
        } else if (*size != std::to_string(archiveSize)) {
            Find(kFindSize, {*size, std::to_string(archiveSize)});
        }
        if (const std::string* url = m_descriptor.Value("MIDlet-Jar-URL"); !url) {
            Find(kFindAttributeMissing, {"MIDlet-Jar-URL"});
        } else if (*url != m_name && LastUrlSegment(*url) != m_name) {
            // The conversion writes the name as it is; a URL that encodes it is accepted too.
            Find(kFindUrl, {*url, m_name});
        }
    }

    // Name, version and vendor must agree with the manifest; where the manifest declares
    // MIDP-1.0 alone the descriptor's value wins, and a difference is only a warning. An
    // attribute that the manifest lacks too is no difference: the conversion had none to write.
    // What the manifest lacks of MIDP 2.0's required attributes is warned of, as the conversion
    // warns of it, so that a descriptor just written is consistent and a strict check fails
    // where a strict conversion does.
    void SuiteAttributes(const ParsedManifest& manifest) {
        const bool midp1 = IsMidp1Only(manifest);
        for (const char* attribute : {"MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor"}) {
            const std::string* ours = m_descriptor.Value(attribute);
            const std::string* theirs = manifest.Value(attribute);
            if (!ours && !theirs) {
                continue;
            }
            if (!ours) {
                midp1 ? Warn(kFindMidp1Missing, {attribute})
                      : Find(kFindAttributeMissing, {attribute});
            } else if (theirs && *ours != *theirs) {
                midp1 ? Warn(kFindMidp1Differs, {attribute, *ours, *theirs})
                      : Find(kFindAttributeDiffers, {attribute, *ours, *theirs});
            }
        }
        for (const std::string_view attribute : kRequiredManifestAttributes) {
            if (!manifest.Value(attribute)) {
                Warn(kFindManifestLacks, {attribute});
            }
        }
    }

    void Signature(SignatureCheck signature) {
        for (std::string& finding : signature.findings) {
            m_result.findings.push_back(std::move(finding));
            m_result.verdict = DescriptorCheck::Verdict::Inconsistent;
        }
        for (std::string& warning : signature.warnings) {
            m_result.warnings.push_back(std::move(warning));
        }
        m_result.signer = std::move(signature.signer);
    }

    void Find(int text, std::initializer_list<std::string_view> values) {
        m_result.findings.push_back(FormatString(text, values));
        m_result.verdict = DescriptorCheck::Verdict::Inconsistent;
    }

private:
    void Warn(int text, std::initializer_list<std::string_view> values) {
        m_result.warnings.push_back(FormatString(text, values));
    }

    DescriptorCheck& m_result;
    const ParsedManifest& m_descriptor;
    const std::string& m_name;
};

}  // namespace

std::string LastUrlSegment(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::string_view segment = LastComponent(url);
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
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

DescriptorCheck CheckDescriptor(const std::string& name, const std::string& folder,
                                const std::string& descriptorFolder, const TrustedRoots* roots) {
    DescriptorCheck result;
    const std::string archivePath = JoinPath(folder, name);
    result.descriptorPath =
        JoinPath(descriptorFolder.empty() ? folder : descriptorFolder, DescriptorNameFor(name));
    std::uint64_t archiveSize = 0;
    UniqueFd archiveFile = OpenArchiveFile(archivePath, archiveSize, result.reason);
    if (!archiveFile) {
        result.verdict = DescriptorCheck::Verdict::CannotOpen;
        return result;
    }
    const PlainFileRead descriptorRead =
        ReadPlainFile(result.descriptorPath, kMaxDescriptorBytes + 1);
    if (descriptorRead.failure == PlainFileRead::Failure::Missing) {
        result.verdict = DescriptorCheck::Verdict::Missing;
        result.findings.push_back(FormatString(kFindNoDescriptor, {result.descriptorPath}));
        return result;
    }
    if (!descriptorRead) {
        // A descriptor that is there but cannot be read is not missing: say what stops it.
        result.verdict = DescriptorCheck::Verdict::CannotOpen;
        result.reason = {ReasonText::kCannotOpen,
                         result.descriptorPath + ": " + descriptorRead.ErrorText()};
        return result;
    }
    const std::string& descriptorBytes = descriptorRead.bytes;
    const ParsedManifest descriptor =
        ParseManifest(std::string_view(descriptorBytes).substr(0, kMaxDescriptorBytes), false,
                      kCheckedAttributes);
    Checker checker(result, descriptor, name);
    if (descriptorBytes.size() > kMaxDescriptorBytes) {
        // What stands past the limit was never seen: the pair cannot be called consistent.
        checker.Find(kFindDescriptorTooLarge, {std::to_string(kMaxDescriptorBytes)});
    }
    checker.JarAttributes(archiveSize);
    // Through the descriptor that measured the archive, before the reader takes it over.
    checker.Signature(CheckSuiteSignature(descriptor, archiveFile.Get(), archiveSize, roots));

    JarReader reader;
    std::string manifestBytes;
    Reason why;
    if (!reader.Open(archivePath.c_str(), std::move(archiveFile), &why)) {
        result.verdict = DescriptorCheck::Verdict::CannotOpen;
        result.reason = std::move(why);
        return result;
    }
    if (!reader.ReadManifest(manifestBytes, &why)) {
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
