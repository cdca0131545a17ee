/*
 * Builds and drives the main window: a fixed-size dialog holding the job list, the add, delete and
 * start buttons, a file-count line and a banner frame, plus a drop box that is a window of its
 * own. Paths arrive through the file and folder pickers, drops on the window, the drop box or the
 * command-line file, and each one reaches the job model through AddJob. A ConversionRunner made
 * over that model runs the passes, and OnPassEnded uses EndRule to choose what follows each pass.
 * OnInitDialog must run before the window is minimized, because changeEvent shows the drop box
 * that OnInitDialog makes. Every way of closing goes through OnClose, which stops the runner and
 * finishes the dialog once.
 */
#include "MainDialog.h"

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
#include <QTreeView>
#include <cstdio>

#include <QFileDialog>

#include "AboutDialog.h"
#include "ConversionRunner.h"
#include "DialogAnswers.h"
#include "DialogUnits.h"
#include "DropBox.h"
#include "FolderPicker.h"
#include "FolderScan.h"
#include "JobListModel.h"
#include "Paths.h"
#include "SelectedRows.h"
#include "StringTable.h"
#include "UiText.h"

namespace tarnex {
namespace {

// Any active modal widget counts, whether a picker, the about box or another dialog.
bool HasOpenDialog() {
    return QApplication::activeModalWidget() != nullptr;
}

}  // namespace

CMainDialog::CMainDialog(DropBoxPosition& dropBoxPosition, QWidget* parent)
    : QDialog(parent), m_dropBoxPosition(dropBoxPosition), m_hIcon(AppIcon()) {
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(Text(kTextMainTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildControls();
    // The runner takes the model that BuildControls has just made, so the controls must be built
    // first.
    m_runner = new ConversionRunner(m_jobModel, this);
    connect(m_runner, &ConversionRunner::passEnded, this, &CMainDialog::OnPassEnded);
}

CMainDialog::~CMainDialog() {
    // The pass reaches the list through this window: it must be over before anything goes.
    m_runner->StopAndWait();
    delete m_pDropBox;
}

QPushButton* CMainDialog::AddButton(ControlId id, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, this);
    // The id is stored as a dynamic property, and Button() finds the button again by searching for
    // it.
    button->setProperty("controlId", int(id));
    button->setGeometry(geometry);
    // Enter must never press a button of this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QPushButton* CMainDialog::Button(ControlId id) const {
    // This is a linear search over the child buttons. An id that no button carries, such as
    // kJobList, gives nullptr.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("controlId").toInt() == int(id)) {
            return button;
        }
    }
    return nullptr;
}

void CMainDialog::BuildControls() {
    // Every place and size goes through du, which is built from this window's font metrics, and so
    // does the fixed window size at the end.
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
    m_jobList->header()->setStretchLastSection(false);
    // These column widths are plain pixels, not dialog units.
    m_jobList->setColumnWidth(JobListModel::kNameColumn, 100);
    m_jobList->setColumnWidth(JobListModel::kFolderColumn, 200);
    m_jobList->setColumnWidth(JobListModel::kStatusColumn, 100);
    m_jobList->setGeometry(du.Rect(7, 50, 290, 165));
    // Each row that starts a pass is scrolled into sight, wherever the user had scrolled.
    connect(m_jobModel, &JobListModel::passRowStarted, this, [this](int row) {
        m_jobList->scrollTo(m_jobModel->index(row, 0), QAbstractItemView::EnsureVisible);
    });

    connect(AddButton(kAddFilesButton, Text(kTextAddFiles), du.Rect(7, 221, 50, 16)),
            &QPushButton::clicked, this, &CMainDialog::OnAddFiles);
    connect(AddButton(kAddFolderButton, Text(kTextAddFolder), du.Rect(61, 221, 50, 16)),
            &QPushButton::clicked, this, &CMainDialog::OnAddFolder);
    connect(AddButton(kDeleteButton, Text(kTextDeleteJobs), du.Rect(115, 221, 50, 16)),
            &QPushButton::clicked, this, &CMainDialog::DeleteSelectedJobs);
    connect(AddButton(kStartButton, Text(kTextStart), du.Rect(247, 221, 50, 16)),
            &QPushButton::clicked, this, &CMainDialog::OnStart);
    AddButton(kStopButton, Text(kTextStop), du.Rect(248, 221, 50, 16))->hide();

    m_fileCountLine = new QLabel(this);
    m_fileCountLine->setObjectName(QStringLiteral("fileCountLine"));
    m_fileCountLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_fileCountLine->setGeometry(du.Rect(7, 243, 291, 10));

    // Fixed size: the user cannot resize the window, so the absolute geometries above stay valid.
    setFixedSize(du.X(305), du.Y(260));
}

void CMainDialog::OnInitDialog() {
    setWindowIcon(m_hIcon);
    // A window of its own, not one that this window's dialogs block: whatever is open, the drop
    // box can bring the main window back.
    m_pDropBox = new CDropBox(m_dropBoxPosition, nullptr);
    m_pDropBox->OnInitDialog();
    connect(m_pDropBox, &CDropBox::filesDropped, this, &CMainDialog::OnDropBoxFiles);
    connect(m_pDropBox, &CDropBox::restoreRequested, this, &CMainDialog::BringForward);
    // With a command-line file, the drop box stays hidden and the pass starts at once.
    if (m_strFile.empty()) {
        m_pDropBox->show();
    } else {
        AddJob(m_strFile);
        OnStart();
    }
    if (m_bannerFactory) {
        m_pBanner = m_bannerFactory(this);
        // The banner takes the frame's exact geometry. It exists only when a factory was set.
        m_pBanner->setGeometry(m_bannerFrame->geometry());
        m_pBanner->show();
    }
}

int CMainDialog::RunModal() {
    show();
    // If OnClose already ran, done has already emitted finished, so a loop started now would never
    // quit.
    if (m_closing) {
        return result();
    }
    QEventLoop loop;
    // The local loop ends on finished, which done emits from OnClose.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return result();
}

void CMainDialog::AddJob(const std::string& path) {
    m_jobModel->AddJob(path);
}

void CMainDialog::UpdateFileCount() {
    m_fileCountLine->setText(
        Text(kTextFileCount)
            .replace(QStringLiteral("%d"), QString::number(m_jobModel->rowCount())));
}

void CMainDialog::DeleteSelectedJobs() {
    // All selected rows are removed as one set, so the row numbers cannot shift between removals.
    m_jobModel->RemoveRowSet(SelectedRows(*m_jobList->selectionModel()));
    UpdateFileCount();
}

void CMainDialog::OnStart() {
    StartConversionPass();
}

void CMainDialog::StartConversionPass() {
    m_runner->Start();
}

void CMainDialog::AddJobs(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        AddJob(path);
    }
}

void CMainDialog::OnDropFiles(const std::vector<std::string>& paths) {
    AddJobs(paths);
    UpdateFileCount();
}

template <typename Dialog>
int CMainDialog::RunDialog(Dialog& dialog) {
    // Window-modal blocks only this window, so the drop box stays usable while the dialog is open.
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void CMainDialog::OnAddFiles() {
    std::optional<QStringList> files;
    // TakeFiles can supply the answer without showing any dialog. When it returns true, files is
    // used as it left it.
    if (!DialogAnswers::TakeFiles(files)) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters({Text(kTextJarFilter), Text(kTextAllFilesFilter)});
        if (RunDialog(dialog) == QDialog::Accepted) {
            files = dialog.selectedFiles();
        }
    }
    // A cancelled dialog leaves files empty: nothing is added and the count line is left as it is.
    if (files) {
        for (const QString& file : *files) {
            AddJob(NativePathOf(file));
        }
        UpdateFileCount();
    }
}

void CMainDialog::OnAddFolder() {
    CFolderPicker picker;
    picker.m_strTitle = Text(kTextFolderPickerTitle);
    picker.Browse(this);
    // An empty path means the picker was cancelled.
    if (picker.m_strPath.isEmpty()) {
        return;
    }
    std::string folder = NativePathOf(picker.m_strPath);
    // ScanFolder wants no trailing slash: "a/b/" becomes "a/b".
    if (folder.ends_with('/')) {
        folder.pop_back();
    }
    ScanFolder(folder);
    UpdateFileCount();
}

void CMainDialog::ScanFolder(const std::string& folder) {
    // Each archive the scan finds is added on its own, as it is found.
    tarnex::ScanFolder(folder, [this](const std::string& path) { AddJob(path); });
}

void CMainDialog::OnDropBoxFiles(const std::vector<std::string>& paths) {
    // Unlike a drop on the window, this converts at once and leaves the count line as it is.
    AddJobs(paths);
    StartConversionPass();
}

void CMainDialog::OnPassEnded(bool needsAttention) {
    const bool commandLineRun = !m_strFile.empty();
    switch (EndRule(commandLineRun, needsAttention)) {
        case EndAction::CloseProgram:
            OnClose();
            break;
        case EndAction::BringForward:
            // Nobody can see the window, so bringing it forward would help no one. The rows go to
            // standard error instead.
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

void CMainDialog::ReportRowsAndEnd() {
    for (int row = 0; row < m_jobModel->rowCount(); ++row) {
        // One line per row: the status text, a tab, then the printable path.
        std::fprintf(stderr, "%s\t%s\n", LoadString(m_jobModel->StatusText(row)).c_str(),
                     PrintablePath(m_jobModel->Path(row)).c_str());
    }
    // Exit status 1 marks a command-line run that needed attention.
    m_exitStatus = 1;
    OnClose();
}

void CMainDialog::BringForward() {
    // The hidden state is read before show() clears it.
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

void CMainDialog::ShowAboutBox() {
    CAboutDialog about(this);
    RunDialog(about);
}

void CMainDialog::OnClose() {
    // std::exchange lets only the first call do the work. A close event after a pass has already
    // closed the window returns here.
    if (std::exchange(m_closing, true)) {
        return;
    }
    // The pass reaches the list, so it must be over before done ends the run.
    m_runner->StopAndWait();
    done(QDialog::Rejected);
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    // The event is ignored so Qt does not close the window itself. OnClose ends the run through
    // done instead.
    event->ignore();
    OnClose();
}

void CMainDialog::reject() {
    // Escape does nothing; only closing the window ends the run.
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Return, Enter and Escape are swallowed, so QDialog's default-button and reject
            // handling never sees them.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CMainDialog::changeEvent(QEvent* event) {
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
        // m_pDropBox is made by OnInitDialog and must already exist here.
        m_pDropBox->show();
    }
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
    const QString aboutText = Text(kTextAboutItem);
    // With no about text, no menu appears at all.
    if (aboutText.isEmpty()) {
        return;
    }
    QMenu menu(this);
    menu.addSeparator();
    menu.addAction(aboutText, this, &CMainDialog::ShowAboutBox)
        ->setObjectName(QStringLiteral("aboutAction"));
    menu.exec(event->globalPos());
}

void CMainDialog::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void CMainDialog::dropEvent(QDropEvent* event) {
    OnDropFiles(DroppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

}  // namespace tarnex
