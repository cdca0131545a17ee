// tarnex: the window program.
#include <QApplication>

#include "DescriptorApp.h"

int main(int argc, char** argv) {
    // The banner's web engine shares OpenGL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnex"));
    QApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));
    // The main window hides itself when minimized; only its own end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);
    tarnex::CDescriptorApp app;
    app.InitInstance(QApplication::arguments());
    return app.ExitInstance();
}
