// Shows the main window with a few converted rows and the drop box beside it, then saves a
// picture of the whole screen; given a second file, also a picture with the 添加文件 dialog open
// beside the main window, in Chinese. scripts/screenshot.sh runs it under Xvfb.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "app/Application.h"
#include "ui/ConversionRunner.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fputs("usage: tarnex_screenshot OUT.png [DIALOG.png]\n", stderr);
        return 2;
    }
    tarnex::loadQtTranslations();
    const tarnex::testing::TempHome home;
    const std::string jars = home.makeFolder("游戏/midlets");
    // hello.jar breaks no rule; the others convert with warnings, broken.jar is missing.
    tarnex::testing::buildZip(
        jars + "/hello.jar",
        {{"META-INF/MANIFEST.MF",
          "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\n"
          "MIDlet-Vendor: Us\r\nMIDlet-1: Hello, /icons/h.png, hello.Main\r\n"
          "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n"},
         {"hello/Main.class", "code"},
         {"icons/h.png", "png"}});
    // 游戏.jar as a Chinese Windows machine names it: GBK bytes.
    for (const char* name :
         {"snake.jar", "俄罗斯方块.jar", "chess.v2.jar", "\xD3\xCE\xCF\xB7.jar"}) {
        tarnex::testing::buildMidletSuite(jars + "/" + name, "Manifest-Version: 1.0\r\n");
    }
    tarnex::DropBoxPosition position{560, 520};
    tarnex::MainWindow dialog(position);
    dialog.setBannerFactory(&tarnex::Application::createBanner);
    dialog.setUp();
    for (const char* name : {"hello.jar", "snake.jar", "俄罗斯方块.jar", "broken.jar",
                             "chess.v2.jar", "\xD3\xCE\xCF\xB7.jar"}) {
        dialog.addJob(jars + "/" + name);
    }
    dialog.move(40, 40);
    // Resized by the user: the list takes the room.
    dialog.resize(760, 500);
    dialog.show();
    QEventLoop loop;
    QObject::connect(dialog.runner(), &tarnex::ConversionRunner::passEnded, &loop,
                     &QEventLoop::quit);
    dialog.onStart();
    loop.exec();
    dialog.addJob(jars + "/new.jar");
    // The failed row selected: its reason stands in the details line.
    dialog.jobList()->setCurrentIndex(dialog.jobModel()->index(3, 0));
    // Time for the banner to give up on the remote page and show the local one.
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    auto saveScreen = [](const char* file) {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(file));
    };
    bool saved = saveScreen(argv[1]);
    if (argc == 3) {
        // The dialog opens in the current folder: the one holding the archives.
        QDir::setCurrent(QString::fromStdString(jars));
        // The file dialog, moved beside the main window once it is up, then closed again.
        QTimer::singleShot(500, [&] {
            QWidget* files = QApplication::activeModalWidget();
            if (files) {
                // Beside the main window, but whole on the screen even where they overlap.
                const int screenRight = QGuiApplication::primaryScreen()->geometry().right();
                files->move(std::min(dialog.frameGeometry().right() + 20,
                                     screenRight - files->frameGeometry().width()),
                            40);
            }
            QTimer::singleShot(1500, [&, files] {
                saved = saveScreen(argv[2]) && saved;
                if (files) {
                    files->close();
                }
            });
        });
        dialog.onAddFiles();
    }
    return saved ? 0 : 1;
}
