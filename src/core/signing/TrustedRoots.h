#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/signing/OpenSslHandles.h"
#include "core/text/Reason.h"

namespace tarnex {

// The root certificates that a signed suite's chain has to end at for its signer to be trusted.
class TrustedRoots {
public:
    // The system's roots, where OpenSSL finds them by default (its certificate file and folder,
    // or those that SSL_CERT_FILE and SSL_CERT_DIR name). Read once, when first asked for.
    static const TrustedRoots& system();

    // The PEM certificates of each path: those of a file, or those of every file in a folder
    // (files in it that hold none are passed over). Nothing, with the reason in `why`, when a
    // path or a file in a folder cannot be read, or a path gives no certificate at all.
    static std::optional<TrustedRoots> fromPaths(const std::vector<std::string>& paths,
                                                 Reason& why);

    X509_STORE* store() const { return m_store.get(); }

private:
    explicit TrustedRoots(StoreHandle store) : m_store(std::move(store)) {}

    StoreHandle m_store;
};

}  // namespace tarnex
