// The banner as a module the window program loads only when it shows a banner: the web engine's
// libraries are large, and a run that shows none (a command-line run that closes by itself, a
// run with no display) must not pay for loading them.
#include <QtGlobal>

#include "banner/BannerView.h"

extern "C" Q_DECL_EXPORT QWidget* tarnexMakeBanner(QWidget* parent) {
    return new tarnex::BannerView(parent);
}
