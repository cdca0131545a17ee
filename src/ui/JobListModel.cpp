#include "JobListModel.h"

#include <QIcon>
#include <algorithm>

#include "StringTable.h"
#include "UiText.h"

namespace tarnex {

JobListModel::JobListModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobListModel::AddJob(const QString& path) {
    Row row{{}, {}, kTextReady};
    const qsizetype last = path.lastIndexOf(u'/');
    if (last >= 0) {
        row.folder = path.left(last);
        row.name = path.mid(last + 1);
    }
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void JobListModel::RemoveRowSet(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, one run of neighbouring rows at a time, so that the indexes still to
    // be removed stay valid.
    auto end = rows.rbegin();
    while (end != rows.rend()) {
        auto begin = end;
        while (std::next(begin) != rows.rend() && *std::next(begin) == *begin - 1) {
            ++begin;
        }
        const int first = *begin;
        const int last = *end;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_passCursor.OnRowsRemoved(first, last - first + 1);
        endRemoveRows();
        end = std::next(begin);
    }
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
