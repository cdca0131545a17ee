#pragma once

#include <QString>

class QWidget;

namespace tarnex {

// Lets the user choose one folder of the file system.
class CFolderPicker {
public:
    CFolderPicker() = default;
    virtual ~CFolderPicker() = default;

    // Shows the folder dialog over `owner`; true when a folder was chosen, whose full path is
    // then in m_strPath (empty otherwise).
    bool Browse(QWidget* owner);

    QString m_strPath;           // the chosen folder
    QString m_strRoot;           // where the dialog starts when no initial folder is set
    QString m_strInitialFolder;  // the folder selected when the dialog opens
    QString m_strTitle;          // the dialog's title; empty: the catalogue's "open" text
    int m_nImage = -1;           // no folder images on this platform: stays -1
};

}  // namespace tarnex
