/*
 * Builds the remote banner address by putting the chosen host into the catalogue's address text.
 */
#include "banner/BannerAddress.h"

#include <cstdlib>
#include <string_view>

#include "TarnexConfig.h"
#include "core/text/StringTable.h"

namespace tarnex {

std::string bannerHost() {
    const char* host = std::getenv("TARNEX_AD_HOST");
    return host && *host ? host : TARNEX_DEFAULT_AD_HOST;
}

QUrl remotePageUrl() {
    constexpr std::string_view kHostMark = "{AD_HOST}";
    std::string address = loadString(kTextAdUrl);
    // Only the first mark is replaced; an address without one is used as it is.
    if (const auto at = address.find(kHostMark); at != std::string::npos) {
        address.replace(at, kHostMark.size(), bannerHost());
    }
    return QUrl(QString::fromStdString(address));
}

}  // namespace tarnex
