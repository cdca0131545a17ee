#pragma once

#include <QString>

class QWidget;

namespace tarnex {

// Lets the user choose one folder of the file system.
class FolderPicker {
public:
    FolderPicker() = default;
    virtual ~FolderPicker() = default;

    // Shows the folder dialog over `owner`; true when a folder was chosen, whose full path is
    // then in m_path (empty otherwise).
    bool Browse(QWidget* owner);

    QString m_path;           // the chosen folder
    QString m_initialFolder;  // the folder selected when the dialog opens
    QString m_title;          // the dialog's title; empty: the catalogue's "open" text
};

}  // namespace tarnex
