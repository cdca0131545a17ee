// The drop box on the offscreen platform: placement, tracking of moves, dragging by hand, drops.
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "ConversionRunner.h"
#include "DropBox.h"
#include "JobListModel.h"
#include "MainDialog.h"
#include "StringTable.h"
#include "TempHome.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"

using namespace tarnex;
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
        CMainDialog dialog(position);
        dialog.OnInitDialog();
        CDropBox* box = dialog.DropBox();
        QCOMPARE(box->pos(), QPoint(16, 32));
        QCOMPARE(box->size(), QSize(35, 35));
        QCOMPARE(box->Face().size(), QSize(35, 35));
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box->windowOpacity(), 130 / 255.0);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(position.m_nDropBoxX, 16);
        QCOMPARE(position.m_nDropBoxY, 32);

        box->move(500, 300);
        QTRY_COMPARE(position.m_nDropBoxX, 500);
        QCOMPARE(position.m_nDropBoxY, 300);
    }

    void positionOnNoScreen_shownOnPrimaryScreenButKeptUntilMoved() {
        DropBoxPosition position{-100000, -100000};
        CMainDialog dialog(position);
        dialog.OnInitDialog();
        const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
        QTRY_VERIFY(dialog.DropBox()->isVisible());
        QCOMPARE(dialog.DropBox()->pos(), corner);
        // Only where the box is shown changes; the user's position stays until they drag it.
        QCOMPARE(QPoint(position.m_nDropBoxX, position.m_nDropBoxY), QPoint(-100000, -100000));
        QTest::mousePress(dialog.DropBox(), Qt::LeftButton, {}, QPoint(5, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(25, 15),
                         dialog.DropBox()->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(dialog.DropBox(), &move);
        QTest::mouseRelease(dialog.DropBox(), Qt::LeftButton, {}, QPoint(25, 15));
        QTRY_COMPARE(QPoint(position.m_nDropBoxX, position.m_nDropBoxY), corner + QPoint(20, 10));
    }

    void closeRequest_isIgnored() {
        DropBoxPosition position;
        CMainDialog dialog(position);
        dialog.OnInitDialog();
        QTRY_VERIFY(dialog.DropBox()->isVisible());
        QVERIFY(!dialog.DropBox()->close());
        QVERIFY(dialog.DropBox()->isVisible());
    }

    void pressAndMove_dragsTheBoxFromAnyPoint() {
        DropBoxPosition position{100, 100};
        CMainDialog dialog(position);
        dialog.OnInitDialog();
        CDropBox* box = dialog.DropBox();
        QTRY_VERIFY(box->isVisible());
        // No window manager answers here, so the box follows the mouse by hand.
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(30, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 15), box->mapToGlobal(QPointF(40, 15)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(40, 15));
        QTRY_COMPARE(box->pos(), QPoint(110, 110));
        QCOMPARE(position.m_nDropBoxX, 110);
        QCOMPARE(position.m_nDropBoxY, 110);
    }

    void dropOfThreeArchives_addsInOrderAndStartsOnePass() {
        DropBoxPosition position;
        CMainDialog dialog(position);
        dialog.OnInitDialog();
        dialog.AddJob("/nowhere/old.jar");
        dialog.UpdateFileCount();
        QList<QUrl> urls;
        for (const char* name : {"b.jar", "a.jar", "c.jar"}) {
            const std::string path = *home / name;
            tarnex::testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n");
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        QMimeData mime;
        mime.setUrls(urls);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(dialog.DropBox(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(dialog.DropBox(), &drop);

        QCOMPARE(dialog.JobModel()->rowCount(), 4);
        QCOMPARE(dialog.JobModel()->Name(1), QStringLiteral("b.jar"));
        QCOMPARE(dialog.JobModel()->Name(2), QStringLiteral("a.jar"));
        QCOMPARE(dialog.JobModel()->Name(3), QStringLiteral("c.jar"));
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(1));
        QTRY_COMPARE(ended.count(), 1);
        // Every row is converted again, the old missing one included.
        QCOMPARE(dialog.JobModel()->StatusText(0), int(kTextCannotOpen));
        QCOMPARE(dialog.JobModel()->StatusText(3), int(kTextDone));
    }
};

QTEST_MAIN(DropBoxTest)
#include "DropBoxTest.moc"
