#include "ui/JobListView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/SelectedRows.h"
#include "ui/UiText.h"

namespace tarnex {
namespace {

// The name column takes at most this share of the list's width, however long the names.
constexpr int kNameSharePercent = 45;
// Rows the list shows at the window's smallest.
constexpr int kLeastRowsShown = 3;
// A row's height beyond its text or picture, for the cell's margins, in pixels.
constexpr int kRowMarginPixels = 6;
// Room beside a cell's text for its margins and a little air, in average characters.
constexpr int kCellPaddingCharacters = 4;

// The widest text the status column shows.
int widestStatus(const QFontMetrics& metrics) {
    int widest = 0;
    for (const JobStatus status :
         {JobStatus::kReady, JobStatus::kConverting, JobStatus::kDone, JobStatus::kInvalidJar,
          JobStatus::kCannotOpen, JobStatus::kCannotWrite}) {
        widest = std::max(widest, metrics.horizontalAdvance(text(status)));
    }
    return widest;
}

// Draws the list's cells as usual; a name or folder cut short by its column shows its whole
// text in the tooltip, over the row's explanation when it has one.
class CutShortTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event && event->type() == QEvent::ToolTip && index.isValid() &&
            index.column() != JobListModel::kStatusColumn &&
            sizeHint(option, index).width() > option.rect.width()) {
            QString tip = index.data(Qt::DisplayRole).toString();
            if (const auto* rows = qobject_cast<const JobListModel*>(index.model())) {
                if (const QString more = rows->explanation(index.row()); !more.isEmpty()) {
                    tip += u'\n' + more;
                }
            }
            QToolTip::showText(event->globalPos(), literalTooltip(tip), view->viewport(),
                               option.rect);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

}  // namespace

JobListView::JobListView(JobListModel* model, QWidget* window) : QTreeView(window), m_model(model) {
    setObjectName(QStringLiteral("jobList"));
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setIconSize(QSize(kRowPicturePixels, kRowPicturePixels));
    setItemDelegate(new CutShortTextTips(this));
    QHeaderView* columns = header();
    // A click on a header sorts the rows by that column, the next pass then going down them in
    // that order; another click turns the order round. The arrow shows only while the rows are
    // in that order: a row added at the end puts it away.
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                if (column >= 0 && !m_clearingSortIndicator && !m_model->sortRows(column, order)) {
                    clearSortIndicator();
                }
            });
    columns->setSectionsMovable(false);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics windowFont = window->fontMetrics();
    columns->setMinimumSectionSize(windowFont.horizontalAdvance(QStringLiteral("MMM")));
    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_fittingColumns && column >= 0 && column < int(m_sizedByHand.size())) {
            m_sizedByHand[std::size_t(column)] = true;
            fitColumnsSoon();
        }
    });
    m_model->setMarkPalette(palette());
    // At its smallest the list shows every column's header and a few rows.
    int headersWidth = 0;
    for (int column = 0; column < JobListModel::kColumnCount; ++column) {
        headersWidth += columns->sectionSizeHint(column);
    }
    const int rowHeight = std::max(windowFont.height(), iconSize().height()) + kRowMarginPixels;
    const int frame = 2 * frameWidth();
    setMinimumSize(headersWidth + frame + verticalScrollBar()->sizeHint().width(),
                   columns->sizeHint().height() + kLeastRowsShown * rowHeight + frame +
                       horizontalScrollBar()->sizeHint().height());

    connect(m_model, &JobListModel::passRowStarted, this, &JobListView::followPass);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolled by the user: follow again only once the converting row is back in sight.
        if (!m_scrollingToPass && m_passRow >= 0) {
            m_followPass = rowInSight(m_passRow);
        }
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                measureNames(first, last);
                clearSortIndicator();
            });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_longestName = 0;
        measureNames(0, m_model->rowCount() - 1);
    });
}

void JobListView::selectRows(const std::vector<int>& rows) {
    QItemSelectionModel* selection = selectionModel();
    selection->clearSelection();
    for (const int row : rows) {
        selection->select(m_model->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!rows.empty()) {
        const QModelIndex last = m_model->index(rows.back(), 0);
        selection->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        scrollTo(last);
    }
}

std::vector<int> JobListView::selectedRows() const {
    return tarnex::selectedRows(*selectionModel());
}

QByteArray JobListView::headerState() const {
    return header()->saveState();
}

void JobListView::restoreColumns(const QByteArray& headerState, const SizedByHand& sizedByHand) {
    if (!headerState.isEmpty()) {
        m_fittingColumns = true;
        m_clearingSortIndicator = true;
        header()->restoreState(headerState);
        m_clearingSortIndicator = false;
        m_fittingColumns = false;
        // The list starts empty: no order is shown for rows not there yet.
        clearSortIndicator();
    }
    m_sizedByHand = sizedByHand;
}

void JobListView::resizeEvent(QResizeEvent* event) {
    // The viewport's size: the room the columns share.
    QTreeView::resizeEvent(event);
    fitColumnsSoon();
}

void JobListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Light or dark, the status marks stay readable on the list's base.
        m_model->setMarkPalette(palette());
    }
}

void JobListView::measureNames(int first, int last) {
    const QFontMetrics metrics = fontMetrics();
    int longest = m_longestName;
    for (int row = first; row <= last; ++row) {
        longest = std::max(longest, metrics.horizontalAdvance(m_model->name(row)));
    }
    if (longest != m_longestName) {
        m_longestName = longest;
        fitColumnsSoon();
    }
}

void JobListView::fitColumnsSoon() {
    // Thousands of rows added at once, or a run of resize events, fit the columns once.
    if (!std::exchange(m_fitQueued, true)) {
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitColumns();
        });
    }
}

void JobListView::fitColumns() {
    QHeaderView* columns = header();
    const int room = viewport()->width();
    const int nameLeast = columns->sectionSizeHint(JobListModel::kNameColumn);
    const int folderLeast = columns->sectionSizeHint(JobListModel::kFolderColumn);
    const int statusLeast = columns->sectionSizeHint(JobListModel::kStatusColumn);
    // The icon, the cell's margins and a little air beside the text.
    const int namePadding =
        iconSize().width() + kCellPaddingCharacters * fontMetrics().averageCharWidth();
    int name = m_sizedByHand[JobListModel::kNameColumn]
                   ? columns->sectionSize(JobListModel::kNameColumn)
                   : std::min(m_longestName + namePadding, room * kNameSharePercent / 100);
    int status = m_sizedByHand[JobListModel::kStatusColumn]
                     ? columns->sectionSize(JobListModel::kStatusColumn)
                     : std::max(statusLeast, widestStatus(fontMetrics()) + namePadding);
    name = std::max(name, nameLeast);
    // Too narrow for what the columns want: the name, then the status give way, down to their
    // headers, so that every header stays in sight.
    const int over = name + folderLeast + status - room;
    if (over > 0) {
        const int fromName = std::min(over, name - nameLeast);
        name -= fromName;
        status = std::max(statusLeast, status - (over - fromName));
    }
    const int folder = std::max(folderLeast, room - name - status);
    m_fittingColumns = true;
    columns->resizeSection(JobListModel::kNameColumn, name);
    columns->resizeSection(JobListModel::kFolderColumn, folder);
    columns->resizeSection(JobListModel::kStatusColumn, status);
    m_fittingColumns = false;
}

void JobListView::clearSortIndicator() {
    QHeaderView* columns = header();
    if (columns->sortIndicatorSection() >= 0 &&
        columns->sortIndicatorSection() < columns->count()) {
        m_clearingSortIndicator = true;
        columns->setSortIndicator(-1, Qt::AscendingOrder);
        m_clearingSortIndicator = false;
    }
}

bool JobListView::rowInSight(int row) const {
    const QRect rect = visualRect(m_model->index(row, 0));
    return rect.isValid() && viewport()->rect().intersects(rect);
}

void JobListView::followPass(int row) {
    m_passRow = row;
    if (m_followPass) {
        m_scrollingToPass = true;
        scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
        m_scrollingToPass = false;
    }
}

}  // namespace tarnex
