// tarnex: the window program.
#include <QApplication>

#include "DescriptorApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnex"));
    QApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));
    // The main window hides itself when minimized; only its own end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);
    tarnex::CDescriptorApp app;
    app.InitInstance(QApplication::arguments());
    return app.ExitInstance();
}
