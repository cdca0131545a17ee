#include "JobListModel.h"

#include <QIcon>
#include <algorithm>

#include "Paths.h"
#include "StringTable.h"
#include "UiText.h"

namespace tarnex {

JobListModel::JobListModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobListModel::AddJob(const QString& path) {
    // Split as tarnex-cli splits, so that both front ends give an archive the same row.
    const JobPath parts = SplitJobPath(ToNativePath(path));
    Row row{FromNativePath(parts.name), FromNativePath(parts.folder), kTextReady};
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

namespace {

// The rows as runs of neighbours [first, last], from the bottom of the list up.
std::vector<std::pair<int, int>> RunsFromBottom(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        if (!runs.empty() && runs.back().first == row + 1) {
            runs.back().first = row;
        } else {
            runs.emplace_back(row, row);
        }
    }
    return runs;
}

}  // namespace

void JobListModel::RemoveRowSet(std::vector<int> rows) {
    const auto runs = RunsFromBottom(std::move(rows));
    // A few runs go one by one, from the bottom up so that the rows still to go keep their
    // indexes. Many scattered rows would cost the views a full pass each: those go at once.
    constexpr std::size_t kRunsRemovedOneByOne = 8;
    if (runs.size() > kRunsRemovedOneByOne) {
        RemoveScatteredRuns(runs);
        return;
    }
    for (const auto& [first, last] : runs) {
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_passCursor.OnRowsRemoved(first, last - first + 1);
        endRemoveRows();
    }
}

void JobListModel::RemoveScatteredRuns(const std::vector<std::pair<int, int>>& runs) {
    emit layoutAboutToBeChanged();
    std::vector<int> newRow(m_rows.size(), 0);
    for (const auto& [first, last] : runs) {
        std::fill(newRow.begin() + first, newRow.begin() + last + 1, -1);
        m_passCursor.OnRowsRemoved(first, last - first + 1);
    }
    std::size_t kept = 0;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (newRow[row] >= 0) {
            newRow[row] = int(kept);
            m_rows[kept++] = std::move(m_rows[row]);
        }
    }
    m_rows.resize(kept);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int row = newRow[std::size_t(index.row())];
        to.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

bool JobListModel::BeginNextPassRow(QString& name, QString& folder) {
    const int row = m_passCursor.Begin(rowCount());
    if (row < 0) {
        return false;
    }
    SetStatus(row, kTextConverting);
    name = Name(row);
    folder = Folder(row);
    emit passRowStarted(row);
    return true;
}

void JobListModel::FinishPassRow(int statusText) {
    if (const int row = m_passCursor.Current(); row >= 0) {
        SetStatus(row, statusText);
    }
    m_passCursor.Finish();
}

void JobListModel::SetStatus(int row, int statusText) {
    m_rows[std::size_t(row)].statusText = statusText;
    const QModelIndex cell = index(row, kStatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case kNameColumn:
                return row.name;
            case kFolderColumn:
                return row.folder;
            case kStatusColumn:
                return Text(row.statusText);
        }
    }
    if (role == Qt::DecorationRole && index.column() == kNameColumn) {
        return JobIcon();
    }
    return {};
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static constexpr int kHeaders[kColumnCount] = {kTextColumnName, kTextColumnFolder,
                                                   kTextColumnStatus};
    return section >= 0 && section < kColumnCount ? Text(kHeaders[section]) : QVariant{};
}

}  // namespace tarnex
