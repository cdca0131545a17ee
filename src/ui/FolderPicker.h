#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tarnex {

// Lets the user choose one folder of the file system, whatever bytes its name is made of.
class FolderPicker {
public:
    // Shows the folder dialog over `owner`; true when a folder was chosen, whose path (the file
    // system's bytes) is then in m_folder (empty otherwise).
    bool browse(QWidget* owner);

    std::string chosenFolder;  // the chosen folder
    QString initialFolder;     // the folder shown when the dialog opens, as fromNativePath shows it
    QString dialogTitle;       // the dialog's title; empty: the catalogue's "open" text
};

}  // namespace tarnex
