// The main window driven for real on the offscreen platform: the job list, passes on the worker
// thread, the end rule, closing, keys and minimizing.
#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <cmath>
#include <filesystem>

#include "TempHome.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "banner/BannerView.h"
#include "core/text/StringTable.h"
#include "ui/AboutDialog.h"
#include "ui/ConversionRunner.h"
#include "ui/DialogAnswers.h"
#include "ui/DropBox.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/SelectedRows.h"
#include "ui/UiText.h"

using namespace tarnex;
using tarnex::testing::fileCountText;
using tarnex::testing::TempHome;

namespace {

// Returns the status cell's DisplayRole string, the text the user sees, so callers compare it with
// text(JobStatus::...) rather than with the enum.
QString rowStatus(const MainWindow& window, int row) {
    return window.jobModel()
        ->data(window.jobModel()->index(row, JobListModel::kStatusColumn), Qt::DisplayRole)
        .toString();
}

std::string makeArchive(const TempHome& home, const std::string& name) {
    const std::string path = home / name;
    tarnex::testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n");
    return path;
}

// Adds `count` converted-to-be archives named PREFIX0.jar, PREFIX1.jar, ...
void addArchives(MainWindow& window, const TempHome& home, const std::string& prefix, int count) {
    // Row i of the added block holds PREFIXi.jar, in the same order as i.
    for (int i = 0; i < count; ++i) {
        window.addJob(makeArchive(home, prefix + std::to_string(i) + ".jar"));
    }
}

// A failing QCOMPARE returns only from this helper. The calling test then carries on, but it is
// still marked failed.
void expectEveryRowDone(const MainWindow& window) {
    for (int row = 0; row < window.jobModel()->rowCount(); ++row) {
        QCOMPARE(rowStatus(window, row), text(JobStatus::kDone));
    }
}

// A suite whose manifest breaks none of MIDP 2.0's rules.
std::string makeCleanArchive(const TempHome& home, const std::string& name) {
    const std::string path = home / name;
    tarnex::testing::buildZip(
        path, {{"META-INF/MANIFEST.MF",
                "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\n"
                "MIDlet-Vendor: Us\r\nMIDlet-1: Hello, /icons/h.png, hello.Main\r\n"
                "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n"},
               {"hello/Main.class", "code"},
               {"icons/h.png", "png"}});
    return path;
}

// The selection is cleared first, so afterwards it holds exactly the given rows; an empty vector
// leaves nothing selected. Rows widens each pick from column 0 to the whole row.
void selectRows(MainWindow& window, const std::vector<int>& rows) {
    auto* selection = window.jobList()->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        selection->select(window.jobModel()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Takes every drag and swallows the drop, as the web engine's page does with files.
class DropSwallowingPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Accepting the proposed action on enter tells Qt this widget takes the drag, so Qt delivers
    // the drop here and not to a parent.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    // The drop is accepted and nothing is done with it, so any row added must come from the
    // window's own handling.
    void dropEvent(QDropEvent* event) override { event->acceptProposedAction(); }
};

}  // namespace

// Every slot uses the member m_position and the fresh TempHome from init. Two windows made one
// after the other in a slot therefore share both the saved box position and the settings file
// written under that home.
class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    DropBoxPosition m_position;

private slots:
    void init() {
        m_home = std::make_unique<TempHome>();
        // Value-initializing resets any position a previous test's window wrote back.
        m_position = {};
    }
    void cleanup() { m_home.reset(); }

    // Checks the header texts, that every column can be resized by hand, the count line for an
    // empty list, the top-to-bottom order of buttons, count and details, the left-to-right order
    // of the buttons, and the drawn pictures.
    void layoutColumnsButtonsAndEmptyCountLine() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        const auto* header = window.jobList()->header();
        QCOMPARE(window.jobModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 text(kTextColumnName));
        QCOMPARE(window.jobModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 text(kTextColumnStatus));
        // Every column can be sized by hand.
        for (int column = 0; column < JobListModel::kColumnCount; ++column) {
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
        }
        QCOMPARE(window.fileCountLine()->text(), fileCountText(0));
        // The lines hold their Chinese text whole, one below the other, inside the window.
        const QRect count = window.fileCountLine()->geometry();
        const QRect details = window.detailsLine()->geometry();
        QVERIFY(count.height() >= window.fileCountLine()->sizeHint().height());
        // The details rectangle was taken before any text was set. Setting a line of text here
        // checks that the room already given holds a full line.
        window.detailsLine()->setText(fileCountText(0));
        QVERIFY(details.height() >= window.detailsLine()->sizeHint().height());
        // The order from top to bottom must be buttons, then the count line, then the details
        // line, with the details line's bottom inside the window.
        QVERIFY(count.top() > window.button(MainWindow::kAddFilesButton)->geometry().bottom());
        QVERIFY(details.top() > count.bottom());
        QVERIFY(details.bottom() < window.height());
        QVERIFY(window.button(MainWindow::kStartButton)->isVisible());
        // Three buttons on the left in their order, Start alone on the right.
        for (int button = MainWindow::kAddFilesButton; button < MainWindow::kStartButton;
             ++button) {
            QVERIFY(window.button(MainWindow::Button(button))->geometry().right() <
                    window.button(MainWindow::Button(button + 1))->geometry().left());
        }
        // Start's right edge lines up with the list's right edge.
        QCOMPARE(window.button(MainWindow::kStartButton)->geometry().right(),
                 window.jobList()->geometry().right());
        // The window holds no QPushButton beyond the kButtonCount it names.
        QCOMPARE(window.findChildren<QPushButton*>().size(), int(MainWindow::kButtonCount));
        QCOMPARE(window.windowTitle(), text(kTextMainTitle));
        QVERIFY(window.box()->isVisible());
        // The drawn pictures: the row image with its green ground see-through, and the icon.
        const QImage row = jobIcon().pixmap(16, 16).toImage();
        QCOMPARE(row.size(), QSize(16, 16));
        // Pixel (0,0) of the row picture is fully transparent and (1,1) is fully opaque.
        QCOMPARE(qAlpha(row.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(row.pixel(1, 1)), 255);
        // value(0) returns an empty QSize if no size is available, so an icon with no sizes fails
        // the compare instead of crashing.
        QCOMPARE(appIcon().availableSizes().value(0), QSize(32, 32));
    }

    void addJobSplitsPathAndCountLineShowsRows() {
        MainWindow window(m_position);
        // The tester watches the model's signals and state for the whole test and turns any breach
        // of QAbstractItemModel's rules into a test failure.
        QAbstractItemModelTester tester(window.jobModel());
        struct Case {
            std::string path;
            QString name, folder;
        };
        // Paths are split at the last slash. "/game.jar" gives an empty folder, "game.jar" with no
        // slash gives neither a name nor a folder, and "/jars/" gives folder /jars with no name.
        const QList<Case> cases = {
            {"/jars/game.jar", QStringLiteral("game.jar"), QStringLiteral("/jars")},
            {"/game.jar", QStringLiteral("game.jar"), QString()},
            {"game.jar", QString(), QString()},
            {"/jars/", QString(), QStringLiteral("/jars")},
        };
        for (const Case& c : cases) {
            window.addJob(c.path);
        }
        // A path already listed is not added again: its row is selected instead.
        window.addJob("/j/other.jar");
        window.addJob("/jars/game.jar");
        QCOMPARE(window.jobModel()->rowCount(), 5);
        QCOMPARE(selectedRows(*window.jobList()->selectionModel()), std::vector<int>{0});
        QCOMPARE(window.jobList()->currentIndex().row(), 0);
        // Only the first four rows are checked against cases; row 4 holds other.jar.
        for (int row = 0; row < cases.size(); ++row) {
            QCOMPARE(window.jobModel()->name(row), cases[row].name);
            QCOMPARE(window.jobModel()->folder(row), cases[row].folder);
            QCOMPARE(rowStatus(window, row), text(JobStatus::kReady));
        }
        QCOMPARE(window.fileCountLine()->text(), fileCountText(5));
    }

    // Exercised on a bare model with no window: status updates change the data at once, but views
    // hear of them only on flushRowChanges, as a single dataChanged.
    void passNewsShowsConvertingThenOutcomeInItsOwnRowAtDisplayRate() {
        JobListModel model;
        QAbstractItemModelTester tester(&model);
        for (const char* path : {"/j/a.jar", "/j/b.jar", "/j/c.jar", "/j/d.jar"}) {
            model.addJob(path);
        }
        // rowsAfter(0, 3) returns up to three rows after id 0. Asking for ten after the third
        // one's id returns the single row left, d.jar.
        const std::vector<PassRow> rows = model.rowsAfter(0, 3);
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(model.rowsAfter(rows.back().id, 10).size(), std::size_t(1));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The updates come in order: row 0 goes converting then done, and row 1 goes converting.
        // The statuses read right after show the last update for each row.
        model.applyRowUpdates({{rows[0].id, JobStatus::kConverting, {}},
                               {rows[0].id, JobStatus::kDone, {}},
                               {rows[1].id, JobStatus::kConverting, {}}});
        QCOMPARE(changed.count(), 0);  // the views hear of it at the next flush only
        QCOMPARE(model.rowStatus(0), JobStatus::kDone);
        QCOMPARE(model.rowStatus(1), JobStatus::kConverting);
        model.flushRowChanges();
        // Three updates on two rows produce a single dataChanged at the flush.
        QCOMPARE(changed.count(), 1);
        // A row deleted while its archive converts gets no status, and no other row does.
        model.removeRowSet({1});
        // The update carries b's id, which no longer has a row. c, now at row 1, stays ready, so
        // updates are matched by id and not by row position.
        model.applyRowUpdates({{rows[1].id, JobStatus::kCannotOpen, "gone"}});
        model.flushRowChanges();
        QCOMPARE(model.rowStatus(0), JobStatus::kDone);
        QCOMPARE(model.rowStatus(1), JobStatus::kReady);
        QCOMPARE(model.rowStatus(2), JobStatus::kReady);
    }

    // Covers a scattered selection, an empty one and all rows. The count line follows every
    // removal.
    void deleteSelectedScatteredNoneAndAll() {
        MainWindow window(m_position);
        QAbstractItemModelTester tester(window.jobModel());
        for (int i = 0; i < 5; ++i) {
            window.addJob("/j/" + std::to_string(i) + ".jar");
        }
        // Rows 1 and 3 go, leaving 0.jar, 2.jar and 4.jar in their old order.
        selectRows(window, {1, 3});
        window.deleteSelectedJobs();
        QCOMPARE(window.jobModel()->rowCount(), 3);
        QCOMPARE(window.jobModel()->name(0), QStringLiteral("0.jar"));
        QCOMPARE(window.jobModel()->name(1), QStringLiteral("2.jar"));
        QCOMPARE(window.jobModel()->name(2), QStringLiteral("4.jar"));
        QCOMPARE(window.fileCountLine()->text(), fileCountText(3));

        // With nothing selected, deleting does nothing.
        selectRows(window, {});
        window.deleteSelectedJobs();
        QCOMPARE(window.jobModel()->rowCount(), 3);

        window.jobList()->selectAll();
        window.deleteSelectedJobs();
        QCOMPARE(window.jobModel()->rowCount(), 0);
        QCOMPARE(window.fileCountLine()->text(), fileCountText(0));
    }

    void passMissingArchiveInMiddleFailsAndBringsWindowForward() {
        MainWindow window(m_position);
        window.setUp();
        window.addJob(makeArchive(*m_home, "a.jar"));
        window.addJob(*m_home / "missing.jar");
        window.addJob(makeArchive(*m_home, "c.jar"));
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        // The pass starts from a real click on Start rather than by calling onStart.
        window.button(MainWindow::kStartButton)->click();
        QTRY_COMPARE(ended.count(), 1);
        // The first argument passEnded carries is true even though one row failed.
        QCOMPARE(ended.front().front().toBool(), true);
        QCOMPARE(rowStatus(window, 0), text(JobStatus::kDone));
        QCOMPARE(rowStatus(window, 1), text(JobStatus::kCannotOpen));
        QCOMPARE(rowStatus(window, 2), text(JobStatus::kDone));
        QVERIFY(window.isVisible());
        // Each row's tooltip explains: the failure's reason, or what the manifest breaks.
        auto tooltip = [&](int row) {
            return window.jobModel()
                ->data(window.jobModel()->index(row, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        };
        // The reason message formatted with an empty argument serves as the prefix that the failed
        // row's tooltip must start with, whatever the reason detail after it says.
        QVERIFY(tooltip(1).startsWith(
            QString::fromStdString(formatString(ReasonText::kCannotOpen, {""}))));
        QVERIFY(tooltip(0).contains(text(kWarnNoMidlet1)));
    }

    // a.v1.jar and a.v2.jar are expected to share one descriptor: the first row writes it and the
    // second is refused, with a reason naming the first. An archive that is itself named .jad is
    // refused so that it is never overwritten.
    void passDescriptorOfAnotherArchiveOrTheArchiveItselfNeverWritten() {
        MainWindow window(m_position);
        window.setUp();
        const std::string first = makeArchive(*m_home, "a.v1.jar");
        window.addJob(first);
        window.addJob(makeArchive(*m_home, "a.v2.jar"));
        const std::string itself = makeArchive(*m_home, "suite.jad");
        const std::string archiveBytes = testing::readFile(itself);
        window.addJob(itself);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.button(MainWindow::kStartButton)->click();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.front().front().toBool(), true);
        QCOMPARE(rowStatus(window, 0), text(JobStatus::kDone));
        QCOMPARE(rowStatus(window, 1), text(JobStatus::kInvalidJar));
        QCOMPARE(rowStatus(window, 2), text(JobStatus::kInvalidJar));
        auto tooltip = [&](int row) {
            return window.jobModel()
                ->data(window.jobModel()->index(row, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        };
        QCOMPARE(tooltip(1),
                 QString::fromStdString(formatString(ReasonText::kDescriptorTaken, {first})));
        QCOMPARE(tooltip(2), text(ReasonText::kDescriptorIsArchive));
        QCOMPARE(testing::readFile(itself), archiveBytes);
    }

    // Only rows with warnings or failures get an icon, a colour and a tooltip in the status
    // column. The selected row's explanation shows in the details line, and the pass summary sits
    // to the right of the count.
    void marksFailedAndWarnedRowsAtAGlanceWithDetailsOfTheSelectedRow() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        window.addJob(makeCleanArchive(*m_home, "clean.jar"));
        window.addJob(makeArchive(*m_home, "warned.jar"));
        window.addJob(*m_home / "missing.jar");
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        auto cell = [&](int row, int role) {
            return window.jobModel()->data(
                window.jobModel()->index(row, JobListModel::kStatusColumn), role);
        };
        struct Case {
            int row;
            bool marked;
            RowMark mark;
        };
        // Case 0 is the clean archive, case 1 the manifest-only suite with warnings, and case 2
        // the missing file.
        for (const Case& c : {Case{0, false, RowMark::kNone}, Case{1, true, RowMark::kWarnings},
                              Case{2, true, RowMark::kFailed}}) {
            QCOMPARE(cell(c.row, Qt::DecorationRole).isValid(), c.marked);
            QCOMPARE(cell(c.row, Qt::ForegroundRole).isValid(), c.marked);
            QCOMPARE(cell(c.row, Qt::ToolTipRole).isValid(), c.marked);
            if (c.marked) {
                QCOMPARE(cell(c.row, Qt::ForegroundRole), statusMark(c.mark, Qt::ForegroundRole));
            }
        }
        // Warned and failed rows must differ in colour, not only in icon.
        QVERIFY(cell(1, Qt::ForegroundRole) != cell(2, Qt::ForegroundRole));
        // The selected row's explanation stands under the list, on one line.
        for (int row : {2, 1, 0}) {
            window.jobList()->setCurrentIndex(window.jobModel()->index(row, 0));
            // Several explanations are joined on one line with the full-width semicolon in place
            // of each newline. explanation returns a copy, so replace does not change the model.
            const QString expected =
                window.jobModel()->explanation(row).replace(u'\n', QStringLiteral("；"));
            QCOMPARE(window.detailsLine()->text(), expected);
            QCOMPARE(window.detailsLine()->text().isEmpty(), row == 0);
            QVERIFY(window.detailsLine()->isVisible());
        }
        // The count stands alone; the pass's summary has a place of its own beside it, so that
        // "文件数：3 ." does not run on into it: two done, one failed.
        QCOMPARE(window.fileCountLine()->text(), fileCountText(3));
        // The summary arguments "2" and "1" are the clean and warned rows done and the missing row
        // failed.
        QCOMPARE(window.passLine()->text(),
                 QString::fromStdString(formatString(kTextPassSummary, {"2", "1"})));
        const QRect count = window.fileCountLine()->geometry();
        const QRect pass = window.passLine()->geometry();
        QVERIFY(window.passLine()->isVisible());
        // The pass line starts to the right of the count line and on the same top edge.
        QVERIFY(pass.left() > count.right());
        QCOMPARE(pass.top(), count.top());
    }

    // Bytes that would hide or break text in an explanation are shown as octal escapes, while the
    // name column still decodes the file name.
    void explanationsEscapeWhatWouldHideButNamesInTheListStayDecoded() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        // A GBK name (游戏), whose version value holds a C1 control and a line separator, and
        // whose MIDlet class name holds a byte that is not UTF-8.
        const std::string name = "\xD3\xCE\xCF\xB7.jar";
        QVERIFY(tarnex::testing::buildMidletSuite(
            *m_home / name, "MIDlet-Version: 1\xC2\x85\xE2\x80\xA8.0\r\nMIDlet-1: G, , a\xFF\r\n"));
        window.addJob(*m_home / name);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(rowStatus(window, 0), text(JobStatus::kDone));
        QCOMPARE(window.jobModel()
                     ->data(window.jobModel()->index(0, JobListModel::kNameColumn), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("游戏.jar"));
        const QString tooltip =
            window.jobModel()
                ->data(window.jobModel()->index(0, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        window.jobList()->setCurrentIndex(window.jobModel()->index(0, 0));
        const QString details = window.detailsLine()->text();
        // Each escaped byte becomes a backslash and three octal digits: 0xC2 is 194, which is 302
        // in octal, and 0xFF is 255, which is 377.
        const QString version =
            QString::fromStdString(formatString(kWarnBadVersion, {"1\\302\\205\\342\\200\\250.0"}));
        const QString missingClass =
            QString::fromStdString(formatString(kWarnClassMissing, {"a\\377"}));
        // The tooltip and the details line must both carry the escaped forms and must contain none
        // of the raw characters: U+0085, U+2028 and the replacement character.
        for (const QString& shown : {tooltip, details}) {
            QVERIFY2(shown.contains(version), qPrintable(shown));
            QVERIFY2(shown.contains(missingClass), qPrintable(shown));
            for (const QChar hidden :
                 {QChar(0x85), QChar(0x2028), QChar(QChar::ReplacementCharacter)}) {
                QVERIFY2(!shown.contains(hidden), qPrintable(shown));
            }
        }
    }

    // The Delete key on the focused list removes rows 0 and 2, which leaves 1.jar first.
    void deleteKeyRemovesSelectedRows() {
        MainWindow window(m_position);
        window.show();
        for (int i = 0; i < 4; ++i) {
            window.addJob("/j/" + std::to_string(i) + ".jar");
        }
        selectRows(window, {0, 2});
        window.jobList()->setFocus();
        QTest::keyClick(window.jobList(), Qt::Key_Delete);
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QCOMPARE(window.jobModel()->name(0), QStringLiteral("1.jar"));
        QCOMPARE(window.fileCountLine()->text(), fileCountText(2));
    }

    // Growing the window gives all the extra room to the list and moves the buttons with its
    // edges. The size and the first column's width are saved on close and restored by the next
    // window.
    void resizeListTakesTheRoomAndSizeIsKeptForTheNextStart() {
        QSize grown;
        int nameWidth = 0;
        {
            MainWindow window(m_position);
            window.setUp();
            window.show();
            // Different minimum and maximum sizes mean the window can be resized at all.
            QVERIFY(window.minimumSize() != window.maximumSize());
            const QSize start = window.size();
            const QRect list = window.jobList()->geometry();
            const QRect startButton = window.button(MainWindow::kStartButton)->geometry();
            const QRect add = window.button(MainWindow::kAddFilesButton)->geometry();
            // After growing by (200,150), the list's bottom-right corner moves by (200,150), Start
            // moves by the same amount, and Add Files moves down 150 only.
            window.resize(start + QSize(200, 150));
            grown = window.size();
            QCOMPARE(window.jobList()->geometry(), list.adjusted(0, 0, 200, 150));
            QCOMPARE(window.button(MainWindow::kStartButton)->geometry(),
                     startButton.translated(200, 150));
            QCOMPARE(window.button(MainWindow::kAddFilesButton)->geometry(),
                     add.translated(0, 150));
            QVERIFY(window.detailsLine()->geometry().bottom() < window.height());
            // The last column stretches to the list's edge.
            const auto* header = window.jobList()->header();
            // The last section's right edge equals the viewport width, so the status column fills
            // the rest of the row. QTRY allows for the header to update later.
            QTRY_COMPARE(header->sectionPosition(2) + header->sectionSize(2),
                         window.jobList()->viewport()->width());
            window.jobList()->setColumnWidth(0, 170);
            nameWidth = 170;
            // And it shrinks, to far less than it started at.
            window.resize(window.minimumSize());
            QVERIFY(window.height() < start.height() * 2 / 3);
            // The window is grown back before closing, so the saved size is the grown one.
            window.resize(grown);
            window.close();
        }
        // Same home and position as before, so this window reads back what the first one saved.
        MainWindow again(m_position);
        again.setUp();
        QCOMPARE(again.size(), grown);
        QCOMPARE(again.jobList()->columnWidth(0), nameWidth);
        // The position file keeps its own form; the window's settings live beside it.
        QVERIFY(!std::filesystem::exists(*m_home / "config/tarnex/tarnex.dat"));
        QVERIFY(std::filesystem::exists(*m_home / "config/tarnex/window.conf"));
    }

    // Names like app00001.jar read whole; a wider window gives its room to the folder column.
    void columnsNameFitsFolderStretchesStatusKeepsItsWidth() {
        MainWindow window(m_position);
        window.setUp();
        for (int i = 1; i <= 40; ++i) {
            char name[32];
            // %05d pads the number to five digits: 1 becomes app00001.jar and 40 becomes
            // app00040.jar.
            std::snprintf(name, sizeof name, "/srv/midlets/app%05d.jar", i);
            window.addJob(name);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QHeaderView* header = window.jobList()->header();
        const int nameText =
            window.jobList()->fontMetrics().horizontalAdvance(QStringLiteral("app00001.jar"));
        // The name column is at least as wide as the name's text plus the row icon, so the name
        // reads whole.
        QTRY_VERIFY(header->sectionSize(JobListModel::kNameColumn) >=
                    nameText + window.jobList()->iconSize().width());
        const int status = header->sectionSize(JobListModel::kStatusColumn);
        const int folder = header->sectionSize(JobListModel::kFolderColumn);
        window.resize(window.size() + QSize(300, 0));
        // The 300 extra pixels all go to the folder column, and the status column keeps its width.
        QTRY_COMPARE(header->sectionSize(JobListModel::kFolderColumn), folder + 300);
        QCOMPARE(header->sectionSize(JobListModel::kStatusColumn), status);
    }

    // At its smallest the window still shows three rows of the list and every column's header.
    void smallestSizeShowsThreeRowsAndEveryHeader() {
        MainWindow window(m_position);
        window.setUp();
        for (int i = 0; i < 10; ++i) {
            window.addJob("/j/a-rather-long-archive-name-" + std::to_string(i) + ".jar");
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(window.minimumSize());
        QTreeView* list = window.jobList();
        // At the minimum size the header's total length equals the viewport width, so there is no
        // horizontal overflow.
        QTRY_COMPARE(list->viewport()->width(), list->header()->length());
        QVERIFY(list->viewport()->height() >= 3 * list->sizeHintForRow(0));
        for (int column = 0; column < JobListModel::kColumnCount; ++column) {
            const int right = list->header()->sectionViewportPosition(column) +
                              list->header()->sectionSize(column);
            QVERIFY2(right <= list->viewport()->width(), qPrintable(QString::number(column)));
            // No section is narrower than its size hint, so each column's header fits whole.
            QVERIFY(list->header()->sectionSize(column) >= list->header()->sectionSizeHint(column));
        }
    }

    void closedMaximizedOpensMaximized() {
        {
            MainWindow window(m_position);
            window.setUp();
            window.showMaximized();
            QTRY_VERIFY(window.isMaximized());
            // Closing while maximized records that state; the next window with the same home opens
            // maximized.
            window.onClose();
        }
        MainWindow again(m_position);
        again.setUp();
        again.show();
        QTRY_VERIFY(again.isMaximized());
    }

    // A row's several warnings wrap in the details line's two lines; whatever does not fit is
    // in its tooltip, and the whole text can be selected.
    void detailsLineKeepsTwoLinesAndEveryWarningIsInItsTooltip() {
        MainWindow window(m_position);
        window.setUp();
        // The zip holds only the manifest, so the icons and classes named by both MIDlet lines are
        // absent. The test expects at least two separators, meaning three or more explanations.
        QVERIFY(tarnex::testing::buildZip(
            *m_home / "j2me_reversi.jar",
            {{"META-INF/MANIFEST.MF",
              "Manifest-Version: 1.0\r\nMIDlet-Name: Reversi\r\nMIDlet-Version: 1.0\r\n"
              "MIDlet-Vendor: Us\r\nMicroEdition-Profile: MIDP-2.0\r\n"
              "MicroEdition-Configuration: CLDC-1.1\r\n"
              "MIDlet-1: Reversi, /images/reversi.png, games.reversi.ReversiMIDlet\r\n"
              "MIDlet-2: Reversi Two, /images/reversi2.png, games.reversi.ReversiMIDlet2\r\n"}}));
        window.addJob(*m_home / "j2me_reversi.jar");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        QLabel* details = window.detailsLine();
        // The height is taken before any row is selected, so it is the line's steady height with
        // no text in it.
        const int steady = details->height();
        window.jobList()->setCurrentIndex(window.jobModel()->index(0, 0));
        QVERIFY2(details->text().count(u'；') >= 2, qPrintable(details->text()));
        // The details line shows the model's explanationLine, and the tooltip carries that same
        // text whole.
        QCOMPARE(details->text(), window.jobModel()->explanationLine(0));
        QCOMPARE(details->toolTip(), details->text());
        QVERIFY(details->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Wider than the line: it wraps, and the line keeps its height of two lines.
        QVERIFY(details->fontMetrics().horizontalAdvance(details->text()) > details->width());
        QCOMPARE(details->height(), steady);
        QVERIFY(steady >= 2 * details->fontMetrics().height());
        QVERIFY(details->geometry().bottom() < window.height());
    }

    // The list and the buttons stay where they are whichever row is selected, a long reason or a
    // short one; at the smallest size no part of the window covers another.
    void listNeverMovesWithTheSelectionAndNothingOverlapsAtTheSmallestSize() {
        MainWindow window(m_position);
        window.setUp();
        // The second archive's descriptor is the first one's: its reason names that archive,
        // whose name goes on and on.
        const std::string longName =
            "an-archive-whose-name-goes-on-and-on-" + std::string(120, 'x') + ".v1.jar";
        window.addJob(makeArchive(*m_home, longName));
        window.addJob(makeArchive(*m_home, longName.substr(0, longName.size() - 7) + ".v2.jar"));
        window.addJob(makeCleanArchive(*m_home, "clean.jar"));
        // gone.jar is never created, so its row fails to open and gets a short reason.
        window.addJob(*m_home / "gone.jar");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        // The checks run at the current size and then at the minimum size. At each size, moving
        // the selection between short and long reasons must leave the list and Start where they
        // are.
        for (const QSize size : {window.size(), window.minimumSize()}) {
            window.resize(size);
            QCoreApplication::processEvents();
            const QRect list = window.jobList()->geometry();
            const QRect start = window.button(MainWindow::kStartButton)->geometry();
            for (const int row : {1, 2, 3, 0, 1, 2}) {
                window.jobList()->setCurrentIndex(window.jobModel()->index(row, 0));
                QCoreApplication::processEvents();
                QCOMPARE(window.jobList()->geometry(), list);
                QCOMPARE(window.button(MainWindow::kStartButton)->geometry(), start);
            }
        }
        // The long reason is the one shown: at the smallest size it wraps most.
        window.jobList()->setCurrentIndex(window.jobModel()->index(1, 0));
        QCoreApplication::processEvents();
        QVERIFY(window.detailsLine()->text().contains(QString::fromStdString(longName)));
        // Only direct children are compared. Top-level windows and hidden widgets are skipped, and
        // each visible part must lie inside the window and overlap no other.
        const QList<QWidget*> parts = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* part : parts) {
            if (part->isWindow() || !part->isVisible()) {
                continue;
            }
            QVERIFY2(window.rect().contains(part->geometry()), qPrintable(part->objectName()));
            for (const QWidget* other : parts) {
                if (other != part && !other->isWindow() && other->isVisible()) {
                    QVERIFY2(!part->geometry().intersects(other->geometry()),
                             qPrintable(part->objectName() + QStringLiteral(" over ") +
                                        other->objectName() + QStringLiteral(" ") +
                                        part->metaObject()->className()));
                }
            }
        }
    }

    // Files dragged onto the banner strip are added as if dragged onto the list, whatever
    // widget inside the strip (the web engine's) would take them.
    void dropOnBannerAddsFilesLikeADropOnTheList() {
        MainWindow window(m_position);
        QWidget* page = nullptr;
        // The banner is built with no engine and holds a DropSwallowingPage where an engine's page
        // would be.
        window.setBannerFactory([&](QWidget* parent) {
            auto* banner = new BannerView(parent, BannerView::Engine::kNone);
            page = new DropSwallowingPage(banner);
            page->setAcceptDrops(true);
            banner->layout()->addWidget(page);
            return banner;
        });
        window.setUp();
        window.show();
        const std::string archive = makeArchive(*m_home, "dropped.jar");
        // Qt gives a drag over a widget to the first widget upwards from it that takes drops.
        QWidget* target = page;
        // The walk finds the widget Qt would deliver the drop to. The row must still appear even
        // though that widget may be the page that swallows drops.
        while (!target->acceptDrops() && !target->isWindow()) {
            target = target->parentWidget();
        }
        QVERIFY(tarnex::testing::dropUrls(target,
                                          {QUrl::fromLocalFile(QString::fromStdString(archive))}));
        QCOMPARE(window.jobModel()->rowCount(), 1);
        QCOMPARE(window.jobModel()->path(0), archive);
    }

    // Tab goes round the list and the buttons, never into the banner strip.
    void tabNeverStopsOnTheBanner() {
        MainWindow window(m_position);
        QWidget* field = nullptr;
        // A line edit inside the banner would normally be a focus stop; Tab must pass it by.
        window.setBannerFactory([&](QWidget* parent) {
            auto* banner = new BannerView(parent, BannerView::Engine::kNone);
            field = new QLineEdit(banner);
            banner->layout()->addWidget(field);
            return banner;
        });
        window.setUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        window.jobList()->setFocus();
        QSet<QWidget*> stops;
        // Twelve Tab presses, each checked to land outside the banner. Together they must reach
        // both the list and Start.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(!window.banner()->isAncestorOf(focused) && focused != window.banner(),
                     qPrintable(focused->metaObject()->className()));
            stops.insert(focused);
        }
        QVERIFY(stops.contains(window.jobList()));
        QVERIFY(stops.contains(window.button(MainWindow::kStartButton)));
    }

    // Right-click on rows: delete, convert just the selected rows, open the folder, copy paths;
    // the About item closes the menu as always.
    void rowMenuActsOnTheSelectedRows() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* name : {"a.jar", "b.jar", "c.jar"}) {
            window.addJob(makeArchive(*m_home, name));
        }
        QUrl opened;
        // The hook records the URL and reports success instead of opening a folder.
        window.openFolderUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        QTreeView* list = window.jobList();
        // Opens the row menu at the centre of the row's first cell, records the items with
        // separators shown as "-", triggers the named action and returns the recorded texts.
        const auto menuOver = [&](int row, const char* action) {
            QStringList items;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (const QAction* item : menu->actions()) {
                    items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
                }
                menu->findChild<QAction*>(QString::fromLatin1(action))->trigger();
                menu->close();
            });
            // visualRect is in viewport coordinates, so the event goes to the viewport with that
            // point and its global mapping.
            const QPoint at = list->visualRect(window.jobModel()->index(row, 0)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
            return items;
        };
        QCOMPARE(
            menuOver(1, "convertAction"),
            (QStringList{text(kTextDeleteJobs), text(kTextConvertSelected), text(kTextOpenFolder),
                         text(kTextCopyPath), QStringLiteral("-"), text(kTextAboutItem)}));
        // The row under the pointer was selected, and only it is converted.
        QTRY_COMPARE(window.jobModel()->rowStatus(1), JobStatus::kDone);
        // Rows 0 and 2 remain ready once the runner has stopped, so only the row under the pointer
        // was converted.
        QTRY_VERIFY(!window.runner()->isRunning());
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kReady);
        QCOMPARE(window.jobModel()->rowStatus(2), JobStatus::kReady);
        // Only b.jad is written; a.jad does not exist.
        QVERIFY(std::filesystem::exists(*m_home / "b.jad"));
        QVERIFY(!std::filesystem::exists(*m_home / "a.jad"));

        // Copy Path puts c.jar's full path on the clipboard as text.
        menuOver(2, "copyPathAction");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(*m_home / "c.jar"));
        // Open Folder passes the URL of the folder that holds c.jar, here the home folder itself.
        menuOver(2, "openFolderAction");
        QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString(m_home->path())));
        // The menu over row 0 selects a.jar, so deleting leaves b.jar first among two rows.
        menuOver(0, "deleteAction");
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QCOMPARE(window.jobModel()->name(0), QStringLiteral("b.jar"));
    }

    // A click on a header sorts the rows, and the next pass goes down them in that order: of two
    // archives that would write the same descriptor, the one shown first writes it. The status
    // column brings failures to the top. No sort while a pass runs; a row added at the end puts
    // the order's arrow away.
    void headerClickSortsAndThePassGoesInTheOrderShown() {
        MainWindow window(m_position);
        QAbstractItemModelTester tester(window.jobModel());
        window.setUp();
        window.addJob(makeArchive(*m_home, "a.v1.jar"));
        window.addJob(makeArchive(*m_home, "b.jar"));
        window.addJob(makeArchive(*m_home, "a.v2.jar"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView* header = window.jobList()->header();
        const auto clickHeader = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        };
        const auto names = [&] {
            QStringList shown;
            for (int row = 0; row < window.jobModel()->rowCount(); ++row) {
                shown.append(window.jobModel()->name(row));
            }
            return shown;
        };
        window.jobList()->setCurrentIndex(window.jobModel()->index(1, 0));
        // The first click sorts ascending (a.v1, a.v2, b); the second click reverses it.
        clickHeader(JobListModel::kNameColumn);
        QCOMPARE(names(), (QStringList{"a.v1.jar", "a.v2.jar", "b.jar"}));
        clickHeader(JobListModel::kNameColumn);
        QCOMPARE(names(), (QStringList{"b.jar", "a.v2.jar", "a.v1.jar"}));
        QCOMPARE(header->sortIndicatorSection(), int(JobListModel::kNameColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The selection went with its row.
        QCOMPARE(window.jobModel()->name(window.jobList()->currentIndex().row()),
                 QStringLiteral("b.jar"));

        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        // The header stops taking clicks as soon as the pass starts and takes them again once it
        // ends.
        QVERIFY(!header->sectionsClickable());
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(header->sectionsClickable());
        // In descending order a.v2.jar is row 1 and goes before a.v1.jar at row 2, so a.v2 writes
        // a.jad and a.v1 finds it taken; a.jad then names a.v2.jar.
        QCOMPARE(window.jobModel()->rowStatus(1), JobStatus::kDone);        // a.v2.jar
        QCOMPARE(window.jobModel()->rowStatus(2), JobStatus::kInvalidJar);  // a.v1.jar
        QVERIFY(testing::readFile(*m_home / "a.jad").find("a.v2.jar") != std::string::npos);

        // Sorting by status brings the failed a.v1.jar to the top.
        clickHeader(JobListModel::kStatusColumn);
        QCOMPARE(names().front(), QStringLiteral("a.v1.jar"));
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kInvalidJar);
        // A row added after sorting is put at the end, and the sort indicator is cleared to -1.
        window.addJob(makeArchive(*m_home, "0.jar"));
        QCOMPARE(names().back(), QStringLiteral("0.jar"));
        QCOMPARE(header->sortIndicatorSection(), -1);
    }

    // Start stops a running pass: the archive being converted keeps its outcome, the rows not
    // reached stay ready, and no queued pass follows. Start then converts again.
    void startButtonStopsARunningPass() {
        MainWindow window(m_position);
        window.setUp();
        // A thousand archives keep the pass running long enough to be stopped partway.
        addArchives(window, *m_home, "s", 1000);
        window.show();
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        QSignalSpy stopped(&window, &MainWindow::passStopped);
        QPushButton* start = window.button(MainWindow::kStartButton);
        const QRect place = start->geometry();
        start->click();
        window.onStart();  // a pass asked for meanwhile does not follow a stop
        // While a pass runs, Start reads as the stop text and stays in the same place.
        QCOMPARE(start->text(), text(kTextStopPass));
        QCOMPARE(start->geometry(), place);
        // Row 2 has left ready, so the pass is under way before the second click stops it.
        QTRY_VERIFY(window.jobModel()->rowStatus(2) != JobStatus::kReady);
        start->click();
        // A stop emits passStopped and no passEnded.
        QTRY_COMPARE(stopped.count(), 1);
        QCOMPARE(ended.count(), 0);
        QVERIFY(!window.runner()->isRunning());
        QCOMPARE(start->text(), text(kTextStart));
        int done = 0;
        // Every row is either done or still ready; none is left converting or failed.
        for (int row = 0; row < window.jobModel()->rowCount(); ++row) {
            const JobStatus status = window.jobModel()->rowStatus(row);
            QVERIFY2(status == JobStatus::kDone || status == JobStatus::kReady,
                     qPrintable(rowStatus(window, row)));
            done += status == JobStatus::kDone ? 1 : 0;
        }
        QVERIFY(done > 0);
        // The last of the thousand rows was never reached.
        QCOMPARE(window.jobModel()->rowStatus(999), JobStatus::kReady);
        // One turn of the event loop gives any queued pass its chance to start; none may.
        QCoreApplication::processEvents();
        QVERIFY(!window.runner()->isRunning());
        // Start works again after the stop and converts every row in one pass.
        start->click();
        QTRY_COMPARE(ended.count(), 1);
        expectEveryRowDone(window);
    }

    // A drop on the drop box just after a stop is not lost: once the stopped pass has ended, a
    // pass converts what was dropped.
    void dropAfterAStopIsStillConverted() {
        MainWindow window(m_position);
        window.setUp();
        addArchives(window, *m_home, "s", 1000);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        QSignalSpy stopped(&window, &MainWindow::passStopped);
        window.onStart();
        QTRY_VERIFY(window.jobModel()->rowStatus(1) != JobStatus::kReady);
        window.stopPass();
        // Emitting filesDropped directly stands for a drop on the box, without drag events. It
        // comes right after stopPass, while the stopped pass may still be ending.
        emit window.box()->filesDropped({makeArchive(*m_home, "late.jar")});
        QTRY_COMPARE(stopped.count(), 1);
        QTRY_COMPARE(ended.count(), 1);
        // rowOfPath finds late.jar's row, and the pass that followed the stop converted it.
        QCOMPARE(window.jobModel()->rowStatus(window.jobModel()->rowOfPath(*m_home / "late.jar")),
                 JobStatus::kDone);
        // The stop was reported only once; the later pass ended normally.
        QCOMPARE(stopped.count(), 1);
    }

    // After Delete the row that followed takes the selection, so Delete goes on down the list.
    void deleteSelectsTheNextRow_data() {
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QString>("selected");
        // From rows 0.jar to 4.jar: after deleting row 1, 2.jar takes the selection; after 1 and
        // 3, again 2.jar. Deleting the last row selects 3.jar, the last two select 2.jar, and
        // deleting every row leaves nothing selected.
        QTest::newRow("one in the middle") << QList<int>{1} << QStringLiteral("2.jar");
        QTest::newRow("scattered") << QList<int>{1, 3} << QStringLiteral("2.jar");
        QTest::newRow("the last") << QList<int>{4} << QStringLiteral("3.jar");
        QTest::newRow("the last two") << QList<int>{3, 4} << QStringLiteral("2.jar");
        QTest::newRow("every row") << QList<int>{0, 1, 2, 3, 4} << QString();
    }
    void deleteSelectsTheNextRow() {
        QFETCH(QList<int>, deleted);
        QFETCH(QString, selected);
        MainWindow window(m_position);
        for (int i = 0; i < 5; ++i) {
            window.addJob("/j/" + std::to_string(i) + ".jar");
        }
        window.show();
        selectRows(window, std::vector<int>(deleted.begin(), deleted.end()));
        window.jobList()->setFocus();
        QTest::keyClick(window.jobList(), Qt::Key_Delete);
        QCOMPARE(window.jobModel()->rowCount(), 5 - int(deleted.size()));
        const std::vector<int> rows = selectedRows(*window.jobList()->selectionModel());
        // An empty expected name means no row may be selected.
        if (selected.isEmpty()) {
            QVERIFY(rows.empty());
            return;
        }
        // Exactly one row ends up selected, and it is also the current row.
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(window.jobModel()->name(rows.front()), selected);
        QCOMPARE(window.jobList()->currentIndex().row(), rows.front());
    }

    // Ctrl+O adds files; Enter or a double click on a row opens the folder that holds it.
    void ctrlOAddsFilesAndEnterOrDoubleClickOpensTheRowsFolder() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::filesystem::create_directories(*m_home / "other");
        const std::string first = makeArchive(*m_home, "a.jar");
        const std::string second = makeArchive(*m_home, "other/b.jar");
        // The two queued paths are the answer for the files dialog, so Ctrl+O adds both without a
        // real dialog.
        DialogAnswers::queueFiles(
            QStringList{QString::fromStdString(first), QString::fromStdString(second)});
        window.jobList()->setFocus();
        QTest::keyClick(window.jobList(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QList<QUrl> opened;
        window.openFolderUrl = [&](const QUrl& url) {
            opened.append(url);
            return true;
        };
        QTreeView* list = window.jobList();
        // Row 1 is b.jar in the subfolder, so Return opens the "other" folder first.
        list->setCurrentIndex(window.jobModel()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        const QPoint firstRow = list->visualRect(window.jobModel()->index(0, 0)).center();
        // The second click of the pair is the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, firstRow);
        // The Return on row 1 gives "other" and the double click on row 0 gives home, in that
        // order.
        QCOMPARE(opened,
                 (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(*m_home / "other")),
                              QUrl::fromLocalFile(QString::fromStdString(m_home->path()))}));
        // Enter on the list opened a folder, and did nothing else.
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QVERIFY(!window.runner()->isRunning());
    }

    // A name or folder that its column cuts short shows its whole text in the tooltip; one that
    // fits shows none.
    void cutShortNameOrFolderShowsItsWholeTextInTheTooltip() {
        MainWindow window(m_position);
        window.setUp();
        QString folder;
        // Twelve "/deeper-down" parts of 12 characters each give a folder of 144 characters, far
        // wider than its column.
        for (int depth = 0; depth < 12; ++depth) {
            folder += QStringLiteral("/deeper-down");
        }
        const QString longName = QStringLiteral("a-name-far-too-long-for-its-column.jar");
        window.addJob((folder + u'/' + longName).toStdString());
        window.addJob((folder + QStringLiteral("/s.jar")).toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeView* list = window.jobList();
        // At 80 pixels the long name is cut short, while "s.jar" still fits.
        list->header()->resizeSection(JobListModel::kNameColumn, 80);
        QCoreApplication::processEvents();
        QCOMPARE(list->header()->sectionSize(JobListModel::kNameColumn), 80);
        // Sends a tooltip help event over the cell's centre and returns the tooltip shown, or an
        // empty string if none is visible.
        const auto tipOver = [&](int row, int column) {
            const QPoint at = list->visualRect(window.jobModel()->index(row, column)).center();
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipOver(0, JobListModel::kNameColumn), longName);
        QToolTip::hideText();
        // The tooltip must be fully gone before the next hover, or that hover could read the old
        // text.
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(tipOver(1, JobListModel::kFolderColumn), folder);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(tipOver(1, JobListModel::kNameColumn), QString());
    }

    // A folder that holds no archive adds no row and says so, added or dropped.
    void folderWithoutArchivesSaysSo() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        // A name that reads as HTML is shown as it stands, in the line and in its tooltip.
        const std::string empty = *m_home / "<i>nothing here";
        std::filesystem::create_directories(empty);
        testing::writeFile(empty + "/readme.txt", "no archive");
        // The expected notice quotes the folder path, including the "<i>" in its name.
        const QString notice =
            QString::fromStdString(formatString(kTextFolderHasNoArchives, {empty}));
        // The queued folder answers the folder dialog that onAddFolder opens.
        DialogAnswers::queueFolder(QString::fromStdString(empty));
        window.onAddFolder();
        QCOMPARE(window.jobModel()->rowCount(), 0);
        QCOMPARE(window.detailsLine()->text(), notice);
        QTextDocument tip;
        // Read as HTML, the tooltip gives back the notice exactly, "<i>" included, so the name was
        // escaped and not taken as markup.
        tip.setHtml(window.detailsLine()->toolTip());
        QCOMPARE(tip.toPlainText(), notice);
        // The line is cleared so that the notice checked next comes from the drop alone.
        window.detailsLine()->clear();
        QVERIFY(testing::dropUrls(&window, {QUrl::fromLocalFile(QString::fromStdString(empty))}));
        QCOMPARE(window.jobModel()->rowCount(), 0);
        QCOMPARE(window.detailsLine()->text(), notice);
    }

    // The status colours and marks are read on a light list and on a dark one alike: their
    // contrast with the list's base is at least 4.5:1 as WCAG 2 measures it.
    void statusMarksReadableOnLightAndDarkPalettes_data() {
        // Each data row pairs a list base with its text colour: a light one, a dark one and a dark
        // grey one.
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(0xff, 0xff, 0xff) << QColor(0x23, 0x26, 0x29);
        QTest::newRow("dark") << QColor(0x1b, 0x1e, 0x20) << QColor(0xfc, 0xfc, 0xfc);
        QTest::newRow("dark grey") << QColor(0x3c, 0x3f, 0x41) << QColor(0xe0, 0xe0, 0xe0);
    }
    void statusMarksReadableOnLightAndDarkPalettes() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        MainWindow window(m_position);
        window.setUp();
        window.addJob(makeCleanArchive(*m_home, "clean.jar"));
        window.addJob(makeArchive(*m_home, "warned.jar"));
        window.addJob(*m_home / "missing.jar");
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        // Both the Active and the Inactive groups are set, so the colours hold whether or not the
        // window has focus.
        QPalette palette = window.palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, base);
            palette.setColor(group, QPalette::Window, base);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::WindowText, text);
        }
        window.setPalette(palette);
        window.show();
        // Relative luminance: each channel is linearised (below 0.03928 it is divided by 12.92,
        // otherwise a 2.4 power curve is applied) and the channels are weighted 0.2126, 0.7152 and
        // 0.0722. White gives 1.0 and black gives 0.
        const auto luminance = [](const QColor& colour) {
            const auto linear = [](double c) {
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                   0.0722 * linear(colour.blueF());
        };
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double one = luminance(a);
            const double two = luminance(b);
            // The ratio is (lighter + 0.05) / (darker + 0.05). White on black gives 1.05 / 0.05 =
            // 21.
            return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
        };
        // The palette pair must pass too. For the light row, #232629 has a luminance of about
        // 0.019, so 1.05 / 0.069 gives about 15:1.
        QVERIFY(contrast(text, base) >= 4.5);
        // A point of each mark's shape clear of its symbol: the circle's top, the triangle's
        // lower left.
        const struct {
            int row;
            QPoint inShape;
        } marks[] = {{1, QPoint(4, 13)}, {2, QPoint(8, 2)}};
        for (const auto& mark : marks) {
            const QModelIndex cell =
                window.jobModel()->index(mark.row, JobListModel::kStatusColumn);
            const QColor colour = cell.data(Qt::ForegroundRole).value<QColor>();
            QVERIFY(colour.isValid());
            QVERIFY2(contrast(colour, base) >= 4.5,
                     qPrintable(colour.name() + QStringLiteral(" on ") + base.name()));
            const QImage icon =
                cell.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
            const QColor shape = icon.pixelColor(mark.inShape);
            // Full alpha shows the point lies on the mark's shape and not on the see-through
            // ground, so its colour is the one that counts.
            QCOMPARE(shape.alpha(), 255);
            QVERIFY2(contrast(shape, base) >= 4.5,
                     qPrintable(shape.name() + QStringLiteral(" on ") + base.name()));
        }
    }

    // Copy path puts the text as shown and, beside it, file:// URIs of the paths' bytes, which
    // name a file even when its name is not UTF-8.
    void copyPathOfANameThatIsNotUtf8GivesAUriOfItsBytes() {
        MainWindow window(m_position);
        window.setUp();
        const std::string gbk = *m_home / "\xd3\xce\xcf\xb7 1.jar";  // 游戏 in GBK
        const std::string plain = *m_home / "plain.jar";
        window.addJob(gbk);
        window.addJob(plain);
        selectRows(window, {0, 1});
        window.copySelectedPaths();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        // The text part joins the paths as shown by fromNativePath, one per line.
        QCOMPARE(copied->text(), fromNativePath(gbk) + u'\n' + fromNativePath(plain));
        // The home path is percent-encoded with '/' left as is, matching how the URIs spell it.
        const QByteArray home = QByteArray(m_home->path().c_str()).toPercentEncoding("/");
        QCOMPARE(copied->data(QStringLiteral("text/uri-list")),
                 "file://" + home + "/%D3%CE%CF%B7%201.jar\r\nfile://" + home + "/plain.jar\r\n");
        const QList<QByteArray> uris = copied->data(QStringLiteral("text/uri-list")).split('\n');
        QCOMPARE(QByteArray::fromPercentEncoding(uris.front().trimmed().mid(7)),
                 QByteArray(gbk.c_str()));
    }

    void startSizeNeverLargerThanTheScreensFreeArea() {
        MainWindow first(m_position);
        first.setUp();
        // The first window saves a size of 5000x4000 on close. The next one must start clamped to
        // the primary screen's free area.
        first.resize(5000, 4000);
        first.close();
        MainWindow window(m_position);
        window.setUp();
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY(window.width() <= room.width());
        QVERIFY(window.height() <= room.height());
    }

    // On first start the window and a window manager's frame around it (a title bar and thin
    // borders) lie inside the screen's free area; the test runs again on a 1280x800 screen with
    // QT_SCALE_FACTOR=2, where the usual size is most of the screen.
    void firstStartInsideTheScreensFreeAreaFrameAndAll() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect room = window.screen()->availableGeometry();
        // A window's position is its frame's corner; the frame adds to its size.
        const QMargins frame(8, 2 * window.fontMetrics().height() + 8, 8, 8);
        QVERIFY2(room.contains(QRect(window.pos(), window.size().grownBy(frame))),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(room.width())
                                .arg(room.height())));
        // The details line's bottom is still inside the window at that first-start size.
        QVERIFY(window.detailsLine()->geometry().bottom() < window.height());
    }

    void passListFollowsUntilScrolledAwayAndAgainOnceBack() {
        MainWindow window(m_position);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 300; ++i) {
            window.addJob("/j/" + std::to_string(i) + ".jar");
        }
        QTreeView* list = window.jobList();
        auto inSight = [&](int row) {
            return list->viewport()->rect().contains(
                list->visualRect(window.jobModel()->index(row, 0)));
        };
        // The signal is emitted directly, with no pass running, so only the list's scrolling is
        // tested.
        emit window.jobModel()->passRowStarted(100);
        QVERIFY(inSight(100));
        // The user scrolls away: the list stays where they put it.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        emit window.jobModel()->passRowStarted(101);
        QVERIFY(!inSight(101));
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // Back at the converting row, the list follows again.
        list->scrollTo(window.jobModel()->index(101, 0));
        emit window.jobModel()->passRowStarted(160);
        QVERIFY(inSight(160));
    }

    void shownNamesUtf8Gb18030OrEscapes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << QByteArray("/j/\xE6\xB8\xB8\xE6\x88\x8F.jar")
                               << QStringLiteral("/j/游戏.jar");
        QTest::newRow("gbk") << QByteArray("/j/\xD3\xCE\xCF\xB7.jar")
                             << QStringLiteral("/j/游戏.jar");
        // Bytes that are neither UTF-8 nor GB18030 become octal escapes: 0xFF is \377 and 0xFE is
        // \376.
        QTest::newRow("neither") << QByteArray("/j/a\xFF\xFE.jar")
                                 << QStringLiteral("/j/a\\377\\376.jar");
    }
    void shownNamesUtf8Gb18030OrEscapes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(fromNativePath(bytes.toStdString()), shown);
        // The shown name never carries the replacement character, whichever way the bytes were
        // read.
        QVERIFY(!fromNativePath(bytes.toStdString()).contains(QChar::ReplacementCharacter));
    }

    void startWhileRunningIsServedByOneMorePass() {
        MainWindow window(m_position);
        window.setUp();
        addArchives(window, *m_home, "a", 20);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        // A start, a row added mid-pass and two more starts. The asserts need a single passEnded,
        // no pass running even after an event-loop turn, and all 21 rows done, late.jar included.
        window.onStart();
        window.addJob(makeArchive(*m_home, "late.jar"));
        window.onStart();
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        // One more pass would begin at once, queued behind the first one's end.
        QVERIFY(!window.runner()->isRunning());
        QCoreApplication::processEvents();
        QVERIFY(!window.runner()->isRunning());
        QCOMPARE(ended.count(), 1);
        expectEveryRowDone(window);
    }

    void deleteDuringPassRemainingRowsAllConverted() {
        MainWindow window(m_position);
        window.setUp();
        addArchives(window, *m_home, "d", 40);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        // Delete while the pass is under way, both above and below the row it is on.
        QTRY_VERIFY(rowStatus(window, 3) != text(JobStatus::kReady));
        // Rows 0 to 5 lie at or above the converting row and rows 30 and 31 below it. Deleting
        // these 8 of 40 leaves 32 rows, each of which must end done.
        selectRows(window, {0, 1, 2, 3, 4, 5, 30, 31});
        window.deleteSelectedJobs();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(window.jobModel()->rowCount(), 32);
        expectEveryRowDone(window);
    }

    void closeDuringPassEndsWithoutDeadlock() {
        MainWindow window(m_position);
        window.setUp();
        addArchives(window, *m_home, "c", 1000);
        window.show();
        QSignalSpy finished(&window, &MainWindow::closed);
        window.onStart();
        QTRY_VERIFY(rowStatus(window, 1) != text(JobStatus::kReady));
        // close emits closed before it returns and leaves the runner stopped. The last of the
        // thousand rows was never reached.
        window.close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.runner()->isRunning());
        QCOMPARE(rowStatus(window, 999), text(JobStatus::kReady));
    }

    void keysEnterAndEscapeDoNothing() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        QSignalSpy finished(&window, &MainWindow::closed);
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.button(MainWindow::kStartButton)->setFocus();
        // Return, Enter and Escape go to the window while Start has focus. None of them may press
        // Start or close the window.
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(&window, Qt::Key(key));
        }
        // A press would have started a pass at once, and the close command closes at once.
        QVERIFY(!window.runner()->isRunning());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(ended.count(), 0);
        QVERIFY(window.isVisible());
    }

    void minimizeHidesWindowAndDoubleClickOnDropBoxRestores() {
        MainWindow window(m_position);
        window.setUp();
        window.show();
        window.showMinimized();
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(window.box()->isVisible());
        // A double click on the box brings the hidden window back unminimized, and the box stays
        // shown.
        QTest::mouseDClick(window.box(), Qt::LeftButton);
        QTRY_VERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QVERIFY(window.box()->isVisible());
    }

    void contextMenuEndsWithSeparatorAndAboutItem() {
        MainWindow window(m_position);
        window.show();
        QStringList items;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction* action : menu->actions()) {
                items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
        });
        // A right click on the window outside the list offers only a separator and the About item.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                window.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&window, &event);
        QCOMPARE(items, (QStringList{QStringLiteral("-"), text(kTextAboutItem)}));
    }

    void aboutBoxShowsNameVersionAndClosesWithOk() {
        MainWindow window(m_position);
        bool seen = false;
        // The timer fires while the modal About dialog is up, because showAboutBox does not return
        // until the dialog closes. The lambda checks the dialog and clicks its first push button
        // to close it.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(about);
            seen = true;
            QCOMPARE(about->windowTitle(), text(kTextAboutTitle));
            // The rights label is found by its object name and must contain the version text.
            QVERIFY(about->findChild<QLabel*>(QStringLiteral("rightsNotice"))
                        ->text()
                        .contains(QStringLiteral("1.0.0.1")));
            about->findChild<QPushButton*>()->click();
        });
        window.showAboutBox();
        // seen is true only if the dialog was found as the active modal widget before showAboutBox
        // returned.
        QVERIFY(seen);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
