#pragma once

#include <cstdint>
#include <string>

#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex {

class ExtractionSite;

// The manifest that a conversion would put into the archive's descriptor, read into memory
// without writing a descriptor anywhere: straight from the archive's bytes as tarnex-cli reads
// it (see DirectManifest), or, for an archive of a kind only extraction judges, through the
// extraction folder of `site`, as a conversion reads it. Either way the result, and the reason
// of a failure, are the conversion's.
struct ManifestInMemory {
    enum class Result { kRead, kFailed };
    Result result = Result::kFailed;
    Reason why;  // with kFailed (no manifest at all is such a failure)
    std::string manifest;
};

// `archiveFile` is the archive `path`, open (see openArchiveFile), of `size` bytes. `site` is
// used, under its lock, only for an archive of an uncommon kind.
ManifestInMemory readManifestInMemory(const std::string& path, UniqueFd archiveFile,
                                      std::uint64_t size, ExtractionSite& site);

}  // namespace tarnex
