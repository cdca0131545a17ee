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
using tarnex::testing::DropUrls;
using tarnex::testing::FileCountText;
using tarnex::testing::TempHome;

class DropBoxTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    void placement_usesSavedPositionAndIgnoresMovesBeforeIt() {
        DropBoxPosition position{16, 32};
        MainWindow dialog(position);
        dialog.SetUp();
        DropBox* box = dialog.Box();
        QCOMPARE(box->pos(), QPoint(16, 32));
        QCOMPARE(box->size(), QSize(35, 35));
        QCOMPARE(box->Face().size(), QSize(35, 35));
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box->windowOpacity(), 130 / 255.0);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(position.m_dropBoxX, 16);
        QCOMPARE(position.m_dropBoxY, 32);

        box->move(500, 300);
        QTRY_COMPARE(position.m_dropBoxX, 500);
        QCOMPARE(position.m_dropBoxY, 300);
    }

    void positionOnNoScreen_shownOnPrimaryScreenButKeptUntilMoved() {
        DropBoxPosition position{-100000, -100000};
        MainWindow dialog(position);
        dialog.SetUp();
        const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
        QTRY_VERIFY(dialog.Box()->isVisible());
        QCOMPARE(dialog.Box()->pos(), corner);
        // Only where the box is shown changes; the user's position stays until they drag it.
        QCOMPARE(QPoint(position.m_dropBoxX, position.m_dropBoxY), QPoint(-100000, -100000));
        QTest::mousePress(dialog.Box(), Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(25, 15),
                         dialog.Box()->mapToGlobal(QPointF(25, 15)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(dialog.Box(), &move);
        QTest::mouseRelease(dialog.Box(), Qt::LeftButton, {}, QPoint(25, 15));
        QTRY_COMPARE(QPoint(position.m_dropBoxX, position.m_dropBoxY), corner + QPoint(20, 10));
    }

    void closeRequest_isIgnored() {
        DropBoxPosition position;
        MainWindow dialog(position);
        dialog.SetUp();
        QTRY_VERIFY(dialog.Box()->isVisible());
        QVERIFY(!dialog.Box()->close());
        QVERIFY(dialog.Box()->isVisible());
    }

    void pressAndMove_dragsTheBoxFromAnyPoint() {
        DropBoxPosition position{100, 100};
        MainWindow dialog(position);
        dialog.SetUp();
        DropBox* box = dialog.Box();
        QTRY_VERIFY(box->isVisible());
        // No window manager answers here, so the box follows the mouse by hand.
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(30, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 15), box->mapToGlobal(QPointF(40, 15)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 15));
        QTRY_COMPARE(box->pos(), QPoint(110, 110));
        QCOMPARE(position.m_dropBoxX, 110);
        QCOMPARE(position.m_dropBoxY, 110);
    }

    void dropOfThreeArchives_addsInOrderAndStartsOnePass() {
        DropBoxPosition position;
        MainWindow dialog(position);
        dialog.SetUp();
        dialog.AddJob("/nowhere/old.jar");
        dialog.UpdateFileCount();
        QList<QUrl> urls;
        for (const char* name : {"b.jar", "a.jar", "c.jar"}) {
            const std::string path = *home / name;
            tarnex::testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n");
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        QVERIFY(DropUrls(dialog.Box(), urls));

        QCOMPARE(dialog.JobModel()->rowCount(), 4);
        QCOMPARE(dialog.JobModel()->Name(1), QStringLiteral("b.jar"));
        QCOMPARE(dialog.JobModel()->Name(2), QStringLiteral("a.jar"));
        QCOMPARE(dialog.JobModel()->Name(3), QStringLiteral("c.jar"));
        // The count line counts rows added by a drop on the box too.
        QVERIFY(dialog.FileCountLine()->text().startsWith(FileCountText(4)));
        QTRY_COMPARE(ended.count(), 1);
        // The row still waiting is converted too, and the line sums the pass up.
        QCOMPARE(dialog.JobModel()->RowStatus(0), JobStatus::kCannotOpen);
        QCOMPARE(dialog.JobModel()->RowStatus(3), JobStatus::kDone);
        QCOMPARE(dialog.FileCountLine()->text(),
                 FileCountText(4) + QStringLiteral("  ") +
                     QString::fromStdString(FormatString(kTextPassSummary, {"3", "1"})));
    }

    void dropOnBox_convertsOnlyRowsNotConvertedSinceAdded() {
        DropBoxPosition position;
        MainWindow dialog(position);
        dialog.SetUp();
        const std::string folder = home->MakeFolder("more");
        for (const std::string& path :
             {*home / "a.jar", *home / "b.jar", *home / "c.jar", folder + "/d.jar"}) {
            tarnex::testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n");
        }
        dialog.AddJob(*home / "a.jar");
        dialog.AddJob(*home / "b.jar");
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        QTRY_COMPARE(ended.count(), 1);
        // The user edits a's descriptor by hand.
        const std::string edited =
            tarnex::testing::ReadFile(*home / "a.jad") + "MIDlet-Install-Notify: http://x/\r\n";
        tarnex::testing::WriteFile(*home / "a.jad", edited);
        ::unlink((*home / "b.jad").c_str());

        // A drop of one archive and of a folder: only they are converted; a's edit stays.
        QVERIFY(
            DropUrls(dialog.Box(), {QUrl::fromLocalFile(QString::fromStdString(*home / "c.jar")),
                                    QUrl::fromLocalFile(QString::fromStdString(folder))}));
        QCOMPARE(dialog.JobModel()->rowCount(), 4);
        QCOMPARE(dialog.JobModel()->Path(3), folder + "/d.jar");
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(tarnex::testing::ReadFile(*home / "a.jad"), edited);
        QVERIFY(!std::filesystem::exists(*home / "b.jad"));
        QVERIFY(std::filesystem::exists(*home / "c.jad"));
        QVERIFY(std::filesystem::exists(folder + "/d.jad"));

        // Dropped again, a listed archive is not listed twice but is converted again.
        QVERIFY(
            DropUrls(dialog.Box(), {QUrl::fromLocalFile(QString::fromStdString(*home / "b.jar"))}));
        QCOMPARE(dialog.JobModel()->rowCount(), 4);
        QTRY_COMPARE(ended.count(), 3);
        QVERIFY(std::filesystem::exists(*home / "b.jad"));
        QCOMPARE(tarnex::testing::ReadFile(*home / "a.jad"), edited);

        // The Start button converts every row; each shows "ready" until its turn, never an
        // outcome of the pass before.
        dialog.OnStart();
        for (int row = 0; row < dialog.JobModel()->rowCount(); ++row) {
            QCOMPARE(dialog.JobModel()->RowStatus(row), JobStatus::kReady);
        }
        QTRY_COMPARE(ended.count(), 4);
        QVERIFY(tarnex::testing::ReadFile(*home / "a.jad") != edited);
    }

    void twoQuickPresses_restoreWindowAsADoubleClickDoes() {
        DropBoxPosition position;
        MainWindow dialog(position);
        dialog.SetUp();
        DropBox* box = dialog.Box();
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
        send(QEvent::MouseButtonPress, 1000, at);
        send(QEvent::MouseButtonRelease, 1000, at);
        send(QEvent::MouseButtonPress, 1000, at);
        send(QEvent::MouseButtonRelease, 1000, at);
        QCOMPARE(restore.count(), 1);
        // Presses far apart in time, or in place, are two single clicks.
        send(QEvent::MouseButtonPress, 5000, at);
        send(QEvent::MouseButtonRelease, 5000, at);
        send(QEvent::MouseButtonPress, 9000, at);
        send(QEvent::MouseButtonRelease, 9000, at);
        send(QEvent::MouseButtonPress, 9010, at + QPoint(20, 20));
        QCOMPARE(restore.count(), 1);
    }

    void helpAndMenu_tooltipSaysWhatItDoesMenuShowsOrQuits() {
        DropBoxPosition position;
        MainWindow dialog(position);
        dialog.SetUp();
        QCOMPARE(dialog.Box()->toolTip(), Text(kTextDropBoxHelp));
        QVERIFY(!dialog.Box()->toolTip().isEmpty());
        dialog.showMinimized();
        QTRY_VERIFY(!dialog.isVisible());
        QSignalSpy finished(&dialog, &QDialog::finished);
        for (const char* item : {"showAction", "quitAction"}) {
            QStringList texts;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (const QAction* action : menu->actions()) {
                    texts.append(action->text());
                }
                menu->findChild<QAction*>(QString::fromLatin1(item))->trigger();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    dialog.Box()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(dialog.Box(), &event);
            QCOMPARE(texts, (QStringList{Text(kTextShowMainWindow), Text(kTextQuit)}));
            if (QByteArray(item) == "showAction") {
                QTRY_VERIFY(dialog.isVisible() && !dialog.isMinimized());
                QCOMPARE(finished.count(), 0);
            }
        }
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(DropBoxTest)
#include "DropBoxTest.moc"
