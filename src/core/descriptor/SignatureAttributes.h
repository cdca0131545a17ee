#pragma once

#include <string_view>

namespace tarnex {

struct ParsedManifest;

// The attributes a signed descriptor carries: the signature of the archive, and the certificates
// of its chain as MIDlet-Certificate-<chain>-<n>.
inline constexpr std::string_view kSignatureAttribute = "MIDlet-Jar-RSA-SHA1";
inline constexpr std::string_view kCertificateAttributePrefix = "MIDlet-Certificate-";

// Whether the attribute is one of a signature's, ASCII case ignored: no descriptor may carry
// another spelling of them beside the ones a signer writes.
bool isSignatureAttribute(std::string_view name);

// Whether the descriptor carries a signature's attributes under the names its readers look up.
bool carriesSignature(const ParsedManifest& descriptor);

}  // namespace tarnex
