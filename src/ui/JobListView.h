#pragma once

#include <QByteArray>
#include <QTreeView>
#include <array>
#include <vector>

#include "ui/JobListModel.h"

namespace tarnex {

// The job list as the main window shows it: three columns fitted to the room and the names,
// sorted by a click on their header, a selection of whole rows, and a view that follows the
// row a pass is converting until the user scrolls it out of sight.
class JobListView : public QTreeView {
    Q_OBJECT
public:
    // Which columns the user has sized by hand, one flag a column.
    using SizedByHand = std::array<bool, JobListModel::kColumnCount>;

    // Measured in the window's font, as the rest of the window's layout is.
    JobListView(JobListModel* model, QWidget* window);

    // Selects exactly these rows, the last one current and scrolled into sight.
    void selectRows(const std::vector<int>& rows);
    // The rows that have a selected cell, in ascending order.
    std::vector<int> selectedRows() const;

    // The next pass is followed from its first row, wherever the user scrolled before.
    void followNextPass() { m_followPass = true; }

    // The columns as the settings keep them: the header's own record, and the columns the user
    // sized by hand.
    QByteArray headerState() const;
    const SizedByHand& sizedByHand() const { return m_sizedByHand; }
    void restoreColumns(const QByteArray& headerState, const SizedByHand& sizedByHand);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Gives the folder column the room the others leave, the name column its longest name up
    // to a share of the width, and every column at least its header.
    void fitColumns();
    void fitColumnsSoon();
    void measureNames(int first, int last);
    void clearSortIndicator();
    void followPass(int row);
    bool rowInSight(int row) const;

    JobListModel* m_model;
    // The widest name shown so far, in pixels, and which columns the user has sized by hand
    // (those keep their width; the folder column always takes the room left).
    int m_longestName = 0;
    SizedByHand m_sizedByHand{};
    bool m_fittingColumns = false;
    bool m_fitQueued = false;
    bool m_clearingSortIndicator = false;
    // The list follows the pass until the user scrolls the converting row out of sight.
    bool m_followPass = true;
    bool m_scrollingToPass = false;
    int m_passRow = -1;
};

}  // namespace tarnex
