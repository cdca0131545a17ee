/*
 * Refuses a descriptor before conversion, builds its two leading lines and writes it through
 * replaceFile, turning each replace status into an Outcome. Every failure from writeDescriptorFile
 * carries kInvalidJar, and only a failed write asks for attention.
 */
#include "core/descriptor/DescriptorOutput.h"

#include <sys/stat.h>

#include "core/files/ReplaceFile.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

// Failed outcomes share kInvalidJar and carry one detail, which is a path or an error text.
Outcome failed(bool needsAttention, ReasonText reason, std::string detail) {
    return {JobStatus::kInvalidJar, needsAttention, Reason{reason, std::move(detail)}, {}};
}

// Whether the descriptor's path names the archive's own file (same device and inode).
bool isArchiveItself(int archiveFd, const std::string& descriptorPath) {
    struct stat archive {};
    struct stat descriptor {};
    // Both stats must succeed, so a descriptor that does not exist yet cannot be the archive.
    return ::fstat(archiveFd, &archive) == 0 && ::stat(descriptorPath.c_str(), &descriptor) == 0 &&
           archive.st_dev == descriptor.st_dev && archive.st_ino == descriptor.st_ino;
}

}  // namespace

Reason refusalBeforeConverting(const std::string& name, int archiveFd,
                               const std::string& descriptorPath) {
    // Checked first: a CR or LF in the name would become line breaks inside the URL line.
    if (name.find_first_of("\r\n") != std::string::npos) {
        return {ReasonText::kLineBreakInName, {}};
    }
    if (isArchiveItself(archiveFd, descriptorPath)) {
        return {ReasonText::kDescriptorIsArchive, {}};
    }
    return {};
}

std::string descriptorHead(const std::string& name, std::uint64_t archiveSize) {
    // The name goes into the URL line as it stands, with no encoding.
    return "MIDlet-Jar-Size: " + std::to_string(archiveSize) + "\r\nMIDlet-Jar-URL: " + name +
           "\r\n";
}

Outcome writeDescriptorFile(const std::string& descriptorPath,
                            std::initializer_list<std::string_view> parts) {
    const ReplaceResult result = replaceFile(descriptorPath, parts);
    switch (result.status) {
        case ReplaceStatus::kReplaced:
        // Unchanged counts as done, because the file already held these bytes.
        case ReplaceStatus::kUnchanged:
            return {JobStatus::kDone, false, {}, {}};
        case ReplaceStatus::kReadOnly:
            return failed(false, ReasonText::kDescriptorReadOnly, descriptorPath);
        case ReplaceStatus::kNotPlainFile:
            return failed(false, ReasonText::kDescriptorNotPlainFile, descriptorPath);
        case ReplaceStatus::kCannotCreate:
            return failed(false, ReasonText::kDescriptorCreate, systemErrorText(result.error));
        case ReplaceStatus::kWriteFailed:
            break;
    }
    return failed(true, ReasonText::kDescriptorWrite, systemErrorText(result.error));
}

}  // namespace tarnex
