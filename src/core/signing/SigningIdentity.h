#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/descriptor/SigningService.h"
#include "core/signing/OpenSslHandles.h"
#include "core/text/Reason.h"
#include "core/text/Warning.h"

namespace tarnex {

// A key ready to sign with and the chain that goes into the descriptor: the signer's certificate
// first, then the CAs above it, a self-signed root left out (the device holds it).
struct SigningIdentity {
    KeyHandle key;
    std::vector<CertificateHandle> chain;
    std::string signerSubject;
    std::vector<Warning> warnings;  // what each descriptor it signs is warned of
};

// Reads and checks the key and its certificates before any archive is touched: the key must be
// RSA and belong to the signer's certificate, and each certificate must be signed by the next.
// Nothing, with the reason in `why`, when any of that fails. A signer's certificate outside its
// dates and a key under 2048 bits are only warnings.
std::optional<SigningIdentity> loadSigningIdentity(const SigningOptions& options, Reason& why);

}  // namespace tarnex
