/*
 * Provides the signing service built on OpenSSL. It loads a signing identity and wraps it in a
 * SuiteSigner, loads trusted roots into a root-set type of its own, and checks signatures through
 * checkSuiteSignature, unwrapping the root set it handed out. openSslSigning() gives its one
 * instance.
 */
#include "core/signing/OpenSslSigning.h"

#include "core/signing/SuiteSigner.h"
#include "core/signing/TrustedRoots.h"

namespace tarnex {
namespace {

class OpenSslRoots : public TrustedRootSet {
public:
    explicit OpenSslRoots(TrustedRoots roots) : m_roots(std::move(roots)) {}
    const TrustedRoots& roots() const { return m_roots; }

private:
    TrustedRoots m_roots;
};

class OpenSslSigning : public SigningService {
public:
    LoadedSigner loadSigner(const SigningOptions& options, Reason& why) const override {
        std::optional<SigningIdentity> identity = loadSigningIdentity(options, why);
        if (!identity) {
            return {};
        }
        // The subject is copied out before the identity is moved into the signer, because the
        // moved-from identity's fields hold no value to rely on.
        std::string subject = identity->signerSubject;
        return {std::make_unique<SuiteSigner>(std::move(*identity)), std::move(subject)};
    }

    std::unique_ptr<TrustedRootSet> loadTrustedRoots(const std::vector<std::string>& paths,
                                                     Reason& why) const override {
        std::optional<TrustedRoots> roots = TrustedRoots::fromPaths(paths, why);
        if (!roots) {
            return nullptr;
        }
        return std::make_unique<OpenSslRoots>(std::move(*roots));
    }

    SignatureCheck checkSignature(const ParsedManifest& descriptor, int archiveFd,
                                  std::uint64_t size, const TrustedRootSet* roots) const override {
        // Every root set this service hands out is one of its own.
        const auto* own = static_cast<const OpenSslRoots*>(roots);
        // A null root set goes on as nullptr, so checkSuiteSignature gets no roots at all rather
        // than an empty set.
        return checkSuiteSignature(descriptor, archiveFd, size, own ? &own->roots() : nullptr);
    }
};

}  // namespace

const SigningService& openSslSigning() {
    // A function-local static is built once, on the first call, with initialization the language
    // keeps thread-safe, and it lives until the process exits.
    static const OpenSslSigning kService;
    return kService;
}

}  // namespace tarnex
