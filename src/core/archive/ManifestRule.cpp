#include "core/archive/ManifestRule.h"

#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace tarnex {
namespace {

// Names that would lead out of the target folder: absolute, with a drive, or with "..".
bool LeavesTargetFolder(std::string_view name) {
    const bool hasDrive = name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':';
    return name.starts_with('/') || hasDrive || HasDotDotComponent(name);
}

}  // namespace

bool IsExtractedEntry(std::string_view name) {
    return FindIgnoringAsciiCase(name, kManifestFileName) != std::string_view::npos &&
           !LeavesTargetFolder(name);
}

std::string_view FlattenedName(std::string_view name) {
    return LastComponent(name);
}

bool IsReadBackName(std::string_view flattenedName) {
    return EqualsIgnoringAsciiCase(flattenedName, kManifestFileName);
}

ReasonText RefusedEntry(std::string_view name, EntryKind kind) {
    if (kind == EntryKind::File || !IsReadBackName(FlattenedName(name))) {
        return ReasonText::kNone;
    }
    return kind == EntryKind::Link ? ReasonText::kManifestIsLink : ReasonText::kManifestIsFolder;
}

}  // namespace tarnex
