// The peer a command-line run of the window program is measured against: the least a Qt Widgets
// program does to show a window. It starts, shows one window and quits once the window has been
// exposed and painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class ShownOnce : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        // Painted means exposed on the screen: the work of showing a window is done.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ShownOnce window;
    window.resize(560, 560);
    window.show();
    return QApplication::exec();
}
