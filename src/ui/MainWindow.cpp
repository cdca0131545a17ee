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
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/files/FileAttributes.h"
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
#include "ui/JobListView.h"
#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"
#include "ui/WindowSettings.h"

namespace tarnex {
namespace {

// Lengths in font steps (see FontSteps): quarters of an average character across, eighths of a
// line down. Together they give the window the proportions it has always had.
constexpr int kQuartersPerCharacter = 4;
constexpr int kEighthsPerLine = 8;
// The size the window opens at: this many quarter-characters across, the list this many
// eighth-lines tall.
constexpr int kOpeningWidthQuarters = 305;
constexpr int kOpeningListEighths = 165;
// The banner strip's height, in eighths.
constexpr int kBannerEighths = 40;
// The least size of a button, in quarters across and eighths down, and the room between two.
constexpr int kButtonLeastQuarters = 50;
constexpr int kButtonLeastEighths = 16;
constexpr int kButtonGapQuarters = 4;
// The window's margins: quarters at the sides, eighths above and below.
constexpr int kSideMarginQuarters = 7;
constexpr int kTopMarginEighths = 7;
constexpr int kBottomMarginEighths = 5;
// The room, in eighths, above the list, the buttons, the count lines and the details line.
constexpr int kAboveListEighths = 3;
constexpr int kAboveButtonsEighths = 6;
constexpr int kAboveCountLinesEighths = 6;
constexpr int kAboveDetailsEighths = 2;
// The room between the file-count line and the pass line, in quarters; the pass line takes
// twice the count line's share of the width.
constexpr int kCountLinesGapQuarters = 2;
constexpr int kCountLineStretch = 1;
constexpr int kPassLineStretch = 2;
// The window manager's frame, before the window is shown and the frame known: a title bar
// this many lines tall and thin borders that add this many pixels across and down.
constexpr int kTitleBarLines = 2;
constexpr int kFrameBorderPixels = 16;
// Focus moves Tab tries before it gives up looking for a stop outside the banner strip and
// goes to the list: a bound, so that a strip with endless stops of its own cannot hold it.
constexpr int kMostFocusMoves = 64;

bool hasOpenDialog() {
    return QApplication::activeModalWidget() != nullptr;
}

// The letters an average width is measured over.
constexpr auto kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLatinLetterCount = 52;

// The average width of a letter as dialog units measure it: the 52 Latin letters' width over
// 52, rounded. The font's own average (QFontMetrics::averageCharWidth) is that of a full-width
// character in a CJK font, which a Chinese locale makes the UI font: the buttons would then
// ask for twice their room and, at a scale of 2, more than the screen.
int averageLetterWidth(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(QLatin1String(kLatinLetters));
    return std::max(1, (letters / (kLatinLetterCount / 2) + 1) / 2);
}

// Lengths in the window's font: quarters of an average character across, eighths of a line
// down. The window keeps the proportions it always had whatever the font.
struct FontSteps {
    explicit FontSteps(const QFontMetrics& metrics)
        : across(averageLetterWidth(metrics)), down(metrics.height()) {}
    int x(int quarters) const { return quarters * across / kQuartersPerCharacter; }
    int y(int eighths) const { return eighths * down / kEighthsPerLine; }
    int across;
    int down;
};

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

}  // namespace

MainWindow::MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent)
    : QWidget(parent, Qt::Window),
      openFolderUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_dropBoxPosition(dropBoxPosition),
      m_icon(appIcon()) {
    setObjectName(QStringLiteral("mainWindow"));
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
    m_bannerFrame->setFixedHeight(steps.y(kBannerEighths));
    // Whatever width the banner's page asks for, the strip takes the width the window has and
    // clips the page: a page must never make the window wider than the screen.
    m_bannerFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* bannerLayout = new QHBoxLayout(m_bannerFrame);
    bannerLayout->setContentsMargins(0, 0, 0, 0);

    m_jobModel = new JobListModel(this);
    m_jobList = new JobListView(m_jobModel, this);
    // Enter or a double click on a row opens the folder that holds it.
    connect(m_jobList, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openFolderOfRow(index.row()); });

    connect(m_jobList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::updateDetailsLine);
    connect(m_jobModel, &QAbstractItemModel::dataChanged, this, &MainWindow::updateDetailsLine);
    // The count line shows the number of rows however they were added or removed.
    connect(m_jobModel, &QAbstractItemModel::rowsInserted, this, &MainWindow::updateFileCount);
    connect(m_jobModel, &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateFileCount);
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
        button->setMinimumSize(std::max(steps.x(kButtonLeastQuarters), button->sizeHint().width()),
                               std::max(steps.y(kButtonLeastEighths), button->sizeHint().height()));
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
    buttons->setSpacing(steps.x(kButtonGapQuarters));
    buttons->addWidget(button(kAddFilesButton));
    buttons->addWidget(button(kAddFolderButton));
    buttons->addWidget(button(kDeleteButton));
    buttons->addStretch(1);
    buttons->addWidget(button(kStartButton));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(steps.x(kSideMarginQuarters), steps.y(kTopMarginEighths),
                               steps.x(kSideMarginQuarters), steps.y(kBottomMarginEighths));
    layout->setSpacing(0);
    layout->addWidget(m_bannerFrame);
    layout->addSpacing(steps.y(kAboveListEighths));
    layout->addWidget(m_jobList, 1);
    layout->addSpacing(steps.y(kAboveButtonsEighths));
    layout->addLayout(buttons);
    layout->addSpacing(steps.y(kAboveCountLinesEighths));
    auto* countLines = new QHBoxLayout;
    countLines->setSpacing(steps.x(kCountLinesGapQuarters));
    countLines->addWidget(m_fileCountLine, kCountLineStretch);
    countLines->addWidget(m_passLine, kPassLineStretch);
    layout->addLayout(countLines);
    layout->addSpacing(steps.y(kAboveDetailsEighths));
    layout->addWidget(m_detailsLine);
}

QSize MainWindow::sizeHint() const {
    // The size the window has always opened at.
    const FontSteps steps(fontMetrics());
    const QSize least = layout() ? layout()->minimumSize() : QSize();
    const int listExtra = std::max(0, steps.y(kOpeningListEighths) - m_jobList->minimumHeight());
    return {std::max(steps.x(kOpeningWidthQuarters), least.width()), least.height() + listExtra};
}

QSize MainWindow::frameAllowance() const {
    // The window manager's frame is not known before the window is shown: a title bar of two
    // lines and thin borders is what window managers draw.
    return {kFrameBorderPixels, kTitleBarLines * fontMetrics().height() + kFrameBorderPixels};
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

void MainWindow::restoreSettings() {
    const WindowSettings::WindowState state = WindowSettings().loadWindowState();
    // The inside of the window as it was kept: Qt's own record places a window not yet shown
    // by a frame it guesses, which moves the window at every start, and setting a window
    // maximized makes it at once, before the banner is in it (see setUp).
    if (state.inside.isValid()) {
        setGeometry(state.inside);
        keepInsideScreen();
        m_openMaximized = state.maximized;
    } else if (state.geometry.isEmpty() || !restoreGeometry(state.geometry)) {
        placeOnFirstStart();
    } else {
        keepInsideScreen();
    }
    m_jobList->restoreColumns(state.header, state.sizedByHand);
    m_lastFolder = state.lastFolder;
}

void MainWindow::saveSettings() const {
    WindowSettings::WindowState state;
    // Hidden while minimized, the window keeps the place it had before.
    const bool away = isHidden() && !m_placeBeforeMinimize.isEmpty();
    state.geometry = away ? m_placeBeforeMinimize : saveGeometry();
    state.inside = away ? m_insideBeforeMinimize : normalGeometry();
    state.maximized = away ? m_maximizedBeforeMinimize : isMaximized();
    state.header = m_jobList->headerState();
    state.sizedByHand = m_jobList->sizedByHand();
    state.lastFolder = m_lastFolder;
    WindowSettings().saveWindowState(state);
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
            m_jobList->selectRows({row});
            return;
        }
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
        m_jobList->selectRows({m_jobModel->rowOfPath(path)});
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
        m_jobList->selectRows(listed);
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
    const std::vector<int> rows = m_jobList->selectedRows();
    if (rows.empty()) {
        return;
    }
    const int first = *std::min_element(rows.begin(), rows.end());
    m_jobModel->removeRowSet(rows);
    // The row after the first one deleted takes its place in the selection, or the last row
    // when the list's end went: Delete pressed again goes on down the list.
    if (const int count = m_jobModel->rowCount(); count > 0) {
        m_jobList->selectRows({std::min(first, count - 1)});
    }
}

void MainWindow::onStart() {
    startConversionPass();
}

void MainWindow::startConversionPass() {
    m_jobList->followNextPass();
    m_runner->start(JobListModel::PassScope::kAllRows);
}

void MainWindow::startPassOverNewRows() {
    m_jobList->followNextPass();
    m_runner->start(JobListModel::PassScope::kUnconvertedRows);
}

void MainWindow::stopPass() {
    m_runner->requestStop();
}

void MainWindow::convertSelectedRows() {
    const std::vector<int> rows = m_jobList->selectedRows();
    if (rows.empty()) {
        return;
    }
    m_jobModel->chooseRows(rows);
    m_jobList->followNextPass();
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
    for (const int row : m_jobList->selectedRows()) {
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
    for (int tries = 0; tries < kMostFocusMoves; ++tries) {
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
            m_jobList->selectRows({under.row()});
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
