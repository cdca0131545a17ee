#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <string>

#include "ui/DropBoxPosition.h"
#include "ui/JobListView.h"

namespace tarnex {

// What the window program keeps between runs, in two files of one folder: the drop box's
// position in its fixed 8-byte file, and the main window's own state in window.conf beside it.
// Made where it is used, so that both paths follow the environment of that moment.
class WindowSettings {
public:
    // The main window as window.conf keeps it.
    struct WindowState {
        // Qt's own record of the window's place, as earlier runs kept it.
        QByteArray geometry;
        // The window's inside, frame left out; invalid when none was kept.
        QRect inside;
        bool maximized = false;
        QByteArray header;
        JobListView::SizedByHand sizedByHand{};
        // Where the Add files and Add folder dialogs start.
        QString lastFolder;
    };

    WindowSettings();

    const std::string& positionFilePath() const { return m_positionFilePath; }
    const std::string& windowFilePath() const { return m_windowFilePath; }

    // The drop box position; (0, 0) when none was kept.
    DropBoxPosition loadPosition() const;
    // False when the file cannot be written.
    bool savePosition(DropBoxPosition position) const;

    WindowState loadWindowState() const;
    // Nothing is written below a home folder that does not exist.
    void saveWindowState(const WindowState& state) const;

private:
    QString settingsFileName() const;

    std::string m_positionFilePath;
    std::string m_windowFilePath;
};

}  // namespace tarnex
