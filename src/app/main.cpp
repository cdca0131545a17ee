// tarnex: the window program.
#include <QApplication>

#include "DescriptorApp.h"

int main(int argc, char** argv) {
    // Without any display (a build machine, a shell over ssh) the program still runs, unseen:
    // a command-line conversion must work there too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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
