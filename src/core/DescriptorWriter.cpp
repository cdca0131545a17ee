#include "DescriptorWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "ExtractionLock.h"
#include "FileHelpers.h"
#include "FixedPaths.h"
#include "ManifestExtraction.h"
#include "Paths.h"
#include "ReplaceFile.h"
#include "StringTable.h"

namespace tarnex {
namespace {

constexpr Outcome kDone{kTextDone, false};
constexpr Outcome kCannotOpen{kTextCannotOpen, true};
constexpr Outcome kInvalid{kTextInvalidJar, true};
constexpr Outcome kInvalidQuiet{kTextInvalidJar, false};

// The archive's length, or nothing when it does not open as a plain file. Opened without
// blocking so that a named pipe given as an archive cannot hang the pass.
std::optional<unsigned long long> MeasureArchive(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<unsigned long long>(info.st_size);
}

// Reads the manifest in the extraction folder into the buffer and gives its length; a missing
// manifest gives kInvalidQuiet, one that cannot be read whole gives kInvalid. A link is never
// followed.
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
        return kInvalidQuiet;
    }
    length = 0;
    while (true) {
        const ssize_t count = ::read(file.Get(), buffer.data() + length, buffer.size() - length);
        if (count < 0) {
            return kInvalid;
        }
        if (count == 0) {
            return kDone;
        }
        length += std::size_t(count);
        if (length >= std::size_t(info.st_size) && length < buffer.size()) {
            return kDone;  // all the file holds: no further read needed to see its end
        }
        if (length == buffer.size()) {
            // Full: one byte more tells a manifest that fits from one that would be cut off.
            char probe;
            const ssize_t more = ::read(file.Get(), &probe, 1);
            return more == 0 ? kDone : kInvalid;
        }
    }
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

Outcome ConvertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, const std::atomic<bool>* stopRequested,
                       ExtractionSite* site) {
    const std::string archivePath = JoinPath(folder, name);
    // The stem ends at the first ".", and a name without any "." has none at all.
    const auto dot = name.find('.');
    const std::string stem = dot == std::string::npos ? std::string{} : name.substr(0, dot);
    const std::string descriptorPath = JoinPath(folder, stem + ".jad");

    const auto archiveSize = MeasureArchive(archivePath);
    if (!archiveSize) {
        return kCannotOpen;
    }
    // A line break in the name would smuggle lines of its own into the descriptor.
    if (HasLineBreak(name)) {
        return kInvalid;
    }
    std::size_t manifestLength = 0;
    {
        // The lock also empties the folder: this archive's manifest or none at all.
        const ExtractionLock lock =
            site ? ExtractionLock(*site) : ExtractionLock(ExtractionFolder());
        const std::string& extractionFolder = lock.Folder();
        if (!lock ||
            !ExtractJarManifest(archivePath, extractionFolder, true, stopRequested, true)) {
            return kInvalid;
        }
        if (const Outcome read = ReadManifest(extractionFolder, manifestBuffer, manifestLength);
            read != kDone) {
            return read;
        }
    }
    const std::string sizeLine = "MIDlet-Jar-Size: " + std::to_string(*archiveSize) + "\r\n";
    const std::string urlLine = "MIDlet-Jar-URL: " + name + "\r\n";
    switch (
        ReplaceFile(descriptorPath, {sizeLine, urlLine, {manifestBuffer.data(), manifestLength}})) {
        case ReplaceResult::Replaced:
            return kDone;
        case ReplaceResult::CannotCreate:
            return kInvalidQuiet;
        case ReplaceResult::WriteFailed:
            break;
    }
    return kInvalid;
}

}  // namespace tarnex
