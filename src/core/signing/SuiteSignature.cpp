/*
 * Signs and verifies the leading bytes of an open archive with a SHA-1 digest through OpenSSL's
 * EVP digest-sign calls, with digestBytes feeding the bytes to the signer or verifier one block at
 * a time. It also turns signatures and certificates to and from base64 and DER, and renders names,
 * dates and weak certificate digests as text for reports. takeOpenSslError keeps the earliest
 * queued OpenSSL error and clears the rest, so each failing step reports one error and leaves an
 * empty queue behind.
 */
#include "core/signing/SuiteSignature.h"

#include <openssl/objects.h>

#include <openssl/bio.h>
#include <openssl/err.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "core/files/ReadLoop.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

// One buffer of this size is reused for every read, so a 600 KiB archive goes through as 256, 256
// and 88 KiB.
constexpr std::size_t kReadBlock = 256 * 1024;

// Hands the first `size` bytes of the file to `update`, block by block. Gives nothing when all
// went, else why not: the system's error text, that the file is shorter, or OpenSSL's error
// when `update` failed.
template <typename Update>
std::optional<std::string> digestBytes(int fd, std::uint64_t size, Update update) {
    std::vector<unsigned char> block(kReadBlock);
    std::uint64_t offset = 0;
    while (offset < size) {
        // The last block shrinks to what remains, so the cast never sees a value above kReadBlock.
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(kReadBlock, size - offset));
        std::size_t got = 0;
        if (!readFullyAt(fd, reinterpret_cast<char*>(block.data()), wanted, offset, got)) {
            return systemErrorText(errno);
        }
        // Besides reporting the truncation, this stops the loop when a read returns zero bytes;
        // otherwise offset would never advance.
        if (got < wanted) {
            return systemErrorText(ENODATA);  // cut short since it was measured
        }
        if (!update(block.data(), got)) {
            return takeOpenSslError();
        }
        offset += got;
    }
    return std::nullopt;
}

// A name as RFC 2253 writes it.
std::string nameText(const X509_NAME* name) {
    std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>> out(BIO_new(BIO_s_mem()));
    // Clearing ASN1_STRFLGS_ESC_MSB lets bytes with the high bit set pass through unescaped
    // instead of as backslash-hex sequences.
    const unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
    if (!out || X509_NAME_print_ex(out.get(), name, 0, flags) < 0) {
        return {};
    }
    char* data = nullptr;
    // data points into the BIO's own buffer, so it is copied into the string before out frees it.
    const long length = BIO_get_mem_data(out.get(), &data);
    return data && length > 0 ? std::string(data, std::size_t(length)) : std::string{};
}

}  // namespace

std::string takeOpenSslError() {
    const unsigned long code = ERR_get_error();
    // Only the earliest error is reported; the later ones are dropped so they cannot surface in an
    // unrelated failure.
    ERR_clear_error();
    if (code == 0) {
        return "unknown error";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::optional<std::string> signArchive(int archiveFd, std::uint64_t size, EVP_PKEY* key,
                                       Reason& why) {
    DigestContextHandle context(EVP_MD_CTX_new());
    // With this digest an RSA key signs with its default padding; the key's type is not checked
    // here.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key) != 1) {
        why = {ReasonText::kSignFailed, {takeOpenSslError()}};
        return std::nullopt;
    }
    std::optional<std::string> failure =
        digestBytes(archiveFd, size, [&](const unsigned char* data, std::size_t n) {
            return EVP_DigestSignUpdate(context.get(), data, n) == 1;
        });
    if (failure) {
        why = {ReasonText::kSignArchiveRead, {std::move(*failure)}};
        return std::nullopt;
    }
    std::size_t length = 0;
    // A null buffer only asks for the size, e.g. 256 bytes for a 2048-bit RSA key. The second call
    // may report a shorter length, hence the resize.
    if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1) {
        why = {ReasonText::kSignFailed, {takeOpenSslError()}};
        return std::nullopt;
    }
    std::string signature(length, '\0');
    if (EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                            &length) != 1) {
        why = {ReasonText::kSignFailed, {takeOpenSslError()}};
        return std::nullopt;
    }
    signature.resize(length);
    return base64Encode(signature);
}

bool verifyArchive(int archiveFd, std::uint64_t size, EVP_PKEY* publicKey,
                   const std::string& signature) {
    DigestContextHandle context(EVP_MD_CTX_new());
    // The && chain stops at the first failure, so the archive is not read when initialisation
    // fails. A read error, a short archive and a wrong signature all give false alike.
    const bool verified =
        context &&
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, publicKey) == 1 &&
        !digestBytes(archiveFd, size,
                     [&](const unsigned char* data, std::size_t n) {
                         return EVP_DigestVerifyUpdate(context.get(), data, n) == 1;
                     }) &&
        EVP_DigestVerifyFinal(context.get(),
                              reinterpret_cast<const unsigned char*>(signature.data()),
                              signature.size()) == 1;
    // A failed verification leaves errors queued; clearing them keeps them out of the next
    // takeOpenSslError.
    ERR_clear_error();
    return verified;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters per three bytes, the last group padded, plus room for the NUL that
    // EVP_EncodeBlock writes. For example, 5 bytes get 4*((5+2)/3)+1 = 9, and the returned length,
    // 8, excludes the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    text.resize(std::size_t(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::unique_ptr<EVP_ENCODE_CTX, OpenSslFree<EVP_ENCODE_CTX, EVP_ENCODE_CTX_free>> context(
        EVP_ENCODE_CTX_new());
    // The cap keeps int(text.size()) within int.
    if (!context || text.size() > std::size_t(INT32_MAX / 2)) {
        return std::nullopt;
    }
    // Three bytes per four characters, with slack for what the decoder holds back until
    // EVP_DecodeFinal.
    std::string bytes(text.size() / 4 * 3 + 3 + 80, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    int length = 0;
    int last = 0;
    EVP_DecodeInit(context.get());
    if (EVP_DecodeUpdate(context.get(), out, &length,
                         reinterpret_cast<const unsigned char*>(text.data()),
                         int(text.size())) < 0 ||
        EVP_DecodeFinal(context.get(), out + length, &last) < 0) {
        return std::nullopt;
    }
    bytes.resize(std::size_t(length + last));
    return bytes;
}

std::string certificateDer(X509* certificate) {
    unsigned char* der = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer, which is freed once copied.
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) {
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(der), std::size_t(length));
    OPENSSL_free(der);
    return bytes;
}

CertificateHandle certificateFromDer(const std::string& der) {
    const auto* data = reinterpret_cast<const unsigned char*>(der.data());
    const unsigned char* end = data;
    // d2i_X509 moves end past the bytes it parsed, so end marks where the certificate stopped.
    CertificateHandle certificate(d2i_X509(nullptr, &end, long(der.size())));
    // Bytes after the certificate mean the value is something else.
    if (certificate && end != data + der.size()) {
        certificate.reset();
    }
    ERR_clear_error();
    return certificate;
}

std::string subjectText(X509* certificate) {
    return nameText(X509_get_subject_name(certificate));
}

std::string issuerText(X509* certificate) {
    return nameText(X509_get_issuer_name(certificate));
}

std::string dateText(const ASN1_TIME* time) {
    std::tm parts{};
    // strftime writes a fixed 20-character text, well inside the buffer.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1) {
        return {};
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string brokenDigestOf(X509* certificate) {
    int digest = NID_undef;
    // The signature algorithm is mapped to its digest; for example, md5WithRSAEncryption gives
    // "MD5" and sha256WithRSAEncryption gives empty. An algorithm OpenSSL cannot split this way
    // also gives empty.
    if (OBJ_find_sigid_algs(X509_get_signature_nid(certificate), &digest, nullptr) != 1) {
        return {};
    }
    switch (digest) {
        case NID_md2:
            return "MD2";
        case NID_md4:
            return "MD4";
        case NID_md5:
            return "MD5";
        case NID_sha1:
            return "SHA-1";
        default:
            return {};
    }
}

}  // namespace tarnex
