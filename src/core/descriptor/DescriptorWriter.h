#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/Outcome.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

class DescriptorSigner;
class ExtractionSite;

// The manifest buffer a pass lends to every conversion; a longer manifest is refused.
inline constexpr std::size_t kManifestBufferSize = 1024 * 1024;

// A manifest buffer left unfilled, so that the system provides its pages only as manifests
// reach them. Zeroing it first would fault in all 256 pages, which costs more than converting
// a hundred small suites.
class ManifestBuffer {
public:
    ManifestBuffer() : m_bytes(new char[kManifestBufferSize]) {}
    operator std::span<char>() { return {m_bytes.get(), kManifestBufferSize}; }

private:
    std::unique_ptr<char[]> m_bytes;
};

// Where a conversion puts its descriptor and whether it signs it.
struct DescriptorOptions {
    std::string folder;                        // empty: beside the archive
    const DescriptorSigner* signer = nullptr;  // none: unsigned
};

// Extracts the manifest of the archive `archivePath`, open as `archiveFile`, into the site's
// folder, under its lock, and reads it back into `manifestBuffer` (`manifestLength` bytes): done,
// or the status and reason a conversion fails with. `report` tells what the extraction saw.
Outcome extractManifest(const std::string& archivePath, UniqueFd archiveFile,
                        std::span<char> manifestBuffer, ExtractionSite& site,
                        const std::atomic<bool>* stopRequested, std::size_t& manifestLength,
                        ExtractionReport& report);

// Writes the descriptor of the archive `folder`/`name` beside it: "<stem>.jad", where the stem is
// the name up to its first ".". It holds the size line, the URL line and the archive's manifest,
// byte for byte. `manifestBuffer` must hold kManifestBufferSize bytes. `site` is the extraction
// folder as the caller holds it across its conversions (see ExtractionSite). A set
// `stopRequested` cuts the extraction short (203 with attention, no descriptor).
// `options.folder`, when not empty, receives the descriptor in place of the archive's folder; its
// URL line still names the archive alone. With `options.signer`, the descriptor ends with its
// signature lines (see DescriptorSigner.h).
Outcome convertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, ExtractionSite& site,
                       const std::atomic<bool>* stopRequested = nullptr,
                       const DescriptorOptions& options = {});

}  // namespace tarnex
