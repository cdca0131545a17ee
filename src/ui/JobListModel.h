#pragma once

#include <QAbstractTableModel>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/PassChannel.h"

namespace tarnex {

// The job list: one row per archive with its file name, folder and status. A new row always
// goes to the end; the user may sort the rows between passes, and a pass then takes them in the
// order shown. The status is kept as a text number and loaded from the string table when shown.
// Every row has an id that no other row ever gets, growing down the list, by which a conversion
// pass refers to it: a row deleted meanwhile simply has no updates. Sorting gives the rows new
// ids in their new order, which is why no pass may run meanwhile.
class JobListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kFolderColumn = 1, kStatusColumn = 2, kColumnCount = 3 };

    explicit JobListModel(QObject* parent = nullptr);

    // Appends a row for the path (the file system's bytes), split as splitJobPath splits it, with
    // the status "ready"; true. A path that already stands in a row adds nothing: false.
    bool addJob(const std::string& path);
    // The row whose path is `path`, or -1.
    int rowOfPath(const std::string& path) const;
    // The row will be converted by a pass that takes unconverted rows only.
    void markUnconverted(int row);
    // Removes the given rows (any order, duplicates allowed); the others keep their order.
    void removeRowSet(std::vector<int> rows);

    // The name and folder as shown; the path as the file system spells it.
    QString name(int row) const;
    QString folder(int row) const;
    std::string path(int row) const;
    QString explanation(int row) const;
    // The explanation on one line, its reasons and warnings joined as the language joins clauses
    // ("；" after Chinese): for the details line and the headless report.
    QString explanationLine(int row) const;
    JobStatus rowStatus(int row) const { return m_rows[std::size_t(row)].status; }
    // A finished row whose outcome is not a clean success: failed, or done with warnings.
    bool isFailed(int row) const;
    bool hasWarnings(int row) const;

    // Which rows a pass converts: every row (the Start button), those not converted since
    // they were added (a drop), so that descriptors of other rows are left as they are, or the
    // rows chosen for it (the list's Convert selected). From the widest to the narrowest.
    enum class PassScope { kAllRows, kUnconvertedRows, kChosenRows };
    // The next pass over chosen rows takes these; a pass over unconverted rows takes them too.
    void chooseRows(const std::vector<int>& rows);
    // Prepares a pass: every row it will convert shows "ready" again, so that no row shows the
    // outcome of an earlier pass for a descriptor that may no longer be there. A `continuing`
    // pass follows the last one at once, to serve a request made while it ran: its progress
    // goes on from the last one's, so the summary counts the rows both converted.
    void beginPass(PassScope scope, bool continuing = false);
    // Where the pass stands: rows finished, rows it takes in all, and how many of the finished
    // ones failed. Rows added during a pass belong to it.
    struct PassProgress {
        int finished = 0;
        int total = 0;
        int failed = 0;
    };
    PassProgress progress() const { return m_progress; }

    // For a conversion pass: up to `count` rows after the row of id `lastId` (0: from the top).
    // With PassScope::kUnconvertedRows only rows not yet converted are given.
    std::vector<PassRow> rowsAfter(std::uint64_t lastId, std::size_t count) const;
    // Shows the pass's updates in the rows that are still there: a begun row shows "converting",
    // a finished one its outcome. The views learn of it at the next flushRowChanges, so that
    // they repaint at display rate, not once per row.
    void applyRowUpdates(const std::vector<RowUpdate>& updates);
    void flushRowChanges();
    // The pass has ended: rows added from now on belong to no pass.
    void endPass();
    bool passRunning() const { return m_passRunning; }

    // Orders the rows by a column, keeping the order of rows that compare equal: names and
    // folders as shown, in the user's language's order; statuses with failures first, then
    // successes with warnings, rows not converted, and clean successes last. Nothing while a
    // pass runs (false).
    bool sortRows(int column, Qt::SortOrder order);
    void sort(int column, Qt::SortOrder order) override { sortRows(column, order); }

    // The palette of the list that shows the rows, whose base the status marks must be read on.
    void setMarkPalette(const QPalette& palette);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A pass has started converting this row; the view scrolls it into sight.
    void passRowStarted(int row);
    // A pass's progress has changed, or a pass has ended; at display rate.
    void passProgressed();
    // These rows (their ids, in order) are about to go.
    void rowsDropped(const std::vector<std::uint64_t>& ids);

private:
    // Name and folder are kept as the file system's bytes, which need not be UTF-8 (names
    // copied from Chinese Windows machines are often GBK); they are decoded only to be shown.
    struct Row {
        std::uint64_t id;
        JobPath jobPath;
        JobStatus status;
        std::string explanation;  // the tooltip: a failure's reason or a manifest's warnings
        bool converted = false;   // a pass has given it an outcome since it was added
        bool inPass = false;      // the running pass takes it
        bool doneInPass = false;  // and has given it its outcome
        bool chosen = false;      // for the next pass over chosen rows
    };
    // The row holding that id, or -1 when it is gone.
    int rowOfId(std::uint64_t id) const;
    void removeScatteredRuns(const std::vector<std::pair<int, int>>& runs);
    // Bookkeeping for a row about to go: its path may be added again, its pass counts drop it.
    void forgetRow(const Row& row);
    void countFinished(Row& row);
    // Where a row's status stands in the status column's order.
    int statusRank(int row) const;

    std::vector<Row> m_rows;
    std::uint64_t m_lastId = 0;
    std::unordered_map<std::string, std::uint64_t> m_idOfPath;
    PassScope m_scope = PassScope::kAllRows;
    bool m_passRunning = false;
    PassProgress m_progress;
    // Rows whose status changed since the last flush, and the row a pass began last.
    int m_firstChanged = -1;
    int m_lastChanged = -1;
    int m_lastBegun = -1;
    QPalette m_markPalette;
};

}  // namespace tarnex
