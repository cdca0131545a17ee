#include "FolderPicker.h"

#include <sys/stat.h>
#include <QFileDialog>
#include <QFileInfo>

#include "DialogAnswers.h"
#include "StringTable.h"
#include "UiText.h"

namespace tarnex {

bool CFolderPicker::Browse(QWidget* owner) {
    m_strPath.clear();
    std::optional<QString> chosen;
    if (!DialogAnswers::TakeFolder(chosen)) {
        const QString start = m_strInitialFolder.isEmpty() ? m_strRoot : m_strInitialFolder;
        QFileDialog dialog(owner, m_strTitle.isEmpty() ? Text(kTextOpenTitle) : m_strTitle, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Modal to the main window only: the drop box stays usable meanwhile.
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().front();
        }
    }
    // Only folders of the file system count; the answer is checked as the entry the dialog
    // showed, whose name need not be UTF-8.
    struct stat info {};
    if (chosen && ::stat(NativePathOf(*chosen).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_strPath = QFileInfo(*chosen).absoluteFilePath();
    }
    return !m_strPath.isEmpty();
}

}  // namespace tarnex
