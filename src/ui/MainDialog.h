#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "PositionFile.h"

class QLabel;
class QPushButton;
class QTreeView;
class QFrame;

namespace tarnex {

class CDropBox;
class ConversionRunner;
class JobListModel;

// The main window: the job list with its buttons and file-count line, the banner strip, and the
// drop box it owns. It runs as the program's one modal run; closing it ends the program.
class CMainDialog : public QDialog {
    Q_OBJECT
public:
    // Control identifiers of the window's layout.
    enum ControlId {
        kJobList = 1000,
        kAddFilesButton = 1001,
        kAddFolderButton = 1002,
        kDeleteButton = 1003,
        kStartButton = 1004,
        kStopButton = 1005,
        kFileCountLine = 1006,
        kBannerFrame = 1007,
    };

    CMainDialog(DropBoxPosition& dropBoxPosition, QWidget* parent = nullptr);
    ~CMainDialog() override;
    CMainDialog(const CMainDialog&) = delete;
    CMainDialog& operator=(const CMainDialog&) = delete;

    // Makes the banner strip over the banner frame; the window program gives one, which keeps
    // the web engine out of this library.
    using BannerFactory = std::function<QWidget*(QWidget* parent)>;
    void SetBannerFactory(BannerFactory factory) { m_bannerFactory = std::move(factory); }

    // Builds the drop box, then either shows it or, for a command-line file, adds that file and
    // starts a pass; last the banner strip.
    void OnInitDialog();
    // Shows the window and runs until it is closed or a command-line run ends by itself.
    int RunModal();

    // Paths are the file system's bytes.
    void AddJob(const std::string& path);
    void AddJobs(const std::vector<std::string>& paths);
    void UpdateFileCount();
    void DeleteSelectedJobs();
    void OnStart();
    void StartConversionPass();
    void OnDropFiles(const std::vector<std::string>& paths);
    void OnAddFiles();
    void OnAddFolder();
    // Adds every archive below the folder (given without a trailing "/").
    void ScanFolder(const std::string& folder);
    void ShowAboutBox();
    // Shows, restores and raises the window where the user left it, with any dialog it has
    // open.
    void BringForward();

    std::string m_strFile;  // the archive named on the command line; empty when none
    // Nobody can see the window (no display was reachable): a command-line run that needs
    // attention reports its rows on standard error and ends with ExitStatus() 1.
    bool m_unattended = false;
    int ExitStatus() const { return m_exitStatus; }

    JobListModel* JobModel() const { return m_jobModel; }
    QTreeView* JobList() const { return m_jobList; }
    CDropBox* DropBox() const { return m_pDropBox; }
    QLabel* FileCountLine() const { return m_fileCountLine; }
    QPushButton* Button(ControlId id) const;
    QFrame* BannerFrame() const { return m_bannerFrame; }
    QWidget* Banner() const { return m_pBanner; }
    ConversionRunner* Runner() const { return m_runner; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    QPushButton* AddButton(ControlId id, const QString& text, QRect geometry);
    void OnClose();
    void OnPassEnded(bool needsAttention);
    void OnDropBoxFiles(const std::vector<std::string>& paths);
    void ReportRowsAndEnd();
    // The window's own dialogs leave the drop box usable, so a user can always get back.
    template <typename Dialog>
    int RunDialog(Dialog& dialog);

    DropBoxPosition& m_dropBoxPosition;
    QIcon m_hIcon;
    QFrame* m_bannerFrame = nullptr;
    QWidget* m_pBanner = nullptr;
    QTreeView* m_jobList = nullptr;
    JobListModel* m_jobModel = nullptr;
    QLabel* m_fileCountLine = nullptr;
    CDropBox* m_pDropBox = nullptr;
    ConversionRunner* m_runner = nullptr;
    bool m_closing = false;
    int m_exitStatus = 0;
    QByteArray m_placeBeforeMinimize;
    BannerFactory m_bannerFactory;
};

}  // namespace tarnex
