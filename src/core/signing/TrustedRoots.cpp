#include "core/signing/TrustedRoots.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "core/files/FileReadWrite.h"
#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

// A system bundle of every root is a few hundred KiB; nothing past this is read of a file.
constexpr std::size_t kMaxRootFileBytes = 16u * 1024 * 1024;

bool refuse(Reason& why, ReasonText text, std::string detail) {
    ERR_clear_error();
    why = {text, {std::move(detail)}};
    return false;
}

// Adds the PEM certificates of the bytes to the store ("TRUSTED CERTIFICATE" ones too, as
// OpenSSL's own trust files hold them); how many it found.
int addCertificates(X509_STORE* store, const std::string& bytes) {
    std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>> in(
        BIO_new_mem_buf(bytes.data(), int(bytes.size())));
    int count = 0;
    while (X509* read = PEM_read_bio_X509_AUX(in.get(), nullptr, nullptr, nullptr)) {
        const CertificateHandle certificate(read);
        // The store takes its own reference; one it holds already is no error.
        count += X509_STORE_add_cert(store, certificate.get()) == 1 ? 1 : 0;
    }
    ERR_clear_error();
    return count;
}

bool addFile(X509_STORE* store, const std::string& path, int& count, Reason& why) {
    const PlainFileRead read = readPlainFile(path, kMaxRootFileBytes);
    if (!read) {
        return refuse(why, ReasonText::kSignReadFile, path + ": " + read.errorText());
    }
    count += addCertificates(store, read.bytes);
    return true;
}

// Every plain file of the folder (links followed, as the system's certificate folder is made
// of links); sub-folders are not searched.
bool addFolder(X509_STORE* store, const std::string& path, int& count, Reason& why) {
    FolderListing listing(path);
    if (!listing) {
        return refuse(why, ReasonText::kSignReadFile,
                      path + ": " + systemErrorText(listing.error()));
    }
    while (const dirent* entry = listing.next()) {
        const std::string_view name = entry->d_name;
        struct stat info {};
        if (name == "." || name == ".." || fstatat(listing.fd(), entry->d_name, &info, 0) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;  // a link that leads nowhere is no certificate either
        }
        if (!addFile(store, joinPath(path, name), count, why)) {
            return false;
        }
    }
    if (listing.error() != 0) {
        return refuse(why, ReasonText::kSignReadFile,
                      path + ": " + systemErrorText(listing.error()));
    }
    return true;
}

}  // namespace

const TrustedRoots& TrustedRoots::system() {
    static const TrustedRoots kRoots = [] {
        StoreHandle store(X509_STORE_new());
        if (store) {
            X509_STORE_set_default_paths(store.get());
        }
        ERR_clear_error();  // a missing default file or folder only leaves fewer roots
        return TrustedRoots(std::move(store));
    }();
    return kRoots;
}

std::optional<TrustedRoots> TrustedRoots::fromPaths(const std::vector<std::string>& paths,
                                                    Reason& why) {
    StoreHandle store(X509_STORE_new());
    if (!store) {
        refuse(why, ReasonText::kSignReadFile, takeOpenSslError());
        return std::nullopt;
    }
    for (const std::string& path : paths) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            refuse(why, ReasonText::kSignReadFile, path + ": " + systemErrorText(errno));
            return std::nullopt;
        }
        int count = 0;
        if (!(S_ISDIR(info.st_mode) ? addFolder(store.get(), path, count, why)
                                    : addFile(store.get(), path, count, why))) {
            return std::nullopt;
        }
        if (count == 0) {
            refuse(why, ReasonText::kSignNotCertificates, path);
            return std::nullopt;
        }
    }
    return TrustedRoots(std::move(store));
}

}  // namespace tarnex
