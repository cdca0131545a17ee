#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

#include <QFileInfo>

#include "core/files/FileAttributes.h"
#include "core/files/FixedPaths.h"
#include "core/files/FolderScan.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "ui/AboutDialog.h"
#include "ui/ArchiveFileDialog.h"
#include "ui/ConversionRunner.h"
#include "ui/DialogAnswers.h"
#include "ui/DialogUnits.h"
#include "ui/DropBox.h"
#include "ui/EndRule.h"
#include "ui/FolderPicker.h"
#include "ui/JobListModel.h"
#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/SelectedRows.h"
#include "ui/UiText.h"

namespace tarnex {
namespace {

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

// A row's explanation on one line, for the details line and the standard-error report.
QString oneLine(QString text) {
    return text.replace(u'\n', QStringLiteral("; "));
}

}  // namespace

MainWindow::MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent)
    : QDialog(parent), m_dropBoxPosition(dropBoxPosition), m_icon(appIcon()) {
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(text(kTextMainTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    buildControls();
    m_runner = new ConversionRunner(m_jobModel, this);
    connect(m_runner, &ConversionRunner::passEnded, this, &MainWindow::onPassEnded);
}

MainWindow::~MainWindow() {
    // The pass reaches the list through this window: it must be over before anything goes.
    m_runner->stopAndWait();
}

QPushButton* MainWindow::addButton(ControlId id, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, this);
    button->setProperty("controlId", int(id));
    button->setGeometry(geometry);
    // Enter must never press a button of this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QPushButton* MainWindow::button(ControlId id) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("controlId").toInt() == int(id)) {
            return button;
        }
    }
    return nullptr;
}

void MainWindow::buildControls() {
    const DialogUnits du(fontMetrics());

    m_bannerFrame = new QFrame(this);
    m_bannerFrame->setObjectName(QStringLiteral("bannerFrame"));
    m_bannerFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_bannerFrame->setGeometry(du.rect(7, 7, 291, 40));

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
    m_jobList->header()->setSectionsMovable(false);
    m_jobList->header()->setStretchLastSection(true);
    m_jobList->setColumnWidth(JobListModel::kNameColumn, 100);
    m_jobList->setColumnWidth(JobListModel::kFolderColumn, 200);
    m_jobList->setColumnWidth(JobListModel::kStatusColumn, 100);
    m_jobList->setGeometry(du.rect(7, 50, 290, 165));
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
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_jobModel, signal, this, &MainWindow::updateFileCount);
    }
    connect(m_jobModel, &QAbstractItemModel::layoutChanged, this, &MainWindow::updateFileCount);
    connect(m_jobModel, &JobListModel::passProgressed, this, [this] {
        m_passEverRan = true;
        updateFileCount();
    });

    connect(addButton(kAddFilesButton, text(kTextAddFiles), du.rect(7, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::onAddFiles);
    connect(addButton(kAddFolderButton, text(kTextAddFolder), du.rect(61, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::onAddFolder);
    connect(addButton(kDeleteButton, text(kTextDeleteJobs), du.rect(115, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::deleteSelectedJobs);
    connect(addButton(kStartButton, text(kTextStart), du.rect(247, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::onStart);
    addButton(kStopButton, text(kTextStop), du.rect(248, 221, 50, 16))->hide();

    m_fileCountLine = new QLabel(this);
    m_fileCountLine->setObjectName(QStringLiteral("fileCountLine"));
    m_fileCountLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    updateFileCount();
    // The lines are as tall as their Chinese text needs: the fonts that draw it are often
    // taller than the dialog font the units are taken from.
    const int countHint = m_fileCountLine->sizeHint().height();
    const int countHeight = std::max(du.y(10), countHint);
    const int detailsHeight = std::max(du.y(10), countHint - 2 * m_fileCountLine->frameWidth());
    m_fileCountLine->setGeometry(du.x(7), du.y(243), du.x(291), countHeight);

    m_detailsLine = new QLabel(this);
    m_detailsLine->setObjectName(QStringLiteral("detailsLine"));
    m_detailsLine->setTextFormat(Qt::PlainText);
    m_detailsLine->setGeometry(du.x(7), m_fileCountLine->geometry().bottom() + 1 + du.y(2),
                               du.x(291), detailsHeight);

    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_basePlaces.insert(control, control->geometry());
    }
    m_baseSize = QSize(du.x(305), m_detailsLine->geometry().bottom() + 1 + du.y(5));
    // Small enough for a small screen at any scale, large enough that the buttons never meet.
    setMinimumSize(du.x(230), du.y(150));
    resize(m_baseSize);
    restoreSettings();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void MainWindow::placeControls() {
    if (m_baseSize.isEmpty()) {
        return;
    }
    // The list takes the room; the buttons and lines below it keep to the bottom edge, the
    // Start and Stop buttons to the right edge, the banner and the lines stretch across.
    const int dw = width() - m_baseSize.width();
    const int dh = height() - m_baseSize.height();
    for (auto place = m_basePlaces.cbegin(); place != m_basePlaces.cend(); ++place) {
        QWidget* control = place.key();
        QRect rect = place.value();
        const int id = control->property("controlId").toInt();
        if (control == m_jobList) {
            rect.adjust(0, 0, dw, dh);
        } else if (control == m_bannerFrame || control == m_banner) {
            rect.adjust(0, 0, dw, 0);
        } else if (control == m_fileCountLine || control == m_detailsLine) {
            rect.adjust(0, dh, dw, dh);
        } else if (id == kStartButton || id == kStopButton) {
            rect.translate(dw, dh);
        } else if (id != 0) {
            rect.translate(0, dh);
        }
        control->setGeometry(rect);
    }
}

void MainWindow::restoreSettings() {
    const QSettings settings = windowSettings();
    QSize size = settings.value(QStringLiteral("window/size"), m_baseSize).toSize();
    // Never larger than the screen's free area, whatever was kept or the fonts ask for.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room =
            screen->availableGeometry().size() - (frameGeometry().size() - this->size());
        size = size.boundedTo(room);
    }
    resize(size.expandedTo(minimumSize()));
    const QList<QVariant> widths = settings.value(QStringLiteral("list/columns")).toList();
    for (int column = 0; column < widths.size() && column < JobListModel::kColumnCount - 1;
         ++column) {
        if (const int width = widths[column].toInt(); width >= 16) {
            m_jobList->setColumnWidth(column, width);
        }
    }
    m_lastFolder = settings.value(QStringLiteral("dialogs/lastFolder")).toString();
}

void MainWindow::saveSettings() const {
    if (liesInMissingHome(positionFilePath())) {
        return;  // QSettings would make the missing home to hold its file
    }
    QSettings settings = windowSettings();
    settings.setValue(QStringLiteral("window/size"), size());
    QList<QVariant> widths;
    for (int column = 0; column < JobListModel::kColumnCount - 1; ++column) {
        widths.append(m_jobList->columnWidth(column));
    }
    settings.setValue(QStringLiteral("list/columns"), widths);
    settings.setValue(QStringLiteral("dialogs/lastFolder"), m_lastFolder);
}

void MainWindow::updateDetailsLine() {
    const QModelIndex current = m_jobList->currentIndex();
    const QString details =
        current.isValid() ? oneLine(m_jobModel->explanation(current.row())) : QString();
    if (m_detailsLine->text() != details) {
        m_detailsLine->setText(details);
        m_detailsLine->setToolTip(details);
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

void MainWindow::setUp() {
    setWindowIcon(m_icon);
    // A window of its own, not one that this window's dialogs block: whatever is open, the drop
    // box can bring the main window back.
    m_dropBox = std::make_unique<DropBox>(m_dropBoxPosition, nullptr);
    m_dropBox->setUp();
    connect(m_dropBox.get(), &DropBox::filesDropped, this, &MainWindow::onDropBoxFiles);
    connect(m_dropBox.get(), &DropBox::restoreRequested, this, &MainWindow::bringForward);
    connect(m_dropBox.get(), &DropBox::quitRequested, this, &MainWindow::onClose);
    if (commandLineFiles.empty()) {
        m_dropBox->show();
    } else {
        addPaths(commandLineFiles);
        onStart();
    }
    if (m_bannerFactory) {
        m_banner = m_bannerFactory(this);
        m_banner->setGeometry(m_bannerFrame->geometry());
        m_basePlaces.insert(m_banner, m_basePlaces.value(m_bannerFrame));
        m_banner->show();
    }
}

int MainWindow::runModal() {
    show();
    if (m_closing) {
        return result();
    }
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return result();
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
    for (std::string path : paths) {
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
    QString line =
        text(kTextFileCount).replace(QStringLiteral("%d"), QString::number(m_jobModel->rowCount()));
    const JobListModel::PassProgress progress = m_jobModel->progress();
    const auto number = [](int value) { return std::to_string(value); };
    if (m_jobModel->passRunning()) {
        line += QStringLiteral("  ") +
                QString::fromStdString(formatString(
                    kTextPassProgress, {number(progress.finished), number(progress.total)}));
    } else if (m_passEverRan) {
        line += QStringLiteral("  ") +
                QString::fromStdString(formatString(
                    kTextPassSummary,
                    {number(progress.finished - progress.failed), number(progress.failed)}));
    }
    m_fileCountLine->setText(line);
}

void MainWindow::deleteSelectedJobs() {
    m_jobModel->removeRowSet(selectedRows(*m_jobList->selectionModel()));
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
        const std::string folder = splitJobPath(paths.front()).folder;
        m_lastFolder = folder.empty() ? QStringLiteral("/") : fromNativePath(folder);
        saveSettings();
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
    m_lastFolder = folder.empty() ? QStringLiteral("/") : fromNativePath(folder);
    saveSettings();
    scanFolder(folder);
}

void MainWindow::scanFolder(const std::string& folder) {
    tarnex::scanFolder(folder, [this](const std::string& path) { addJob(path); });
}

void MainWindow::onDropBoxFiles(const std::vector<std::string>& paths) {
    // Unlike a drop on the window, this converts at once: what was dropped, and any row still
    // waiting, but not the rows converted already (their descriptors may have been edited).
    addPaths(paths, true);
    startPassOverNewRows();
}

void MainWindow::onPassEnded(bool needsAttention) {
    const bool commandLineRun = !commandLineFiles.empty();
    if (commandLineRun && m_exitStatus != 0 && !needsAttention) {
        // An earlier pass of this run needed attention and the window stayed for it: a drop
        // converted cleanly since neither closes the window nor forgets that.
        return;
    }
    if (commandLineRun && needsAttention) {
        // Closing the window later still reports to the caller that the run did not go cleanly.
        m_exitStatus = 1;
    }
    switch (endRule(commandLineRun, needsAttention)) {
        case EndAction::kCloseProgram:
            onClose();
            break;
        case EndAction::kBringForward:
            if (commandLineRun && unattended) {
                reportRowsAndEnd();
            } else {
                bringForward();
            }
            break;
        case EndAction::kNothing:
            break;
    }
}

void MainWindow::reportRowsAndEnd() {
    // The status and path of each row, then the reason or warnings when it has any.
    for (int row = 0; row < m_jobModel->rowCount(); ++row) {
        const QString explanation = oneLine(m_jobModel->explanation(row));
        const std::string reason =
            explanation.isEmpty() ? std::string() : "\t" + explanation.toStdString();
        std::fprintf(stderr, "%s\t%s%s\n", loadString(m_jobModel->rowStatus(row)).c_str(),
                     printablePath(m_jobModel->path(row)).c_str(), reason.c_str());
    }
    m_exitStatus = 1;
    onClose();
}

void MainWindow::bringForward() {
    const bool wasHidden = isHidden();
    show();
    showNormal();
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
    saveSettings();
    done(QDialog::Rejected);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    onClose();
}

void MainWindow::reject() {
    // Escape does nothing; only closing the window ends the run.
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_Delete:
            deleteSelectedJobs();
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimized, the window leaves the screen and the task bar; the drop box stands in. The
        // hiding waits for the state change to finish, which may show the window once more.
        // While one of its dialogs is open the window stays in the task bar: the dialog goes
        // with it, and hiding them would leave the user nothing to come back through.
        m_placeBeforeMinimize = saveGeometry();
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
    const QString aboutText = text(kTextAboutItem);
    if (aboutText.isEmpty()) {
        return;
    }
    QMenu menu(this);
    menu.addSeparator();
    menu.addAction(aboutText, this, &MainWindow::showAboutBox)
        ->setObjectName(QStringLiteral("aboutAction"));
    menu.exec(event->globalPos());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    acceptFileDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    onDropFiles(droppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

}  // namespace tarnex
