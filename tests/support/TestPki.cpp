/*
 * Builds a test certificate hierarchy with OpenSSL. A fixed set of keys is generated once per
 * process; certificates are made from those keys on each call, with chosen issuers, validity
 * windows and extensions, and written as PEM, DER and PKCS #12 files. makeTestPki copies the files
 * a test run prepared when TARNEX_TEST_PKI names a folder, and only otherwise generates them
 * through writeNewTestPki. Every writer goes through writeWith, which fails when either the write
 * or the close fails.
 */
#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace tarnex::testing {
namespace {

using Key = std::shared_ptr<EVP_PKEY>;
using Certificate = std::shared_ptr<X509>;

Key rsaKey() {
    return Key(EVP_RSA_gen(2048), EVP_PKEY_free);
}

// Each field is generated when the single Keys object is built. One key serves several
// certificates: the signer's key appears in the signer, expired, future and other certificates, so
// signer.key pairs with each of them.
struct Keys {
    Key root = rsaKey();
    Key intermediate = rsaKey();
    Key signer = rsaKey();
    Key self = rsaKey();
    Key other = rsaKey();
    Key ec = Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Key shortKey = Key(EVP_RSA_gen(1024), EVP_PKEY_free);  // quick to make, and too short
};

const Keys& theKeys() {
    // A function-local static is built on the first call only, so every certificate made in the
    // process shares these keys.
    static const Keys keys;
    return keys;
}

// The context names issuer and subject, so that values derived from them, such as the subject key
// identifier "hash", can be computed; X509_add_ext adds a copy, so the local extension is freed.
void addExtension(X509* certificate, X509* issuer, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `name`, signed by the issuer (itself when none), valid from
// `fromDays` to `toDays` days from now.
// What else sets a certificate apart: what it says of its key's use, and how it is signed.
struct Traits {
    // Values use OpenSSL's extension configuration syntax, for example "critical,keyAgreement".
    const char* keyUsage = nullptr;          // none: any use
    const char* extendedKeyUsage = nullptr;  // none: any purpose
    const EVP_MD* digest = nullptr;          // none: SHA-256
};

Certificate makeCertificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                            bool authority, long fromDays = -1, long toDays = 365,
                            Traits use = {}) {
    // Serial numbers count up from 1 across all calls in the process, so no two certificates made
    // here share one.
    static long serial = 1;
    Certificate certificate(X509_new(), X509_free);
    X509* c = certificate.get();
    // Version value 2 means X.509 v3, which extensions require.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    // Days are turned into seconds: the default fromDays of -1 starts validity a day back, so a
    // fresh certificate is already valid; -730 and -365 give one that ended a year ago.
    X509_gmtime_adj(X509_getm_notBefore(c), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(c), toDays * 86400);
    X509_set_pubkey(c, key);
    X509_NAME* subject = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Tarnex Tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // Without an issuer the certificate is self-issued: its issuer name is its subject, and
    // further down its own key signs it.
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : subject);
    // Only authorities get CA:TRUE, marked critical; others say CA:FALSE, which is what makes
    // plainIssuer unfit to issue.
    addExtension(c, issuer ? issuer : c, NID_basic_constraints,
                 authority ? "critical,CA:TRUE" : "CA:FALSE");
    addExtension(c, issuer ? issuer : c, NID_subject_key_identifier, "hash");
    if (use.keyUsage) {
        addExtension(c, issuer ? issuer : c, NID_key_usage, use.keyUsage);
    }
    if (use.extendedKeyUsage) {
        addExtension(c, issuer ? issuer : c, NID_ext_key_usage, use.extendedKeyUsage);
    }
    // issuerKey must be the private key of `issuer`; when null, the certificate's own key signs
    // it, which is how the roots and self-signed signers are made.
    X509_sign(c, issuerKey ? issuerKey : key, use.digest ? use.digest : EVP_sha256());
    return certificate;
}

// The file is closed on every path once it has opened. Success needs both the callback's result
// and fclose's, since buffered data may fail to reach the file only at close.
bool writeWith(const std::string& path, auto write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = write(file);
    return std::fclose(file) == 0 && written;
}

bool writeCertificates(const std::string& path, const std::vector<X509*>& certificates) {
    return writeWith(path, [&](FILE* file) {
        for (X509* certificate : certificates) {
            if (PEM_write_X509(file, certificate) != 1) {
                return false;
            }
        }
        return true;
    });
}

bool writeKey(const std::string& path, EVP_PKEY* key, const char* passphrase = nullptr) {
    return writeWith(path, [&](FILE* file) {
        // With a passphrase the key is encrypted with AES-256-CBC under that passphrase; without
        // one it is stored in the clear.
        return PEM_write_PrivateKey(file, key, passphrase ? EVP_aes_256_cbc() : nullptr, nullptr, 0,
                                    nullptr, const_cast<char*>(passphrase)) == 1;
    });
}

bool writeBundle(const std::string& path, EVP_PKEY* key, X509* signer,
                 const std::vector<X509*>& authorities, const char* passphrase) {
    STACK_OF(X509)* stack = sk_X509_new_null();
    for (X509* authority : authorities) {
        sk_X509_push(stack, authority);
    }
    // "signer" becomes the key's friendly name; the zeros select OpenSSL's default algorithms,
    // iteration counts and key type.
    PKCS12* bundle = PKCS12_create(passphrase, "signer", key, signer, stack, 0, 0, 0, 0, 0);
    // sk_X509_free frees only the stack, not the certificates, which stay owned by their
    // Certificate pointers.
    sk_X509_free(stack);
    const bool written =
        bundle && writeWith(path, [&](FILE* file) { return i2d_PKCS12_fp(file, bundle) == 1; });
    PKCS12_free(bundle);
    return written;
}

bool writeText(const std::string& path, const char* text) {
    return writeWith(path, [&](FILE* file) { return std::fputs(text, file) >= 0; });
}

// The files the test run made once (see MakeTestPki.cpp), copied into `folder`; false when the
// run made none, or they cannot be copied.
bool copyPreparedPki(const std::string& folder) {
    const char* prepared = std::getenv("TARNEX_TEST_PKI");
    std::error_code error;
    // An unset or empty variable, or one naming no folder, falls back to generating everything.
    if (!prepared || !*prepared || !std::filesystem::is_directory(prepared, error)) {
        return false;
    }
    std::filesystem::copy(prepared, folder,
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive,
                          error);
    return !error;
}

}  // namespace

bool makeTestPki(const std::string& folder) {
    // Copying is tried first because generating the keys is slow.
    return copyPreparedPki(folder) || writeNewTestPki(folder);
}

bool writeNewTestPki(const std::string& folder) {
    const Keys& keys = theKeys();
    const auto at = [&](const char* name) { return folder + "/" + name; };
    const Certificate root = makeCertificate("Test Root", keys.root.get(), nullptr, nullptr, true);
    const Certificate intermediate = makeCertificate("Test Intermediate", keys.intermediate.get(),
                                                     root.get(), keys.root.get(), true);
    const Certificate signer = makeCertificate("Test Signer", keys.signer.get(), intermediate.get(),
                                               keys.intermediate.get(), false);
    // expired and future reuse the signer's key and issuer, so only their dates set them apart
    // from signer.pem.
    const Certificate expired =
        makeCertificate("Expired Signer", keys.signer.get(), intermediate.get(),
                        keys.intermediate.get(), false, -730, -365);
    const Certificate future =
        makeCertificate("Future Signer", keys.signer.get(), intermediate.get(),
                        keys.intermediate.get(), false, 365, 730);
    const Certificate expiredRoot =
        makeCertificate("Expired Root", keys.root.get(), nullptr, nullptr, true, -730, -365);
    // The issuer key is the root key because expiredRoot was made with keys.root.
    const Certificate underExpiredRoot = makeCertificate(
        "Signer Under Expired Root", keys.signer.get(), expiredRoot.get(), keys.root.get(), false);
    const Certificate noSigning =
        makeCertificate("Key Agreement Signer", keys.signer.get(), intermediate.get(),
                        keys.intermediate.get(), false, -1, 365, {"critical,keyAgreement"});
    const Certificate serverOnly =
        makeCertificate("Server Signer", keys.signer.get(), intermediate.get(),
                        keys.intermediate.get(), false, -1, 365, {nullptr, "serverAuth"});
    const Certificate sha1Signer =
        makeCertificate("SHA-1 Signer", keys.signer.get(), intermediate.get(),
                        keys.intermediate.get(), false, -1, 365, {nullptr, nullptr, EVP_sha1()});
    // plainIssuer holds the intermediate's key but says CA:FALSE, so underPlainIssuer, signed with
    // that key, has a valid signature from an issuer that may not issue.
    const Certificate plainIssuer = makeCertificate("Plain Issuer", keys.intermediate.get(),
                                                    root.get(), keys.root.get(), false);
    const Certificate underPlainIssuer =
        makeCertificate("Signer Under Plain Issuer", keys.signer.get(), plainIssuer.get(),
                        keys.intermediate.get(), false);
    // The 1024-bit key signs its own certificate.
    const Certificate shortSigner =
        makeCertificate("Short Signer", keys.shortKey.get(), nullptr, nullptr, false);
    const Certificate self =
        makeCertificate("Self Signer", keys.self.get(), nullptr, nullptr, false);
    const Certificate ec = makeCertificate("EC Signer", keys.ec.get(), nullptr, nullptr, false);
    // Must match the first line written to passphrase.txt below, which tests read to unlock
    // signer-encrypted.key and bundle.p12.
    const char* passphrase = "correct horse battery";
    // && stops at the first file that fails, leaving the files written before it in the folder.
    // Chain files list the leaf first and the root last.
    return writeCertificates(at("root.pem"), {root.get()}) &&
           writeCertificates(at("intermediate.pem"), {intermediate.get()}) &&
           writeCertificates(at("signer.pem"), {signer.get()}) &&
           writeCertificates(at("chain.pem"), {signer.get(), intermediate.get(), root.get()}) &&
           writeCertificates(at("expired.pem"), {expired.get(), intermediate.get()}) &&
           writeCertificates(at("future.pem"), {future.get(), intermediate.get()}) &&
           writeCertificates(at("expired-root.pem"), {expiredRoot.get()}) &&
           writeCertificates(at("sha1-chain.pem"),
                             {sha1Signer.get(), intermediate.get(), root.get()}) &&
           writeCertificates(at("not-ca-chain.pem"),
                             {underPlainIssuer.get(), plainIssuer.get(), root.get()}) &&
           writeCertificates(at("expired-root-chain.pem"),
                             {underExpiredRoot.get(), expiredRoot.get()}) &&
           writeCertificates(at("no-signing-chain.pem"),
                             {noSigning.get(), intermediate.get(), root.get()}) &&
           writeCertificates(at("server-chain.pem"),
                             {serverOnly.get(), intermediate.get(), root.get()}) &&
           writeCertificates(at("short.pem"), {shortSigner.get()}) &&
           writeKey(at("short.key"), keys.shortKey.get()) &&
           writeCertificates(at("self.pem"), {self.get()}) &&
           writeCertificates(at("ec.pem"), {ec.get()}) &&
           writeKey(at("signer.key"), keys.signer.get()) &&
           writeWith(at("signer.der"),
                     [&](FILE* file) { return i2d_PrivateKey_fp(file, keys.signer.get()) == 1; }) &&
           writeKey(at("signer-encrypted.key"), keys.signer.get(), passphrase) &&
           writeKey(at("self.key"), keys.self.get()) &&
           writeKey(at("other.key"), keys.other.get()) && writeKey(at("ec.key"), keys.ec.get()) &&
           writeWith(at("signer-public.pem"),
                     [&](FILE* file) { return PEM_write_PUBKEY(file, keys.signer.get()) == 1; }) &&
           writeBundle(at("bundle.p12"), keys.signer.get(), signer.get(),
                       {root.get(), intermediate.get()}, passphrase) &&
           writeBundle(at("open-bundle.p12"), keys.signer.get(), signer.get(),
                       {intermediate.get(), root.get()}, nullptr) &&
           writeText(at("passphrase.txt"), "correct horse battery\n") &&
           writeText(at("wrong-passphrase.txt"), "incorrect horse\n");
}

}  // namespace tarnex::testing
