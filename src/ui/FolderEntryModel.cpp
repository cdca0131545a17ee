/*
 * Lists one folder's entries as their name bytes, decoded names and folder flags, rebuilding the
 * whole list inside a model reset on each load. Views therefore see every reload as a new list.
 * Visible folders are kept, and regular files are kept when their decoded name passes the
 * patterns.
 */
#include "ui/FolderEntryModel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFileIconProvider>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "ui/PathDisplay.h"

namespace tarnex {
namespace {

// An empty pattern list lets every file through. Otherwise each pattern is a wildcard matched
// against the whole shown name, ignoring case, so "*.jar" takes "Lib.JAR".
bool matches(const QString& shown, const QStringList& patterns) {
    return patterns.isEmpty() ||
           std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
               const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(p),
                                                 QRegularExpression::CaseInsensitiveOption);
               return wildcard.match(shown).hasMatch();
           });
}

}  // namespace

bool FolderEntryModel::load(const std::string& folder, const QStringList& patterns,
                            bool foldersOnly) {
    beginResetModel();
    m_folder = folder;
    m_entries.clear();
    FolderListing listing(folder);
    while (const dirent* found = listing.next()) {
        Entry entry{found->d_name, fromNativePath(found->d_name), false};
        // Hidden entries stay hidden, as in the desktop's own file dialogs.
        if (entry.name.starts_with('.')) {
            // This also drops "." and "..", so no parent entry is ever listed.
            continue;
        }
        struct stat info {};
        // stat follows links, so a link to a folder is listed as a folder. An entry that cannot be
        // stat'ed, such as a broken link, is left out.
        if (::stat(joinPath(folder, entry.name).c_str(), &info) != 0) {
            continue;
        }
        entry.folder = S_ISDIR(info.st_mode);
        if (entry.folder ||
            (!foldersOnly && S_ISREG(info.st_mode) && matches(entry.shown, patterns))) {
            m_entries.push_back(std::move(entry));
        }
    }
    // Folders sort before files, and each group sorts by shown name without regard to case.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        return QString::compare(a.shown, b.shown, Qt::CaseInsensitive) < 0;
    });
    endResetModel();
    // The result is the listing's own state, not the number of entries kept.
    return bool(listing);
}

int FolderEntryModel::rowShownAs(const QString& shown) const {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.shown == shown; });
    return found == m_entries.end() ? -1 : int(found - m_entries.begin());
}

int FolderEntryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FolderEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Entry& shown = entry(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return shown.shown;
    }
    if (role == Qt::DecorationRole) {
        // The icon provider is built once, on first use, and every model shares it.
        static const QFileIconProvider kIcons;
        return kIcons.icon(shown.folder ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    return {};
}

}  // namespace tarnex
