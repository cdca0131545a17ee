#pragma once

#include <string>
#include <vector>

#include "core/descriptor/SignatureCheck.h"
#include "core/text/Reason.h"

namespace tarnex {

// Whether the descriptor that conversion would write beside an archive (stem.jad) still matches
// it. Nothing is written anywhere, not even to the extraction folder.
struct DescriptorCheck {
    enum class Verdict { kConsistent, kMissing, kInconsistent, kCannotOpen };
    Verdict verdict = Verdict::kConsistent;
    std::string descriptorPath;
    Reason reason;                       // with CannotOpen: why the archive could not be read
    std::vector<std::string> findings;   // what does not match: each one makes it inconsistent
    std::vector<std::string> warnings;   // what is doubtful but leaves the verdict as it is
    std::optional<SignerReport> signer;  // for a signed descriptor
};

// A non-empty `descriptorFolder` is where the descriptor is looked for instead of `folder`. A
// signed descriptor's chain is trusted when it ends at one of `roots` (null: the system's).
DescriptorCheck checkDescriptor(const std::string& name, const std::string& folder,
                                const std::string& descriptorFolder = {},
                                const TrustedRoots* roots = nullptr);

// The last "/"-separated segment of a URL, percent-decoded (a query or fragment cut off first).
std::string lastUrlSegment(std::string_view url);

}  // namespace tarnex
