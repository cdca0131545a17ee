#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/DropBoxPosition.h"

class QLabel;
class QPushButton;
class QTreeView;
class QFrame;

namespace tarnex {

class DropBox;
class ConversionRunner;
class JobListModel;

// The main window: the job list with its buttons and file-count line, the banner strip, and the
// drop box it owns. It runs as the program's one modal run; closing it ends the program.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    // Control identifiers of the window's layout.
    enum ControlId {
        kAddFilesButton = 1001,
        kAddFolderButton = 1002,
        kDeleteButton = 1003,
        kStartButton = 1004,
        kStopButton = 1005,
    };

    MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes the banner strip over the banner frame; the window program gives one, which keeps
    // the web engine out of this library.
    using BannerFactory = std::function<QWidget*(QWidget* parent)>;
    void setBannerFactory(BannerFactory factory) { m_bannerFactory = std::move(factory); }

    // Builds the drop box, then either shows it or, for a command-line file, adds that file and
    // starts a pass; last the banner strip.
    void setUp();
    // Shows the window and runs until it is closed or a command-line run ends by itself.
    int runModal();

    // Paths are the file system's bytes. A path that is already a row adds nothing: that row is
    // selected instead.
    void addJob(const std::string& path);
    // Adds dropped or named paths: a folder is scanned as the Add folder button scans one.
    // With `again`, rows already listed are converted again by the next pass started by a
    // drop, as if just added.
    void addPaths(const std::vector<std::string>& paths, bool again = false);
    void updateFileCount();
    void deleteSelectedJobs();
    void onStart();
    void startConversionPass();
    // A pass over the rows not converted since they were added, as a drop starts.
    void startPassOverNewRows();
    void onDropFiles(const std::vector<std::string>& paths);
    void onAddFiles();
    void onAddFolder();
    // Adds every archive below the folder (given without a trailing "/").
    void scanFolder(const std::string& folder);
    void showAboutBox();
    // Shows, restores and raises the window where the user left it, with any dialog it has
    // open.
    void bringForward();

    std::vector<std::string>
        commandLineFiles;  // the archives named on the command line; empty when none
    // Nobody can see the window (no display was reachable): a command-line run that needs
    // attention reports its rows on standard error and ends with exitStatus() 1.
    bool unattended = false;
    int exitStatus() const { return m_exitStatus; }

    JobListModel* jobModel() const { return m_jobModel; }
    QTreeView* jobList() const { return m_jobList; }
    DropBox* box() const { return m_dropBox.get(); }
    QLabel* fileCountLine() const { return m_fileCountLine; }
    // The selected row's reason or warnings, readable without hovering.
    QLabel* detailsLine() const { return m_detailsLine; }
    QPushButton* button(ControlId id) const;
    QFrame* bannerFrame() const { return m_bannerFrame; }
    QWidget* banner() const { return m_banner; }
    ConversionRunner* runner() const { return m_runner; }

    // The window's close command: stops a pass and ends the run.
    void onClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void reject() override;

private:
    void buildControls();
    QPushButton* addButton(ControlId id, const QString& text, QRect geometry);
    void placeControls();
    void restoreSettings();
    void saveSettings() const;
    void updateDetailsLine();
    void followPass(int row);
    bool rowInSight(int row) const;
    void selectRows(const std::vector<int>& rows);
    void onPassEnded(bool needsAttention);
    void onDropBoxFiles(const std::vector<std::string>& paths);
    void reportRowsAndEnd();
    // The window's own dialogs leave the drop box usable, so a user can always get back.
    template <typename Dialog>
    int runDialog(Dialog& dialog);

    DropBoxPosition& m_dropBoxPosition;
    QIcon m_icon;
    QFrame* m_bannerFrame = nullptr;
    QWidget* m_banner = nullptr;
    QTreeView* m_jobList = nullptr;
    JobListModel* m_jobModel = nullptr;
    QLabel* m_fileCountLine = nullptr;
    QLabel* m_detailsLine = nullptr;
    // Each control's place at the window's first size; resizing moves and stretches them.
    QSize m_baseSize;
    QHash<QWidget*, QRect> m_basePlaces;
    // The list follows the pass until the user scrolls the converting row out of sight.
    bool m_followPass = true;
    bool m_scrollingToPass = false;
    int m_passRow = -1;
    bool m_passEverRan = false;
    QString m_lastFolder;  // where the Add files and Add folder dialogs start
    // A top-level window of its own (no parent, see SetUp), so owned here.
    std::unique_ptr<DropBox> m_dropBox;
    ConversionRunner* m_runner = nullptr;
    bool m_closing = false;
    int m_exitStatus = 0;
    QByteArray m_placeBeforeMinimize;
    BannerFactory m_bannerFactory;
};

}  // namespace tarnex
