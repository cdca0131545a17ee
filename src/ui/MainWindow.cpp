#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/files/FileAttributes.h"
#include "core/files/FixedPaths.h"
#include "core/files/FolderScan.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "ui/AboutDialog.h"
#include "ui/ArchiveFileDialog.h"
#include "ui/ConversionRunner.h"
#include "ui/DialogAnswers.h"
#include "ui/DropBox.h"
#include "ui/FolderPicker.h"
#include "ui/JobListModel.h"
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

bool hasOpenDialog() {
    return QApplication::activeModalWidget() != nullptr;
}

// The window's own settings (size, column widths, the folder last used), in a file of their own
// beside the drop box's position file, which keeps its fixed 8-byte form.
QString settingsFilePath() {
    std::string path = positionFilePath();
    path.resize(path.rfind('/') + 1);
    return fromNativePath(path + "window.conf");
}

QSettings windowSettings() {
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

// The average width of a letter as dialog units measure it: the 52 Latin letters' width over
// 52, rounded. The font's own average (QFontMetrics::averageCharWidth) is that of a full-width
// character in a CJK font, which a Chinese locale makes the UI font: the buttons would then
// ask for twice their room and, at a scale of 2, more than the screen.
int averageLetterWidth(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return std::max(1, (letters / 26 + 1) / 2);
}

// Lengths in the window's font: quarters of an average character across, eighths of a line
// down. The window keeps the proportions it always had whatever the font.
struct FontSteps {
    explicit FontSteps(const QFontMetrics& metrics)
        : across(averageLetterWidth(metrics)), down(metrics.height()) {}
    int x(int quarters) const { return quarters * across / 4; }
    int y(int eighths) const { return eighths * down / 8; }
    int across;
    int down;
};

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

// A path as a file:// URI with every byte but the unreserved ones and "/" percent-encoded, so
// that it names the file whatever its bytes, UTF-8 or not.
QByteArray fileUri(const std::string& path) {
    const QByteArray bytes(path.empty() ? "/" : path.c_str());
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/");
}

// A folder as a file:// URL that keeps the name's own bytes, UTF-8 or not.
QUrl folderUrl(const std::string& folder) {
    return QUrl(QString::fromLatin1(fileUri(folder)), QUrl::StrictMode);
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

MainWindow::MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent)
    : QWidget(parent, Qt::Window),
      openFolderUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_dropBoxPosition(dropBoxPosition),
      m_icon(appIcon()) {
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(text(kTextMainTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    buildControls();
    m_runner = new ConversionRunner(m_jobModel, this);
    connect(m_runner, &ConversionRunner::passEnded, this, &MainWindow::onPassEnded);
    connect(m_runner, &ConversionRunner::passStopped, this, &MainWindow::passStopped);
    connect(m_runner, &ConversionRunner::runningChanged, this, [this](bool running) {
        button(kStartButton)->setText(text(running ? kTextStopPass : kTextStart));
        // Sorting renumbers the rows the pass refers to: it waits for the pass to end.
        m_jobList->header()->setSectionsClickable(!running);
    });
    restoreSettings();
}

MainWindow::~MainWindow() {
    // The pass reaches the list through this window: it must be over before anything goes.
    m_runner->stopAndWait();
}

QPushButton* MainWindow::addButton(Button which, const QString& text) {
    auto* button = new QPushButton(text, this);
    // Enter must never press a button of this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    m_buttons[std::size_t(which)] = button;
    return button;
}

void MainWindow::buildControls() {
    const FontSteps steps(fontMetrics());

    m_bannerFrame = new QFrame(this);
    m_bannerFrame->setObjectName(QStringLiteral("bannerFrame"));
    m_bannerFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_bannerFrame->setFixedHeight(steps.y(40));
    // Whatever width the banner's page asks for, the strip takes the width the window has and
    // clips the page: a page must never make the window wider than the screen.
    m_bannerFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* bannerLayout = new QHBoxLayout(m_bannerFrame);
    bannerLayout->setContentsMargins(0, 0, 0, 0);

    m_jobModel = new JobListModel(this);
    m_jobList = new QTreeView(this);
    m_jobList->setObjectName(QStringLiteral("jobList"));
    m_jobList->setModel(m_jobModel);
    m_jobList->setRootIsDecorated(false);
    m_jobList->setItemsExpandable(false);
    m_jobList->setUniformRowHeights(true);
    m_jobList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_jobList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_jobList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_jobList->setSortingEnabled(false);
    m_jobList->setIconSize(QSize(16, 16));
    m_jobList->setItemDelegate(new CutShortTextTips(m_jobList));
    // Enter or a double click on a row opens the folder that holds it.
    connect(m_jobList, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openFolderOfRow(index.row()); });
    QHeaderView* header = m_jobList->header();
    // A click on a header sorts the rows by that column, the next pass then going down them in
    // that order; another click turns the order round. The arrow shows only while the rows are
    // in that order: a row added at the end puts it away.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(
        header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
            if (column >= 0 && !m_clearingSortIndicator && !m_jobModel->sortRows(column, order)) {
                clearSortIndicator();
            }
        });
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_fittingColumns && column >= 0 && column < int(m_sizedByHand.size())) {
            m_sizedByHand[std::size_t(column)] = true;
            fitColumnsSoon();
        }
    });
    m_jobList->viewport()->installEventFilter(this);
    m_jobList->installEventFilter(this);
    m_jobModel->setMarkPalette(m_jobList->palette());
    // At its smallest the list shows every column's header and a few rows.
    int headersWidth = 0;
    for (int column = 0; column < JobListModel::kColumnCount; ++column) {
        headersWidth += header->sectionSizeHint(column);
    }
    const int rowHeight = std::max(fontMetrics().height(), m_jobList->iconSize().height()) + 6;
    const int frame = 2 * m_jobList->frameWidth();
    m_jobList->setMinimumSize(
        headersWidth + frame + m_jobList->verticalScrollBar()->sizeHint().width(),
        header->sizeHint().height() + kLeastRowsShown * rowHeight + frame +
            m_jobList->horizontalScrollBar()->sizeHint().height());

    connect(m_jobModel, &JobListModel::passRowStarted, this, &MainWindow::followPass);
    connect(m_jobList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolled by the user: follow again only once the converting row is back in sight.
        if (!m_scrollingToPass && m_passRow >= 0) {
            m_followPass = rowInSight(m_passRow);
        }
    });
    connect(m_jobList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::updateDetailsLine);
    connect(m_jobModel, &QAbstractItemModel::dataChanged, this, &MainWindow::updateDetailsLine);
    // The count line shows the number of rows however they were added or removed.
    connect(m_jobModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                updateFileCount();
                measureNames(first, last);
                clearSortIndicator();
            });
    connect(m_jobModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateFileCount();
        m_longestName = 0;
        measureNames(0, m_jobModel->rowCount() - 1);
    });
    connect(m_jobModel, &QAbstractItemModel::layoutChanged, this, &MainWindow::updateFileCount);
    connect(m_jobModel, &JobListModel::passProgressed, this, [this] {
        m_passEverRan = true;
        updateFileCount();
    });

    connect(addButton(kAddFilesButton, text(kTextAddFiles)), &QPushButton::clicked, this,
            &MainWindow::onAddFiles);
    connect(addButton(kAddFolderButton, text(kTextAddFolder)), &QPushButton::clicked, this,
            &MainWindow::onAddFolder);
    connect(addButton(kDeleteButton, text(kTextDeleteJobs)), &QPushButton::clicked, this,
            &MainWindow::deleteSelectedJobs);
    // While a pass runs, Start stops it.
    connect(addButton(kStartButton, text(kTextStart)), &QPushButton::clicked, this, [this] {
        if (m_runner->isRunning()) {
            stopPass();
        } else {
            onStart();
        }
    });
    for (QPushButton* button : m_buttons) {
        button->setMinimumSize(std::max(steps.x(50), button->sizeHint().width()),
                               std::max(steps.y(16), button->sizeHint().height()));
    }
    // Wide enough for either of its texts, so that nothing moves when it changes.
    QPushButton* start = button(kStartButton);
    start->setText(text(kTextStopPass));
    start->setMinimumWidth(std::max(start->minimumWidth(), start->sizeHint().width()));
    start->setText(text(kTextStart));

    // Ctrl+O adds files, as Open does in other programs.
    auto* addFiles = new QAction(this);
    addFiles->setObjectName(QStringLiteral("addFilesAction"));
    addFiles->setShortcut(QKeySequence::Open);
    addFiles->setShortcutContext(Qt::WindowShortcut);
    connect(addFiles, &QAction::triggered, this, &MainWindow::onAddFiles);
    addAction(addFiles);

    m_fileCountLine = new QLabel(this);
    m_fileCountLine->setObjectName(QStringLiteral("fileCountLine"));
    m_fileCountLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_passLine = new QLabel(this);
    m_passLine->setObjectName(QStringLiteral("passLine"));
    m_passLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    updateFileCount();

    m_detailsLine = new QLabel(this);
    m_detailsLine->setObjectName(QStringLiteral("detailsLine"));
    m_detailsLine->setTextFormat(Qt::PlainText);
    m_detailsLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long reasons and several warnings wrap into a steady two lines, so that the list never
    // moves as the selection changes; what does not fit is in the tooltip, and the whole text
    // can be selected and copied.
    m_detailsLine->setWordWrap(true);
    m_detailsLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines of Chinese text, whose font is often taller than the window's, measured as the
    // label lays them out.
    m_detailsLine->setText(QStringLiteral("\u4e2dAg\n\u4e2dAg"));
    m_detailsLine->setFixedHeight(m_detailsLine->sizeHint().height());
    m_detailsLine->clear();
    // Its text never widens the window either: it wraps to the width the list leaves.
    m_detailsLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_detailsLine->setMinimumWidth(0);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(steps.x(4));
    buttons->addWidget(button(kAddFilesButton));
    buttons->addWidget(button(kAddFolderButton));
    buttons->addWidget(button(kDeleteButton));
    buttons->addStretch(1);
    buttons->addWidget(button(kStartButton));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(steps.x(7), steps.y(7), steps.x(7), steps.y(5));
    layout->setSpacing(0);
    layout->addWidget(m_bannerFrame);
    layout->addSpacing(steps.y(3));
    layout->addWidget(m_jobList, 1);
    layout->addSpacing(steps.y(6));
    layout->addLayout(buttons);
    layout->addSpacing(steps.y(6));
    auto* countLines = new QHBoxLayout;
    countLines->setSpacing(steps.x(2));
    countLines->addWidget(m_fileCountLine, 1);
    countLines->addWidget(m_passLine, 2);
    layout->addLayout(countLines);
    layout->addSpacing(steps.y(2));
    layout->addWidget(m_detailsLine);
}

QSize MainWindow::sizeHint() const {
    // The size the window has always opened at: 305 quarter-characters across, and the list
    // as tall as 165 eighth-lines.
    const FontSteps steps(fontMetrics());
    const QSize least = layout() ? layout()->minimumSize() : QSize();
    const int listExtra = std::max(0, steps.y(165) - m_jobList->minimumHeight());
    return {std::max(steps.x(305), least.width()), least.height() + listExtra};
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_jobList->viewport() && event->type() == QEvent::Resize) {
        fitColumnsSoon();
    }
    if (watched == m_jobList && event->type() == QEvent::PaletteChange) {
        // Light or dark, the status marks stay readable on the list's base.
        m_jobModel->setMarkPalette(m_jobList->palette());
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::measureNames(int first, int last) {
    const QFontMetrics metrics = m_jobList->fontMetrics();
    int longest = m_longestName;
    for (int row = first; row <= last; ++row) {
        longest = std::max(longest, metrics.horizontalAdvance(m_jobModel->name(row)));
    }
    if (longest != m_longestName) {
        m_longestName = longest;
        fitColumnsSoon();
    }
}

void MainWindow::fitColumnsSoon() {
    // Thousands of rows added at once, or a run of resize events, fit the columns once.
    if (!std::exchange(m_fitQueued, true)) {
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitColumns();
        });
    }
}

void MainWindow::fitColumns() {
    QHeaderView* header = m_jobList->header();
    const int room = m_jobList->viewport()->width();
    const int nameLeast = header->sectionSizeHint(JobListModel::kNameColumn);
    const int folderLeast = header->sectionSizeHint(JobListModel::kFolderColumn);
    const int statusLeast = header->sectionSizeHint(JobListModel::kStatusColumn);
    // The icon, the cell's margins and a little air beside the text.
    const int namePadding =
        m_jobList->iconSize().width() + 4 * m_jobList->fontMetrics().averageCharWidth();
    int name = m_sizedByHand[JobListModel::kNameColumn]
                   ? header->sectionSize(JobListModel::kNameColumn)
                   : std::min(m_longestName + namePadding, room * kNameSharePercent / 100);
    int status = m_sizedByHand[JobListModel::kStatusColumn]
                     ? header->sectionSize(JobListModel::kStatusColumn)
                     : std::max(statusLeast, widestStatus(m_jobList->fontMetrics()) + namePadding);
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
    header->resizeSection(JobListModel::kNameColumn, name);
    header->resizeSection(JobListModel::kFolderColumn, folder);
    header->resizeSection(JobListModel::kStatusColumn, status);
    m_fittingColumns = false;
}

QSize MainWindow::frameAllowance() const {
    // The window manager's frame is not known before the window is shown: a title bar of two
    // lines and thin borders is what window managers draw.
    return {16, 2 * fontMetrics().height() + 16};
}

void MainWindow::placeOnFirstStart() {
    // No place was kept: the usual size, in the middle of the screen's free area.
    resize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        move(room.center() - QPoint(width() / 2, height() / 2) +
             QPoint(0, frameAllowance().height() / 2));
    }
    keepInsideScreen();
}

void MainWindow::keepInsideScreen() {
    if (isMaximized() || isFullScreen()) {
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    screen = screen ? screen : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // Whole inside the free area, frame and all, however large it was kept or the fonts ask.
    const QRect room = screen->availableGeometry();
    const QSize frame = frameAllowance();
    const QRect client = geometry();
    const QSize size = client.size().boundedTo(room.size() - frame).expandedTo(minimumSizeHint());
    const int left =
        std::clamp(client.x(), room.left(),
                   std::max(room.left(), room.right() + 1 - frame.width() - size.width()));
    const int top =
        std::clamp(client.y(), room.top(),
                   std::max(room.top(), room.bottom() + 1 - frame.height() - size.height()));
    // The place of the window's inside, not of its frame: a window not yet shown does not
    // know its frame, and a frame guessed wrong moves the window at every start.
    setGeometry(QRect(QPoint(left, top), size));
}

void MainWindow::clearSortIndicator() {
    QHeaderView* header = m_jobList->header();
    if (header->sortIndicatorSection() >= 0 && header->sortIndicatorSection() < header->count()) {
        m_clearingSortIndicator = true;
        header->setSortIndicator(-1, Qt::AscendingOrder);
        m_clearingSortIndicator = false;
    }
}

void MainWindow::restoreSettings() {
    const QSettings settings = windowSettings();
    // The inside of the window as it was kept: Qt's own record places a window not yet shown
    // by a frame it guesses, which moves the window at every start, and setting a window
    // maximized makes it at once, before the banner is in it (see setUp).
    const QRect inside = settings.value(QStringLiteral("window/inside")).toRect();
    const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    if (inside.isValid()) {
        setGeometry(inside);
        keepInsideScreen();
        m_openMaximized = settings.value(QStringLiteral("window/maximized")).toBool();
    } else if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        placeOnFirstStart();
    } else {
        keepInsideScreen();
    }
    if (const QByteArray columns = settings.value(QStringLiteral("list/header")).toByteArray();
        !columns.isEmpty()) {
        m_fittingColumns = true;
        m_clearingSortIndicator = true;
        m_jobList->header()->restoreState(columns);
        m_clearingSortIndicator = false;
        m_fittingColumns = false;
        // The list starts empty: no order is shown for rows not there yet.
        clearSortIndicator();
    }
    const QList<QVariant> byHand = settings.value(QStringLiteral("list/sizedByHand")).toList();
    for (std::size_t column = 0; column < m_sizedByHand.size(); ++column) {
        m_sizedByHand[column] = int(column) < byHand.size() && byHand[int(column)].toBool();
    }
    m_lastFolder = settings.value(QStringLiteral("dialogs/lastFolder")).toString();
}

void MainWindow::saveSettings() const {
    if (liesInMissingHome(positionFilePath())) {
        return;  // QSettings would make the missing home to hold its file
    }
    QSettings settings = windowSettings();
    // Hidden while minimized, the window keeps the place it had before.
    const bool away = isHidden() && !m_placeBeforeMinimize.isEmpty();
    settings.setValue(QStringLiteral("window/geometry"),
                      away ? m_placeBeforeMinimize : saveGeometry());
    settings.setValue(QStringLiteral("window/inside"),
                      away ? m_insideBeforeMinimize : normalGeometry());
    settings.setValue(QStringLiteral("window/maximized"),
                      away ? m_maximizedBeforeMinimize : isMaximized());
    settings.setValue(QStringLiteral("list/header"), m_jobList->header()->saveState());
    QList<QVariant> byHand;
    for (const bool sized : m_sizedByHand) {
        byHand.append(sized);
    }
    settings.setValue(QStringLiteral("list/sizedByHand"), byHand);
    settings.setValue(QStringLiteral("dialogs/lastFolder"), m_lastFolder);
}

void MainWindow::updateDetailsLine() {
    const QModelIndex current = m_jobList->currentIndex();
    const QString details =
        current.isValid() ? m_jobModel->explanationLine(current.row()) : QString();
    showDetails(details);
}

void MainWindow::showDetails(const QString& details) {
    if (m_detailsLine->text() != details) {
        m_detailsLine->setText(details);
        m_detailsLine->setToolTip(literalTooltip(details));
    }
}

void MainWindow::selectFirstRowNeedingAttention() {
    for (int row = 0; row < m_jobModel->rowCount(); ++row) {
        if (m_jobModel->isFailed(row)) {
            selectRows({row});
            return;
        }
    }
}

bool MainWindow::rowInSight(int row) const {
    const QRect rect = m_jobList->visualRect(m_jobModel->index(row, 0));
    return rect.isValid() && m_jobList->viewport()->rect().intersects(rect);
}

void MainWindow::followPass(int row) {
    m_passRow = row;
    if (m_followPass) {
        m_scrollingToPass = true;
        m_jobList->scrollTo(m_jobModel->index(row, 0), QAbstractItemView::EnsureVisible);
        m_scrollingToPass = false;
    }
}

void MainWindow::setUp(bool showDropBox) {
    setWindowIcon(m_icon);
    // A window of its own, not one that this window's dialogs block: whatever is open, the drop
    // box can bring the main window back.
    m_dropBox = std::make_unique<DropBox>(m_dropBoxPosition, nullptr);
    m_dropBox->setUp();
    connect(m_dropBox.get(), &DropBox::filesDropped, this, &MainWindow::onDropBoxFiles);
    connect(m_dropBox.get(), &DropBox::restoreRequested, this, &MainWindow::bringForward);
    connect(m_dropBox.get(), &DropBox::quitRequested, this, &MainWindow::onClose);
    if (showDropBox) {
        m_dropBox->show();
    }
    addBanner();
    // Maximized only now, with the banner in: a maximized window is made at once, and made
    // before the banner it would be made again when the banner's web view arrives.
    if (std::exchange(m_openMaximized, false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::addBanner() {
    if (m_banner || !m_bannerFactory) {
        return;
    }
    m_banner = m_bannerFactory(m_bannerFrame);
    if (m_banner) {
        // The banner draws the strip's frame itself.
        m_bannerFrame->setFrameStyle(QFrame::NoFrame);
        m_bannerFrame->layout()->addWidget(m_banner);
    }
}

void MainWindow::addJob(const std::string& path) {
    if (!m_jobModel->addJob(path)) {
        selectRows({m_jobModel->rowOfPath(path)});
    }
}

void MainWindow::selectRows(const std::vector<int>& rows) {
    QItemSelectionModel* selection = m_jobList->selectionModel();
    selection->clearSelection();
    for (const int row : rows) {
        selection->select(m_jobModel->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!rows.empty()) {
        const QModelIndex last = m_jobModel->index(rows.back(), 0);
        selection->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        m_jobList->scrollTo(last);
    }
}

void MainWindow::addPaths(const std::vector<std::string>& paths, bool again) {
    std::vector<int> listed;
    for (const std::string& path : paths) {
        if (isFolder(path)) {
            scanFolder(withoutTrailingSlashes(path));
        } else if (!m_jobModel->addJob(path)) {
            const int row = m_jobModel->rowOfPath(path);
            listed.push_back(row);
            if (again) {
                m_jobModel->markUnconverted(row);
            }
        }
    }
    if (!listed.empty()) {
        selectRows(listed);
    }
}

void MainWindow::updateFileCount() {
    const auto number = [](int value) { return std::to_string(value); };
    m_fileCountLine->setText(
        QString::fromStdString(formatString(kTextFileCount, {number(m_jobModel->rowCount())})));
    const JobListModel::PassProgress progress = m_jobModel->progress();
    if (m_jobModel->passRunning()) {
        m_passLine->setText(QString::fromStdString(
            formatString(kTextPassProgress, {number(progress.finished), number(progress.total)})));
    } else if (m_passEverRan) {
        m_passLine->setText(QString::fromStdString(
            formatString(kTextPassSummary,
                         {number(progress.finished - progress.failed), number(progress.failed)})));
    }
}

void MainWindow::deleteSelectedJobs() {
    const std::vector<int> rows = selectedRows(*m_jobList->selectionModel());
    if (rows.empty()) {
        return;
    }
    const int first = *std::min_element(rows.begin(), rows.end());
    m_jobModel->removeRowSet(rows);
    // The row after the first one deleted takes its place in the selection, or the last row
    // when the list's end went: Delete pressed again goes on down the list.
    if (const int count = m_jobModel->rowCount(); count > 0) {
        selectRows({std::min(first, count - 1)});
    }
}

void MainWindow::onStart() {
    startConversionPass();
}

void MainWindow::startConversionPass() {
    m_followPass = true;
    m_runner->start(JobListModel::PassScope::kAllRows);
}

void MainWindow::startPassOverNewRows() {
    m_followPass = true;
    m_runner->start(JobListModel::PassScope::kUnconvertedRows);
}

void MainWindow::stopPass() {
    m_runner->requestStop();
}

void MainWindow::convertSelectedRows() {
    const std::vector<int> rows = selectedRows(*m_jobList->selectionModel());
    if (rows.empty()) {
        return;
    }
    m_jobModel->chooseRows(rows);
    m_followPass = true;
    m_runner->start(JobListModel::PassScope::kChosenRows);
}

void MainWindow::openContainingFolder() {
    const QModelIndex current = m_jobList->currentIndex();
    if (current.isValid()) {
        openFolderOfRow(current.row());
    }
}

void MainWindow::openFolderOfRow(int row) {
    if (row >= 0 && row < m_jobModel->rowCount()) {
        openFolderUrl(folderUrl(splitJobPath(m_jobModel->path(row)).folder));
    }
}

void MainWindow::copySelectedPaths() {
    QStringList paths;
    QByteArray uris;
    for (const int row : selectedRows(*m_jobList->selectionModel())) {
        const std::string path = m_jobModel->path(row);
        paths.append(fromNativePath(path));
        uris += fileUri(path) + "\r\n";
    }
    if (paths.isEmpty()) {
        return;
    }
    // The text as the list shows it, to read or paste in a terminal; beside it the files
    // themselves as URIs of their bytes, which a file manager takes even for a name that is not
    // UTF-8 (its text shows that name decoded otherwise, a name that does not exist).
    auto* copied = new QMimeData;
    copied->setText(paths.join(u'\n'));
    copied->setData(QStringLiteral("text/uri-list"), uris);
    QGuiApplication::clipboard()->setMimeData(copied);
}

void MainWindow::onDropFiles(const std::vector<std::string>& paths) {
    addPaths(paths);
}

template <typename Dialog>
int MainWindow::runDialog(Dialog& dialog) {
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void MainWindow::onAddFiles() {
    std::vector<std::string> paths;
    std::optional<QStringList> files;
    if (DialogAnswers::takeFiles(files)) {
        for (const QString& file : files.value_or(QStringList{})) {
            paths.push_back(nativePathOf(file));
        }
    } else {
        ArchiveFileDialog dialog(this);
        dialog.setNameFilters({text(kTextJarFilter), text(kTextAllFilesFilter)});
        if (!m_lastFolder.isEmpty()) {
            dialog.setDirectory(m_lastFolder);
        }
        if (runDialog(dialog) != QDialog::Accepted) {
            return;
        }
        paths = dialog.selectedPaths();
        // The folder the archives came from, however the user got there.
        rememberFolder(splitJobPath(paths.front()).folder);
    }
    addPaths(paths);
}

void MainWindow::onAddFolder() {
    FolderPicker picker;
    picker.dialogTitle = text(kTextFolderPickerTitle);
    picker.initialFolder = m_lastFolder;
    if (!picker.browse(this)) {
        return;
    }
    const std::string folder = withoutTrailingSlashes(picker.chosenFolder);
    rememberFolder(folder);
    scanFolder(folder);
}

void MainWindow::rememberFolder(const std::string& folder) {
    // The dialogs open here next time, in this run and the next.
    m_lastFolder = folder.empty() ? QStringLiteral("/") : fromNativePath(folder);
    saveSettings();
}

void MainWindow::scanFolder(const std::string& folder) {
    bool found = false;
    tarnex::scanFolder(folder, [&](const std::string& path) {
        found = true;
        addJob(path);
    });
    if (!found) {
        // Nothing changes in the list: the line under it says why.
        showDetails(QString::fromStdString(
            formatString(kTextFolderHasNoArchives,
                         {fromNativePath(folder.empty() ? "/" : folder).toStdString()})));
    }
}

void MainWindow::onDropBoxFiles(const std::vector<std::string>& paths) {
    // Unlike a drop on the window, this converts at once: what was dropped, and any row still
    // waiting, but not the rows converted already (their descriptors may have been edited).
    addPaths(paths, true);
    startPassOverNewRows();
}

void MainWindow::onPassEnded(bool needsAttention) {
    // A pass that needs attention brings the window forward, wherever the user left it.
    if (needsAttention) {
        bringForward();
    }
    emit passEnded(needsAttention);
}

void MainWindow::bringForward() {
    const bool wasHidden = isHidden();
    show();
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    // Shown again after a minimize, the window manager would pick a place of its own.
    if (wasHidden && !m_placeBeforeMinimize.isEmpty()) {
        restoreGeometry(m_placeBeforeMinimize);
    }
    raise();
    activateWindow();
    // A dialog that was open when the window went keeps its place in front of it.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
    }
}

void MainWindow::showAboutBox() {
    AboutDialog about(this);
    runDialog(about);
}

void MainWindow::onClose() {
    if (std::exchange(m_closing, true)) {
        return;
    }
    m_runner->stopAndWait();
    if (m_keepsState) {
        saveSettings();
    }
    hide();
    if (m_dropBox) {
        m_dropBox->hide();
    }
    emit closed();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    onClose();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Neither confirms nor closes anything in this window.
            event->accept();
            return;
        case Qt::Key_Delete:
            deleteSelectedJobs();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool MainWindow::focusNextPrevChild(bool next) {
    // Tab goes round the list and the buttons; the banner strip is never a stop.
    const QWidget* start = focusWidget();
    for (int tries = 0; tries < 64; ++tries) {
        if (!QWidget::focusNextPrevChild(next)) {
            return false;
        }
        const QWidget* now = focusWidget();
        if (!m_banner || !now || !m_banner->isAncestorOf(now)) {
            return true;
        }
        if (now == start) {
            break;
        }
    }
    m_jobList->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        m_dropBox) {
        // Minimized, the window leaves the screen and the task bar; the drop box stands in. The
        // hiding waits for the state change to finish, which may show the window once more.
        // While one of its dialogs is open the window stays in the task bar: the dialog goes
        // with it, and hiding them would leave the user nothing to come back through.
        m_placeBeforeMinimize = saveGeometry();
        m_insideBeforeMinimize = normalGeometry();
        m_maximizedBeforeMinimize = (windowState() & Qt::WindowMaximized) != 0;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && !hasOpenDialog()) {
                    hide();
                }
            },
            Qt::QueuedConnection);
        m_dropBox->show();
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Over a row of the list: what can be done with the rows, the row under the pointer
    // selected first when it is not.
    const QPoint inList = m_jobList->viewport()->mapFromGlobal(event->globalPos());
    if (m_jobList->viewport()->rect().contains(inList)) {
        const QModelIndex under = m_jobList->indexAt(inList);
        if (under.isValid() && !m_jobList->selectionModel()->isRowSelected(under.row())) {
            selectRows({under.row()});
        }
        if (under.isValid() || m_jobList->selectionModel()->hasSelection()) {
            menu.addAction(text(kTextDeleteJobs), this, &MainWindow::deleteSelectedJobs)
                ->setObjectName(QStringLiteral("deleteAction"));
            menu.addAction(text(kTextConvertSelected), this, &MainWindow::convertSelectedRows)
                ->setObjectName(QStringLiteral("convertAction"));
            menu.addAction(text(kTextOpenFolder), this, &MainWindow::openContainingFolder)
                ->setObjectName(QStringLiteral("openFolderAction"));
            menu.addAction(text(kTextCopyPath), this, &MainWindow::copySelectedPaths)
                ->setObjectName(QStringLiteral("copyPathAction"));
        }
    }
    if (const QString aboutText = text(kTextAboutItem); !aboutText.isEmpty()) {
        menu.addSeparator();
        menu.addAction(aboutText, this, &MainWindow::showAboutBox)
            ->setObjectName(QStringLiteral("aboutAction"));
    }
    if (!menu.isEmpty()) {
        menu.exec(event->globalPos());
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    acceptFileDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // Moves over the banner strip reach the window through the strip (see BannerView).
    acceptFileDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    onDropFiles(droppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

}  // namespace tarnex
