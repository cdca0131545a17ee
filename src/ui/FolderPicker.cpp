#include "FolderPicker.h"

#include <QFileDialog>
#include <QFileInfo>

#include "DialogAnswers.h"

namespace tarnex {

bool CFolderPicker::Browse(QWidget* owner) {
    m_strPath.clear();
    std::optional<QString> chosen;
    if (!DialogAnswers::TakeFolder(chosen)) {
        const QString title = m_strTitle.isEmpty() ? QStringLiteral("Open") : m_strTitle;
        const QString start = m_strInitialFolder.isEmpty() ? m_strRoot : m_strInitialFolder;
        const QString folder = QFileDialog::getExistingDirectory(owner, title, start);
        if (!folder.isEmpty()) {
            chosen = folder;
        }
    }
    // Only folders of the file system count.
    if (chosen && QFileInfo(*chosen).isDir()) {
        m_strPath = QFileInfo(*chosen).absoluteFilePath();
    }
    return !m_strPath.isEmpty();
}

}  // namespace tarnex
