#include "DescriptorWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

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
    const std::string path = FindIgnoringCase(folder, kManifestFileName);
    UniqueFd file(
        path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return kInvalidQuiet;
    }
    length = 0;
    while (length <= buffer.size()) {
        // One byte past the buffer tells a manifest that fits from one that would be cut off.
        char probe;
        char* into = length < buffer.size() ? buffer.data() + length : &probe;
        const std::size_t room = length < buffer.size() ? buffer.size() - length : 1;
        const ssize_t count = ::read(file.Get(), into, room);
        if (count < 0) {
            return kInvalid;
        }
        if (count == 0) {
            return kDone;
        }
        length += std::size_t(count);
    }
    return kInvalid;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

Outcome ConvertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, const std::atomic<bool>* stopRequested) {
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
        const std::string extractionFolder = ExtractionFolder();
        // The lock also empties the folder: this archive's manifest or none at all.
        const ExtractionLock lock(extractionFolder);
        if (!lock || !ExtractJarManifest(archivePath, extractionFolder, true, stopRequested)) {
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
