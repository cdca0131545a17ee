/*
 * Tells whether a manifest attribute belongs to a descriptor's signature. One test takes a single
 * name and ignores ASCII case; the other scans a parsed descriptor's attributes for the exact
 * spellings.
 */
#include "core/descriptor/SignatureAttributes.h"

#include <algorithm>

#include "core/descriptor/Manifest.h"
#include "core/text/AsciiCase.h"

namespace tarnex {

bool isSignatureAttribute(std::string_view name) {
    // A name shorter than the prefix makes substr return the whole name, which cannot equal the
    // longer prefix. "midlet-certificate-1-1" gives "midlet-certificate-", which is a match.
    return equalsIgnoringAsciiCase(name, kSignatureAttribute) ||
           equalsIgnoringAsciiCase(name.substr(0, kCertificateAttributePrefix.size()),
                                   kCertificateAttributePrefix);
}

bool carriesSignature(const ParsedManifest& descriptor) {
    return std::any_of(descriptor.attributes.begin(), descriptor.attributes.end(),
                       [](const ManifestAttribute& attribute) {
                           // Case counts here: "midlet-jar-rsa-sha1" passes isSignatureAttribute
                           // but not this test.
                           return attribute.name == kSignatureAttribute ||
                                  attribute.name.starts_with(kCertificateAttributePrefix);
                       });
}

}  // namespace tarnex
