// tarnex: the window program.
#include <QApplication>

#include "DescriptorApp.h"
#include "StringTable.h"
#include "TarnexConfig.h"
#include "UiText.h"

int main(int argc, char** argv) {
    // The window, with every reason, warning and detail it shows, is Chinese in any locale.
    tarnex::SetLanguage(tarnex::Language::SimplifiedChinese);
    // Without any display (a build machine, a shell over ssh) the program still runs, unseen:
    // a command-line conversion must work there too, and must not wait for a user.
    const bool unattended = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                            qEnvironmentVariableIsEmpty("DISPLAY") &&
                            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (unattended) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The banner's web engine shares OpenGL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnex"));
    QApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));
    // The main window hides itself when minimized; only its own end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);
    tarnex::LoadQtTranslations();
    tarnex::CDescriptorApp app;
    app.m_unattended = unattended;
    app.InitInstance(argc, argv);
    return app.ExitInstance();
}
