/*
 * Gives Qt the program's name, the build's version and the desktop entry id that windows are
 * matched to.
 */
#include "app/AppIdentity.h"

#include <QGuiApplication>

#include "TarnexConfig.h"

namespace tarnex {

void setApplicationIdentity() {
    QGuiApplication::setApplicationName(QStringLiteral("tarnex"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));
    QGuiApplication::setDesktopFileName(kDesktopFileName);
}

}  // namespace tarnex
