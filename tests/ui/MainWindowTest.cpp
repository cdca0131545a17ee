// The main window driven for real on the offscreen platform: the job list, passes on the worker
// thread, the end rule, closing, keys and minimizing.
#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "TempHome.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"
#include "ui/AboutDialog.h"
#include "ui/ConversionRunner.h"
#include "ui/DropBox.h"
#include "ui/EndRule.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathDisplay.h"
#include "ui/Pictures.h"
#include "ui/SelectedRows.h"
#include "ui/UiText.h"

using namespace tarnex;
using tarnex::testing::FileCountText;
using tarnex::testing::TempHome;

namespace {

QString Status(const MainWindow& dialog, int row) {
    return dialog.JobModel()
        ->data(dialog.JobModel()->index(row, JobListModel::kStatusColumn), Qt::DisplayRole)
        .toString();
}

std::string MakeArchive(const TempHome& home, const std::string& name) {
    const std::string path = home / name;
    tarnex::testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n");
    return path;
}

// Adds `count` converted-to-be archives named PREFIX0.jar, PREFIX1.jar, ...
void AddArchives(MainWindow& dialog, const TempHome& home, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        dialog.AddJob(MakeArchive(home, prefix + std::to_string(i) + ".jar"));
    }
}

void ExpectEveryRowDone(const MainWindow& dialog) {
    for (int row = 0; row < dialog.JobModel()->rowCount(); ++row) {
        QCOMPARE(Status(dialog, row), Text(JobStatus::kDone));
    }
}

// A suite whose manifest breaks none of MIDP 2.0's rules.
std::string MakeCleanArchive(const TempHome& home, const std::string& name) {
    const std::string path = home / name;
    tarnex::testing::BuildZip(
        path, {{"META-INF/MANIFEST.MF",
                "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\n"
                "MIDlet-Vendor: Us\r\nMIDlet-1: Hello, /icons/h.png, hello.Main\r\n"
                "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n"},
               {"hello/Main.class", "code"},
               {"icons/h.png", "png"}});
    return path;
}

void SelectRows(MainWindow& dialog, const std::vector<int>& rows) {
    auto* selection = dialog.JobList()->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        selection->select(dialog.JobModel()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    DropBoxPosition position;

private slots:
    void init() {
        home = std::make_unique<TempHome>();
        position = {};
    }
    void cleanup() { home.reset(); }

    void endRule_decidesFromCommandLineAndAttention() {
        QCOMPARE(EndRule(true, false), EndAction::CloseProgram);
        QCOMPARE(EndRule(true, true), EndAction::BringForward);
        QCOMPARE(EndRule(false, true), EndAction::BringForward);
        QCOMPARE(EndRule(false, false), EndAction::Nothing);
    }

    void layout_columnsButtonsAndEmptyCountLine() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.show();
        const auto* header = dialog.JobList()->header();
        QCOMPARE(dialog.JobModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 Text(kTextColumnName));
        QCOMPARE(dialog.JobModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 Text(kTextColumnStatus));
        QCOMPARE(header->sectionSize(0), 100);
        QCOMPARE(header->sectionSize(1), 200);
        QVERIFY(header->stretchLastSection());
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(0));
        // The lines hold their Chinese text whole, one below the other, inside the window.
        const QRect count = dialog.FileCountLine()->geometry();
        const QRect details = dialog.DetailsLine()->geometry();
        QVERIFY(count.height() >= dialog.FileCountLine()->sizeHint().height());
        dialog.DetailsLine()->setText(FileCountText(0));
        QVERIFY(details.height() >= dialog.DetailsLine()->sizeHint().height());
        QVERIFY(count.top() > dialog.Button(MainWindow::kAddFilesButton)->geometry().bottom());
        QVERIFY(details.top() > count.bottom());
        QVERIFY(details.bottom() < dialog.height());
        QVERIFY(dialog.Button(MainWindow::kStartButton)->isVisible());
        QVERIFY(!dialog.Button(MainWindow::kStopButton)->isVisible());
        QCOMPARE(dialog.windowTitle(), Text(kTextMainTitle));
        QVERIFY(dialog.Box()->isVisible());
        // The drawn pictures: the row image with its green ground see-through, and the icon.
        const QImage row = JobIcon().pixmap(16, 16).toImage();
        QCOMPARE(row.size(), QSize(16, 16));
        QCOMPARE(qAlpha(row.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(row.pixel(1, 1)), 255);
        QCOMPARE(AppIcon().availableSizes().value(0), QSize(32, 32));
    }

    void addJob_splitsPathAndCountLineShowsRows() {
        MainWindow dialog(position);
        QAbstractItemModelTester tester(dialog.JobModel());
        struct Case {
            std::string path;
            QString name, folder;
        };
        const QList<Case> cases = {
            {"/jars/game.jar", QStringLiteral("game.jar"), QStringLiteral("/jars")},
            {"/game.jar", QStringLiteral("game.jar"), QString()},
            {"game.jar", QString(), QString()},
            {"/jars/", QString(), QStringLiteral("/jars")},
        };
        for (const Case& c : cases) {
            dialog.AddJob(c.path);
        }
        // A path already listed is not added again: its row is selected instead.
        dialog.AddJob("/j/other.jar");
        dialog.AddJob("/jars/game.jar");
        QCOMPARE(dialog.JobModel()->rowCount(), 5);
        QCOMPARE(SelectedRows(*dialog.JobList()->selectionModel()), std::vector<int>{0});
        QCOMPARE(dialog.JobList()->currentIndex().row(), 0);
        for (int row = 0; row < cases.size(); ++row) {
            QCOMPARE(dialog.JobModel()->Name(row), cases[row].name);
            QCOMPARE(dialog.JobModel()->Folder(row), cases[row].folder);
            QCOMPARE(Status(dialog, row), Text(JobStatus::kReady));
        }
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(5));
    }

    void passNews_showsConvertingThenOutcomeInItsOwnRowAtDisplayRate() {
        JobListModel model;
        QAbstractItemModelTester tester(&model);
        for (const char* path : {"/j/a.jar", "/j/b.jar", "/j/c.jar", "/j/d.jar"}) {
            model.AddJob(path);
        }
        const std::vector<PassRow> rows = model.RowsAfter(0, 3);
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(model.RowsAfter(rows.back().id, 10).size(), std::size_t(1));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.ApplyRowNews({{rows[0].id, JobStatus::kConverting, {}},
                            {rows[0].id, JobStatus::kDone, {}},
                            {rows[1].id, JobStatus::kConverting, {}}});
        QCOMPARE(changed.count(), 0);  // the views hear of it at the next flush only
        QCOMPARE(model.RowStatus(0), JobStatus::kDone);
        QCOMPARE(model.RowStatus(1), JobStatus::kConverting);
        model.FlushRowChanges();
        QCOMPARE(changed.count(), 1);
        // A row deleted while its archive converts gets no status, and no other row does.
        model.RemoveRowSet({1});
        model.ApplyRowNews({{rows[1].id, JobStatus::kCannotOpen, "gone"}});
        model.FlushRowChanges();
        QCOMPARE(model.RowStatus(0), JobStatus::kDone);
        QCOMPARE(model.RowStatus(1), JobStatus::kReady);
        QCOMPARE(model.RowStatus(2), JobStatus::kReady);
    }

    void deleteSelected_scatteredNoneAndAll() {
        MainWindow dialog(position);
        QAbstractItemModelTester tester(dialog.JobModel());
        for (int i = 0; i < 5; ++i) {
            dialog.AddJob("/j/" + std::to_string(i) + ".jar");
        }
        SelectRows(dialog, {1, 3});
        dialog.DeleteSelectedJobs();
        QCOMPARE(dialog.JobModel()->rowCount(), 3);
        QCOMPARE(dialog.JobModel()->Name(0), QStringLiteral("0.jar"));
        QCOMPARE(dialog.JobModel()->Name(1), QStringLiteral("2.jar"));
        QCOMPARE(dialog.JobModel()->Name(2), QStringLiteral("4.jar"));
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(3));

        SelectRows(dialog, {});
        dialog.DeleteSelectedJobs();
        QCOMPARE(dialog.JobModel()->rowCount(), 3);

        dialog.JobList()->selectAll();
        dialog.DeleteSelectedJobs();
        QCOMPARE(dialog.JobModel()->rowCount(), 0);
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(0));
    }

    void pass_missingArchiveInMiddleFailsAndBringsWindowForward() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.AddJob(MakeArchive(*home, "a.jar"));
        dialog.AddJob(*home / "missing.jar");
        dialog.AddJob(MakeArchive(*home, "c.jar"));
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.Button(MainWindow::kStartButton)->click();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.front().front().toBool(), true);
        QCOMPARE(Status(dialog, 0), Text(JobStatus::kDone));
        QCOMPARE(Status(dialog, 1), Text(JobStatus::kCannotOpen));
        QCOMPARE(Status(dialog, 2), Text(JobStatus::kDone));
        QVERIFY(dialog.isVisible());
        // Each row's tooltip explains: the failure's reason, or what the manifest breaks.
        auto tooltip = [&](int row) {
            return dialog.JobModel()
                ->data(dialog.JobModel()->index(row, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        };
        QVERIFY(tooltip(1).startsWith(
            QString::fromStdString(FormatString(ReasonText::kCannotOpen, {""}))));
        QVERIFY(tooltip(0).contains(Text(kWarnNoMidlet1)));
    }

    void pass_descriptorOfAnotherArchiveOrTheArchiveItself_neverWritten() {
        MainWindow dialog(position);
        dialog.SetUp();
        const std::string first = MakeArchive(*home, "a.v1.jar");
        dialog.AddJob(first);
        dialog.AddJob(MakeArchive(*home, "a.v2.jar"));
        const std::string itself = MakeArchive(*home, "suite.jad");
        const std::string archiveBytes = testing::ReadFile(itself);
        dialog.AddJob(itself);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.Button(MainWindow::kStartButton)->click();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.front().front().toBool(), true);
        QCOMPARE(Status(dialog, 0), Text(JobStatus::kDone));
        QCOMPARE(Status(dialog, 1), Text(JobStatus::kInvalidJar));
        QCOMPARE(Status(dialog, 2), Text(JobStatus::kInvalidJar));
        auto tooltip = [&](int row) {
            return dialog.JobModel()
                ->data(dialog.JobModel()->index(row, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        };
        QCOMPARE(tooltip(1),
                 QString::fromStdString(FormatString(ReasonText::kDescriptorTaken, {first})));
        QCOMPARE(tooltip(2), Text(ReasonText::kDescriptorIsArchive));
        QCOMPARE(testing::ReadFile(itself), archiveBytes);
    }

    void marks_failedAndWarnedRowsAtAGlanceWithDetailsOfTheSelectedRow() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.show();
        dialog.AddJob(MakeCleanArchive(*home, "clean.jar"));
        dialog.AddJob(MakeArchive(*home, "warned.jar"));
        dialog.AddJob(*home / "missing.jar");
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        QTRY_COMPARE(ended.count(), 1);
        auto cell = [&](int row, int role) {
            return dialog.JobModel()->data(
                dialog.JobModel()->index(row, JobListModel::kStatusColumn), role);
        };
        struct Case {
            int row;
            bool marked;
            RowMark mark;
        };
        for (const Case& c : {Case{0, false, RowMark::None}, Case{1, true, RowMark::Warnings},
                              Case{2, true, RowMark::Failed}}) {
            QCOMPARE(cell(c.row, Qt::DecorationRole).isValid(), c.marked);
            QCOMPARE(cell(c.row, Qt::ForegroundRole).isValid(), c.marked);
            QCOMPARE(cell(c.row, Qt::ToolTipRole).isValid(), c.marked);
            if (c.marked) {
                QCOMPARE(cell(c.row, Qt::ForegroundRole), StatusMark(c.mark, Qt::ForegroundRole));
            }
        }
        QVERIFY(cell(1, Qt::ForegroundRole) != cell(2, Qt::ForegroundRole));
        // The selected row's explanation stands under the list, on one line.
        for (int row : {2, 1, 0}) {
            dialog.JobList()->setCurrentIndex(dialog.JobModel()->index(row, 0));
            const QString expected =
                dialog.JobModel()->Explanation(row).replace(u'\n', QStringLiteral("; "));
            QCOMPARE(dialog.DetailsLine()->text(), expected);
            QCOMPARE(dialog.DetailsLine()->text().isEmpty(), row == 0);
            QVERIFY(dialog.DetailsLine()->isVisible());
        }
        // The count line sums the pass up: two done, one failed.
        QCOMPARE(dialog.FileCountLine()->text(),
                 FileCountText(3) + QStringLiteral("  ") +
                     QString::fromStdString(FormatString(kTextPassSummary, {"2", "1"})));
    }

    void explanations_escapeWhatWouldHideButNamesInTheListStayDecoded() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.show();
        // A GBK name (游戏), whose version value holds a C1 control and a line separator, and
        // whose MIDlet class name holds a byte that is not UTF-8.
        const std::string name = "\xD3\xCE\xCF\xB7.jar";
        QVERIFY(tarnex::testing::BuildMidletSuite(
            *home / name, "MIDlet-Version: 1\xC2\x85\xE2\x80\xA8.0\r\nMIDlet-1: G, , a\xFF\r\n"));
        dialog.AddJob(*home / name);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(Status(dialog, 0), Text(JobStatus::kDone));
        QCOMPARE(dialog.JobModel()
                     ->data(dialog.JobModel()->index(0, JobListModel::kNameColumn), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("游戏.jar"));
        const QString tooltip =
            dialog.JobModel()
                ->data(dialog.JobModel()->index(0, JobListModel::kNameColumn), Qt::ToolTipRole)
                .toString();
        dialog.JobList()->setCurrentIndex(dialog.JobModel()->index(0, 0));
        const QString details = dialog.DetailsLine()->text();
        const QString version =
            QString::fromStdString(FormatString(kWarnBadVersion, {"1\\302\\205\\342\\200\\250.0"}));
        const QString missingClass =
            QString::fromStdString(FormatString(kWarnClassMissing, {"a\\377"}));
        for (const QString& shown : {tooltip, details}) {
            QVERIFY2(shown.contains(version), qPrintable(shown));
            QVERIFY2(shown.contains(missingClass), qPrintable(shown));
            for (const QChar hidden :
                 {QChar(0x85), QChar(0x2028), QChar(QChar::ReplacementCharacter)}) {
                QVERIFY2(!shown.contains(hidden), qPrintable(shown));
            }
        }
    }

    void deleteKey_removesSelectedRows() {
        MainWindow dialog(position);
        dialog.show();
        for (int i = 0; i < 4; ++i) {
            dialog.AddJob("/j/" + std::to_string(i) + ".jar");
        }
        SelectRows(dialog, {0, 2});
        dialog.JobList()->setFocus();
        QTest::keyClick(dialog.JobList(), Qt::Key_Delete);
        QCOMPARE(dialog.JobModel()->rowCount(), 2);
        QCOMPARE(dialog.JobModel()->Name(0), QStringLiteral("1.jar"));
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(2));
    }

    void resize_listTakesTheRoomAndSizeIsKeptForTheNextStart() {
        QSize grown;
        int nameWidth = 0;
        {
            MainWindow dialog(position);
            dialog.SetUp();
            dialog.show();
            QVERIFY(dialog.minimumSize() != dialog.maximumSize());
            const QSize start = dialog.size();
            const QRect list = dialog.JobList()->geometry();
            const QRect start_ = dialog.Button(MainWindow::kStartButton)->geometry();
            const QRect add = dialog.Button(MainWindow::kAddFilesButton)->geometry();
            dialog.resize(start + QSize(200, 150));
            grown = dialog.size();
            QCOMPARE(dialog.JobList()->geometry(), list.adjusted(0, 0, 200, 150));
            QCOMPARE(dialog.Button(MainWindow::kStartButton)->geometry(),
                     start_.translated(200, 150));
            QCOMPARE(dialog.Button(MainWindow::kAddFilesButton)->geometry(),
                     add.translated(0, 150));
            QVERIFY(dialog.DetailsLine()->geometry().bottom() < dialog.height());
            // The last column stretches to the list's edge.
            const auto* header = dialog.JobList()->header();
            QCOMPARE(header->sectionPosition(2) + header->sectionSize(2),
                     dialog.JobList()->viewport()->width());
            dialog.JobList()->setColumnWidth(0, 170);
            nameWidth = 170;
            // And it shrinks, to far less than it started at.
            dialog.resize(dialog.minimumSize());
            QVERIFY(dialog.height() < start.height() * 2 / 3);
            dialog.resize(grown);
            dialog.close();
        }
        MainWindow again(position);
        again.SetUp();
        QCOMPARE(again.size(), grown);
        QCOMPARE(again.JobList()->columnWidth(0), nameWidth);
        // The position file keeps its own form; the window's settings live beside it.
        QVERIFY(!std::filesystem::exists(*home / "config/tarnex/tarnex.dat"));
        QVERIFY(std::filesystem::exists(*home / "config/tarnex/window.conf"));
    }

    void startSize_neverLargerThanTheScreensFreeArea() {
        MainWindow first(position);
        first.SetUp();
        first.resize(5000, 4000);
        first.close();
        MainWindow dialog(position);
        dialog.SetUp();
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY(dialog.width() <= room.width());
        QVERIFY(dialog.height() <= room.height());
    }

    void pass_listFollowsUntilScrolledAwayAndAgainOnceBack() {
        MainWindow dialog(position);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 300; ++i) {
            dialog.AddJob("/j/" + std::to_string(i) + ".jar");
        }
        QTreeView* list = dialog.JobList();
        auto inSight = [&](int row) {
            return list->viewport()->rect().contains(
                list->visualRect(dialog.JobModel()->index(row, 0)));
        };
        emit dialog.JobModel()->passRowStarted(100);
        QVERIFY(inSight(100));
        // The user scrolls away: the list stays where they put it.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        emit dialog.JobModel()->passRowStarted(101);
        QVERIFY(!inSight(101));
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // Back at the converting row, the list follows again.
        list->scrollTo(dialog.JobModel()->index(101, 0));
        emit dialog.JobModel()->passRowStarted(160);
        QVERIFY(inSight(160));
    }

    void shownNames_utf8Gb18030OrEscapes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << QByteArray("/j/\xE6\xB8\xB8\xE6\x88\x8F.jar")
                               << QStringLiteral("/j/游戏.jar");
        QTest::newRow("gbk") << QByteArray("/j/\xD3\xCE\xCF\xB7.jar")
                             << QStringLiteral("/j/游戏.jar");
        QTest::newRow("neither") << QByteArray("/j/a\xFF\xFE.jar")
                                 << QStringLiteral("/j/a\\xff\\xfe.jar");
    }
    void shownNames_utf8Gb18030OrEscapes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(FromNativePath(bytes.toStdString()), shown);
        QVERIFY(!FromNativePath(bytes.toStdString()).contains(QChar::ReplacementCharacter));
    }

    void commandLineRun_closesUnlessAttentionIsNeeded_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("status");
        QTest::newRow("converts") << QStringLiteral("good.jar") << true << Text(JobStatus::kDone);
        QTest::newRow("missing") << QStringLiteral("missing.jar") << false
                                 << Text(JobStatus::kCannotOpen);
        QTest::newRow("not an archive")
            << QStringLiteral("text.jar") << false << Text(JobStatus::kInvalidJar);
        QTest::newRow("descriptor read-only")
            << QStringLiteral("locked.jar") << true << Text(JobStatus::kInvalidJar);
    }
    void commandLineRun_closesUnlessAttentionIsNeeded() {
        QFETCH(QString, archive);
        QFETCH(bool, closes);
        QFETCH(QString, status);
        MakeArchive(*home, "good.jar");
        MakeArchive(*home, "locked.jar");
        tarnex::testing::WriteFile(*home / "locked.jad", "keep");
        chmod((*home / "locked.jad").c_str(), 0444);
        tarnex::testing::WriteFile(*home / "text.jar", "plain text");

        MainWindow dialog(position);
        dialog.m_files = {*home / archive.toStdString()};
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.SetUp();
        QVERIFY(!dialog.Box()->isVisible());
        dialog.show();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(Status(dialog, 0), status);
        QCOMPARE(finished.count(), closes ? 1 : 0);
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(dialog.ExitStatus(), status == Text(JobStatus::kDone) || closes ? 0 : 1);
    }

    void startWhileRunning_isServedByOneMorePass() {
        MainWindow dialog(position);
        dialog.SetUp();
        AddArchives(dialog, *home, "a", 20);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        dialog.AddJob(MakeArchive(*home, "late.jar"));
        dialog.OnStart();
        dialog.OnStart();
        QTRY_COMPARE(ended.count(), 1);
        QTest::qWait(50);
        QCOMPARE(ended.count(), 1);
        ExpectEveryRowDone(dialog);
    }

    // A drop on the drop box while a command-line run converts joins its pass and asks for one
    // more; the run still needs attention for the archive that failed, and the summary counts
    // the rows of both passes.
    void commandLineRunJoinedByDrop_attentionAndSummaryCoverBothPasses() {
        MainWindow dialog(position);
        for (int i = 0; i < 30; ++i) {
            dialog.m_files.push_back(MakeArchive(*home, "c" + std::to_string(i) + ".jar"));
        }
        dialog.m_files.push_back(*home / "missing.jar");
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.SetUp();
        dialog.show();
        QVERIFY(dialog.Runner()->IsRunning());
        emit dialog.Box()->filesDropped({MakeArchive(*home, "dropped.jar")});
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dialog.ExitStatus(), 1);
        QVERIFY2(dialog.FileCountLine()->text().contains(
                     QString::fromStdString(FormatString(kTextPassSummary, {"31", "1"}))),
                 qPrintable(dialog.FileCountLine()->text()));
    }

    void deleteDuringPass_remainingRowsAllConverted() {
        MainWindow dialog(position);
        dialog.SetUp();
        AddArchives(dialog, *home, "d", 40);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        // Delete while the pass is under way, both above and below the row it is on.
        QTRY_VERIFY(Status(dialog, 3) != Text(JobStatus::kReady));
        SelectRows(dialog, {0, 1, 2, 3, 4, 5, 30, 31});
        dialog.DeleteSelectedJobs();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(dialog.JobModel()->rowCount(), 32);
        ExpectEveryRowDone(dialog);
    }

    void closeDuringPass_endsWithoutDeadlock() {
        MainWindow dialog(position);
        dialog.SetUp();
        AddArchives(dialog, *home, "c", 1000);
        dialog.show();
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.OnStart();
        QTRY_VERIFY(Status(dialog, 1) != Text(JobStatus::kReady));
        dialog.close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!dialog.Runner()->IsRunning());
        QCOMPARE(Status(dialog, 999), Text(JobStatus::kReady));
    }

    void keys_enterAndEscapeDoNothing() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.show();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.Button(MainWindow::kStartButton)->setFocus();
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(&dialog, Qt::Key(key));
        }
        QTest::qWait(20);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(ended.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void minimize_hidesWindowAndDoubleClickOnDropBoxRestores() {
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.show();
        dialog.showMinimized();
        QTRY_VERIFY(!dialog.isVisible());
        QVERIFY(dialog.Box()->isVisible());
        QTest::mouseDClick(dialog.Box(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isVisible());
        QVERIFY(!dialog.isMinimized());
        QVERIFY(dialog.Box()->isVisible());
    }

    void contextMenu_endsWithSeparatorAndAboutItem() {
        MainWindow dialog(position);
        dialog.show();
        QStringList items;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction* action : menu->actions()) {
                items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                dialog.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&dialog, &event);
        QCOMPARE(items, (QStringList{QStringLiteral("-"), Text(kTextAboutItem)}));
    }

    void aboutBox_showsNameVersionAndClosesWithOk() {
        MainWindow dialog(position);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(about);
            seen = true;
            QCOMPARE(about->windowTitle(), Text(kTextAboutTitle));
            QVERIFY(about->findChild<QLabel*>(QStringLiteral("rightsNotice"))
                        ->text()
                        .contains(QStringLiteral("1.0.0.1")));
            about->findChild<QPushButton*>()->click();
        });
        dialog.ShowAboutBox();
        QVERIFY(seen);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
