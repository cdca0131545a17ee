#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "PassCursor.h"

namespace tarnex {

// The job list: one row per archive with its file name, folder and status. Rows are never
// sorted; a new row always goes to the end. The status is kept as a text number and loaded from
// the string table when shown.
class JobListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kFolderColumn = 1, kStatusColumn = 2, kColumnCount = 3 };

    explicit JobListModel(QObject* parent = nullptr);

    // Appends a row for the path, split as SplitJobPath splits it. The status is "ready".
    void AddJob(const QString& path);
    // Removes the given rows (any order, duplicates allowed); the others keep their order.
    void RemoveRowSet(std::vector<int> rows);

    QString Name(int row) const { return m_rows[std::size_t(row)].name; }
    QString Folder(int row) const { return m_rows[std::size_t(row)].folder; }
    int StatusText(int row) const { return m_rows[std::size_t(row)].statusText; }

    // The conversion pass's place in the list (see JobRows): begin makes the next row current,
    // marks it converting and gives its cells (false at the end of the list); finish writes the
    // outcome into the current row if it is still there.
    void StartPass() { m_passCursor.Start(); }
    bool BeginNextPassRow(QString& name, QString& folder);
    void FinishPassRow(int statusText);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A pass has started converting this row; the view scrolls it into sight.
    void passRowStarted(int row);

private:
    struct Row {
        QString name;
        QString folder;
        int statusText;
    };
    void SetStatus(int row, int statusText);
    void RemoveScatteredRuns(const std::vector<std::pair<int, int>>& runs);

    std::vector<Row> m_rows;
    PassCursor m_passCursor;
};

}  // namespace tarnex
