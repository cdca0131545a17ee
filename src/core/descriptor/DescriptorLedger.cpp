#include "core/descriptor/DescriptorLedger.h"

#include <sys/stat.h>

#include "core/text/StringTable.h"

namespace tarnex {

std::optional<DescriptorLedger::FileId> DescriptorLedger::IdOf(const std::string& path,
                                                               bool followLink) {
    struct stat info {};
    const int result = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

Reason DescriptorLedger::Refusal(const std::string& archivePath,
                                 const std::string& descriptorPath) const {
    if (m_written.empty()) {
        return {};
    }
    // The descriptor as it stands: renamed into place, it is no link.
    const std::optional<FileId> descriptor = IdOf(descriptorPath, false);
    const auto found = descriptor ? m_written.find(*descriptor) : m_written.end();
    if (found == m_written.end() || IdOf(archivePath, true) == found->second.archive) {
        return {};
    }
    return {ReasonText::kDescriptorTaken, found->second.archivePath};
}

void DescriptorLedger::Record(const std::string& archivePath, const std::string& descriptorPath) {
    const std::optional<FileId> descriptor = IdOf(descriptorPath, false);
    const std::optional<FileId> archive = IdOf(archivePath, true);
    if (descriptor && archive) {
        m_written[*descriptor] = {*archive, archivePath};
    }
}

}  // namespace tarnex
