// A run started with archives on the command line, driven on the offscreen platform: when the
// window closes by itself, the exit status over all of the run's passes, when the banner's page
// may load, and the report of a run nobody can see; and archives opened only to be listed.
#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include <QLabel>
#include <QTreeView>
#include "TempHome.h"
#include "ZipBuilder.h"
#include "app/Application.h"
#include "app/CommandLineRun.h"
#include "core/files/ReplaceFile.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"
#include "ui/ConversionRunner.h"
#include "ui/DropBox.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

using namespace tarnex;
using tarnex::testing::TempHome;

namespace {

std::string makeArchive(const TempHome& home, const std::string& name) {
    const std::string path = home / name;
    tarnex::testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n");
    return path;
}

}  // namespace

class CommandLineRunTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    DropBoxPosition m_position;

private slots:
    void init() {
        m_home = std::make_unique<TempHome>();
        m_position = {};
    }
    void cleanup() { m_home.reset(); }

    // Every row that ends other than done fails the run (exit status 1); only a read-only
    // descriptor, which the user made so, lets the window close by itself. A descriptor the
    // system would not let us write and an archive without a manifest keep the window open, and
    // a write failure does not blame the archive.
    void closesUnlessAttentionIsNeeded_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("writeError");  // what writing the descriptor fails with
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("converts") << QStringLiteral("good.jar") << 0 << true
                                  << text(JobStatus::kDone) << 0;
        QTest::newRow("missing") << QStringLiteral("missing.jar") << 0 << false
                                 << text(JobStatus::kCannotOpen) << 1;
        QTest::newRow("not an archive")
            << QStringLiteral("text.jar") << 0 << false << text(JobStatus::kInvalidJar) << 1;
        QTest::newRow("no manifest")
            << QStringLiteral("bare.jar") << 0 << false << text(JobStatus::kInvalidJar) << 1;
        QTest::newRow("no space") << QStringLiteral("good.jar") << ENOSPC << false
                                  << text(JobStatus::kCannotWrite) << 1;
        QTest::newRow("device error")
            << QStringLiteral("good.jar") << EIO << false << text(JobStatus::kCannotWrite) << 1;
        QTest::newRow("descriptor read-only")
            << QStringLiteral("locked.jar") << 0 << true << text(JobStatus::kCannotWrite) << 1;
    }
    void closesUnlessAttentionIsNeeded() {
        QFETCH(QString, archive);
        QFETCH(int, writeError);
        QFETCH(bool, closes);
        QFETCH(QString, status);
        QFETCH(int, exitStatus);
        makeArchive(*m_home, "good.jar");
        makeArchive(*m_home, "locked.jar");
        tarnex::testing::writeFile(*m_home / "locked.jad", "keep");
        chmod((*m_home / "locked.jad").c_str(), 0444);
        tarnex::testing::writeFile(*m_home / "text.jar", "plain text");
        tarnex::testing::buildZip(*m_home / "bare.jar", {{"hello/Main.class", "code"}});

        MainWindow window(m_position);
        window.setUp(false);
        QVERIFY(!window.box()->isVisible());
        CommandLineRun run(window, {*m_home / archive.toStdString()}, false);
        QSignalSpy closed(&window, &MainWindow::closed);
        QSignalSpy ended(&window, &MainWindow::passEnded);
        QSignalSpy stays(&run, &CommandLineRun::windowStays);
        failReplacementWritesForTesting(writeError);
        run.start();
        window.show();
        const bool passEnded = QTest::qWaitFor([&] { return ended.count() == 1; });
        failReplacementWritesForTesting(0);
        QVERIFY(passEnded);
        QCOMPARE(window.jobModel()->rowCount(), 1);
        QCOMPARE(text(window.jobModel()->rowStatus(0)), status);
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(window.isVisible(), !closes);
        // The banner's page loads only for a window that stays.
        QCOMPARE(stays.count(), closes ? 0 : 1);
        QCOMPARE(run.exitStatus(), exitStatus);
        // A row that failed says why.
        if (exitStatus != 0) {
            QVERIFY(!window.jobModel()->explanation(0).isEmpty());
        }
        if (writeError != 0) {
            QVERIFY(window.jobModel()->explanation(0).contains(
                QString::fromStdString(systemErrorText(writeError))));
        }
    }

    // Nobody can see the window: a run with a row that failed quietly (a read-only descriptor)
    // still prints its rows with their reasons and ends with status 1.
    void unattendedRunWithAQuietFailureReportsIt() {
        MainWindow window(m_position);
        window.setUp(false);
        makeArchive(*m_home, "locked.jar");
        tarnex::testing::writeFile(*m_home / "locked.jad", "keep");
        chmod((*m_home / "locked.jad").c_str(), 0444);
        CommandLineRun run(window, {*m_home / "locked.jar"}, true);
        QSignalSpy closed(&window, &MainWindow::closed);
        run.start();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(run.exitStatus(), 1);
        QCOMPARE(CommandLineRun::report(*window.jobModel()),
                 loadString(JobStatus::kCannotWrite) + "\t" + *m_home / "locked.jar" + "\t" +
                     formatString(ReasonText::kDescriptorReadOnly, {*m_home / "locked.jad"}) +
                     "\n");
    }

    // A run that stays open selects the first row that failed, so that the line under the list
    // explains it at once.
    void windowThatStaysSelectsTheFirstFailedRow() {
        MainWindow window(m_position);
        window.setUp(false);
        tarnex::testing::writeFile(*m_home / "text.jar", "plain text");
        CommandLineRun run(
            window,
            {makeArchive(*m_home, "good.jar"), *m_home / "text.jar", *m_home / "missing.jar"},
            false);
        QSignalSpy stays(&run, &CommandLineRun::windowStays);
        run.start();
        window.show();
        QTRY_COMPARE(stays.count(), 1);
        QCOMPARE(window.jobList()->currentIndex().row(), 1);
        QVERIFY(window.jobList()->selectionModel()->isRowSelected(1));
        QVERIFY(!window.jobList()->selectionModel()->isRowSelected(2));
        QVERIFY(!window.detailsLine()->text().isEmpty());
        QCOMPARE(window.detailsLine()->text(), window.jobModel()->explanationLine(1));
    }

    // A drop on the drop box while the run converts joins its pass and asks for one more; the
    // run still needs attention for the archive that failed, and the summary counts the rows of
    // both passes.
    void joinedByDropAttentionAndSummaryCoverBothPasses() {
        MainWindow window(m_position);
        window.setUp(false);
        std::vector<std::string> files;
        for (int i = 0; i < 30; ++i) {
            files.push_back(makeArchive(*m_home, "c" + std::to_string(i) + ".jar"));
        }
        files.push_back(*m_home / "missing.jar");
        CommandLineRun run(window, files, false);
        QSignalSpy closed(&window, &MainWindow::closed);
        QSignalSpy ended(&window, &MainWindow::passEnded);
        run.start();
        window.show();
        QVERIFY(window.runner()->isRunning());
        emit window.box()->filesDropped({makeArchive(*m_home, "dropped.jar")});
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(run.exitStatus(), 1);
        QCOMPARE(window.passLine()->text(),
                 QString::fromStdString(formatString(kTextPassSummary, {"31", "1"})));
    }

    // Attention is the OR over every pass of the run: once the window stayed for a failure, a
    // clean pass afterwards neither closes it nor makes the run a success.
    void cleanPassAfterOneThatNeededAttentionKeepsWindowAndStatus() {
        MainWindow window(m_position);
        window.setUp(false);
        const std::string late = *m_home / "late.jar";
        CommandLineRun run(window, {late}, false);
        QSignalSpy closed(&window, &MainWindow::closed);
        QSignalSpy ended(&window, &MainWindow::passEnded);
        QSignalSpy stays(&run, &CommandLineRun::windowStays);
        run.start();
        window.show();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        // The user mends the archive and converts again.
        makeArchive(*m_home, "late.jar");
        window.onStart();
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(ended.at(1).at(0).toBool(), false);
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kDone);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(stays.count(), 1);
        window.onClose();
        QCOMPARE(run.exitStatus(), 1);
    }

    // Closed before its pass ended (the close box, or a termination signal), the run did not
    // convert what it was asked to: it does not end as a success.
    void closedDuringItsPassEndsWithStatusOne() {
        MainWindow window(m_position);
        window.setUp(false);
        std::vector<std::string> files;
        for (int i = 0; i < 1000; ++i) {
            files.push_back(makeArchive(*m_home, "c" + std::to_string(i) + ".jar"));
        }
        CommandLineRun run(window, files, false);
        QSignalSpy closed(&window, &MainWindow::closed);
        run.start();
        window.show();
        QTRY_VERIFY(window.jobModel()->rowStatus(1) != JobStatus::kReady);
        window.onClose();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(window.jobModel()->rowStatus(999), JobStatus::kReady);
        QCOMPARE(run.exitStatus(), 1);
    }

    // Nobody can see the window: the run reports its rows and ends as one that needs attention.
    void unattendedRunThatNeedsAttentionReportsAndCloses() {
        MainWindow window(m_position);
        window.setUp(false);
        CommandLineRun run(window, {makeArchive(*m_home, "a.jar"), *m_home / "missing.jar"}, true);
        QSignalSpy closed(&window, &MainWindow::closed);
        QSignalSpy stays(&run, &CommandLineRun::windowStays);
        run.start();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(stays.count(), 0);
        QCOMPARE(run.exitStatus(), 1);
        const std::string report = CommandLineRun::report(*window.jobModel());
        const std::string first = loadString(JobStatus::kDone) + "\t" + *m_home / "a.jar" + "\t" +
                                  QString(window.jobModel()->explanation(0))
                                      .replace(u'\n', QStringLiteral("；"))
                                      .toStdString() +
                                  "\n";
        const std::string second = loadString(JobStatus::kCannotOpen) + "\t" +
                                   *m_home / "missing.jar" + "\t" +
                                   window.jobModel()->explanation(1).toStdString() + "\n";
        QCOMPARE(report, first + second);
    }

    // A folder named on the command line is scanned as the Add folder button scans one.
    void folderIsScannedForArchives() {
        const std::string folder = m_home->makeFolder("games");
        makeArchive(*m_home, "games/a.jar");
        makeArchive(*m_home, "games/b.jar");
        MainWindow window(m_position);
        window.setUp(false);
        CommandLineRun run(window, {folder}, false);
        QSignalSpy closed(&window, &MainWindow::closed);
        run.start();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QCOMPARE(run.exitStatus(), 0);
    }

    // Opened as the desktop entry opens files (--open): the window shows the archives, a named
    // folder scanned, all of them ready, and nothing is written until the user starts the pass.
    void openListsArchivesAndWritesNothingUntilStart() {
        const std::string game = makeArchive(*m_home, "game.jar");
        const std::string folder = m_home->makeFolder("more");
        makeArchive(*m_home, "more/other.jar");
        const char* argv[] = {"tarnex", "--open", game.c_str(), folder.c_str()};
        const Application::StartRequest request = Application::parseCommandLine(4, argv);
        QVERIFY(request.listOnly);
        const auto written = [this] {
            return QFileInfo::exists(QString::fromStdString(*m_home / "game.jad")) ||
                   QFileInfo::exists(QString::fromStdString(*m_home / "more/other.jad"));
        };
        bool startedByUser = false;
        QTimer::singleShot(0, [&] {
            MainWindow* window = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                window = window ? window : qobject_cast<MainWindow*>(widget);
            }
            if (!window) {
                QFAIL("no main window");
            }
            const auto close = qScopeGuard([window] { window->onClose(); });
            QVERIFY(window->isVisible());
            QVERIFY(window->box()->isVisible());
            QCOMPARE(window->jobModel()->rowCount(), 2);
            for (int row = 0; row < 2; ++row) {
                QCOMPARE(window->jobModel()->rowStatus(row), JobStatus::kReady);
            }
            QVERIFY(!window->runner()->isRunning());
            QVERIFY(!written());
            QSignalSpy ended(window, &MainWindow::passEnded);
            window->button(MainWindow::kStartButton)->click();
            QVERIFY(ended.wait(60000));
            startedByUser = true;
        });
        Application app;
        const int status = app.runWindow(request);
        app.shutdown();
        QVERIFY(startedByUser);
        QVERIFY(QFileInfo::exists(QString::fromStdString(*m_home / "game.jad")));
        QVERIFY(QFileInfo::exists(QString::fromStdString(*m_home / "more/other.jad")));
        QCOMPARE(status, 0);
    }
};

QTEST_MAIN(CommandLineRunTest)
#include "CommandLineRunTest.moc"
