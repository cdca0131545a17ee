#include "core/descriptor/DescriptorFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/descriptor/DescriptorSigner.h"
#include "core/descriptor/SignatureAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/Paths.h"
#include "core/files/ReplaceFile.h"
#include "core/text/AsciiCase.h"
#include "core/text/PercentEncoding.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

// How the manifest goes into a descriptor that ends with attribute lines of its own: without
// the blank line that ends it (no blank line stands inside a descriptor), and with a line
// break after its last line where that has none.
struct ManifestBeforeLines {
    std::string_view kept;
    std::string_view lineBreak;  // "\r\n" or nothing
};

ManifestBeforeLines manifestBeforeAddedLines(std::string_view manifest) {
    const std::size_t lastText = manifest.find_last_not_of("\r\n");
    if (lastText == std::string_view::npos) {
        return {};  // nothing but line breaks, or nothing at all
    }
    std::size_t end = lastText + 1;
    if (end == manifest.size()) {
        return {manifest, "\r\n"};
    }
    // Keep the last line's own line end (CR LF, LF or CR), drop the empty lines after it.
    end += manifest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    return {manifest.substr(0, end), {}};
}

// How often an update reads a descriptor that keeps being saved under it before it gives up.
constexpr int kDescriptorReadAttempts = 3;

Outcome notWritten(bool needsAttention, ReasonText reason, std::string detail) {
    return {JobStatus::kCannotWrite, needsAttention, Reason{reason, {std::move(detail)}}, {}};
}

// Whether the descriptor's path names the archive's own file (same device and inode).
bool isArchiveItself(int archiveFd, const std::string& descriptorPath) {
    struct stat archive {};
    struct stat descriptor {};
    return ::fstat(archiveFd, &archive) == 0 && ::stat(descriptorPath.c_str(), &descriptor) == 0 &&
           archive.st_dev == descriptor.st_dev && archive.st_ino == descriptor.st_ino;
}

// One line of a descriptor with the continuation lines after it, without its line ends, and
// the name of the attribute it holds (empty for a line that holds none).
struct OwnLine {
    std::string name;
    std::string text;
};

// The lines of a descriptor as its readers group them: a line that starts with a space
// continues the one before it. Blank lines, which mean nothing in a descriptor, are left out.
std::vector<OwnLine> descriptorLines(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::vector<OwnLine> lines;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end);
        bytes.remove_prefix(bytes.starts_with("\r\n") ? 2 : std::min<std::size_t>(1, bytes.size()));
        if (line.empty()) {
            continue;
        }
        if (line.front() == ' ') {
            // A continuation of nothing would continue the manifest's last line: left out.
            if (!lines.empty()) {
                lines.back().text.append("\r\n").append(line);
            }
            continue;
        }
        const std::size_t colon = line.find(':');
        lines.push_back({colon == std::string_view::npos
                             ? std::string{}
                             : std::string(trimBlanks(line.substr(0, colon))),
                         std::string(line)});
    }
    return lines;
}

bool holdsAttribute(const ParsedManifest& manifest, std::string_view name) {
    return std::any_of(manifest.attributes.begin(), manifest.attributes.end(),
                       [name](const ManifestAttribute& attribute) {
                           return equalsIgnoringAsciiCase(attribute.name, name);
                       });
}

// What of the lines after the manifest the descriptor holds of its own: the kept lines of the
// one already there, then the attributes added; the warnings they give, or why it failed.
struct OwnLines {
    std::string text;  // each line ended by CR LF
    std::vector<Warning> warnings;
    Reason why;
    // The descriptor the lines were kept from, as it was read: the new one replaces only that.
    std::optional<StillAsRead> asRead;
};

OwnLines ownLines(const std::string& descriptorPath, const ParsedManifest& manifest, bool signing,
                  const DescriptorOptions& options) {
    OwnLines own;
    std::vector<OwnLine> kept;
    if (options.keepOwnLines && !options.toStandardOutput) {
        // A link is not followed: whoever planted one would have the file it leads to copied
        // into a descriptor that anybody may read.
        const PlainFileRead read =
            options.heldFolder ? readPlainFileAt(options.heldFolder->fd,
                                                 std::string(lastComponent(descriptorPath)),
                                                 kMaxDescriptorBytes + 1, false)
                               : readPlainFile(descriptorPath, kMaxDescriptorBytes + 1, false);
        if (read.failure == PlainFileRead::Failure::kNotPlainFile && read.error == ELOOP) {
            own.why = {ReasonText::kUpdateLink, {descriptorPath}};
            return own;
        }
        if (read.failure == PlainFileRead::Failure::kNotPlainFile) {
            own.why = {ReasonText::kDescriptorNotPlainFile, {descriptorPath}};
            return own;
        }
        if (read.failure == PlainFileRead::Failure::kUnreadable) {
            own.why = {ReasonText::kUpdateUnreadable, {descriptorPath + ": " + read.errorText()}};
            return own;
        }
        if (read.bytes.size() > kMaxDescriptorBytes) {
            own.why = {ReasonText::kUpdateTooLarge, {descriptorPath}};
            return own;
        }
        own.asRead = StillAsRead{read.version};
        bool signatureDropped = false;
        for (OwnLine& line : descriptorLines(read.bytes)) {
            const bool signature = isSignatureAttribute(line.name);
            signatureDropped = signatureDropped || signature;
            if (!signature && !equalsIgnoringAsciiCase(line.name, "MIDlet-Jar-Size") &&
                !equalsIgnoringAsciiCase(line.name, "MIDlet-Jar-URL") &&
                !holdsAttribute(manifest, line.name)) {
                kept.push_back(std::move(line));
            }
        }
        if (signatureDropped && !signing) {
            own.warnings.push_back(makeWarning(kWarnSignatureDropped));
        }
    }
    for (const ManifestAttribute& added : options.attributes) {
        const auto named = [&added](const OwnLine& line) {
            return equalsIgnoringAsciiCase(line.name, added.name);
        };
        OwnLine line{added.name, added.name + ": " + added.value};
        // The first kept line of that name takes the new value where it stands; others go.
        const auto first = std::find_if(kept.begin(), kept.end(), named);
        if (first == kept.end()) {
            kept.push_back(std::move(line));
        } else {
            *first = std::move(line);
            kept.erase(std::remove_if(first + 1, kept.end(), named), kept.end());
        }
        if (holdsAttribute(manifest, added.name)) {
            own.warnings.push_back(makeWarning(kWarnAttributeInManifest, {added.name}));
        }
    }
    for (const OwnLine& line : kept) {
        own.text.append(line.text).append("\r\n");
    }
    return own;
}

// Every descriptor the system would not let us write needs attention, whatever stopped it: a
// folder the user may not write in, a full disk, a failing device, something else in the
// descriptor's place. Only a descriptor the user made read-only is left quietly, as they asked.
// None of these is the archive's fault, so none says the archive is invalid.
Outcome writeDescriptorFile(const std::string& descriptorPath,
                            std::initializer_list<std::string_view> parts, mode_t readBits,
                            const OpenFolder* heldFolder, const StillAsRead* asRead) {
    const ReplaceResult result =
        heldFolder ? replaceFileAt(*heldFolder, std::string(lastComponent(descriptorPath)), parts,
                                   readBits, asRead)
                   : replaceFile(descriptorPath, parts, readBits, asRead);
    switch (result.status) {
        case ReplaceStatus::kReplaced:
        case ReplaceStatus::kUnchanged:
            return {JobStatus::kDone, false, {}, {}};
        case ReplaceStatus::kReadOnly:
            return notWritten(false, ReasonText::kDescriptorReadOnly, descriptorPath);
        case ReplaceStatus::kNotPlainFile:
            return notWritten(true, ReasonText::kDescriptorNotPlainFile, descriptorPath);
        case ReplaceStatus::kCannotCreate:
            return notWritten(true, ReasonText::kDescriptorCreate, systemErrorText(result.error));
        case ReplaceStatus::kChangedMeanwhile:
            return notWritten(true, ReasonText::kDescriptorChanged, descriptorPath);
        case ReplaceStatus::kWriteFailed:
            break;
    }
    return notWritten(true, ReasonText::kDescriptorWrite, systemErrorText(result.error));
}

// One reading of the descriptor there (for the lines it keeps) and one writing.
Outcome writeDescriptorOnce(const std::string& descriptorPath, const std::string& name,
                            std::uint64_t archiveSize, const DescriptorBody& body,
                            const DescriptorOptions& options) {
    OwnLines own = ownLines(descriptorPath, body.attributes, !body.signatureLines.empty(), options);
    if (own.why) {
        // The descriptor there could not be read to keep its lines: no fault of the archive's.
        return {JobStatus::kCannotWrite, true, std::move(own.why), {}};
    }
    const std::string head = descriptorHead(name, archiveSize, options.urlPrefix);
    // With nothing after it, the manifest goes in byte for byte; lines after it need it to end
    // with a line break and no blank line.
    const bool added = !own.text.empty() || !body.signatureLines.empty();
    const ManifestBeforeLines manifest =
        added ? manifestBeforeAddedLines(body.manifest) : ManifestBeforeLines{body.manifest, {}};
    const std::initializer_list<std::string_view> parts = {head, manifest.kept, manifest.lineBreak,
                                                           own.text, body.signatureLines};
    Outcome done;
    if (options.toStandardOutput) {
        if (!writeAllParts(STDOUT_FILENO, parts)) {
            return notWritten(true, ReasonText::kDescriptorWrite, systemErrorText(errno));
        }
    } else {
        done = writeDescriptorFile(descriptorPath, parts, body.readBits, options.heldFolder,
                                   own.asRead ? &*own.asRead : nullptr);
    }
    if (done.status == JobStatus::kDone) {
        done.warnings = std::move(own.warnings);
    }
    return done;
}

}  // namespace

Reason refusalBeforeConverting(const std::string& name, int archiveFd,
                               const std::string& descriptorPath) {
    if (name.find_first_of("\r\n") != std::string::npos) {
        return {ReasonText::kLineBreakInName, {}};
    }
    if (isArchiveItself(archiveFd, descriptorPath)) {
        return {ReasonText::kDescriptorIsArchive, {}};
    }
    return {};
}

std::string descriptorHead(const std::string& name, std::uint64_t archiveSize,
                           std::string_view urlPrefix) {
    const std::string url = urlPrefix.empty() ? name : std::string(urlPrefix) + percentEncode(name);
    return "MIDlet-Jar-Size: " + std::to_string(archiveSize) + "\r\nMIDlet-Jar-URL: " + url +
           "\r\n";
}

Outcome writeDescriptor(const std::string& descriptorPath, const std::string& name,
                        std::uint64_t archiveSize, const DescriptorBody& body,
                        const DescriptorOptions& options) {
    // A descriptor that an editor saves while it is updated is read again, and its lines kept:
    // the save is never lost. One saved again and again fails with that reason.
    Outcome outcome;
    for (int attempt = 0; attempt < kDescriptorReadAttempts; ++attempt) {
        outcome = writeDescriptorOnce(descriptorPath, name, archiveSize, body, options);
        if (outcome.reason.text != ReasonText::kDescriptorChanged) {
            break;
        }
    }
    return outcome;
}

}  // namespace tarnex
