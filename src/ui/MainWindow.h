#pragma once

#include <QByteArray>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/DropBoxPosition.h"
#include "ui/JobListView.h"

class QLabel;
class QPushButton;
class QFrame;

namespace tarnex {

class DropBox;
class ConversionRunner;
class JobListModel;

// The main window: the banner strip over the job list, a row of buttons, the file-count line and
// the details line, laid out by Qt's layouts, and the drop box it owns. Enter and Escape do
// nothing here, but Enter on a row of the list opens its folder; closing the window ends the
// program.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The buttons under the list, in their order.
    enum Button { kAddFilesButton, kAddFolderButton, kDeleteButton, kStartButton, kButtonCount };

    explicit MainWindow(DropBoxPosition& dropBoxPosition, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes the banner strip inside the banner frame; the window program gives one, which keeps
    // the web engine out of this library.
    using BannerFactory = std::function<QWidget*(QWidget* parent)>;
    void setBannerFactory(BannerFactory factory) { m_bannerFactory = std::move(factory); }

    // Builds the drop box, shown with `showDropBox` (a command-line run keeps it hidden), then
    // the banner strip.
    void setUp(bool showDropBox = true);
    // Makes the banner strip from the factory, unless it is there already.
    void addBanner();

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
    // Ends the running pass after the archive it is converting.
    void stopPass();
    // A pass over the selected rows only.
    void convertSelectedRows();
    // Opens the folder that holds the current row in the desktop's file manager.
    void openContainingFolder();
    void openFolderOfRow(int row);
    // Selects the first row whose pass failed, so the details line explains it.
    void selectFirstRowNeedingAttention();
    // Puts the selected rows' paths on the clipboard, one a line.
    void copySelectedPaths();
    void onDropFiles(const std::vector<std::string>& paths);
    void onAddFiles();
    void onAddFolder();
    // Adds every archive below the folder (given without a trailing "/").
    void scanFolder(const std::string& folder);
    void showAboutBox();
    // Shows, restores and raises the window where the user left it, with any dialog it has
    // open.
    void bringForward();

    // How a folder is shown to the user; the desktop's file manager unless a test says
    // otherwise.
    std::function<bool(const QUrl&)> openFolderUrl;

    JobListModel* jobModel() const { return m_jobModel; }
    JobListView* jobList() const { return m_jobList; }
    DropBox* box() const { return m_dropBox.get(); }
    QLabel* fileCountLine() const { return m_fileCountLine; }
    // A pass's progress while it runs, and the last pass's summary: beside the count, in a
    // place of its own, so that neither reads as the end of the other.
    QLabel* passLine() const { return m_passLine; }
    // The selected row's reason or warnings, or a word on what was just added, in two lines
    // of steady height; the whole text in its tooltip.
    QLabel* detailsLine() const { return m_detailsLine; }
    QPushButton* button(Button which) const { return m_buttons[std::size_t(which)]; }
    QFrame* bannerFrame() const { return m_bannerFrame; }
    QWidget* banner() const { return m_banner; }
    ConversionRunner* runner() const { return m_runner; }

    // Whether closing keeps the window's size, columns and last folder (see onClose); on by
    // default.
    void setKeepsState(bool keeps) { m_keepsState = keeps; }
    // The window's close command: stops a pass, keeps the window's state and closes it; then
    // closed() follows. Only this ends the program.
    void onClose();

    QSize sizeHint() const override;

signals:
    // The close command has closed the window.
    void closed();
    // A pass ran to its end (see ConversionRunner::passEnded).
    void passEnded(bool needsAttention);
    // The close command stopped a pass before its end.
    void passStopped();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Keeps the folder the add dialogs open at next, in the settings too.
    void rememberFolder(const std::string& folder);
    void buildControls();
    QPushButton* addButton(Button which, const QString& text);
    void placeOnFirstStart();
    // Room for the window manager's frame around the window.
    QSize frameAllowance() const;
    void keepInsideScreen();
    void restoreSettings();
    void saveSettings() const;
    void updateDetailsLine();
    void showDetails(const QString& details);
    void onPassEnded(bool needsAttention);
    void onDropBoxFiles(const std::vector<std::string>& paths);
    // The window's own dialogs leave the drop box usable, so a user can always get back.
    template <typename Dialog>
    int runDialog(Dialog& dialog);

    DropBoxPosition& m_dropBoxPosition;
    QIcon m_icon;
    QFrame* m_bannerFrame = nullptr;
    QWidget* m_banner = nullptr;
    JobListView* m_jobList = nullptr;
    JobListModel* m_jobModel = nullptr;
    QLabel* m_fileCountLine = nullptr;
    QLabel* m_passLine = nullptr;
    QLabel* m_detailsLine = nullptr;
    std::array<QPushButton*, kButtonCount> m_buttons{};
    bool m_passEverRan = false;
    QString m_lastFolder;  // where the Add files and Add folder dialogs start
    // A top-level window of its own (no parent, see setUp), so owned here.
    std::unique_ptr<DropBox> m_dropBox;
    ConversionRunner* m_runner = nullptr;
    bool m_closing = false;
    bool m_keepsState = true;
    QByteArray m_placeBeforeMinimize;
    QRect m_insideBeforeMinimize;
    bool m_maximizedBeforeMinimize = false;
    bool m_openMaximized = false;  // kept maximized: the window opens so (see setUp)
    BannerFactory m_bannerFactory;
};

}  // namespace tarnex
