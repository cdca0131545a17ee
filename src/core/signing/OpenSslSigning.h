#pragma once

#include <cstdint>

#include "core/descriptor/SignatureCheck.h"
#include "core/descriptor/SigningService.h"

// The signing code over OpenSSL (library tarnex_signing): whoever links it has libcrypto loaded
// when it starts. tarnex-cli reaches it through the signing module instead.
namespace tarnex {

class TrustedRoots;

// Checks the signature a descriptor carries against the first `size` bytes of the open
// archive, each certificate of chain 1 against the one after it, and whether the chain ends at
// one of `roots` (null: the system's). A descriptor without signature attributes gives nothing.
// A signature that does not match, a broken chain and malformed values are findings; a signer
// that is not trusted or out of its dates is a warning. Who signed is reported in `signer`, not as
// a finding.
SignatureCheck checkSuiteSignature(const ParsedManifest& descriptor, int archiveFd,
                                   std::uint64_t size, const TrustedRoots* roots);

// The signing service over OpenSSL; it lives as long as the process.
const SigningService& openSslSigning();

}  // namespace tarnex
