#include "JobListModel.h"

#include <QIcon>
#include <algorithm>

#include "Paths.h"
#include "StringTable.h"
#include "UiText.h"

namespace tarnex {

JobListModel::JobListModel(QObject* parent) : QAbstractTableModel(parent) {}

void JobListModel::AddJob(const std::string& path) {
    // Split as tarnex-cli splits, so that both front ends give an archive the same row.
    JobPath parts = SplitJobPath(path);
    Row row{++m_lastId, {std::move(parts.name), std::move(parts.folder)}, kTextReady, {}};
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

QString JobListModel::Name(int row) const {
    return FromNativePath(m_rows[std::size_t(row)].cells.name);
}

QString JobListModel::Folder(int row) const {
    return FromNativePath(m_rows[std::size_t(row)].cells.folder);
}

QString JobListModel::Explanation(int row) const {
    return QString::fromStdString(m_rows[std::size_t(row)].explanation);
}

std::string JobListModel::Path(int row) const {
    const JobCells& cells = m_rows[std::size_t(row)].cells;
    return JoinPath(cells.folder, cells.name);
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
    FlushRowChanges();
    std::vector<std::uint64_t> ids;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (int row = run->first; row <= run->second; ++row) {
            ids.push_back(m_rows[std::size_t(row)].id);
        }
    }
    emit rowsDropped(ids);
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
        endRemoveRows();
    }
}

void JobListModel::RemoveScatteredRuns(const std::vector<std::pair<int, int>>& runs) {
    emit layoutAboutToBeChanged();
    std::vector<int> newRow(m_rows.size(), 0);
    for (const auto& [first, last] : runs) {
        std::fill(newRow.begin() + first, newRow.begin() + last + 1, -1);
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

int JobListModel::RowOfId(std::uint64_t id) const {
    const auto at =
        std::lower_bound(m_rows.begin(), m_rows.end(), id,
                         [](const Row& row, std::uint64_t wanted) { return row.id < wanted; });
    return at != m_rows.end() && at->id == id ? int(at - m_rows.begin()) : -1;
}

std::vector<PassRow> JobListModel::RowsAfter(std::uint64_t lastId, std::size_t count) const {
    auto at = std::upper_bound(m_rows.begin(), m_rows.end(), lastId,
                               [](std::uint64_t last, const Row& row) { return last < row.id; });
    std::vector<PassRow> rows;
    for (; at != m_rows.end() && rows.size() < count; ++at) {
        rows.push_back({at->id, at->cells});
    }
    return rows;
}

void JobListModel::ApplyRowNews(const std::vector<RowNews>& news) {
    for (const RowNews& item : news) {
        const int row = RowOfId(item.id);
        if (row < 0) {
            continue;  // deleted while its archive converted
        }
        const bool begun = item.statusText == 0;
        m_rows[std::size_t(row)].statusText = begun ? int(kTextConverting) : item.statusText;
        m_rows[std::size_t(row)].explanation = item.explanation;
        m_firstChanged = m_firstChanged < 0 ? row : std::min(m_firstChanged, row);
        m_lastChanged = std::max(m_lastChanged, row);
        if (begun) {
            m_lastBegun = row;
        }
    }
}

void JobListModel::FlushRowChanges() {
    if (m_firstChanged >= 0) {
        emit dataChanged(index(m_firstChanged, 0), index(m_lastChanged, kColumnCount - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
    if (m_lastBegun >= 0) {
        emit passRowStarted(m_lastBegun);
    }
    m_firstChanged = m_lastChanged = m_lastBegun = -1;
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
                return FromNativePath(row.cells.name);
            case kFolderColumn:
                return FromNativePath(row.cells.folder);
            case kStatusColumn:
                return Text(row.statusText);
        }
    }
    if (role == Qt::ToolTipRole && !row.explanation.empty()) {
        return QString::fromStdString(row.explanation);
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
