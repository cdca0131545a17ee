// Shows the main window with a few converted rows and the drop box beside it, then saves a
// picture of the whole screen. scripts/screenshot.sh runs it under Xvfb.
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ConversionRunner.h"
#include "DescriptorApp.h"
#include "MainDialog.h"
#include "TempHome.h"
#include "ZipBuilder.h"

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tarnex_screenshot OUT.png\n", stderr);
        return 2;
    }
    const tarnex::testing::TempHome home;
    const std::string jars = home.MakeFolder("游戏/midlets");
    for (const char* name : {"hello.jar", "snake.jar", "俄罗斯方块.jar", "chess.v2.jar"}) {
        tarnex::testing::BuildMidletSuite(jars + "/" + name, "Manifest-Version: 1.0\r\n");
    }
    tarnex::DropBoxPosition position{700, 60};
    tarnex::CMainDialog dialog(position);
    dialog.SetBannerFactory(&tarnex::CDescriptorApp::CreateBanner);
    dialog.OnInitDialog();
    for (const char* name :
         {"hello.jar", "snake.jar", "俄罗斯方块.jar", "broken.jar", "chess.v2.jar"}) {
        dialog.AddJob(jars + "/" + name);
    }
    dialog.UpdateFileCount();
    dialog.move(40, 40);
    dialog.show();
    QEventLoop loop;
    QObject::connect(dialog.Runner(), &tarnex::ConversionRunner::passEnded, &loop,
                     &QEventLoop::quit);
    dialog.OnStart();
    loop.exec();
    dialog.AddJob(jars + "/new.jar");
    // Time for the banner to give up on the remote page and show the local one.
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    return screen.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
