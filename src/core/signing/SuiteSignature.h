#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/signing/OpenSslHandles.h"
#include "core/text/Reason.h"

// The pieces a signed descriptor is made of and checked with: the RSA signature (PKCS #1 v1.5
// over SHA-1) of an archive's bytes, and certificates carried as base64 of their DER bytes.
namespace tarnex {

// Signs the first `size` bytes of the open archive (the bytes its size line states) with `key`;
// the base64 of the signature, or nothing with the reason in `why`.
std::optional<std::string> signArchive(int archiveFd, std::uint64_t size, EVP_PKEY* key,
                                       Reason& why);

// Whether `signature` is the signature of the first `size` bytes of the open archive under
// `publicKey`. An archive shorter than `size` does not match.
bool verifyArchive(int archiveFd, std::uint64_t size, EVP_PKEY* publicKey,
                   const std::string& signature);

std::string base64Encode(std::string_view bytes);
// Nothing when the text is not base64 (blanks inside are skipped, as MIME readers skip them).
std::optional<std::string> base64Decode(std::string_view text);

// The certificate's DER bytes; the certificate read back from exactly such bytes, or nothing.
std::string certificateDer(X509* certificate);
CertificateHandle certificateFromDer(const std::string& der);

// The subject as RFC 2253 writes it ("CN=Signer,O=Vendor"), UTF-8 kept as it is.
std::string subjectText(X509* certificate);
// The issuer, written the same way.
std::string issuerText(X509* certificate);
// A certificate's date as "2026-12-16T04:22:41Z".
std::string dateText(const ASN1_TIME* time);

// Keys shorter than this are within reach of a well-funded attacker; NIST has not allowed them
// for signatures since 2013.
inline constexpr int kSoundKeyBits = 2048;
// The digest a certificate is signed with when it is one that collisions break ("MD5",
// "SHA-1"); empty for a sound one.
std::string brokenDigestOf(X509* certificate);

}  // namespace tarnex
