/*
 * Keeps the rows in one vector whose ids rise from top to bottom, with a map from each joined path
 * to its row's id. A pass drives it in order: beginPass marks the rows it takes, rowsAfter hands
 * them out by id, applyRowUpdates gathers results, flushRowChanges reports them in one batch, and
 * endPass closes it. Additions, removals and updates keep m_progress matched to the rows the pass
 * takes.
 */
#include "ui/JobListModel.h"

#include <QIcon>
#include <algorithm>

#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace tarnex {

JobListModel::JobListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Only the active Base colour is compared. A palette with the same base leaves the marks alone; a
// new one repaints just the status column's marks and colours.
void JobListModel::setMarkPalette(const QPalette& palette) {
    if (palette.color(QPalette::Active, QPalette::Base) ==
        m_markPalette.color(QPalette::Active, QPalette::Base)) {
        return;
    }
    m_markPalette = palette;
    if (!m_rows.empty()) {
        emit dataChanged(index(0, kStatusColumn), index(rowCount() - 1, kStatusColumn),
                         {Qt::DecorationRole, Qt::ForegroundRole});
    }
}

// isFailed and hasWarnings are tested before the status itself, so they outrank it. Any status
// other than converting or done ranks as waiting.
int JobListModel::statusRank(int row) const {
    // The order a sort by status gives, failures first and clean successes last.
    enum Rank { kFailedRank, kWarningsRank, kConvertingRank, kWaitingRank, kDoneRank };
    if (isFailed(row)) {
        return kFailedRank;
    }
    if (hasWarnings(row)) {
        return kWarningsRank;
    }
    switch (m_rows[std::size_t(row)].status) {
        case JobStatus::kConverting:
            return kConvertingRank;
        case JobStatus::kDone:
            return kDoneRank;
        default:
            return kWaitingRank;
    }
}

// Sorts a list of row indexes rather than the rows, then moves the rows once. Descending order
// swaps the comparison's arguments instead of reversing its result, so under the stable sort equal
// rows keep their order in both directions.
bool JobListModel::sortRows(int column, Qt::SortOrder order) {
    if (m_passRunning || column < 0 || column >= kColumnCount) {
        return false;
    }
    const std::size_t count = m_rows.size();
    // What each row is compared by, worked out once.
    std::vector<QString> texts(column == kStatusColumn ? 0 : count);
    std::vector<int> ranks(column == kStatusColumn ? count : 0);
    for (std::size_t row = 0; row < count; ++row) {
        if (column == kStatusColumn) {
            ranks[row] = statusRank(int(row));
        } else {
            texts[row] = column == kNameColumn ? name(int(row)) : folder(int(row));
        }
    }
    const auto before = [&](std::size_t a, std::size_t b) {
        if (column == kStatusColumn) {
            return ranks[a] < ranks[b];
        }
        return QString::localeAwareCompare(texts[a], texts[b]) < 0;
    };
    std::vector<std::size_t> sorted(count);
    for (std::size_t row = 0; row < count; ++row) {
        sorted[row] = row;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return order == Qt::AscendingOrder ? before(a, b) : before(b, a);
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(count);
    std::vector<Row> rows;
    rows.reserve(count);
    // newRow maps each old row to its new place: sorted {2, 0, 1} gives newRow[2] = 0, newRow[0] =
    // 1 and newRow[1] = 2. The persistent indexes are then moved by it.
    for (const std::size_t from : sorted) {
        newRow[from] = int(rows.size());
        Row row = std::move(m_rows[from]);
        // Ids grow down the list: the rows take fresh ones in their new order.
        row.id = ++m_lastId;
        // The path map must follow the new ids, or rowOfPath would look up an id no row holds any
        // more and return -1.
        m_idOfPath[joinPath(row.jobPath.folder, row.jobPath.name)] = row.id;
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        to.append(createIndex(newRow[std::size_t(index.row())], index.column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

bool JobListModel::addJob(const std::string& path) {
    // Split as tarnex-cli splits, so that both front ends give an archive the same row.
    JobPath parts = splitJobPath(path);
    // Keyed by the path as the row joins it back, so "/j//a.jar" and "/j/a.jar" meet.
    std::string joined = joinPath(parts.folder, parts.name);
    if (m_idOfPath.contains(joined)) {
        return false;
    }
    Row row{++m_lastId, {std::move(parts.name), std::move(parts.folder)}, JobStatus::kReady, {}};
    // A row added while a pass runs is converted by it: the pass reads the list to its end.
    row.inPass = m_passRunning;
    m_progress.total += m_passRunning ? 1 : 0;
    m_idOfPath.emplace(std::move(joined), row.id);
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return true;
}

int JobListModel::rowOfPath(const std::string& path) const {
    const JobPath parts = splitJobPath(path);
    const auto found = m_idOfPath.find(joinPath(parts.folder, parts.name));
    return found == m_idOfPath.end() ? -1 : rowOfId(found->second);
}

// Each row must be a valid index, since no range check is made. Marking the row unconverted also
// brings it into a running pass.
void JobListModel::chooseRows(const std::vector<int>& rows) {
    for (const int row : rows) {
        m_rows[std::size_t(row)].chosen = true;
        markUnconverted(row);
    }
}

// Outside a pass only the converted flag changes. During one, a row the pass did not take joins it
// and adds one to its total, only once, since inPass then stays set.
void JobListModel::markUnconverted(int row) {
    Row& r = m_rows[std::size_t(row)];
    r.converted = false;
    if (m_passRunning && !r.inPass) {
        r.inPass = true;
        ++m_progress.total;
    }
}

bool JobListModel::isFailed(int row) const {
    const Row& r = m_rows[std::size_t(row)];
    return r.converted && r.status != JobStatus::kDone && r.status != JobStatus::kConverting &&
           r.status != JobStatus::kReady;
}

bool JobListModel::hasWarnings(int row) const {
    const Row& r = m_rows[std::size_t(row)];
    return r.converted && r.status == JobStatus::kDone && !r.explanation.empty();
}

// A row enters under kAllRows, under kUnconvertedRows when not yet converted, and under any scope
// when chooseRows flagged it. The chosen flags are cleared on every row either way.
void JobListModel::beginPass(PassScope scope, bool continuing) {
    m_scope = scope;
    m_passRunning = true;
    if (!continuing) {
        m_progress = {};
    }
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const bool entering = scope == PassScope::kAllRows ||
                              (scope == PassScope::kUnconvertedRows && !row.converted) ||
                              row.chosen;
        row.chosen = false;
        if (continuing && !entering) {
            continue;  // what the last pass counted for it stays counted
        }
        // Example: the last pass finished 4 of 4 with 1 failure, and the failed row enters again.
        // Finished drops to 3 and failed to 0, while total stays 4 because the row was already
        // counted there.
        if (continuing && row.inPass && row.doneInPass) {
            // Counted by the last pass, counted again once this one converts it.
            --m_progress.finished;
            m_progress.failed -= row.status != JobStatus::kDone ? 1 : 0;
        } else if (entering) {
            ++m_progress.total;
        }
        row.inPass = entering;
        row.doneInPass = false;
        if (!row.inPass) {
            continue;
        }
        // Only rows whose status or explanation actually changes widen the span. The single
        // dataChanged below covers first through last, unchanged rows between them included.
        if (row.status != JobStatus::kReady || !row.explanation.empty()) {
            row.status = JobStatus::kReady;
            row.explanation.clear();
            first = first < 0 ? int(i) : first;
            last = int(i);
        }
    }
    if (first >= 0) {
        emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
    }
}

QString JobListModel::name(int row) const {
    return fromNativePath(m_rows[std::size_t(row)].jobPath.name);
}

QString JobListModel::folder(int row) const {
    return fromNativePath(m_rows[std::size_t(row)].jobPath.folder);
}

QString JobListModel::explanation(int row) const {
    return QString::fromStdString(m_rows[std::size_t(row)].explanation);
}

// Each line break becomes the catalogue's clause separator, so a two-line explanation reads as two
// clauses on one line.
QString JobListModel::explanationLine(int row) const {
    return explanation(row).replace(u'\n', text(kTextClauseSeparator));
}

std::string JobListModel::path(int row) const {
    const JobPath& jobPath = m_rows[std::size_t(row)].jobPath;
    return joinPath(jobPath.folder, jobPath.name);
}

namespace {

// The rows as runs of neighbours [first, last], from the bottom of the list up.
std::vector<std::pair<int, int>> runsFromBottom(std::vector<int> rows) {
    // Example: rows {3, 1, 2, 2, 7} sort to {7, 3, 2, 1} and give the runs (7, 7) then (1, 3).
    // Each pair holds its run's lowest row first.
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

void JobListModel::removeRowSet(std::vector<int> rows) {
    const auto runs = runsFromBottom(std::move(rows));
    // Pending changes are flushed first, while the rows they name still stand at the same indexes.
    flushRowChanges();
    std::vector<std::uint64_t> ids;
    // Walking the runs backwards goes from the top of the list down, so the ids come out in list
    // order.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (int row = run->first; row <= run->second; ++row) {
            ids.push_back(m_rows[std::size_t(row)].id);
        }
    }
    emit rowsDropped(ids);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        for (int row = run->first; row <= run->second; ++row) {
            forgetRow(m_rows[std::size_t(row)]);
        }
    }
    // A few runs go one by one, from the bottom up so that the rows still to go keep their
    // indexes. Many scattered rows would cost the views a full pass each: those go at once.
    constexpr std::size_t kRunsRemovedOneByOne = 8;
    if (runs.size() > kRunsRemovedOneByOne) {
        removeScatteredRuns(runs);
        return;
    }
    for (const auto& [first, last] : runs) {
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
}

// Undoes what the row added to the pass: its share of total, and of finished and failed when the
// pass had already finished it.
void JobListModel::forgetRow(const Row& row) {
    m_idOfPath.erase(joinPath(row.jobPath.folder, row.jobPath.name));
    if (row.inPass) {
        --m_progress.total;
        if (row.doneInPass) {
            --m_progress.finished;
            m_progress.failed -= row.status != JobStatus::kDone ? 1 : 0;
        }
    }
}

// Every row to go is marked -1; the rest move down in order and record where each landed. Example:
// removing rows 1 and 3 of five gives newRow {0, -1, 1, -1, 2}, and persistent indexes on removed
// rows become invalid.
void JobListModel::removeScatteredRuns(const std::vector<std::pair<int, int>>& runs) {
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

// A binary search, which holds because ids rise down the list. addJob appends the largest id,
// sortRows renumbers in the new order, and removal keeps the order.
int JobListModel::rowOfId(std::uint64_t id) const {
    const auto at =
        std::lower_bound(m_rows.begin(), m_rows.end(), id,
                         [](const Row& row, std::uint64_t wanted) { return row.id < wanted; });
    return at != m_rows.end() && at->id == id ? int(at - m_rows.begin()) : -1;
}

// upper_bound finds the first row with an id above lastId, so the walk resumes even when that row
// was deleted meanwhile. lastId 0 starts at the top because ids begin at 1. A row is given when
// the pass took it, or any row under kAllRows.
std::vector<PassRow> JobListModel::rowsAfter(std::uint64_t lastId, std::size_t count) const {
    auto at = std::upper_bound(m_rows.begin(), m_rows.end(), lastId,
                               [](std::uint64_t last, const Row& row) { return last < row.id; });
    std::vector<PassRow> rows;
    for (; at != m_rows.end() && rows.size() < count; ++at) {
        if (at->inPass || m_scope == PassScope::kAllRows) {
            rows.push_back({at->id, at->jobPath});
        }
    }
    return rows;
}

// Updates are only gathered here: the span of changed rows and the last row begun wait for the
// next flushRowChanges. A converting update changes only status and explanation, while any other
// status counts the row as finished.
void JobListModel::applyRowUpdates(const std::vector<RowUpdate>& updates) {
    for (const RowUpdate& item : updates) {
        const int row = rowOfId(item.id);
        if (row < 0) {
            continue;  // deleted while its archive converted
        }
        const bool begun = item.status == JobStatus::kConverting;
        Row& changed = m_rows[std::size_t(row)];
        changed.status = item.status;
        changed.explanation = item.explanation;
        if (!begun) {
            countFinished(changed);
        }
        m_firstChanged = m_firstChanged < 0 ? row : std::min(m_firstChanged, row);
        m_lastChanged = std::max(m_lastChanged, row);
        if (begun) {
            m_lastBegun = row;
        }
    }
}

void JobListModel::countFinished(Row& row) {
    // A row converted twice in one pass (dropped again meanwhile) counts once.
    if (row.inPass && !row.doneInPass) {
        ++m_progress.finished;
        m_progress.failed += row.status != JobStatus::kDone ? 1 : 0;
        row.doneInPass = true;
    }
    row.converted = true;
}

// One dataChanged covers the whole span from the first to the last changed row, whatever lies
// between. passProgressed goes out only while a pass runs and something changed. The marks are
// then reset for the next batch.
void JobListModel::flushRowChanges() {
    if (m_firstChanged >= 0) {
        emit dataChanged(
            index(m_firstChanged, 0), index(m_lastChanged, kColumnCount - 1),
            {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, Qt::ForegroundRole});
    }
    if (m_lastBegun >= 0) {
        emit passRowStarted(m_lastBegun);
    }
    if (m_passRunning && m_firstChanged >= 0) {
        emit passProgressed();
    }
    m_firstChanged = m_lastChanged = m_lastBegun = -1;
}

// This last passProgressed lets listeners read the final counts with passRunning already false.
void JobListModel::endPass() {
    m_passRunning = false;
    emit passProgressed();
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// A row with an explanation gives its tooltip on every column. The status column's mark and colour
// show failure before warnings.
QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case kNameColumn:
                return fromNativePath(row.jobPath.name);
            case kFolderColumn:
                return fromNativePath(row.jobPath.folder);
            case kStatusColumn:
                return text(row.status);
        }
    }
    if (role == Qt::ToolTipRole && !row.explanation.empty()) {
        return literalTooltip(QString::fromStdString(row.explanation));
    }
    if (role == Qt::DecorationRole && index.column() == kNameColumn) {
        return jobIcon();
    }
    if (index.column() == kStatusColumn &&
        (role == Qt::DecorationRole || role == Qt::ForegroundRole)) {
        return statusMark(isFailed(index.row())      ? RowMark::kFailed
                          : hasWarnings(index.row()) ? RowMark::kWarnings
                                                     : RowMark::kNone,
                          role, m_markPalette);
    }
    return {};
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        return int(Qt::AscendingOrder);  // a first click puts failures and A first
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static constexpr int kHeaders[kColumnCount] = {kTextColumnName, kTextColumnFolder,
                                                   kTextColumnStatus};
    return section >= 0 && section < kColumnCount ? text(kHeaders[section]) : QVariant{};
}

}  // namespace tarnex
