#include "ui/FolderPicker.h"

#include <sys/stat.h>
#include <QFileDialog>
#include <QFileInfo>

#include "core/text/StringTable.h"
#include "ui/DialogAnswers.h"
#include "ui/PathDisplay.h"
#include "ui/UiText.h"

namespace tarnex {

bool FolderPicker::Browse(QWidget* owner) {
    m_path.clear();
    std::optional<QString> chosen;
    if (!DialogAnswers::TakeFolder(chosen)) {
        QFileDialog dialog(owner, m_title.isEmpty() ? Text(kTextOpenTitle) : m_title,
                           m_initialFolder);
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
        m_path = QFileInfo(*chosen).absoluteFilePath();
    }
    return !m_path.isEmpty();
}

}  // namespace tarnex
