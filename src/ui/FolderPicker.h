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
    bool Browse(QWidget* owner);

    std::string m_folder;     // the chosen folder
    QString m_initialFolder;  // the folder shown when the dialog opens, as FromNativePath shows it
    QString m_title;          // the dialog's title; empty: the catalogue's "open" text
};

}  // namespace tarnex
