#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/DescriptorName.h"
#include "core/descriptor/Manifest.h"
#include "core/descriptor/Outcome.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

class DescriptorSigner;
struct OpenFolder;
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

// Where a conversion puts its descriptor, what it adds to it and whether it signs it. The window
// program leaves all but the first two as they are; the others are what build pipelines ask of
// tarnex-cli.
struct DescriptorOptions {
    std::string folder;                        // empty: beside the archive
    const DescriptorSigner* signer = nullptr;  // none: unsigned
    DescriptorStem stem = DescriptorStem::kFirstDot;
    std::string file;               // not empty: the descriptor's own path (a run of one archive)
    bool toStandardOutput = false;  // the bytes go to standard output; no file is written
    // Not empty: MIDlet-Jar-URL is this followed by the archive's name percent-encoded, instead
    // of the name as it is.
    std::string urlPrefix;
    // Attributes of the descriptor alone, after the manifest's lines; each one replaces a kept
    // line of its name.
    std::vector<ManifestAttribute> attributes;
    // Keep the lines of the descriptor already there that are its own: not the size and URL
    // lines, not attributes of the manifest and not signature attributes. They follow the
    // manifest's lines, in their order.
    bool keepOwnLines = false;
    // Not null: the folder the descriptor goes to (`folder`, or the one `file` names), held open
    // for the whole run. The descriptor is read and written only through it, so the folder's
    // owner cannot swap it for a link to somewhere else while root writes into it.
    const OpenFolder* heldFolder = nullptr;
};

// Where the descriptor of the archive `folder`/`name` goes under `options`: the file it names,
// or the descriptor's name (see DescriptorStem) in its folder or beside the archive; empty when
// it goes to standard output.
std::string descriptorPathFor(const std::string& name, const std::string& folder,
                              const DescriptorOptions& options);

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
// signature lines (see DescriptorSigner.h). The other options change the name, the URL line and
// the lines after the manifest as they say; left as they are, the bytes are those above.
Outcome convertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer, ExtractionSite& site,
                       const DescriptorOptions& options = {},
                       const std::atomic<bool>* stopRequested = nullptr);

}  // namespace tarnex
