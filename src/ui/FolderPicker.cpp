#include "ui/FolderPicker.h"

#include <sys/stat.h>

#include "core/text/StringTable.h"
#include "ui/ArchiveFileDialog.h"
#include "ui/DialogAnswers.h"
#include "ui/PathDisplay.h"
#include "ui/UiText.h"

namespace tarnex {

bool FolderPicker::Browse(QWidget* owner) {
    m_folder.clear();
    std::optional<QString> queued;
    std::string chosen;
    if (DialogAnswers::TakeFolder(queued)) {
        if (queued) {
            chosen = NativePathOf(*queued);
        }
    } else {
        ArchiveFileDialog dialog(owner, ArchiveFileDialog::Choice::Folder);
        dialog.setWindowTitle(m_title.isEmpty() ? Text(kTextOpenTitle) : m_title);
        if (!m_initialFolder.isEmpty()) {
            dialog.setDirectory(m_initialFolder);
        }
        // Modal to the main window only: the drop box stays usable meanwhile.
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedPaths().empty()) {
            chosen = dialog.selectedPaths().front();
        }
    }
    // Only folders of the file system count.
    struct stat info {};
    if (!chosen.empty() && ::stat(chosen.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_folder = chosen;
    }
    return !m_folder.empty();
}

}  // namespace tarnex
