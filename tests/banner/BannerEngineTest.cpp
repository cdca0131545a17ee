// The banner with the real web engine against pages this test serves on 127.0.0.1.
#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include "banner/BannerView.h"

using tarnex::BannerView;

namespace {

// Answers every request with a page titled after its path: /marked carries the marker.
class PageServer : public QTcpServer {
public:
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray title = request.contains("GET /marked")
                                                 ? QByteArrayLiteral("HALVERTON_AD_HTML test")
                                                 : QByteArrayLiteral("Some other page");
                    const QByteArray body =
                        "<html><head><title>" + title + "</title></head><body>ad</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const char* path) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path)));
    }
};

// Shows a banner strip and sends it to the page.
void showAndNavigate(BannerView& banner, const QUrl& page) {
    banner.resize(400, 60);
    banner.show();
    banner.load(page);
}

}  // namespace

class BannerEngineTest : public QObject {
    Q_OBJECT

private slots:
    void markedPageStays() {
        PageServer server;
        BannerView banner(nullptr);
        QSignalSpy navigations(&banner, &BannerView::navigating);
        showAndNavigate(banner, server.url("/marked"));
        QTRY_VERIFY_WITH_TIMEOUT(
            banner.view() && banner.view()->title().startsWith(QStringLiteral("HALVERTON_AD_HTML")),
            20000);
        // The page shows once it has loaded, when its last progress has been seen: a
        // navigation to the local page would have been asked for by then.
        QTRY_VERIFY_WITH_TIMEOUT(banner.view()->isVisible(), 20000);
        QCOMPARE(navigations.count(), 1);
        QVERIFY(banner.isPageSettled());
        QCOMPARE(banner.view()->url(), server.url("/marked"));
    }

    void pageWithoutMarkerEndsOnLocalPage() {
        PageServer server;
        BannerView banner(nullptr);
        showAndNavigate(banner, server.url("/plain"));
        const QUrl local = BannerView::localPageUrl(QApplication::applicationFilePath());
        // Nothing of a page shows before the page that stays has loaded: the strip is its
        // frame alone until then.
        QTRY_VERIFY_WITH_TIMEOUT(banner.view() && banner.view()->isVisible(), 20000);
        QCOMPARE(banner.view()->url(), local);
        QTRY_COMPARE_WITH_TIMEOUT(banner.view()->title(), QStringLiteral("Tarnex"), 20000);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    BannerEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BannerEngineTest.moc"
