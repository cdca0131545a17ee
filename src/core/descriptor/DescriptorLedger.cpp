#include "core/descriptor/DescriptorLedger.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

std::optional<std::pair<dev_t, ino_t>> fileIdOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return std::pair{info.st_dev, info.st_ino};
}

// Whether the two paths reach one file right now: names that differ only in case on a file
// system that ignores case, or a folder reached through a link.
bool sameFileNow(const std::string& one, const std::string& other) {
    const auto oneId = fileIdOf(one);
    return oneId && oneId == fileIdOf(other);
}

// Whether anything stands at the path: a link that leads nowhere counts, a missing name or
// folder does not.
bool stillThere(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// A path's folder and name, split at its last "/": "." for a bare name, "/" for the root.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
    return {folderOf(path), std::string(lastComponent(path))};
}

}  // namespace

std::optional<DescriptorLedger::Location> DescriptorLedger::locationOf(const std::string& path) {
    auto [folder, name] = folderAndName(path);
    if (!m_lastFolderId || folder != m_lastFolder) {
        m_lastFolder = folder;
        m_lastFolderId = fileIdOf(folder);
    }
    if (!m_lastFolderId) {
        return std::nullopt;
    }
    return Location{m_lastFolderId->first, m_lastFolderId->second, std::move(name)};
}

DescriptorLedger::FoldedKey DescriptorLedger::foldedKeyOf(const Location& location) {
    std::string folded = location.name;
    for (char& c : folded) {
        c = asciiLower(c);
    }
    return {location.device, location.inode, std::move(folded)};
}

bool DescriptorLedger::isSameArchive(const Writer& writer, const Location& archive,
                                     const std::string& archivePath) const {
    return writer.archive == archive || sameFileNow(writer.archivePath, archivePath);
}

Reason DescriptorLedger::refusal(const std::string& archivePath,
                                 const std::string& descriptorPath) {
    if (m_written.empty()) {
        return {};
    }
    // A run fed by a watcher lasts for hours, and a build may replace a folder by a new one of
    // the same name meanwhile: each job looks its folder up afresh.
    m_lastFolderId.reset();
    const std::optional<Location> descriptor = locationOf(descriptorPath);
    if (!descriptor) {
        return {};
    }
    const auto found = m_written.find(foldedKeyOf(*descriptor));
    if (found == m_written.end()) {
        return {};
    }
    const std::optional<Location> archive = locationOf(archivePath);
    const std::string folder = folderAndName(descriptorPath).first;
    for (const Writer& writer : found->second) {
        const bool sameDescriptor =
            writer.descriptorName == descriptor->name ||
            sameFileNow(joinPath(folder, writer.descriptorName), descriptorPath);
        // An archive that is gone no longer holds its descriptor: a build that drops app.1.0.jar
        // and then app.1.1.jar wants app.jad to describe the archive that is there.
        if (sameDescriptor && !(archive && isSameArchive(writer, *archive, archivePath)) &&
            stillThere(writer.archivePath)) {
            return {ReasonText::kDescriptorTaken, {writer.archivePath}};
        }
    }
    return {};
}

void DescriptorLedger::record(const std::string& archivePath, const std::string& descriptorPath) {
    const std::optional<Location> descriptor = locationOf(descriptorPath);
    const std::optional<Location> archive = locationOf(archivePath);
    if (!descriptor || !archive) {
        return;
    }
    std::vector<Writer>& writers = m_written[foldedKeyOf(*descriptor)];
    for (Writer& writer : writers) {
        if (writer.descriptorName == descriptor->name) {
            writer = {descriptor->name, *archive, archivePath};
            return;
        }
    }
    writers.push_back({descriptor->name, *archive, archivePath});
}

}  // namespace tarnex
