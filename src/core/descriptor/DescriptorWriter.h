#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/text/Reason.h"

namespace tarnex {

class DescriptorSigner;
class ExtractionSite;

// The manifest buffer a pass lends to every conversion; a longer manifest is refused.
inline constexpr std::size_t kManifestBufferSize = 1024 * 1024;

// What one conversion reports: the status text its row shows, whether the failure is one the
// user has to look at, why it failed, and what a converted manifest breaks of MIDP's rules.
struct Outcome {
    int statusText = 0;  // kTextDone, kTextInvalidJar or kTextCannotOpen
    bool needsAttention = false;
    Reason reason;                      // for every outcome but done
    std::vector<std::string> warnings;  // for done only; they change nothing else

    // Two outcomes are the same when a row shows them the same: reasons and warnings explain.
    bool operator==(const Outcome& other) const {
        return statusText == other.statusText && needsAttention == other.needsAttention;
    }
};

// Where a conversion puts its descriptor and whether it signs it.
struct DescriptorOptions {
    std::string folder;                        // empty: beside the archive
    const DescriptorSigner* signer = nullptr;  // none: unsigned
};

// Writes the descriptor of the archive `folder`/`name` beside it: "<stem>.jad", where the stem is
// the name up to its first ".". It holds the size line, the URL line and the archive's manifest,
// byte for byte. `manifestBuffer` must hold kManifestBufferSize bytes. A set `stopRequested`
// cuts the extraction short (203 with attention, no descriptor). `site` is the extraction folder
// as a pass holds it across conversions; without one, the conversion opens the folder itself.
// `options.folder`, when not empty, receives the descriptor in place of the archive's folder; its
// URL line still names the archive alone. With `options.signer`, the descriptor ends with its
// signature lines (see DescriptorSigner.h).
Outcome ConvertArchive(const std::string& name, const std::string& folder,
                       std::span<char> manifestBuffer,
                       const std::atomic<bool>* stopRequested = nullptr,
                       ExtractionSite* site = nullptr, const DescriptorOptions& options = {});

}  // namespace tarnex
