#pragma once

#include <span>
#include <string>

#include "core/descriptor/DescriptorWriter.h"

namespace tarnex {

class ExtractionSite;

// ConvertArchive with the same outcome, descriptor and reasons, that reads the manifest straight
// from the archive instead of through the extraction folder: a handful of reads an archive and
// no folder, no lock. An archive of a kind only extraction judges (see DirectManifest), and a
// signed conversion, go through ConvertArchive, through `site`.
Outcome convertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite& site,
                               const DescriptorOptions& options = {});

}  // namespace tarnex
