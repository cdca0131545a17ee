#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <string>
#include <vector>

namespace tarnex {

// The entries of one folder as the file system names them, read byte for byte. Qt's own file
// system model skips every name that is not UTF-8, so an archive named on a Chinese Windows
// machine (GBK) would never be offered; here each entry keeps its bytes and is shown decoded
// as the job list shows it. Folders come first; files are kept when their shown name matches
// one of the patterns ("*.jar"), or left out for a dialog that chooses a folder.
class FolderEntryModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Entry {
        std::string name;  // the file system's bytes
        QString shown;
        bool folder = false;
    };

    using QAbstractListModel::QAbstractListModel;

    // Reads `folder` (its bytes); false, and nothing listed, when it cannot be opened. Files are
    // listed when they match a pattern (any file without patterns), none with `foldersOnly`.
    bool load(const std::string& folder, const QStringList& patterns, bool foldersOnly = false);
    const std::string& folder() const { return m_folder; }
    const Entry& entry(int row) const { return m_entries[std::size_t(row)]; }
    // The row shown as `shown`, or -1.
    int rowShownAs(const QString& shown) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string m_folder;
    std::vector<Entry> m_entries;
};

}  // namespace tarnex
