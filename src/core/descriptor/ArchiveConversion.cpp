#include "core/descriptor/ArchiveConversion.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/archive/ArchiveFile.h"
#include "core/archive/ArchiveWatch.h"
#include "core/archive/DirectManifest.h"
#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/DescriptorFile.h"
#include "core/descriptor/DescriptorName.h"
#include "core/descriptor/DescriptorSigner.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/ManifestWarnings.h"
#include "core/files/CaseInsensitiveNames.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/files/ReadLoop.h"
#include "core/files/ReplaceFile.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

Outcome doneOutcome() {
    return {JobStatus::kDone, false, {}, {}};
}

template <typename... Details>
Outcome failed(JobStatus status, bool needsAttention, ReasonText reason, Details&&... details) {
    return {status, needsAttention, makeReason(reason, std::forward<Details>(details)...), {}};
}

// Reads the manifest in the extraction folder into the buffer and gives its length; a missing
// manifest, or one that cannot be read whole, gives 203 with attention: no descriptor can be
// made, and the folder was emptied first, so nothing an earlier archive left can stand in. A
// link is never followed.
Outcome readManifest(const std::string& folder, std::span<char> buffer, std::size_t& length) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    // The name as extraction mostly writes it; only when it is not there is the folder read.
    UniqueFd file(::open(joinPath(folder, kManifestFileName).c_str(), kFlags));
    if (!file && errno == ENOENT) {
        const std::string path = findIgnoringCase(folder, kManifestFileName);
        file.reset(path.empty() ? -1 : ::open(path.c_str(), kFlags));
    }
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return failed(JobStatus::kInvalidJar, true, ReasonText::kNoManifest);
    }
    length = 0;
    while (true) {
        const ssize_t count =
            readRetrying(file.get(), buffer.data() + length, buffer.size() - length);
        if (count < 0) {
            return failed(JobStatus::kInvalidJar, true, ReasonText::kManifestRead,
                          systemErrorText(errno));
        }
        if (count == 0) {
            return doneOutcome();
        }
        length += std::size_t(count);
        if (length >= std::size_t(info.st_size) && length < buffer.size()) {
            return doneOutcome();  // all the file holds: no further read needed to see its end
        }
        if (length == buffer.size()) {
            // Full: one byte more tells a manifest that fits from one that would be cut off.
            char probe;
            const ssize_t more = readRetrying(file.get(), &probe, 1);
            return more == 0 ? doneOutcome()
                             : failed(JobStatus::kInvalidJar, true, ReasonText::kManifestTooLarge);
        }
    }
}

// The name of a manifest attribute the signer adds too, or nothing.
std::optional<std::string> attributeTheSignerAdds(std::string_view manifest,
                                                  const DescriptorSigner& signer) {
    for (const ManifestAttribute& attribute : parseManifest(manifest, false).attributes) {
        if (signer.addsAttribute(attribute.name)) {
            return attribute.name;
        }
    }
    return std::nullopt;
}

// The suite a conversion reads: its names, its size when opened and who signs it.
struct SuiteToRead {
    const std::string& name;
    const std::string& archivePath;
    const std::string& descriptorPath;
    std::uint64_t archiveSize;
    const DescriptorSigner* signer;
};

// Where a suite's reading puts what it needs and what it finds.
struct SuiteReadPlace {
    std::span<char> manifestBuffer;
    ExtractionSite& site;
    const std::atomic<bool>* stopRequested;
};
struct SuiteReadResult {
    std::optional<std::string>& signatureLines;
    std::size_t& manifestLength;
    ExtractionReport& report;
};

// Reads all a descriptor takes from the open archive: its signature, when a signer is given,
// and its manifest. Signed through the descriptor that measured the archive, so that the
// signature covers exactly the bytes the size line states.
Outcome readSuite(const SuiteToRead& suite, UniqueFd archiveFile, const SuiteReadPlace& place,
                  const SuiteReadResult& result) {
    if (Reason refusal =
            refusalBeforeConverting(suite.name, archiveFile.get(), suite.descriptorPath)) {
        return {JobStatus::kInvalidJar, true, std::move(refusal), {}};
    }
    Reason why;
    if (suite.signer && !(result.signatureLines = suite.signer->signatureLines(
                              archiveFile.get(), suite.archiveSize, why))) {
        return {JobStatus::kInvalidJar, true, std::move(why), {}};
    }
    if (Outcome read =
            extractManifest(suite.archivePath, std::move(archiveFile), place.manifestBuffer,
                            place.site, place.stopRequested, result.manifestLength, result.report);
        read != doneOutcome()) {
        return read;
    }
    if (result.signatureLines) {
        const std::string_view manifest(place.manifestBuffer.data(), result.manifestLength);
        if (const auto own = attributeTheSignerAdds(manifest, *suite.signer)) {
            return failed(JobStatus::kInvalidJar, true, ReasonText::kSignManifestHasSignature,
                          *own);
        }
    }
    return doneOutcome();
}

}  // namespace

std::string descriptorPathFor(const std::string& name, const std::string& folder,
                              const DescriptorOptions& options) {
    if (options.toStandardOutput) {
        return {};
    }
    if (!options.file.empty()) {
        return options.file;
    }
    return pathInFolder(options.folder.empty() ? folder : options.folder,
                        descriptorNameFor(name, options.stem));
}

Outcome extractManifest(const std::string& archivePath, UniqueFd archiveFile,
                        std::span<char> manifestBuffer, ExtractionSite& site,
                        const std::atomic<bool>* stopRequested, std::size_t& manifestLength,
                        ExtractionReport& report) {
    // The lock also empties the folder: this archive's manifest or none at all.
    const ExtractionLock lock(site);
    const std::string& extractionFolder = lock.folder();
    if (!lock) {
        return failed(JobStatus::kInvalidJar, true, ReasonText::kFolderRefused, extractionFolder);
    }
    if (!extractJarManifest(archivePath, extractionFolder, {stopRequested, true, &archiveFile},
                            &report)) {
        return {JobStatus::kInvalidJar, true, std::move(report.why), {}};
    }
    return readManifest(extractionFolder, manifestBuffer, manifestLength);
}

Outcome convertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, ExtractionSite& site,
                       const DescriptorOptions& options, const std::atomic<bool>* stopRequested) {
    const std::string archivePath = pathInFolder(folder, name);
    const std::string descriptorPath = descriptorPathFor(name, folder, options);
    const DescriptorSigner* signer = options.signer;

    Reason why;
    std::uint64_t archiveSize = 0;
    UniqueFd archiveFile = openArchiveFile(archivePath, archiveSize, why);
    if (!archiveFile) {
        return {JobStatus::kCannotOpen, true, std::move(why), {}};
    }
    const ArchiveWatch watch(archiveFile.get(), archivePath, archiveSize);
    std::optional<std::string> signatureLines;
    std::size_t manifestLength = 0;
    ExtractionReport report;
    Outcome read =
        readSuite({name, archivePath, descriptorPath, archiveSize, signer}, std::move(archiveFile),
                  {manifestBuffer, site, stopRequested}, {signatureLines, manifestLength, report});
    // Size, signature and manifest all come from the version the watch began with, or the
    // descriptor is not written: whatever went wrong meanwhile, the change is the reason.
    if (!watch.unchanged()) {
        return failed(JobStatus::kInvalidJar, true, ReasonText::kArchiveChanged);
    }
    if (read != doneOutcome()) {
        if (read.reason.text == ReasonText::kNoManifest) {
            // Said as the direct reading says it, the bytes before the ZIP data counted, read
            // through the file the watch holds: the version just read.
            read.reason = noManifestReason(bytesBeforeZipData(watch.fd(), archiveSize));
        }
        return read;
    }
    const std::string_view manifest(manifestBuffer.data(), manifestLength);
    const ParsedManifest parsed = parseManifest(manifest, true);
    Outcome done = writeDescriptor(
        descriptorPath, name, archiveSize,
        {manifest, parsed, signatureLines ? std::string_view(*signatureLines) : std::string_view(),
         watch.readBits()},
        options);
    if (done != doneOutcome()) {
        return done;
    }
    std::vector<Warning> warnings =
        manifestWarnings(parsed, report.entryNames, report.manifestEntries);
    warnings.insert(warnings.end(), done.warnings.begin(), done.warnings.end());
    if (signatureLines) {
        warnings.insert(warnings.end(), signer->warnings().begin(), signer->warnings().end());
    }
    done.warnings = std::move(warnings);
    return done;
}

}  // namespace tarnex
