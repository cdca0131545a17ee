/*
 * Writes a descriptor file through ReplaceFile, made of a size line, a URL line naming the
 * archive, and the manifest bytes, and turns the result into an Outcome.
 */
#include "DescriptorOutput.h"

#include <cerrno>
#include <cstring>

#include "FileHelpers.h"
#include "ReplaceFile.h"
#include "StringTable.h"

namespace tarnex {

Outcome WriteDescriptorFile(const std::string& name, const std::string& descriptorPath,
                            std::uint64_t archiveSize, std::string_view manifest) {
    const std::string sizeLine = "MIDlet-Jar-Size: " + std::to_string(archiveSize) + "\r\n";
    const std::string urlLine = "MIDlet-Jar-URL: " + name + "\r\n";
    // The pieces go in this order, so the size and URL lines come before the manifest's own lines.
    switch (ReplaceFile(descriptorPath, {sizeLine, urlLine, manifest})) {
        case ReplaceResult::Replaced:
            return {kTextDone, false, {}, {}};
        case ReplaceResult::CannotCreate:
            // A file that cannot be created is reported as read-only when IsReadOnly says so, and
            // otherwise with the errno text; neither case is flagged as needing attention.
            return IsReadOnly(descriptorPath)
                       ? Outcome{kTextInvalidJar,
                                 false,
                                 Reason{kReasonDescriptorReadOnly, descriptorPath},
                                 {}}
                       : Outcome{kTextInvalidJar,
                                 false,
                                 Reason{kReasonDescriptorCreate, std::strerror(errno)},
                                 {}};
        case ReplaceResult::WriteFailed:
            break;
    }
    // Only a failed write reaches here, and of the failures it alone is flagged as needing
    // attention.
    return {kTextInvalidJar, true, Reason{kReasonDescriptorWrite, std::strerror(errno)}, {}};
}

}  // namespace tarnex
