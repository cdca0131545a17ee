#include "core/signing/SigningIdentity.h"

#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files/FileReadWrite.h"
#include "core/files/ReadLoop.h"
#include "core/signing/SuiteSignature.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

template <typename... Details>
bool refuse(Reason& why, ReasonText text, Details&&... details) {
    ERR_clear_error();
    why = makeReason(text, std::forward<Details>(details)...);
    return false;
}

// Keys, bundles and certificate files are small; nothing past this is read.
constexpr std::size_t kMaxKeyFileBytes = 1024 * 1024;
// A passphrase line read from a file descriptor longer than this is refused.
constexpr std::size_t kMaxPassphraseBytes = 64 * 1024;

// The passphrase, wiped from memory when it goes.
class Passphrase {
public:
    Passphrase() = default;
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;
    ~Passphrase() { OPENSSL_cleanse(m_text.data(), m_text.size()); }

    // The first line of the file, without its line end.
    // Takes the first line of the file; false, with why, when it cannot be read.
    bool read(const std::string& path, Reason& why) {
        PlainFileRead read = readPlainFile(path, kMaxKeyFileBytes);
        if (!read) {
            return refuse(why, ReasonText::kSignReadFile, path + ": " + read.errorText());
        }
        std::string& bytes = read.bytes;
        m_text = bytes.substr(0, bytes.find('\n'));
        OPENSSL_cleanse(bytes.data(), bytes.size());
        takeLine();
        return true;
    }
    // The first line read from the open descriptor, without its line end. It is read a byte at
    // a time, so that nothing after the line is taken from a stream that goes on (standard
    // input that carries the list of paths after the passphrase).
    bool readDescriptor(int fd, Reason& why) {
        m_text.reserve(kMaxPassphraseBytes);
        char byte = 0;
        while (true) {
            const ssize_t count = readRetrying(fd, &byte, 1);
            if (count < 0 || (count == 1 && byte != '\n' && m_text.size() == kMaxPassphraseBytes)) {
                const int error = count < 0 ? errno : EFBIG;
                return refuse(why, ReasonText::kSignReadPassphraseFd,
                              std::to_string(fd) + ": " + systemErrorText(error));
            }
            if (count == 0 || byte == '\n') {
                break;
            }
            m_text += byte;
        }
        OPENSSL_cleanse(&byte, sizeof byte);
        takeLine();
        return true;
    }
    // The value of the environment variable, whole. Its name is not shown when it is missing:
    // a passphrase given there by mistake would be shown.
    bool takeVariable(const std::string& name, Reason& why) {
        const char* value = std::getenv(name.c_str());
        if (!value) {
            return refuse(why, ReasonText::kSignPassphraseVariableUnset);
        }
        m_text = value;
        m_given = true;
        return true;
    }
    bool given() const { return m_given; }
    const char* text() const { return m_given ? m_text.c_str() : nullptr; }

    bool asked = false;  // the key turned out to be encrypted

private:
    // m_text holds a line without its "\n": it becomes the passphrase, without a "\r" before it.
    void takeLine() {
        m_given = true;
        if (!m_text.empty() && m_text.back() == '\r') {
            OPENSSL_cleanse(&m_text.back(), 1);
            m_text.pop_back();
        }
    }

    std::string m_text;
    bool m_given = false;
};

int passphraseCallback(char* buffer, int size, int, void* data) {
    auto* passphrase = static_cast<Passphrase*>(data);
    passphrase->asked = true;
    const char* text = passphrase->text();
    const std::size_t length = text ? std::strlen(text) : 0;
    if (!text || length > std::size_t(size)) {
        return -1;
    }
    std::memcpy(buffer, text, length);
    return int(length);
}

std::optional<std::string> readKeyFile(const std::string& path, Reason& why) {
    PlainFileRead read = readPlainFile(path, kMaxKeyFileBytes);
    if (!read) {
        refuse(why, ReasonText::kSignReadFile, path + ": " + read.errorText());
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// A private key in PEM or DER, encrypted or not.
bool loadKey(const std::string& bytes, const std::string& path, Passphrase& passphrase,
             SigningIdentity& identity, Reason& why) {
    EVP_PKEY* key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, OpenSslFree<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>> decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, nullptr, EVP_PKEY_KEYPAIR, nullptr,
                                      nullptr));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t length = bytes.size();
    const bool decoded =
        decoder &&
        OSSL_DECODER_CTX_set_pem_password_cb(decoder.get(), passphraseCallback, &passphrase) == 1 &&
        OSSL_DECODER_from_data(decoder.get(), &data, &length) == 1 && key;
    identity.key.reset(key);
    if (decoded) {
        ERR_clear_error();
        return true;
    }
    if (passphrase.asked) {
        return refuse(why,
                      passphrase.given() ? ReasonText::kSignWrongPassphrase
                                         : ReasonText::kSignNeedsPassphrase,
                      path);
    }
    return refuse(why, ReasonText::kSignNoKey, path);
}

// The signer's certificate, then each CA that issued the one before it, from the bundle's list.
void orderBundleChain(X509* signer, STACK_OF(X509) * authorities, SigningIdentity& identity) {
    identity.chain.emplace_back(signer);
    for (bool found = true; found && authorities;) {
        found = false;
        X509* last = identity.chain.back().get();
        for (int i = 0; i < sk_X509_num(authorities); ++i) {
            X509* candidate = sk_X509_value(authorities, i);
            if (X509_cmp(candidate, last) != 0 && X509_check_issued(candidate, last) == X509_V_OK) {
                identity.chain.emplace_back(sk_X509_delete(authorities, i));
                found = !X509_self_signed(identity.chain.back().get(), 0);
                break;
            }
        }
    }
    sk_X509_pop_free(authorities, X509_free);
}

// A PKCS #12 bundle: its key and its certificates.
bool loadBundle(PKCS12* bundle, const std::string& path, Passphrase& passphrase,
                SigningIdentity& identity, Reason& why) {
    const char* password = passphrase.text();
    if (PKCS12_mac_present(bundle) && !passphrase.given()) {
        // An unprotected bundle has an empty password or none at all.
        if (PKCS12_verify_mac(bundle, nullptr, 0) == 1) {
            password = nullptr;
        } else if (PKCS12_verify_mac(bundle, "", 0) == 1) {
            password = "";
        } else {
            return refuse(why, ReasonText::kSignNeedsPassphrase, path);
        }
    } else if (PKCS12_mac_present(bundle) && PKCS12_verify_mac(bundle, password, -1) != 1) {
        return refuse(why, ReasonText::kSignWrongPassphrase, path);
    }
    EVP_PKEY* key = nullptr;
    X509* signer = nullptr;
    STACK_OF(X509)* authorities = nullptr;
    if (PKCS12_parse(bundle, password, &key, &signer, &authorities) != 1) {
        return refuse(why, ReasonText::kSignNoKey, path);
    }
    identity.key.reset(key);
    if (signer) {
        orderBundleChain(signer, authorities, identity);
    } else {
        sk_X509_pop_free(authorities, X509_free);
    }
    return true;
}

// Every PEM certificate of the file, in order.
bool loadCertificates(const std::string& path, SigningIdentity& identity, Reason& why) {
    const std::optional<std::string> bytes = readKeyFile(path, why);
    if (!bytes) {
        return false;
    }
    std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>> in(
        BIO_new_mem_buf(bytes->data(), int(bytes->size())));
    identity.chain.clear();
    while (X509* certificate = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        identity.chain.emplace_back(certificate);
    }
    ERR_clear_error();
    return !identity.chain.empty() || refuse(why, ReasonText::kSignNotCertificates, path);
}

// What is doubtful about a sound identity: it still signs, as a device decides for itself.
std::vector<Warning> identityWarnings(const SigningIdentity& identity) {
    std::vector<Warning> warnings;
    X509* signer = identity.chain.front().get();
    if (X509_cmp_current_time(X509_get0_notBefore(signer)) > 0) {
        warnings.push_back(
            makeWarning(kWarnSignerNotYetValid, {dateText(X509_get0_notBefore(signer))}));
    } else if (X509_cmp_current_time(X509_get0_notAfter(signer)) < 0) {
        warnings.push_back(makeWarning(kWarnSignerExpired, {dateText(X509_get0_notAfter(signer))}));
    }
    if (const int bits = EVP_PKEY_get_bits(identity.key.get()); bits < kSoundKeyBits) {
        warnings.push_back(makeWarning(kWarnShortKey, {std::to_string(bits)}));
    }
    for (const CertificateHandle& certificate : identity.chain) {
        if (const std::string digest = brokenDigestOf(certificate.get()); !digest.empty()) {
            warnings.push_back(
                makeWarning(kWarnBrokenDigest, {subjectText(certificate.get()), digest}));
        }
    }
    // A device refuses a chain whose issuers are no authorities, as openssl verify does.
    for (std::size_t i = 1; i < identity.chain.size(); ++i) {
        if (X509_check_ca(identity.chain[i].get()) == 0) {
            warnings.push_back(
                makeWarning(kWarnIssuerNotCa, {subjectText(identity.chain[i].get())}));
        }
    }
    return warnings;
}

// The key must be RSA and the signer's; each certificate signed by the one after it.
bool checkIdentity(SigningIdentity& identity, const std::string& keyPath, Reason& why) {
    if (EVP_PKEY_get_base_id(identity.key.get()) != EVP_PKEY_RSA) {
        return refuse(why, ReasonText::kSignNotRsa, keyPath);
    }
    if (identity.chain.empty()) {
        return refuse(why, ReasonText::kSignNoCertificate);
    }
    identity.signerSubject = subjectText(identity.chain.front().get());
    if (X509_check_private_key(identity.chain.front().get(), identity.key.get()) != 1) {
        return refuse(why, ReasonText::kSignKeyMismatch, identity.signerSubject);
    }
    for (std::size_t i = 0; i + 1 < identity.chain.size(); ++i) {
        X509* issuer = identity.chain[i + 1].get();
        if (X509_verify(identity.chain[i].get(), X509_get0_pubkey(issuer)) != 1) {
            return refuse(why, ReasonText::kSignBrokenChain, subjectText(identity.chain[i].get()));
        }
    }
    // The device holds the root: a self-signed CA stays out of the descriptor.
    std::erase_if(identity.chain, [&](const CertificateHandle& certificate) {
        return certificate != identity.chain.front() && X509_self_signed(certificate.get(), 0);
    });
    identity.warnings = identityWarnings(identity);
    ERR_clear_error();
    return true;
}

}  // namespace

std::optional<SigningIdentity> loadSigningIdentity(const SigningOptions& options, Reason& why) {
    SigningIdentity identity;
    Passphrase passphrase;
    const bool passphraseRead =
        !options.passphrasePath.empty() ? passphrase.read(options.passphrasePath, why)
        : options.passphraseFd >= 0     ? passphrase.readDescriptor(options.passphraseFd, why)
        : !options.passphraseVariable.empty()
            ? passphrase.takeVariable(options.passphraseVariable, why)
            : true;
    if (!passphraseRead) {
        return std::nullopt;
    }
    const std::optional<std::string> keyBytes = readKeyFile(options.keyPath, why);
    if (!keyBytes) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(keyBytes->data());
    BundleHandle bundle(d2i_PKCS12(nullptr, &data, long(keyBytes->size())));
    ERR_clear_error();
    const bool loaded = bundle
                            ? loadBundle(bundle.get(), options.keyPath, passphrase, identity, why)
                            : loadKey(*keyBytes, options.keyPath, passphrase, identity, why);
    if (!loaded ||
        (!options.certificatesPath.empty() &&
         !loadCertificates(options.certificatesPath, identity, why)) ||
        !checkIdentity(identity, options.keyPath, why)) {
        return std::nullopt;
    }
    return identity;
}

}  // namespace tarnex
