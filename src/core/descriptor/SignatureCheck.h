#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnex {

struct ParsedManifest;

// Who signed a suite, as its descriptor's first certificate says.
struct SignerReport {
    std::string subject;
    std::string notBefore;  // "2026-12-16T04:22:41Z"
    std::string notAfter;
    bool verified = false;  // the signature matches the archive and each certificate its issuer
};

struct SignatureCheck {
    std::optional<SignerReport> signer;  // when the first certificate could be read
    std::vector<std::string> findings;   // what breaks the signature: the pair is inconsistent
    std::vector<std::string> warnings;   // what is doubtful but leaves the signature whole
};

// Checks the signature a descriptor carries against the first `size` bytes of the open
// archive, and each certificate of chain 1 against the one after it. A descriptor without
// signature attributes gives nothing. Malformed values are findings; who signed is told by
// `signer`, not as a finding.
SignatureCheck CheckSuiteSignature(const ParsedManifest& descriptor, int archiveFd,
                                   std::uint64_t size);

}  // namespace tarnex
