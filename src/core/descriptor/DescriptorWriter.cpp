#include "core/descriptor/DescriptorWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/archive/ArchiveFile.h"
#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorOutput.h"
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

namespace tarnex {
namespace {

Outcome Done() {
    return {JobStatus::kDone, false, {}, {}};
}

Outcome Failed(JobStatus status, bool needsAttention, ReasonText reason, std::string detail = {}) {
    return {status, needsAttention, Reason{reason, std::move(detail)}, {}};
}

// Reads the manifest in the extraction folder into the buffer and gives its length; a missing
// manifest gives 203 without attention, one that cannot be read whole 203 with attention. A
// link is never followed.
Outcome ReadManifest(const std::string& folder, std::span<char> buffer, std::size_t& length) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    // The name as extraction mostly writes it; only when it is not there is the folder read.
    UniqueFd file(::open(JoinPath(folder, kManifestFileName).c_str(), kFlags));
    if (!file && errno == ENOENT) {
        const std::string path = FindIgnoringCase(folder, kManifestFileName);
        file.Reset(path.empty() ? -1 : ::open(path.c_str(), kFlags));
    }
    struct stat info {};
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Failed(JobStatus::kInvalidJar, false, ReasonText::kNoManifest);
    }
    length = 0;
    while (true) {
        const ssize_t count =
            ReadRetrying(file.Get(), buffer.data() + length, buffer.size() - length);
        if (count < 0) {
            return Failed(JobStatus::kInvalidJar, true, ReasonText::kManifestRead,
                          std::strerror(errno));
        }
        if (count == 0) {
            return Done();
        }
        length += std::size_t(count);
        if (length >= std::size_t(info.st_size) && length < buffer.size()) {
            return Done();  // all the file holds: no further read needed to see its end
        }
        if (length == buffer.size()) {
            // Full: one byte more tells a manifest that fits from one that would be cut off.
            char probe;
            const ssize_t more = ReadRetrying(file.Get(), &probe, 1);
            return more == 0 ? Done()
                             : Failed(JobStatus::kInvalidJar, true, ReasonText::kManifestTooLarge);
        }
    }
}

// The name of a manifest attribute the signer adds too, or nothing.
std::optional<std::string> AttributeTheSignerAdds(std::string_view manifest,
                                                  const DescriptorSigner& signer) {
    for (const ManifestAttribute& attribute : ParseManifest(manifest, false).attributes) {
        if (signer.AddsAttribute(attribute.name)) {
            return attribute.name;
        }
    }
    return std::nullopt;
}

}  // namespace

Outcome ConvertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, ExtractionSite& site,
                       const std::atomic<bool>* stopRequested, const DescriptorOptions& options) {
    const std::string archivePath = JoinPath(folder, name);
    const std::string descriptorPath =
        JoinPath(options.folder.empty() ? folder : options.folder, DescriptorNameFor(name));
    const DescriptorSigner* signer = options.signer;

    Reason why;
    std::uint64_t archiveSize = 0;
    UniqueFd archiveFile = OpenArchiveFile(archivePath, archiveSize, why);
    if (!archiveFile) {
        return {JobStatus::kCannotOpen, true, std::move(why), {}};
    }
    if (Reason refusal = RefusalBeforeConverting(name, archiveFile.Get(), descriptorPath)) {
        return {JobStatus::kInvalidJar, true, std::move(refusal), {}};
    }
    // Signed through the descriptor that measured the archive: the signature covers exactly
    // the bytes the size line states.
    std::optional<std::string> signatureLines;
    if (signer && !(signatureLines = signer->SignatureLines(archiveFile.Get(), archiveSize, why))) {
        return {JobStatus::kInvalidJar, true, std::move(why), {}};
    }
    std::size_t manifestLength = 0;
    ExtractionReport report;
    {
        // The lock also empties the folder: this archive's manifest or none at all.
        const ExtractionLock lock(site);
        const std::string& extractionFolder = lock.Folder();
        if (!lock) {
            return Failed(JobStatus::kInvalidJar, true, ReasonText::kFolderRefused,
                          extractionFolder);
        }
        if (!ExtractJarManifest(archivePath, extractionFolder, {stopRequested, true, &archiveFile},
                                &report)) {
            return {JobStatus::kInvalidJar, true, std::move(report.why), {}};
        }
        if (Outcome read = ReadManifest(extractionFolder, manifestBuffer, manifestLength);
            read != Done()) {
            return read;
        }
    }
    const std::string_view manifest(manifestBuffer.data(), manifestLength);
    ManifestBeforeLines body{manifest, {}};
    if (signatureLines) {
        if (const auto own = AttributeTheSignerAdds(manifest, *signer)) {
            return Failed(JobStatus::kInvalidJar, true, ReasonText::kSignManifestHasSignature,
                          *own);
        }
        body = ManifestBeforeAddedLines(manifest);
    }
    Outcome done = WriteDescriptorFile(
        descriptorPath, {DescriptorHead(name, archiveSize), body.kept, body.lineBreak,
                         signatureLines ? std::string_view(*signatureLines) : std::string_view()});
    if (done != Done()) {
        return done;
    }
    done.warnings =
        ManifestWarnings(ParseManifest(manifest, true), report.entryNames, report.manifestEntries);
    if (signatureLines) {
        done.warnings.insert(done.warnings.end(), signer->Warnings().begin(),
                             signer->Warnings().end());
    }
    return done;
}

}  // namespace tarnex
