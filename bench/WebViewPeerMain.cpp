// The peer the window program's memory is measured against: the least a Qt Widgets program does
// to show the banner's local page. A window holding one web view on ad.htm, at the size the
// window program opens at, and nothing else (see window-banner-memory.sh).
#include <QApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

int main(int argc, char** argv) {
    // As the window program does for its banner: the web engine shares OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QWebEngineView(&window);
    view->setFixedHeight(80);
    layout->addWidget(view);
    layout->addStretch(1);
    window.resize(460, 470);
    window.show();
    view->load(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/ad.htm")));
    return QApplication::exec();
}
