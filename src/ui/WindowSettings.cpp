#include "ui/WindowSettings.h"

#include <QFile>
#include <QList>
#include <QSettings>
#include <QVariant>

#include "core/files/FixedPaths.h"
#include "ui/PositionFile.h"

namespace tarnex {
namespace {

// The window's own settings (size, column widths, the folder last used), in a file of their own
// beside the drop box's position file, which keeps its fixed 8-byte form.
constexpr const char* kWindowFileName = "window.conf";

}  // namespace

WindowSettings::WindowSettings()
    : m_positionFilePath(tarnex::positionFilePath()),
      m_windowFilePath(configFolder() + '/' + kWindowFileName) {}

QString WindowSettings::settingsFileName() const {
    // The file's own name, byte for byte: a name to open, not one to show.
    return QFile::decodeName(QByteArray::fromStdString(m_windowFilePath));
}

DropBoxPosition WindowSettings::loadPosition() const {
    return tarnex::loadPosition(m_positionFilePath);
}

bool WindowSettings::savePosition(DropBoxPosition position) const {
    return tarnex::savePosition(m_positionFilePath, position);
}

WindowSettings::WindowState WindowSettings::loadWindowState() const {
    const QSettings settings(settingsFileName(), QSettings::IniFormat);
    WindowState state;
    state.inside = settings.value(QStringLiteral("window/inside")).toRect();
    state.geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    state.maximized = settings.value(QStringLiteral("window/maximized")).toBool();
    state.header = settings.value(QStringLiteral("list/header")).toByteArray();
    const QList<QVariant> byHand = settings.value(QStringLiteral("list/sizedByHand")).toList();
    for (std::size_t column = 0; column < state.sizedByHand.size(); ++column) {
        state.sizedByHand[column] = int(column) < byHand.size() && byHand[int(column)].toBool();
    }
    state.lastFolder = settings.value(QStringLiteral("dialogs/lastFolder")).toString();
    return state;
}

void WindowSettings::saveWindowState(const WindowState& state) const {
    if (liesInMissingHome(m_windowFilePath)) {
        return;  // QSettings would make the missing home to hold its file
    }
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/geometry"), state.geometry);
    settings.setValue(QStringLiteral("window/inside"), state.inside);
    settings.setValue(QStringLiteral("window/maximized"), state.maximized);
    settings.setValue(QStringLiteral("list/header"), state.header);
    QList<QVariant> byHand;
    for (const bool sized : state.sizedByHand) {
        byHand.append(sized);
    }
    settings.setValue(QStringLiteral("list/sizedByHand"), byHand);
    settings.setValue(QStringLiteral("dialogs/lastFolder"), state.lastFolder);
}

}  // namespace tarnex
