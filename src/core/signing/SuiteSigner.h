#pragma once

#include "core/descriptor/DescriptorSigner.h"
#include "core/signing/SigningIdentity.h"

namespace tarnex {

// Signs descriptors as MIDP 2.0 devices check them: MIDlet-Certificate-1-<m> for each
// certificate of the chain (base64 of its DER bytes) and MIDlet-Jar-RSA-SHA1 (base64 of the
// RSA signature over the SHA-1 digest of the whole archive).
class SuiteSigner : public DescriptorSigner {
public:
    explicit SuiteSigner(SigningIdentity identity);

    std::optional<std::string> signatureLines(int archiveFd, std::uint64_t size,
                                              Reason& why) const override;
    bool addsAttribute(std::string_view name) const override;
    const std::vector<Warning>& warnings() const override { return m_identity.warnings; }

    const std::string& signerSubject() const { return m_identity.signerSubject; }

private:
    SigningIdentity m_identity;
    std::string m_certificateLines;  // the same for every archive
};

}  // namespace tarnex
