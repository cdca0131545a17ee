/*
 * Holds queued answers in two first-in, first-out lists at namespace scope, one for file answers
 * and one for folder answers.
 */
#include "ui/DialogAnswers.h"

#include <QList>

namespace tarnex {
namespace {

QList<std::optional<QStringList>> gFiles;
QList<std::optional<QString>> gFolders;

}  // namespace

void DialogAnswers::queueFiles(std::optional<QStringList> files) {
    gFiles.append(std::move(files));
}

void DialogAnswers::queueFolder(std::optional<QString> folder) {
    gFolders.append(std::move(folder));
}

// With nothing queued, returns false and leaves `files` untouched; otherwise it removes the oldest
// answer, which may itself be std::nullopt.
bool DialogAnswers::takeFiles(std::optional<QStringList>& files) {
    if (gFiles.isEmpty()) {
        return false;
    }
    files = gFiles.takeFirst();
    return true;
}

bool DialogAnswers::takeFolder(std::optional<QString>& folder) {
    if (gFolders.isEmpty()) {
        return false;
    }
    folder = gFolders.takeFirst();
    return true;
}

}  // namespace tarnex
