#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnex {

struct ParsedManifest;
class TrustedRoots;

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
    std::vector<std::string> warnings;   // what is doubtful but leaves the signature whole
};

// Checks the signature a descriptor carries against the first `size` bytes of the open
// archive, each certificate of chain 1 against the one after it, and whether the chain ends at
// one of `roots` (null: the system's). A descriptor without signature attributes gives nothing.
// A signature that does not match, a broken chain and malformed values are findings; a signer
// that is not trusted or out of its dates is a warning. Who signed is reported in `signer`, not as
// a finding.
SignatureCheck checkSuiteSignature(const ParsedManifest& descriptor, int archiveFd,
                                   std::uint64_t size, const TrustedRoots* roots);

}  // namespace tarnex
