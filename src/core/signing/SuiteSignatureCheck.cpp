// The signature check of OpenSslSigning.h.
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "core/descriptor/Manifest.h"
#include "core/descriptor/SignatureAttributes.h"
#include "core/signing/OpenSslSigning.h"
#include "core/signing/SuiteSignature.h"
#include "core/signing/TrustedRoots.h"
#include "core/text/AsciiCase.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

std::string certificateName(std::size_t index) {
    return std::string(kCertificateAttributePrefix) + "1-" + std::to_string(index + 1);
}

class SignatureChecker {
public:
    SignatureChecker(const ParsedManifest& descriptor, SignatureCheck& result)
        : m_descriptor(descriptor), m_result(result) {}

    // The certificates of chain 1 as far as they can be read; true when all could.
    bool readChain() {
        for (std::size_t i = 0;; ++i) {
            const std::string name = certificateName(i);
            const std::string* value = m_descriptor.value(name);
            if (!value) {
                findNumberAfter(i);
                return true;
            }
            const std::optional<std::string> der = base64Decode(*value);
            if (!der) {
                find(formatString(kFindNotBase64, {name}));
                return false;
            }
            CertificateHandle certificate = certificateFromDer(*der);
            if (!certificate) {
                find(formatString(kFindNotCertificate, {name}));
                return false;
            }
            m_chain.push_back(std::move(certificate));
        }
    }

    // A certificate numbered past the first missing one is never read, as devices read the
    // chain: the gap is a finding rather than a silent end.
    void findNumberAfter(std::size_t missing) {
        const std::string prefix = std::string(kCertificateAttributePrefix) + "1-";
        for (const ManifestAttribute& attribute : m_descriptor.attributes) {
            if (attribute.name.size() <= prefix.size() ||
                !equalsIgnoringAsciiCase(std::string_view(attribute.name).substr(0, prefix.size()),
                                         prefix)) {
                continue;
            }
            const std::string number = attribute.name.substr(prefix.size());
            if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
                number.size() < 6 && std::stoul(number) > missing + 1) {
                find(formatString(kFindCertificateGap, {certificateName(missing)}));
                return;
            }
        }
    }

    // What makes the chain weak, as signing warns of it: a short RSA key, a digest that
    // collisions break.
    void reportWeakness() {
        EVP_PKEY* key = X509_get0_pubkey(m_chain.front().get());
        if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA) {
            if (const int bits = EVP_PKEY_get_bits(key); bits < kSoundKeyBits) {
                warn(makeWarning(kFindShortKey, {std::to_string(bits)}));
            }
        }
        for (const CertificateHandle& certificate : m_chain) {
            if (const std::string digest = brokenDigestOf(certificate.get()); !digest.empty()) {
                warn(makeWarning(kFindBrokenDigest, {subjectText(certificate.get()), digest}));
            }
        }
    }

    bool checkChain() {
        bool whole = true;
        for (std::size_t i = 0; i + 1 < m_chain.size(); ++i) {
            if (X509_verify(m_chain[i].get(), X509_get0_pubkey(m_chain[i + 1].get())) != 1) {
                find(formatString(kFindChainBroken, {certificateName(i), certificateName(i + 1)}));
                whole = false;
            }
        }
        ERR_clear_error();
        return whole;
    }

    // Devices check the dates when they install a suite; an archived suite may well carry an
    // expired certificate, so dates only warn.
    void reportSigner() {
        X509* signer = m_chain.front().get();
        SignerReport report{subjectText(signer), dateText(X509_get0_notBefore(signer)),
                            dateText(X509_get0_notAfter(signer))};
        if (X509_cmp_current_time(X509_get0_notBefore(signer)) > 0) {
            warn(makeWarning(kFindSignerNotYetValid, {report.notBefore}));
        } else if (X509_cmp_current_time(X509_get0_notAfter(signer)) < 0) {
            warn(makeWarning(kFindSignerExpired, {report.notAfter}));
        }
        reportWeakness();
        m_result.signer = std::move(report);
    }

    bool checkSignature(int archiveFd, std::uint64_t size) {
        const std::string* value = m_descriptor.value(kSignatureAttribute);
        if (!value) {
            find(formatString(kFindAttributeMissing, {kSignatureAttribute}));
            return false;
        }
        const std::optional<std::string> signature = base64Decode(*value);
        if (!signature) {
            find(formatString(kFindNotBase64, {kSignatureAttribute}));
            return false;
        }
        if (m_chain.empty()) {
            return false;  // no key to check it with; that is already a finding
        }
        if (!verifyArchive(archiveFd, size, X509_get0_pubkey(m_chain.front().get()), *signature)) {
            find(loadString(kFindSignatureMismatch));
            return false;
        }
        return true;
    }

    // Whether the chain leads to one of the roots, checked as openssl verify checks it: the
    // links to the root, that each certificate above the signer's is a CA, every certificate's
    // dates (the root's too), and that the signer's may sign code at all.
    bool checkTrust(const TrustedRoots& roots) {
        std::unique_ptr<STACK_OF(X509),
                        decltype([](STACK_OF(X509) * stack) { sk_X509_free(stack); })>
            untrusted(sk_X509_new_null());
        for (std::size_t i = 1; untrusted && i < m_chain.size(); ++i) {
            sk_X509_push(untrusted.get(), m_chain[i].get());
        }
        StoreContextHandle context(X509_STORE_CTX_new());
        if (!untrusted || !context || !roots.store() ||
            X509_STORE_CTX_init(context.get(), roots.store(), m_chain.front().get(),
                                untrusted.get()) != 1) {
            warn(makeWarning(kFindSignerNotAccepted, {takeOpenSslError()}));
            return false;
        }
        const bool chainTrusted = X509_verify_cert(context.get()) == 1;
        const int error = chainTrusted ? signerUseError() : X509_STORE_CTX_get_error(context.get());
        ERR_clear_error();
        if (error == X509_V_OK) {
            return true;
        }
        switch (error) {
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            case X509_V_ERR_CERT_UNTRUSTED:
                // The chain is whole but no root of ours stands above it: say whose it claims.
                warn(makeWarning(kFindSignerUntrusted, {issuerText(m_chain.back().get())}));
                break;
            default:
                warn(makeWarning(kFindSignerNotAccepted, {X509_verify_cert_error_string(error)}));
        }
        return false;
    }

    // What the signer's certificate says against signing a suite: a key usage without digital
    // signatures, or extended key usages that leave out code signing. X509_V_OK when nothing.
    int signerUseError() const {
        X509* signer = m_chain.front().get();
        if (!(X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE)) {
            return X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE;
        }
        const bool purposesNamed = (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0;
        if (purposesNamed &&
            !(X509_get_extended_key_usage(signer) & (XKU_CODE_SIGN | XKU_ANYEKU))) {
            return X509_V_ERR_INVALID_PURPOSE;
        }
        return X509_V_OK;
    }

    bool hasSigner() const { return !m_chain.empty(); }
    void find(std::string text) { m_result.findings.push_back(std::move(text)); }

private:
    void warn(Warning warning) { m_result.warnings.push_back(std::move(warning)); }

    const ParsedManifest& m_descriptor;
    SignatureCheck& m_result;
    std::vector<CertificateHandle> m_chain;
};

}  // namespace

SignatureCheck checkSuiteSignature(const ParsedManifest& descriptor, int archiveFd,
                                   std::uint64_t size, const TrustedRoots* roots) {
    SignatureCheck result;
    if (!carriesSignature(descriptor)) {
        return result;
    }
    SignatureChecker checker(descriptor, result);
    const bool chainRead = checker.readChain();
    if (checker.hasSigner()) {
        checker.reportSigner();
    } else if (chainRead) {
        checker.find(formatString(kFindAttributeMissing, {certificateName(0)}));
    }
    const bool chainHolds = checker.checkChain() && chainRead && checker.hasSigner();
    const bool signatureMatches = checker.checkSignature(archiveFd, size);
    // Trust is asked only of a chain that holds: a broken one is already a finding.
    const bool trusted = chainHolds && checker.checkTrust(roots ? *roots : TrustedRoots::system());
    if (result.signer) {
        result.signer->signatureMatches = signatureMatches;
        result.signer->chainHolds = chainHolds;
        result.signer->trusted = trusted;
    }
    return result;
}

}  // namespace tarnex
