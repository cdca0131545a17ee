#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/descriptor/Outcome.h"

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

// Reads the manifest an extraction left in `folder` into the buffer and gives its length; a
// missing manifest gives 203 without attention, one that cannot be read whole 203 with attention.
// A link is never followed.
Outcome readExtractedManifest(const std::string& folder, std::span<char> buffer,
                              std::size_t& length);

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
