#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/descriptor/DescriptorSigner.h"
#include "core/descriptor/SignatureCheck.h"
#include "core/text/Reason.h"

namespace tarnex {

struct ParsedManifest;

// Where the signer's key, certificates and passphrase come from.
struct SigningOptions {
    std::string keyPath;           // an RSA private key (PEM or DER) or a PKCS #12 bundle
    std::string certificatesPath;  // PEM certificates, the signer's first; empty: the bundle's
    // What unlocks the key or bundle, when it is encrypted: at most one of these is given.
    std::string passphrasePath;      // the file whose first line is the passphrase; empty: none
    int passphraseFd = -1;           // the open file descriptor whose first line it is; -1: none
    std::string passphraseVariable;  // the environment variable that holds it; empty: none
};

// A signer ready for the conversions, and the subject of the certificate it signs with.
struct LoadedSigner {
    std::unique_ptr<DescriptorSigner> signer;  // none: it could not be loaded
    std::string subject;
};

// Root certificates that a signed suite's chain has to end at for its signer to be trusted. What
// they hold is the signing service's own business.
class TrustedRootSet {
public:
    virtual ~TrustedRootSet() = default;
};

// Everything that needs OpenSSL: signing descriptors and checking signed ones. It is kept out of
// the conversion code so that tarnex-cli loads OpenSSL's libcrypto only for a run that signs or
// meets a signature, from a library of its own (see the cli's SigningModule); every other run
// starts without it. The objects it hands out live in that library, and so does the code that
// frees them.
class SigningService {
public:
    virtual ~SigningService() = default;

    // Reads and checks the key and its certificates (see SigningIdentity.h); no signer, with the
    // reason in `why`, when that fails.
    virtual LoadedSigner loadSigner(const SigningOptions& options, Reason& why) const = 0;
    // The PEM certificates of each path, a file or the files of a folder; nothing, with the
    // reason in `why`, when a path cannot be read or gives none.
    virtual std::unique_ptr<TrustedRootSet> loadTrustedRoots(const std::vector<std::string>& paths,
                                                             Reason& why) const = 0;
    // Checks the signature the descriptor carries against the first `size` bytes of the open
    // archive, and its chain against `roots` (null: the system's roots); see SignatureCheck.h.
    virtual SignatureCheck checkSignature(const ParsedManifest& descriptor, int archiveFd,
                                          std::uint64_t size,
                                          const TrustedRootSet* roots) const = 0;
};

// The interface's version, which the loader and the library must agree on: one more whenever
// anything above changes shape.
inline constexpr int kSigningServiceVersion = 1;

}  // namespace tarnex
