// The drop box on the offscreen platform: placement, tracking of moves, dragging by hand, drops.
#include <unistd.h>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>

#include "TempHome.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"
#include "ui/ConversionRunner.h"
#include "ui/DropBox.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

using namespace tarnex;
using tarnex::testing::dropUrls;
using tarnex::testing::fileCountText;
using tarnex::testing::TempHome;

class DropBoxTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    // The box must open at the saved spot with its fixed 35x35 size and face, stay on top, have no
    // frame and be part see-through. Placing it must not count as a move; only a move made
    // afterwards is written back into the caller's struct.
    void placementUsesSavedPositionAndIgnoresMovesBeforeIt() {
        DropBoxPosition position{16, 32};
        MainWindow window(position);
        window.setUp();
        DropBox* box = window.box();
        QCOMPARE(box->pos(), QPoint(16, 32));
        QCOMPARE(box->size(), QSize(35, 35));
        QCOMPARE(box->face().size(), QSize(35, 35));
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        // The opacity is 130 out of 255, about 0.51. QCOMPARE compares doubles fuzzily, so the
        // quotient computed here matches the value the box holds.
        QCOMPARE(box->windowOpacity(), 130 / 255.0);
        QTRY_VERIFY(box->isVisible());
        // Both fields still read 16 and 32 after the box has been shown, so showing it did not
        // overwrite the saved position.
        QCOMPARE(position.dropBoxX, 16);
        QCOMPARE(position.dropBoxY, 32);

        // QTRY_COMPARE keeps running the event loop until the write-back arrives, because the
        // position is recorded on the move event and not inside move() itself.
        box->move(500, 300);
        QTRY_COMPARE(position.dropBoxX, 500);
        QCOMPARE(position.dropBoxY, 300);
    }

    // A saved position that lies on no screen is shown at the primary screen's top-left corner,
    // but the saved values stay as they were.
    void positionOnNoScreenShownOnPrimaryScreenButKeptUntilMoved() {
        DropBoxPosition position{-100000, -100000};
        MainWindow window(position);
        window.setUp();
        const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
        QTRY_VERIFY(window.box()->isVisible());
        QCOMPARE(window.box()->pos(), corner);
        // Only where the box is shown changes; the user's position stays until they drag it.
        QCOMPARE(QPoint(position.dropBoxX, position.dropBoxY), QPoint(-100000, -100000));
        // Pressing at (5,5) and moving to (25,15) is a drag of (20,10), so the saved position
        // becomes corner + (20,10), and the off-screen value is finally replaced.
        QTest::mousePress(window.box(), Qt::LeftButton, {}, QPoint(5, 5));
        // The move is built by hand so that its buttons field carries the held left button, which
        // a drag needs to be told apart from a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(25, 15),
                         window.box()->mapToGlobal(QPointF(25, 15)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(window.box(), &move);
        QTest::mouseRelease(window.box(), Qt::LeftButton, {}, QPoint(25, 15));
        QTRY_COMPARE(QPoint(position.dropBoxX, position.dropBoxY), corner + QPoint(20, 10));
    }

    // QWidget::close returns false when the close event is ignored, so the first check shows the
    // box refused the request and the second shows it stayed on screen.
    void closeRequestIsIgnored() {
        DropBoxPosition position;
        MainWindow window(position);
        window.setUp();
        QTRY_VERIFY(window.box()->isVisible());
        QVERIFY(!window.box()->close());
        QVERIFY(window.box()->isVisible());
    }

    // Starting at (100,100), a press at (30,5) and a move to (40,15) give a delta of (10,10). The
    // box ends at (110,110), and that position is also written back.
    void pressAndMoveDragsTheBoxFromAnyPoint() {
        DropBoxPosition position{100, 100};
        MainWindow window(position);
        window.setUp();
        DropBox* box = window.box();
        QTRY_VERIFY(box->isVisible());
        // No window manager answers here, so the box follows the mouse by hand.
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(30, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 15), box->mapToGlobal(QPointF(40, 15)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 15));
        QTRY_COMPARE(box->pos(), QPoint(110, 110));
        QCOMPARE(position.dropBoxX, 110);
        QCOMPARE(position.dropBoxY, 110);
    }

    // Three archives are dropped in the order b, a, c after one listed row that cannot be opened.
    // They are appended in drop order, not sorted by name, and a single pass converts all four
    // rows.
    void dropOfThreeArchivesAddsInOrderAndStartsOnePass() {
        DropBoxPosition position;
        MainWindow window(position);
        window.setUp();
        // Row 0 names a path that does not exist. It ends as kCannotOpen and is the failed row in
        // the summary.
        window.addJob("/nowhere/old.jar");
        window.updateFileCount();
        QList<QUrl> urls;
        for (const char* name : {"b.jar", "a.jar", "c.jar"}) {
            const std::string path = *m_home / name;
            // Each suite's manifest holds nothing but Manifest-Version, which is enough for it to
            // be converted.
            tarnex::testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n");
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        // QVERIFY requires dropUrls to report that the box took the drop.
        QVERIFY(dropUrls(window.box(), urls));

        // One old row plus three dropped rows gives 4. The count is checked before the pass ends,
        // so the rows exist as soon as the drop returns.
        QCOMPARE(window.jobModel()->rowCount(), 4);
        QCOMPARE(window.jobModel()->name(1), QStringLiteral("b.jar"));
        QCOMPARE(window.jobModel()->name(2), QStringLiteral("a.jar"));
        QCOMPARE(window.jobModel()->name(3), QStringLiteral("c.jar"));
        // The count line counts rows added by a drop on the box too.
        QCOMPARE(window.fileCountLine()->text(), fileCountText(4));
        // Exactly one passEnded for the whole drop, not one per archive.
        QTRY_COMPARE(ended.count(), 1);
        // The row still waiting is converted too, and the line sums the pass up.
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kCannotOpen);
        QCOMPARE(window.jobModel()->rowStatus(3), JobStatus::kDone);
        QCOMPARE(window.fileCountLine()->text(), fileCountText(4));
        // The summary arguments "3" and "1" are the three done archives in rows 1 to 3 and the one
        // row that failed to open.
        QCOMPARE(window.passLine()->text(),
                 QString::fromStdString(formatString(kTextPassSummary, {"3", "1"})));
    }

    // A drop starts a pass over the newly dropped rows and over rows dropped again. Rows already
    // converted since they were added are left alone, so hand edits to their descriptors survive.
    void dropOnBoxConvertsOnlyRowsNotConvertedSinceAdded() {
        DropBoxPosition position;
        MainWindow window(position);
        window.setUp();
        // A subfolder holding d.jar, so that dropping the folder adds the archives inside it.
        const std::string folder = m_home->makeFolder("more");
        for (const std::string& path :
             {*m_home / "a.jar", *m_home / "b.jar", *m_home / "c.jar", folder + "/d.jar"}) {
            tarnex::testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n");
        }
        window.addJob(*m_home / "a.jar");
        window.addJob(*m_home / "b.jar");
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        // The first pass converts a and b, writing a.jad and b.jad next to them.
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        // The user edits a's descriptor by hand.
        const std::string edited =
            tarnex::testing::readFile(*m_home / "a.jad") + "MIDlet-Install-Notify: http://x/\r\n";
        tarnex::testing::writeFile(*m_home / "a.jad", edited);
        ::unlink((*m_home / "b.jad").c_str());

        // A drop of one archive and of a folder: only they are converted; a's edit stays.
        QVERIFY(
            dropUrls(window.box(), {QUrl::fromLocalFile(QString::fromStdString(*m_home / "c.jar")),
                                    QUrl::fromLocalFile(QString::fromStdString(folder))}));
        // Two rows plus c.jar plus d.jar found in the folder gives 4. d.jar lands last, at row 3.
        QCOMPARE(window.jobModel()->rowCount(), 4);
        QCOMPARE(window.jobModel()->path(3), folder + "/d.jar");
        QTRY_COMPARE(ended.count(), 2);
        // a.jad still holds the hand edit, so the drop's pass did not convert a again.
        QCOMPARE(tarnex::testing::readFile(*m_home / "a.jad"), edited);
        QVERIFY(!std::filesystem::exists(*m_home / "b.jad"));
        QVERIFY(std::filesystem::exists(*m_home / "c.jad"));
        QVERIFY(std::filesystem::exists(folder + "/d.jad"));

        // Dropped again, a listed archive is not listed twice but is converted again.
        QVERIFY(dropUrls(window.box(),
                         {QUrl::fromLocalFile(QString::fromStdString(*m_home / "b.jar"))}));
        QCOMPARE(window.jobModel()->rowCount(), 4);
        QTRY_COMPARE(ended.count(), 3);
        QVERIFY(std::filesystem::exists(*m_home / "b.jad"));
        QCOMPARE(tarnex::testing::readFile(*m_home / "a.jad"), edited);

        // The Start button converts every row; each shows "ready" until its turn, never an
        // outcome of the pass before.
        window.onStart();
        // The check runs right after onStart, before the event loop turns, so every row, including
        // the ones already done, has been reset to ready.
        for (int row = 0; row < window.jobModel()->rowCount(); ++row) {
            QCOMPARE(window.jobModel()->rowStatus(row), JobStatus::kReady);
        }
        QTRY_COMPARE(ended.count(), 4);
        // The full pass rewrote a.jad, so the hand edit is gone.
        QVERIFY(tarnex::testing::readFile(*m_home / "a.jad") != edited);
    }

    // Two presses with no time gap at one spot must emit restoreRequested once, the same as a real
    // double click would.
    void twoQuickPressesRestoreWindowAsADoubleClickDoes() {
        DropBoxPosition position;
        MainWindow window(position);
        window.setUp();
        DropBox* box = window.box();
        QSignalSpy restore(box, &DropBox::restoreRequested);
        // A tap-to-click touchpad: press, release and press again with no gap, which reach
        // the box as two presses rather than a double click.
        auto send = [&](QEvent::Type type, ulong time, QPoint at) {
            QMouseEvent event(type, at, box->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              {});
            event.setTimestamp(time);
            QApplication::sendEvent(box, &event);
        };
        const QPoint at(10, 10);
        // Four events at timestamp 1000 at the same point: the second press pairs with the first
        // and triggers the restore.
        send(QEvent::MouseButtonPress, 1000, at);
        send(QEvent::MouseButtonRelease, 1000, at);
        send(QEvent::MouseButtonPress, 1000, at);
        send(QEvent::MouseButtonRelease, 1000, at);
        // Only the pair at 1000 counts, so from here on restoreRequested must stay at one.
        QCOMPARE(restore.count(), 1);
        // Presses far apart in time, or in place, are two single clicks.
        send(QEvent::MouseButtonPress, 5000, at);
        send(QEvent::MouseButtonRelease, 5000, at);
        send(QEvent::MouseButtonPress, 9000, at);
        send(QEvent::MouseButtonRelease, 9000, at);
        send(QEvent::MouseButtonPress, 9010, at + QPoint(20, 20));
        QCOMPARE(restore.count(), 1);
    }

    // The box's tooltip must appear on hover even when the main window, not the box, is the active
    // window.
    void tooltipShowsWhileAnotherWindowIsActive() {
        DropBoxPosition position{300, 300};
        MainWindow window(position);
        window.setUp();
        DropBox* box = window.box();
        // The main window is shown and activated so that the box is not active while the pointer
        // rests on it.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(box->isVisible());
        QVERIFY(!box->isActiveWindow());
        // Any earlier tooltip is hidden so that the text checked below comes from this hover
        // alone.
        QToolTip::hideText();
        // The pointer comes to rest on the box, no button pressed.
        QTest::mouseMove(box->windowHandle(), QPoint(10, 10));
        QTRY_COMPARE(QToolTip::text(), text(kTextDropBoxHelp));
        QVERIFY(QToolTip::isVisible());
        QToolTip::hideText();
    }

    // The box's right-click menu offers Show then Quit. Show brings the minimized window back
    // without closing it; Quit emits closed exactly once.
    void helpAndMenuTooltipSaysWhatItDoesMenuShowsOrQuits() {
        DropBoxPosition position;
        MainWindow window(position);
        window.setUp();
        QCOMPARE(window.box()->toolTip(), text(kTextDropBoxHelp));
        QVERIFY(!window.box()->toolTip().isEmpty());
        // Minimizing hides the main window altogether, so the Show item has something to bring
        // back.
        window.showMinimized();
        QTRY_VERIFY(!window.isVisible());
        QSignalSpy finished(&window, &MainWindow::closed);
        for (const char* item : {"showAction", "quitAction"}) {
            QStringList texts;
            // The timer fires once the menu is open, while sendEvent below is still waiting for
            // it. The lambda records the item texts, triggers the item with the given object name
            // and closes the menu, so texts is filled by the time sendEvent returns.
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (const QAction* action : menu->actions()) {
                    texts.append(action->text());
                }
                // The item is looked up by its object name, not its text, so the lookup does not
                // depend on the text table.
                menu->findChild<QAction*>(QString::fromLatin1(item))->trigger();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    window.box()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(window.box(), &event);
            QCOMPARE(texts, (QStringList{text(kTextShowMainWindow), text(kTextQuit)}));
            // Show must make the window visible and unminimized without emitting closed.
            if (QByteArray(item) == "showAction") {
                QTRY_VERIFY(window.isVisible() && !window.isMinimized());
                QCOMPARE(finished.count(), 0);
            }
        }
        // After the loop, Quit has emitted closed exactly once.
        QCOMPARE(finished.count(), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DropBoxTest)
#include "DropBoxTest.moc"
