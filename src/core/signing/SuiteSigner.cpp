/*
 * Composes a descriptor's signature attributes: the certificate lines are built once from the
 * identity's chain at construction, and each signing call puts the archive's signature line after
 * them, every line ending in CRLF.
 */
#include "core/signing/SuiteSigner.h"

#include "core/descriptor/SignatureAttributes.h"
#include "core/signing/SuiteSignature.h"

namespace tarnex {

SuiteSigner::SuiteSigner(SigningIdentity identity) : m_identity(std::move(identity)) {
    for (std::size_t i = 0; i < m_identity.chain.size(); ++i) {
        // Numbering starts at one, so a three-certificate chain gives the keys …1-1, …1-2 and
        // …1-3, in chain order.
        m_certificateLines += std::string(kCertificateAttributePrefix) + "1-" +
                              std::to_string(i + 1) + ": " +
                              base64Encode(certificateDer(m_identity.chain[i].get())) + "\r\n";
    }
}

std::optional<std::string> SuiteSigner::signatureLines(int archiveFd, std::uint64_t size,
                                                       Reason& why) const {
    const std::optional<std::string> signature =
        signArchive(archiveFd, size, m_identity.key.get(), why);
    if (!signature) {
        return std::nullopt;
    }
    return m_certificateLines + std::string(kSignatureAttribute) + ": " + *signature + "\r\n";
}

bool SuiteSigner::addsAttribute(std::string_view name) const {
    return isSignatureAttribute(name);
}

}  // namespace tarnex
