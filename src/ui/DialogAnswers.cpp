#include "ui/DialogAnswers.h"

#include <QList>

namespace tarnex {
namespace {

QList<std::optional<QStringList>> g_files;
QList<std::optional<QString>> g_folders;

}  // namespace

void DialogAnswers::QueueFiles(std::optional<QStringList> files) {
    g_files.append(std::move(files));
}

void DialogAnswers::QueueFolder(std::optional<QString> folder) {
    g_folders.append(std::move(folder));
}

bool DialogAnswers::TakeFiles(std::optional<QStringList>& files) {
    if (g_files.isEmpty()) {
        return false;
    }
    files = g_files.takeFirst();
    return true;
}

bool DialogAnswers::TakeFolder(std::optional<QString>& folder) {
    if (g_folders.isEmpty()) {
        return false;
    }
    folder = g_folders.takeFirst();
    return true;
}

}  // namespace tarnex
