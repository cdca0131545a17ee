// The banner's settle rules, without a web engine: sequences of notifications and the
// navigations they cause.
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>

#include <QFrame>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "banner/BannerView.h"
#include "ui/MainWindow.h"

using tarnex::BannerView;

// Feeds BannerView's handlers by hand with no engine, so notifications arrive in exactly the order
// a row gives.
class BannerRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives notifications, the navigations to the local page they must cause, and whether
    // the page ends settled. A title counts only if it starts with the marker in the same letter
    // case before the load reaches its maximum; otherwise the finished load navigates once to the
    // local page.
    void notifications_data() {
        QTest::addColumn<QStringList>("events");  // "title:TEXT" or "progress:P/MAX"
        QTest::addColumn<int>("localNavigations");
        QTest::addColumn<bool>("settled");
        QTest::newRow("marker, then done")
            << QStringList{"title:HALVERTON_AD_HTML", "progress:100/100"} << 0 << true;
        QTest::newRow("marker with more after it")
            << QStringList{"title:HALVERTON_AD_HTML spring sale", "progress:100/100"} << 0 << true;
        QTest::newRow("done before the marker")
            << QStringList{"progress:100/100", "title:HALVERTON_AD_HTML"} << 1 << true;
        QTest::newRow("marker in other letter case")
            << QStringList{"title:halverton_ad_html", "progress:100/100"} << 1 << true;
        QTest::newRow("marker later in the title")
            << QStringList{"title:Ad HALVERTON_AD_HTML", "progress:100/100"} << 1 << true;
        QTest::newRow("short of the marker")
            << QStringList{"title:HALVERTON_AD_HTM", "progress:100/100"} << 1 << true;
        QTest::newRow("progress below the maximum only")
            << QStringList{"progress:10/100", "progress:99/100"} << 0 << false;
        // The first completion at 100/100 navigates once, and the later progress, including a
        // second completion and 7/7, adds no navigation.
        QTest::newRow("second load's notifications go nowhere")
            << QStringList{"progress:50/100", "progress:100/100", "progress:0/100",
                           "progress:100/100", "progress:7/7"}
            << 1 << true;
    }
    void notifications() {
        QFETCH(QStringList, events);
        QFETCH(int, localNavigations);
        QFETCH(bool, settled);
        BannerView banner(nullptr, BannerView::Engine::kNone);
        QSignalSpy navigations(&banner, &BannerView::navigating);
        for (const QString& event : events) {
            // section(':', 1) keeps everything after the first colon, so a title holding colons
            // stays whole; "99/100" then splits into 99 and 100.
            const QString value = event.section(u':', 1);
            if (event.startsWith(QStringLiteral("title:"))) {
                banner.handleTitleChanged(value);
            } else {
                banner.handleLoadProgress(value.section(u'/', 0, 0).toInt(),
                                          value.section(u'/', 1, 1).toInt());
            }
        }
        QCOMPARE(navigations.count(), localNavigations);
        QCOMPARE(banner.isPageSettled(), settled);
        // Every navigation asked for must target a local file named ad.htm.
        for (const auto& navigation : navigations) {
            QVERIFY(navigation.front().toUrl().toString().endsWith(QStringLiteral("/ad.htm")));
            QVERIFY(navigation.front().toUrl().isLocalFile());
        }
    }

    // localPageUrl prefers ad.htm beside the executable and falls back to share/tarnex next to its
    // bin folder.
    void localPageIsBesideTheExecutableOrInItsShareFolder() {
        // Nothing is made for this path, so the answer comes from the executable's folder alone.
        QCOMPARE(BannerView::localPageUrl(QStringLiteral("/opt/tools/pack")).toString(),
                 QStringLiteral("file:///opt/tools/ad.htm"));
        // Installed: bin/ holds programs only, the page lies in share/tarnex.
        tarnex::testing::TempHome home;
        const std::string bin = home.makeFolder("usr/bin");
        const std::string share = home.makeFolder("usr/share/tarnex");
        tarnex::testing::writeFile(share + "/ad.htm", "<html></html>");
        QCOMPARE(BannerView::localPageUrl(QString::fromStdString(bin + "/tarnex")).toLocalFile(),
                 QString::fromStdString(share + "/ad.htm"));
        // A page beside the program wins.
        tarnex::testing::writeFile(bin + "/ad.htm", "<html></html>");
        QCOMPARE(BannerView::localPageUrl(QString::fromStdString(bin + "/tarnex")).toLocalFile(),
                 QString::fromStdString(bin + "/ad.htm"));
    }

    // The factory records whether the drop box already exists when setUp builds the banner, and
    // returns one without an engine.
    void mainWindowPutsBannerOverItsFrameLast() {
        tarnex::DropBoxPosition position;
        tarnex::MainWindow window(position);
        bool dropBoxThere = false;
        window.setBannerFactory([&](QWidget* parent) {
            dropBoxThere = window.box() != nullptr;
            return new BannerView(parent, BannerView::Engine::kNone);
        });
        window.setUp();
        QVERIFY(dropBoxThere);
        QVERIFY(qobject_cast<BannerView*>(window.banner()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The banner fills the strip, and stretches with the window.
        QCOMPARE(window.banner()->parentWidget(), window.bannerFrame());
        QCOMPARE(window.banner()->geometry(), window.bannerFrame()->rect());
        // QTRY_COMPARE waits because the widened frame resizes the banner through the event loop,
        // not at once.
        window.resize(window.size() + QSize(120, 0));
        QTRY_COMPARE(window.banner()->geometry(), window.bannerFrame()->rect());
    }

    // Only as root must the engine stay off while QTWEBENGINE_DISABLE_SANDBOX is unset.
    void asRootWithoutSandboxSwitchNoEngineStarts() {
        if (geteuid() != 0) {
            QSKIP("only root is kept from starting the engine");
        }
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QVERIFY(!BannerView::engineAllowed());
        BannerView banner(nullptr);
        banner.load(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        // The engine would start right after the strip's first paint.
        banner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        // The repaint and event pass give the strip its first paint and run any start queued after
        // it, so a null view afterwards shows the engine was held back.
        banner.repaint();
        QCoreApplication::processEvents();
        QVERIFY(!banner.view());
        // Without a view the strip keeps its boxed frame.
        QCOMPARE(banner.frameShape(), QFrame::Box);
    }
};

// QTEST_MAIN creates the application the widgets need and runs each private slot, notifications
// once per data row.
QTEST_MAIN(BannerRulesTest)
#include "BannerRulesTest.moc"
