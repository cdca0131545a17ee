// tarnex: the window program.
#include <QApplication>
#include <cstdlib>
#include <optional>

#include "TarnexConfig.h"
#include "app/AppIdentity.h"
#include "app/Application.h"
#include "app/Display.h"
#include "core/text/StringTable.h"
#include "ui/UiText.h"

int main(int argc, char** argv) {
    // The window, with every reason, warning and detail it shows, is Chinese in any locale.
    tarnex::setLanguage(tarnex::Language::kSimplifiedChinese);
    // Without any display (a build machine, a shell over ssh, a platform that shows nothing, a
    // DISPLAY whose server is gone) the program still runs, unseen: a command-line conversion
    // must work there too, and must not wait for a user.
    const bool unattended = tarnex::nobodyCanSeeWindows();
    tarnex::Application app;
    app.unattended = unattended;
    // The command line is read before any display is needed: --help, --version and usage
    // errors work without one.
    const auto request = tarnex::Application::parseCommandLine(argc, argv);
    if (const std::optional<int> status = app.endWithoutWindow(request)) {
        return *status;
    }
    if (unattended) {
        // Qt would abort on a display that does not answer; a platform that shows nothing keeps
        // its own settings.
        if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // Unseen, the run's own report is all it prints: what Qt says about the platform it was
        // put on (no window manager, no runtime folder) is for nobody.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtFatalMsg) {
                std::abort();
            }
        });
    }
    // The banner's web engine shares OpenGL contexts with the widgets. A command-line run that
    // converts at once, which shows the banner only when it stays for the user, starts without
    // them: setting up OpenGL costs more than the rest of a run that closes by itself.
    if (request.files.empty() || request.listOnly) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    // Qt sees the program's name only: its own options ("-reverse", "-style") are not ours to
    // accept, and our reading has already refused them.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    tarnex::setApplicationIdentity();
    // The main window hides itself when minimized; only its own end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);
    tarnex::loadQtTranslations();
    const int status = app.runWindow(request);
    app.shutdown();
    return status;
}
