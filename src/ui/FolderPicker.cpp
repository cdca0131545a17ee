/*
 * Chooses a folder either from an answer queued in DialogAnswers or from a folder dialog. The
 * choice is kept only if it names an existing folder.
 */
#include "ui/FolderPicker.h"

#include <sys/stat.h>

#include "core/text/StringTable.h"
#include "ui/ArchiveFileDialog.h"
#include "ui/DialogAnswers.h"
#include "ui/PathDisplay.h"
#include "ui/UiText.h"

namespace tarnex {

bool FolderPicker::browse(QWidget* owner) {
    // Cleared first, so a cancelled or refused choice never leaves the last one behind.
    chosenFolder.clear();
    std::optional<QString> queued;
    std::string chosen;
    // A queued answer takes the dialog's place; an empty one means nothing was chosen.
    if (DialogAnswers::takeFolder(queued)) {
        if (queued) {
            chosen = nativePathOf(*queued);
        }
    } else {
        ArchiveFileDialog dialog(owner, ArchiveFileDialog::Choice::kFolder);
        dialog.setWindowTitle(dialogTitle.isEmpty() ? text(kTextOpenTitle) : dialogTitle);
        if (!initialFolder.isEmpty()) {
            dialog.setDirectory(initialFolder);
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
        chosenFolder = chosen;
    }
    return !chosenFolder.empty();
}

}  // namespace tarnex
