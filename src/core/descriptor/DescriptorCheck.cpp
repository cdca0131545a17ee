#include "core/descriptor/DescriptorCheck.h"

#include <cerrno>

#include "core/archive/ArchiveFile.h"
#include "core/descriptor/DescriptorFile.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/ManifestInMemory.h"
#include "core/descriptor/ManifestWarnings.h"
#include "core/descriptor/SignatureAttributes.h"
#include "core/files/CaseInsensitiveNames.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/files/UniqueFd.h"
#include "core/text/PercentEncoding.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

// The attributes the check compares or verifies; no other is kept from the descriptor.
constexpr std::string_view kCheckedAttributes[] = {
    "MIDlet-Jar-Size", "MIDlet-Jar-URL",      "MIDlet-Name",        "MIDlet-Version",
    "MIDlet-Vendor",   "MIDlet-Jar-RSA-SHA1", "MIDlet-Certificate-"};

bool isMidp1Only(const ParsedManifest& manifest) {
    const std::string* profile = manifest.value("MicroEdition-Profile");
    return profile && *profile == "MIDP-1.0";
}

class Checker {
public:
    Checker(DescriptorCheck& result, const ParsedManifest& descriptor, const std::string& name)
        : m_result(result), m_descriptor(descriptor), m_name(name) {}

    void jarAttributes(std::uint64_t archiveSize) {
        if (std::string size = jarSizeFinding(m_descriptor.value("MIDlet-Jar-Size"), archiveSize);
            !size.empty()) {
            addFinding(std::move(size));
        }
        if (const std::string* url = m_descriptor.value("MIDlet-Jar-URL"); !url) {
            find(kFindAttributeMissing, {"MIDlet-Jar-URL"});
        } else if (!urlNamesArchive(*url, m_name)) {
            find(kFindUrl, {*url, m_name});
        }
    }

    // Name, version and vendor must agree with the manifest; where the manifest declares
    // MIDP-1.0 alone the descriptor's value wins, and a difference is only a warning. An
    // attribute that the manifest lacks too is no difference: the conversion had none to write.
    // What the manifest lacks of MIDP 2.0's required attributes is warned of, as the conversion
    // warns of it, so that a descriptor just written is consistent and a strict check fails
    // where a strict conversion does.
    void suiteAttributes(const ParsedManifest& manifest) {
        const bool midp1 = isMidp1Only(manifest);
        for (const char* attribute : {"MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor"}) {
            const std::string* ours = m_descriptor.value(attribute);
            const std::string* theirs = manifest.value(attribute);
            if (!ours && !theirs) {
                continue;
            }
            if (!ours) {
                midp1 ? warn(kFindMidp1Missing, {attribute})
                      : find(kFindAttributeMissing, {attribute});
            } else if (theirs && *ours != *theirs) {
                midp1 ? warn(kFindMidp1Differs, {attribute, *ours, *theirs})
                      : find(kFindAttributeDiffers, {attribute, *ours, *theirs});
            }
        }
        for (const std::string_view attribute : kRequiredManifestAttributes) {
            if (!manifest.value(attribute)) {
                warn(kFindManifestLacks, {attribute});
            }
        }
    }

    void signature(SignatureCheck signature) {
        for (std::string& finding : signature.findings) {
            addFinding(std::move(finding));
        }
        for (Warning& warning : signature.warnings) {
            m_result.warnings.push_back(std::move(warning));
        }
        m_result.signer = std::move(signature.signer);
    }

    void find(int text, std::initializer_list<std::string_view> values) {
        addFinding(formatString(text, values));
    }

    void addFinding(std::string finding) {
        m_result.findings.push_back(std::move(finding));
        m_result.verdict = DescriptorCheck::Verdict::kInconsistent;
    }

private:
    void warn(int text, std::initializer_list<std::string_view> values) {
        m_result.warnings.push_back(makeWarning(text, values));
    }

    DescriptorCheck& m_result;
    const ParsedManifest& m_descriptor;
    const std::string& m_name;
};

}  // namespace

std::string lastUrlSegment(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    return percentDecode(lastComponent(url));
}

bool urlNamesArchive(std::string_view url, std::string_view name) {
    return url == name || lastUrlSegment(url) == name;
}

std::string jarSizeFinding(const std::string* stated, std::uint64_t archiveSize) {
    const std::string actual = std::to_string(archiveSize);
    if (!stated) {
        return formatString(kFindAttributeMissing, {"MIDlet-Jar-Size"});
    }
    return *stated == actual ? std::string{} : formatString(kFindSize, {*stated, actual});
}

DescriptorCheck checkDescriptor(const std::string& name, const std::string& folder,
                                const DescriptorOptions& options,
                                const SignatureVerifier& verifier) {
    DescriptorCheck result;
    const std::string archivePath = pathInFolder(folder, name);
    result.descriptorPath = descriptorPathFor(name, folder, options);
    std::uint64_t archiveSize = 0;
    UniqueFd archiveFile = openArchiveFile(archivePath, archiveSize, result.reason);
    if (!archiveFile) {
        result.verdict = DescriptorCheck::Verdict::kCannotOpen;
        return result;
    }
    // A link is not followed, as --update does not follow one: whoever planted it would have
    // the lines of a file they may not read printed for them.
    const PlainFileRead descriptorRead =
        readPlainFile(result.descriptorPath, kMaxDescriptorBytes + 1, false);
    if (descriptorRead.failure == PlainFileRead::Failure::kNotPlainFile &&
        descriptorRead.error == ELOOP) {
        result.verdict = DescriptorCheck::Verdict::kCannotOpen;
        result.reason = {ReasonText::kCheckLink, {result.descriptorPath}};
        return result;
    }
    if (descriptorRead.failure == PlainFileRead::Failure::kMissing) {
        result.verdict = DescriptorCheck::Verdict::kMissing;
        result.findings.push_back(formatString(kFindNoDescriptor, {result.descriptorPath}));
        return result;
    }
    if (!descriptorRead) {
        // A descriptor that is there but cannot be read is not missing: say what stops it.
        result.verdict = DescriptorCheck::Verdict::kCannotOpen;
        result.reason = {ReasonText::kCannotOpen,
                         {result.descriptorPath + ": " + descriptorRead.errorText()}};
        return result;
    }
    const std::string& descriptorBytes = descriptorRead.bytes;
    const ParsedManifest descriptor =
        parseManifest(std::string_view(descriptorBytes).substr(0, kMaxDescriptorBytes), false,
                      kCheckedAttributes);
    Checker checker(result, descriptor, name);
    if (descriptorBytes.size() > kMaxDescriptorBytes) {
        // What stands past the limit was never seen: the pair cannot be called consistent.
        checker.find(kFindDescriptorTooLarge, {std::to_string(kMaxDescriptorBytes)});
    }
    checker.jarAttributes(archiveSize);
    // Through the descriptor that measured the archive, before the reader takes it over.
    if (verifier && carriesSignature(descriptor)) {
        checker.signature(verifier(descriptor, archiveFile.get(), archiveSize));
    }

    // Read as a conversion reads it, so that the two never disagree on an archive's manifest;
    // the extraction folder serves only the archives that only extraction can judge.
    ExtractionSite site(extractionFolder());
    ManifestInMemory manifest =
        readManifestInMemory(archivePath, std::move(archiveFile), archiveSize, site);
    if (manifest.result != ManifestInMemory::Result::kRead) {
        if (manifest.why.text == ReasonText::kNoManifest) {
            checker.find(kFindNoManifest, {});
        } else {
            result.verdict = DescriptorCheck::Verdict::kCannotOpen;
            result.reason = std::move(manifest.why);
        }
        return result;
    }
    checker.suiteAttributes(parseManifest(manifest.manifest, true));
    return result;
}

}  // namespace tarnex
