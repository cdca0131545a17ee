#pragma once

#include <string>

namespace tarnex::testing {

// Keys and certificates made for a test, in `folder`:
//   root.pem             self-signed root CA
//   intermediate.pem     CA signed by the root
//   signer.key           the signer's RSA key, PEM, unencrypted; signer.der the same in DER
//   signer.pem           the signer's certificate, signed by the intermediate
//   chain.pem            signer, intermediate, root (as a CA hands them out)
//   signer-encrypted.key the signer's key, PEM, encrypted with the first line of passphrase.txt
//   bundle.p12           key and chain, PKCS #12, encrypted with the same passphrase
//   open-bundle.p12      key and chain, PKCS #12, no passphrase
//   wrong-passphrase.txt another passphrase
//   self.key, self.pem   a self-signed RSA signer
//   other.key            an RSA key that belongs to no certificate
//   ec.key, ec.pem       a self-signed EC signer
//   expired.pem          the signer's key in a certificate that expired a year ago
//   future.pem           the signer's key in a certificate valid only from a year on
//   expired-root.pem     the root's key in a self-signed root that expired a year ago
//   expired-root-chain.pem  the signer's key under that expired root, and the root
//   no-signing-chain.pem the signer's key in a certificate for key agreement only, then
//                        intermediate and root
//   server-chain.pem     the signer's key in a certificate for TLS servers only, then
//                        intermediate and root
//   sha1-chain.pem       the signer's key in a certificate signed with SHA-1, then
//                        intermediate and root
//   not-ca-chain.pem     the signer's key in a certificate issued by one that is no CA, that
//                        one, then the root
//   short.key, short.pem a self-signed signer with a 1024-bit RSA key
//   signer-public.pem    the signer's public key
// The keys take a while to make: the test run makes them once, into the folder named by the
// environment variable TARNEX_TEST_PKI (a ctest fixture), and they are copied from there; without
// it they are made once per process. False when anything could not be written.
bool makeTestPki(const std::string& folder);

// Makes new keys and certificates into `folder` (once per process for the keys).
bool writeNewTestPki(const std::string& folder);

}  // namespace tarnex::testing
