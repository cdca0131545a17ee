#pragma once

#include <QString>

namespace tarnex {

// The id of the program's desktop entry (org.tarnex.Tarnex.desktop without its suffix).
inline const QString kDesktopFileName = QStringLiteral("org.tarnex.Tarnex");

// Names the application so that docks and task bars match its windows to the desktop entry:
// the entry's id (Wayland's app id) and, as X11's WM_CLASS class, the application name that
// the entry's StartupWMClass names.
void setApplicationIdentity();

}  // namespace tarnex
