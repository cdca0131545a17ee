#pragma once

#include <atomic>
#include <span>
#include <string>

#include "core/descriptor/ArchiveConversion.h"

namespace tarnex {

class ExtractionSite;

// convertArchive with the same outcome, descriptor and reasons, that reads the manifest straight
// from the archive instead of through the extraction folder: a handful of reads an archive and
// no folder, no lock. An archive of a kind only extraction judges (see DirectManifest), and a
// signed conversion, go through convertArchive, through `site`. A set `stopRequested` cuts
// either way of reading short (203 with attention, ReasonText::kStopped, no descriptor).
Outcome convertArchiveDirectly(const std::string& name, const std::string& folder,
                               std::span<char> manifestBuffer, ExtractionSite& site,
                               const DescriptorOptions& options = {},
                               const std::atomic<bool>* stopRequested = nullptr);

}  // namespace tarnex
