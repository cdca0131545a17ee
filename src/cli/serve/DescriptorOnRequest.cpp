#include "cli/serve/DescriptorOnRequest.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "cli/serve/SuiteReading.h"
#include "cli/serve/Validators.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorFile.h"
#include "core/descriptor/DescriptorName.h"
#include "core/descriptor/Manifest.h"
#include "core/files/ReadLoop.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

constexpr std::string_view kJarUrl = "MIDlet-Jar-URL";
constexpr std::string_view kJarSize = "MIDlet-Jar-Size";
constexpr std::string_view kInstallNotify = "MIDlet-Install-Notify";
constexpr std::string_view kDeleteNotify = "MIDlet-Delete-Notify";

// A descriptor beside an archive is its manifest and a few lines: one larger than a manifest
// may be, with room for signature lines, is not served.
constexpr std::size_t kMaxServedDescriptorBytes = kManifestBufferSize + 64 * 1024;

// The name of the attribute a descriptor line sets; empty for a line that sets none.
std::string_view attributeOf(std::string_view line) {
    const auto colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view{} : trimBlanks(line.substr(0, colon));
}

// A descriptor beside the archive that names this archive: its bytes, and the size it states
// (none when it states none).
struct DescriptorBeside {
    std::string bytes;
    std::optional<std::string> statedSize;
    std::time_t modified = 0;
};

std::time_t modifiedOf(int fd) {
    const std::optional<FileVersion> version = versionOfOpen(fd);
    return version ? version->modified : 0;
}

std::optional<DescriptorBeside> descriptorBeside(const ServedSuites& suites,
                                                 const JobPath& jobPath) {
    std::uint64_t size = 0;
    Reason why;
    const UniqueFd file =
        suites.openInside(joinPath(jobPath.folder, descriptorNameFor(jobPath.name)), size, why);
    if (!file || size > kMaxServedDescriptorBytes) {
        return std::nullopt;
    }
    DescriptorBeside beside;
    beside.bytes.resize(kMaxServedDescriptorBytes + 1);
    std::size_t got = 0;
    if (!readFullyAt(file.get(), beside.bytes.data(), beside.bytes.size(), 0, got) ||
        got > kMaxServedDescriptorBytes) {
        return std::nullopt;
    }
    beside.bytes.resize(got);
    beside.modified = modifiedOf(file.get());
    constexpr std::string_view kNames[] = {kJarUrl, kJarSize};
    const ParsedManifest parsed = parseManifest(beside.bytes, false, kNames);
    const std::string* url = parsed.value(kJarUrl);
    // Archives that share a descriptor's name (a.v1.jar, a.v2.jar) each take only their own.
    if (!url || !urlNamesArchive(*url, jobPath.name)) {
        return std::nullopt;
    }
    if (const std::string* stated = parsed.value(kJarSize)) {
        beside.statedSize = *stated;
    }
    return beside;
}

}  // namespace

std::string withServerLines(std::string_view descriptor, std::uint64_t jarSize,
                            std::string_view jarUrl, std::string_view notifyUrl) {
    std::string served;
    served.reserve(descriptor.size() + jarUrl.size() + 2 * notifyUrl.size() + 128);
    bool written = false;
    const auto serverLines = [&](std::string_view lineEnd) {
        served.append(kJarSize).append(": ").append(std::to_string(jarSize)).append(lineEnd);
        served.append(kJarUrl).append(": ").append(jarUrl).append(lineEnd);
        served.append(kInstallNotify).append(": ").append(notifyUrl).append(lineEnd);
        served.append(kDeleteNotify).append(": ").append(notifyUrl).append(lineEnd);
        written = true;
    };
    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::size_t start = at;
        const std::string_view line = nextLine(descriptor, at);
        const std::string_view lineEnd =
            descriptor.substr(start + line.size(), at - start - line.size());
        // The lines that continue this one belong to it.
        while (at < descriptor.size() && descriptor[at] == ' ') {
            nextLine(descriptor, at);
        }
        const std::string_view attribute = attributeOf(line);
        if (attribute == kJarSize || attribute == kJarUrl || attribute == kInstallNotify ||
            attribute == kDeleteNotify) {
            if (!written) {
                serverLines(lineEnd.empty() ? "\r\n" : lineEnd);
            }
            continue;
        }
        served.append(descriptor.substr(start, at - start));
    }
    if (!written) {
        std::string rest = std::move(served);
        served.clear();
        serverLines("\r\n");
        served += rest;
    }
    return served;
}

ServedDescriptor descriptorOnRequest(const ServedSuites& suites, std::size_t suite,
                                     std::string_view jarUrl, std::string_view notifyUrl) {
    const JobPath& jobPath = suites[suite];
    ServedDescriptor served;
    if (const std::optional<DescriptorBeside> beside = descriptorBeside(suites, jobPath)) {
        std::uint64_t archiveSize = 0;
        const UniqueFd archive = suites.openInside(suites.path(suite), archiveSize, served.why);
        if (!archive) {
            return served;
        }
        served.modified = std::max(modifiedOf(archive.get()), beside->modified);
        served.warning =
            jarSizeFinding(beside->statedSize ? &*beside->statedSize : nullptr, archiveSize);
        served.bytes = withServerLines(beside->bytes, archiveSize, jarUrl, notifyUrl);
        return served;
    }
    std::uint64_t archiveSize = 0;
    {
        // When it was changed, for the descriptor's Last-Modified; the manifest's reading says
        // why when it cannot be opened.
        Reason unused;
        const UniqueFd archive = suites.openInside(suites.path(suite), archiveSize, unused);
        served.modified = archive ? modifiedOf(archive.get()) : 0;
    }
    ManifestInMemory read = readSuiteManifest(suites, suite, archiveSize);
    if (read.result != ManifestInMemory::Result::kRead) {
        served.why = std::move(read.why);
        return served;
    }
    // The URL line names the archive by its URL here, which holds no line break whatever the
    // name holds.
    served.bytes = withServerLines(descriptorHead(std::string(jarUrl), archiveSize) + read.manifest,
                                   archiveSize, jarUrl, notifyUrl);
    return served;
}

}  // namespace tarnex::cli
