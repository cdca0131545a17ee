#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/text/Warning.h"

namespace tarnex {

// Who signed a suite, as its descriptor's first certificate says.
struct SignerReport {
    std::string subject;
    std::string notBefore;  // "2026-12-16T04:22:41Z"
    std::string notAfter;
    bool signatureMatches = false;  // MIDlet-Jar-RSA-SHA1 is the archive's, under the signer's key
    bool chainHolds = false;        // each certificate of the chain is signed by the next
    bool trusted = false;           // the chain holds and ends at a trusted root

    // The suite is as its signer signed it, and the signer is one to trust.
    bool verified() const { return signatureMatches && chainHolds && trusted; }
};

struct SignatureCheck {
    std::optional<SignerReport> signer;  // when the first certificate could be read
    std::vector<std::string> findings;   // what breaks the signature: the pair is inconsistent
    std::vector<Warning> warnings;       // what is doubtful but leaves the signature whole
};

}  // namespace tarnex
