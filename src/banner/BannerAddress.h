#pragma once

#include <QUrl>
#include <string>

namespace tarnex {

// Host of the remote banner page: the TARNEX_AD_HOST environment variable when it is set and
// not empty, otherwise the host the program was built with.
std::string bannerHost();

// The remote banner page: the catalogue's address with its "{AD_HOST}" mark replaced by
// bannerHost().
QUrl remotePageUrl();

}  // namespace tarnex
