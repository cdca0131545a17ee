/*
 * Holds the naming rules that both extraction and in-memory reading follow, so that they pick the
 * same bytes. refusedEntry combines the read-back rule with the entry's kind.
 */
#include "core/archive/ManifestRule.h"

#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace tarnex {
namespace {

// Names that would lead out of the target folder: absolute, with a drive, or with "..".
bool leavesTargetFolder(std::string_view name) {
    // A name such as "C:x" counts as having a drive; a one-character name never does.
    const bool hasDrive = name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':';
    return name.starts_with('/') || hasDrive || hasDotDotComponent(name);
}

}  // namespace

bool isExtractedEntry(std::string_view name) {
    return findIgnoringAsciiCase(name, kManifestFileName) != std::string_view::npos &&
           !leavesTargetFolder(name);
}

std::string_view flattenedName(std::string_view name) {
    return lastComponent(name);
}

bool isReadBackName(std::string_view flattenedName) {
    return equalsIgnoringAsciiCase(flattenedName, kManifestFileName);
}

ReasonText refusedEntry(std::string_view name, EntryKind kind) {
    // For example, a link stored as "a/MANIFEST.MF" gives kManifestIsLink, while a link named
    // "a/other.MF" gives kNone.
    if (kind == EntryKind::kFile || !isReadBackName(flattenedName(name))) {
        return ReasonText::kNone;
    }
    return kind == EntryKind::kLink ? ReasonText::kManifestIsLink : ReasonText::kManifestIsFolder;
}

}  // namespace tarnex
