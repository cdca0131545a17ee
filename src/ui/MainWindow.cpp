#include "ui/MainWindow.h"

#include <sys/stat.h>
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

bool HasOpenDialog() {
    return QApplication::activeModalWidget() != nullptr;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The window's own settings (size, column widths, the folder last used), in a file of their own
// beside the drop box's position file, which keeps its fixed 8-byte form.
QString SettingsFilePath() {
    std::string path = PositionFilePath();
    path.resize(path.rfind('/') + 1);
    return FromNativePath(path + "window.conf");
}

QSettings WindowSettings() {
    return QSettings(SettingsFilePath(), QSettings::IniFormat);
}

// A row's explanation on one line, for the details line and the standard-error report.
QString OneLine(QString text) {
    return text.replace(u'\n', QStringLiteral("; "));
}

}  // namespace

MainWindow::MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent)
    : QDialog(parent), m_dropBoxPosition(dropBoxPosition), m_icon(AppIcon()) {
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(Text(kTextMainTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildControls();
    m_runner = new ConversionRunner(m_jobModel, this);
    connect(m_runner, &ConversionRunner::passEnded, this, &MainWindow::OnPassEnded);
}

MainWindow::~MainWindow() {
    // The pass reaches the list through this window: it must be over before anything goes.
    m_runner->StopAndWait();
}

QPushButton* MainWindow::AddButton(ControlId id, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, this);
    button->setProperty("controlId", int(id));
    button->setGeometry(geometry);
    // Enter must never press a button of this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QPushButton* MainWindow::Button(ControlId id) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("controlId").toInt() == int(id)) {
            return button;
        }
    }
    return nullptr;
}

void MainWindow::BuildControls() {
    const DialogUnits du(fontMetrics());

    m_bannerFrame = new QFrame(this);
    m_bannerFrame->setObjectName(QStringLiteral("bannerFrame"));
    m_bannerFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_bannerFrame->setGeometry(du.Rect(7, 7, 291, 40));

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
    m_jobList->setGeometry(du.Rect(7, 50, 290, 165));
    connect(m_jobModel, &JobListModel::passRowStarted, this, &MainWindow::FollowPass);
    connect(m_jobList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolled by the user: follow again only once the converting row is back in sight.
        if (!m_scrollingToPass && m_passRow >= 0) {
            m_followPass = RowInSight(m_passRow);
        }
    });
    connect(m_jobList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::UpdateDetailsLine);
    connect(m_jobModel, &QAbstractItemModel::dataChanged, this, &MainWindow::UpdateDetailsLine);
    // The count line shows the number of rows however they were added or removed.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_jobModel, signal, this, &MainWindow::UpdateFileCount);
    }
    connect(m_jobModel, &QAbstractItemModel::layoutChanged, this, &MainWindow::UpdateFileCount);
    connect(m_jobModel, &JobListModel::passProgressed, this, [this] {
        m_passEverRan = true;
        UpdateFileCount();
    });

    connect(AddButton(kAddFilesButton, Text(kTextAddFiles), du.Rect(7, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::OnAddFiles);
    connect(AddButton(kAddFolderButton, Text(kTextAddFolder), du.Rect(61, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::OnAddFolder);
    connect(AddButton(kDeleteButton, Text(kTextDeleteJobs), du.Rect(115, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::DeleteSelectedJobs);
    connect(AddButton(kStartButton, Text(kTextStart), du.Rect(247, 221, 50, 16)),
            &QPushButton::clicked, this, &MainWindow::OnStart);
    AddButton(kStopButton, Text(kTextStop), du.Rect(248, 221, 50, 16))->hide();

    m_fileCountLine = new QLabel(this);
    m_fileCountLine->setObjectName(QStringLiteral("fileCountLine"));
    m_fileCountLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    UpdateFileCount();
    // The lines are as tall as their Chinese text needs: the fonts that draw it are often
    // taller than the dialog font the units are taken from.
    const int countHint = m_fileCountLine->sizeHint().height();
    const int countHeight = std::max(du.Y(10), countHint);
    const int detailsHeight = std::max(du.Y(10), countHint - 2 * m_fileCountLine->frameWidth());
    m_fileCountLine->setGeometry(du.X(7), du.Y(243), du.X(291), countHeight);

    m_detailsLine = new QLabel(this);
    m_detailsLine->setObjectName(QStringLiteral("detailsLine"));
    m_detailsLine->setTextFormat(Qt::PlainText);
    m_detailsLine->setGeometry(du.X(7), m_fileCountLine->geometry().bottom() + 1 + du.Y(2),
                               du.X(291), detailsHeight);

    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_basePlaces.insert(control, control->geometry());
    }
    m_baseSize = QSize(du.X(305), m_detailsLine->geometry().bottom() + 1 + du.Y(5));
    // Small enough for a small screen at any scale, large enough that the buttons never meet.
    setMinimumSize(du.X(230), du.Y(150));
    resize(m_baseSize);
    RestoreSettings();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void MainWindow::PlaceControls() {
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

void MainWindow::RestoreSettings() {
    const QSettings settings = WindowSettings();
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

void MainWindow::SaveSettings() const {
    if (LiesInMissingHome(PositionFilePath())) {
        return;  // QSettings would make the missing home to hold its file
    }
    QSettings settings = WindowSettings();
    settings.setValue(QStringLiteral("window/size"), size());
    QList<QVariant> widths;
    for (int column = 0; column < JobListModel::kColumnCount - 1; ++column) {
        widths.append(m_jobList->columnWidth(column));
    }
    settings.setValue(QStringLiteral("list/columns"), widths);
    settings.setValue(QStringLiteral("dialogs/lastFolder"), m_lastFolder);
}

void MainWindow::UpdateDetailsLine() {
    const QModelIndex current = m_jobList->currentIndex();
    const QString details =
        current.isValid() ? OneLine(m_jobModel->Explanation(current.row())) : QString();
    if (m_detailsLine->text() != details) {
        m_detailsLine->setText(details);
        m_detailsLine->setToolTip(details);
    }
}

bool MainWindow::RowInSight(int row) const {
    const QRect rect = m_jobList->visualRect(m_jobModel->index(row, 0));
    return rect.isValid() && m_jobList->viewport()->rect().intersects(rect);
}

void MainWindow::FollowPass(int row) {
    m_passRow = row;
    if (m_followPass) {
        m_scrollingToPass = true;
        m_jobList->scrollTo(m_jobModel->index(row, 0), QAbstractItemView::EnsureVisible);
        m_scrollingToPass = false;
    }
}

void MainWindow::SetUp() {
    setWindowIcon(m_icon);
    // A window of its own, not one that this window's dialogs block: whatever is open, the drop
    // box can bring the main window back.
    m_dropBox = std::make_unique<DropBox>(m_dropBoxPosition, nullptr);
    m_dropBox->SetUp();
    connect(m_dropBox.get(), &DropBox::filesDropped, this, &MainWindow::OnDropBoxFiles);
    connect(m_dropBox.get(), &DropBox::restoreRequested, this, &MainWindow::BringForward);
    connect(m_dropBox.get(), &DropBox::quitRequested, this, &MainWindow::OnClose);
    if (m_files.empty()) {
        m_dropBox->show();
    } else {
        AddPaths(m_files);
        OnStart();
    }
    if (m_bannerFactory) {
        m_banner = m_bannerFactory(this);
        m_banner->setGeometry(m_bannerFrame->geometry());
        m_basePlaces.insert(m_banner, m_basePlaces.value(m_bannerFrame));
        m_banner->show();
    }
}

int MainWindow::RunModal() {
    show();
    if (m_closing) {
        return result();
    }
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return result();
}

void MainWindow::AddJob(const std::string& path) {
    if (!m_jobModel->AddJob(path)) {
        SelectRows({m_jobModel->RowOfPath(path)});
    }
}

void MainWindow::SelectRows(const std::vector<int>& rows) {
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

void MainWindow::AddPaths(const std::vector<std::string>& paths, bool again) {
    std::vector<int> listed;
    for (std::string path : paths) {
        if (IsFolder(path)) {
            while (path.size() > 1 && path.ends_with('/')) {
                path.pop_back();
            }
            ScanFolder(path == "/" ? std::string() : path);
        } else if (!m_jobModel->AddJob(path)) {
            const int row = m_jobModel->RowOfPath(path);
            listed.push_back(row);
            if (again) {
                m_jobModel->MarkUnconverted(row);
            }
        }
    }
    if (!listed.empty()) {
        SelectRows(listed);
    }
}

void MainWindow::UpdateFileCount() {
    QString line =
        Text(kTextFileCount).replace(QStringLiteral("%d"), QString::number(m_jobModel->rowCount()));
    const JobListModel::PassProgress progress = m_jobModel->Progress();
    const auto number = [](int value) { return std::to_string(value); };
    if (m_jobModel->PassRunning()) {
        line += QStringLiteral("  ") +
                QString::fromStdString(FormatString(
                    kTextPassProgress, {number(progress.finished), number(progress.total)}));
    } else if (m_passEverRan) {
        line += QStringLiteral("  ") +
                QString::fromStdString(FormatString(
                    kTextPassSummary,
                    {number(progress.finished - progress.failed), number(progress.failed)}));
    }
    m_fileCountLine->setText(line);
}

void MainWindow::DeleteSelectedJobs() {
    m_jobModel->RemoveRowSet(SelectedRows(*m_jobList->selectionModel()));
}

void MainWindow::OnStart() {
    StartConversionPass();
}

void MainWindow::StartConversionPass() {
    m_followPass = true;
    m_runner->Start(JobListModel::PassScope::AllRows);
}

void MainWindow::StartPassOverNewRows() {
    m_followPass = true;
    m_runner->Start(JobListModel::PassScope::UnconvertedRows);
}

void MainWindow::AddJobs(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        AddJob(path);
    }
}

void MainWindow::OnDropFiles(const std::vector<std::string>& paths) {
    AddPaths(paths);
}

template <typename Dialog>
int MainWindow::RunDialog(Dialog& dialog) {
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void MainWindow::OnAddFiles() {
    std::vector<std::string> paths;
    std::optional<QStringList> files;
    if (DialogAnswers::TakeFiles(files)) {
        for (const QString& file : files.value_or(QStringList{})) {
            paths.push_back(NativePathOf(file));
        }
    } else {
        ArchiveFileDialog dialog(this);
        dialog.setNameFilters({Text(kTextJarFilter), Text(kTextAllFilesFilter)});
        if (!m_lastFolder.isEmpty()) {
            dialog.setDirectory(m_lastFolder);
        }
        if (RunDialog(dialog) != QDialog::Accepted) {
            return;
        }
        paths = dialog.selectedPaths();
        // The folder the archives came from, however the user got there.
        const std::string folder = SplitJobPath(paths.front()).folder;
        m_lastFolder = folder.empty() ? QStringLiteral("/") : FromNativePath(folder);
        SaveSettings();
    }
    AddPaths(paths);
}

void MainWindow::OnAddFolder() {
    FolderPicker picker;
    picker.m_title = Text(kTextFolderPickerTitle);
    picker.m_initialFolder = m_lastFolder;
    if (!picker.Browse(this)) {
        return;
    }
    std::string folder = picker.m_folder;
    while (folder.ends_with('/')) {
        folder.pop_back();
    }
    m_lastFolder = folder.empty() ? QStringLiteral("/") : FromNativePath(folder);
    SaveSettings();
    ScanFolder(folder);
}

void MainWindow::ScanFolder(const std::string& folder) {
    tarnex::ScanFolder(folder, [this](const std::string& path) { AddJob(path); });
}

void MainWindow::OnDropBoxFiles(const std::vector<std::string>& paths) {
    // Unlike a drop on the window, this converts at once: what was dropped, and any row still
    // waiting, but not the rows converted already (their descriptors may have been edited).
    AddPaths(paths, true);
    StartPassOverNewRows();
}

void MainWindow::OnPassEnded(bool needsAttention) {
    const bool commandLineRun = !m_files.empty();
    if (commandLineRun && m_exitStatus != 0 && !needsAttention) {
        // An earlier pass of this run needed attention and the window stayed for it: a drop
        // converted cleanly since neither closes the window nor forgets that.
        return;
    }
    if (commandLineRun && needsAttention) {
        // Closing the window later still tells the caller the run did not go cleanly.
        m_exitStatus = 1;
    }
    switch (EndRule(commandLineRun, needsAttention)) {
        case EndAction::CloseProgram:
            OnClose();
            break;
        case EndAction::BringForward:
            if (commandLineRun && m_unattended) {
                ReportRowsAndEnd();
            } else {
                BringForward();
            }
            break;
        case EndAction::Nothing:
            break;
    }
}

void MainWindow::ReportRowsAndEnd() {
    // The status and path of each row, then the reason or warnings when it has any.
    for (int row = 0; row < m_jobModel->rowCount(); ++row) {
        const QString explanation = OneLine(m_jobModel->Explanation(row));
        const std::string reason =
            explanation.isEmpty() ? std::string() : "\t" + explanation.toStdString();
        std::fprintf(stderr, "%s\t%s%s\n", LoadString(m_jobModel->RowStatus(row)).c_str(),
                     PrintablePath(m_jobModel->Path(row)).c_str(), reason.c_str());
    }
    m_exitStatus = 1;
    OnClose();
}

void MainWindow::BringForward() {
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

void MainWindow::ShowAboutBox() {
    AboutDialog about(this);
    RunDialog(about);
}

void MainWindow::OnClose() {
    if (std::exchange(m_closing, true)) {
        return;
    }
    m_runner->StopAndWait();
    SaveSettings();
    done(QDialog::Rejected);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnClose();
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
            DeleteSelectedJobs();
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
                if (isMinimized() && !HasOpenDialog()) {
                    hide();
                }
            },
            Qt::QueuedConnection);
        m_dropBox->show();
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    const QString aboutText = Text(kTextAboutItem);
    if (aboutText.isEmpty()) {
        return;
    }
    QMenu menu(this);
    menu.addSeparator();
    menu.addAction(aboutText, this, &MainWindow::ShowAboutBox)
        ->setObjectName(QStringLiteral("aboutAction"));
    menu.exec(event->globalPos());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    OnDropFiles(DroppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

}  // namespace tarnex
