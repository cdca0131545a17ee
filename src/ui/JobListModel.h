#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "PassChannel.h"

namespace tarnex {

// The job list: one row per archive with its file name, folder and status. Rows are never
// sorted; a new row always goes to the end. The status is kept as a text number and loaded from
// the string table when shown. Every row has an id that no other row ever gets, growing down the
// list, by which a conversion pass refers to it: a row deleted meanwhile simply has no news.
class JobListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kFolderColumn = 1, kStatusColumn = 2, kColumnCount = 3 };

    explicit JobListModel(QObject* parent = nullptr);

    // Appends a row for the path (the file system's bytes), split as SplitJobPath splits it.
    // The status is "ready".
    void AddJob(const std::string& path);
    // Removes the given rows (any order, duplicates allowed); the others keep their order.
    void RemoveRowSet(std::vector<int> rows);

    // The cells as shown; the path as the file system spells it.
    QString Name(int row) const;
    QString Folder(int row) const;
    std::string Path(int row) const;
    QString Explanation(int row) const;
    int StatusText(int row) const { return m_rows[std::size_t(row)].statusText; }

    // For a conversion pass: up to `count` rows after the row of id `lastId` (0: from the top).
    std::vector<PassRow> RowsAfter(std::uint64_t lastId, std::size_t count) const;
    // Shows the pass's news in the rows that are still there: a begun row shows "converting",
    // a finished one its outcome. The views learn of it at the next FlushRowChanges, so that
    // they repaint at display rate, not once per row.
    void ApplyRowNews(const std::vector<RowNews>& news);
    void FlushRowChanges();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A pass has started converting this row; the view scrolls it into sight.
    void passRowStarted(int row);
    // These rows (their ids, in order) are about to go.
    void rowsDropped(const std::vector<std::uint64_t>& ids);

private:
    // Name and folder are kept as the file system's bytes, which need not be UTF-8 (names
    // copied from Chinese Windows machines are often GBK); they are decoded only to be shown.
    struct Row {
        std::uint64_t id;
        JobCells cells;
        int statusText;
        std::string explanation;  // the tooltip: a failure's reason or a manifest's warnings
    };
    // The row holding that id, or -1 when it is gone.
    int RowOfId(std::uint64_t id) const;
    void RemoveScatteredRuns(const std::vector<std::pair<int, int>>& runs);

    std::vector<Row> m_rows;
    std::uint64_t m_lastId = 0;
    // Rows whose status changed since the last flush, and the row a pass began last.
    int m_firstChanged = -1;
    int m_lastChanged = -1;
    int m_lastBegun = -1;
};

}  // namespace tarnex
