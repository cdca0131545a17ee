// The main window and the drop box under a real window manager (openbox on Xvfb, started by
// run-with-wm.sh), driven as a user drives them: minimize, close and double-click go through the
// window manager with xdotool and wmctrl, and the drop box dragged with the real pointer.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "ProgramRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "app/AppIdentity.h"
#include "ui/DropBox.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"

using namespace tarnex;
using tarnex::testing::TempHome;

namespace {

// How long a wait for the window manager's answer lasts before its test fails. Every wait is on a
// condition and ends as soon as it holds, so the deadline costs nothing when things go well; it
// is long because a machine busy with builds can keep openbox, Xvfb and this process from the
// processor for seconds at a time.
constexpr int kPatienceMs = 60000;

// Runs an X tool, ended after the same patience as the waits here: one that hangs on the
// display fails its test instead of holding up the whole run.
testing::ProgramRun runTool(const QString& program, const QStringList& arguments) {
    std::vector<std::string> command = {"timeout", std::to_string(kPatienceMs / 1000),
                                        program.toStdString()};
    for (const QString& argument : arguments) {
        command.push_back(argument.toStdString());
    }
    return testing::runProgram(command);
}

bool run(const QString& program, const QStringList& arguments) {
    return runTool(program, arguments).status == 0;
}

QString windowId(const QWidget* widget) {
    return QString::number(widget->winId());
}

// Minimizes through the window manager, as the title bar's button does.
bool minimizeByWindowManager(const QWidget* widget) {
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), windowId(widget)});
}

// A double click with the real pointer in the middle of the widget.
bool doubleClickOnScreen(const QWidget* widget, int gapMs = 80) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return run(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("--delay"), QString::number(gapMs), QStringLiteral("1")});
}

// The value of a key of the desktop entry's main group.
QString desktopEntryValue(const QString& key) {
    QFile file(QStringLiteral(TARNEX_DESKTOP_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '=')) {
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
        }
    }
    return {};
}

// Counts the close requests a window receives.
class CloseRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Counts the events of one kind a widget receives.
class EventCount : public QObject {
public:
    explicit EventCount(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
};

bool pointerTool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    DropBoxPosition m_position{600, 500};

    // A shown main window, exposed on the screen, with its drop box.
    std::unique_ptr<MainWindow> showMainWindow() {
        auto window = std::make_unique<MainWindow>(m_position);
        window->setUp();
        window->show();
        return window;
    }

private slots:
    // Before any window exists: X11 takes a window's class when the first one is made.
    void initTestCase() {
        setApplicationIdentity();
        // The X server stamps each of xdotool's two clicks when it gets it, and a busy machine
        // can hold xdotool between them for longer than the usual interval: the two clicks
        // count as a double click with room for that.
        QApplication::setDoubleClickInterval(3000);
    }
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    void minimizeWithDialogOpenDropBoxBringsBothBack() {
        const auto window = showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
        QVERIFY(QTest::qWaitForWindowExposed(window->box(), kPatienceMs));
        bool minimized = false;
        bool broughtBack = false;
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            if (about && QTest::qWaitForWindowExposed(about, kPatienceMs)) {
                minimized = minimizeByWindowManager(window.get()) &&
                            waitFor([&] { return window->isMinimized(); });
                // The window's own reaction to being minimized is a queued call.
                QCoreApplication::processEvents();
                broughtBack =
                    doubleClickOnScreen(window->box()) && waitFor([&] {
                        return window->isVisible() && !window->isMinimized() && about->isVisible();
                    });
            }
            if (about) {
                about->close();
            }
        });
        window->showAboutBox();
        QVERIFY(minimized);
        QVERIFY(broughtBack);
    }

    void windowClassMatchesTheDesktopEntry() {
        const auto window = showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
        const testing::ProgramRun xprop =
            runTool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), windowId(window.get()), QStringLiteral("WM_CLASS")});
        QCOMPARE(xprop.status, 0);
        // WM_CLASS(STRING) = "instance", "class": docks match the class to StartupWMClass.
        const QString answer = QString::fromStdString(xprop.out);
        const QString wanted = desktopEntryValue(QStringLiteral("StartupWMClass"));
        QVERIFY(!wanted.isEmpty());
        QVERIFY2(answer.trimmed().endsWith(u'"' + wanted + u'"'), qPrintable(answer));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(QStringLiteral(TARNEX_DESKTOP_FILE)).fileName());
        // A file manager opening several archives starts one process for them all.
        QVERIFY(desktopEntryValue(QStringLiteral("Exec")).endsWith(QStringLiteral(" %F")));
    }

    void closeByWindowManagerDropBoxStays() {
        const auto window = showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window->box(), kPatienceMs));
        CloseRequests requests;
        window->box()->installEventFilter(&requests);
        QVERIFY(run(QStringLiteral("wmctrl"),
                    {QStringLiteral("-i"), QStringLiteral("-c"), windowId(window->box())}));
        QVERIFY(waitFor([&] { return requests.count > 0; }));
        QCoreApplication::processEvents();
        QVERIFY(window->box()->isVisible());
    }

    // The window program as an ordinary user starts it on the command line, with an archive in a
    // folder that user may not write in and one it converts: once the pass has reached the last
    // archive, the window is still there for the user, and closing it through the window manager
    // ends the run with status 1. Root writes anywhere, so under root the program runs as nobody.
    void commandLineRunThatCouldNotWriteStaysUntilClosed() {
        const std::string locked = m_home->makeFolder("locked");
        const std::string work = m_home->makeFolder("work");
        QVERIFY(testing::buildMidletSuite(locked + "/game.jar", "Manifest-Version: 1.0\r\n"));
        QVERIFY(testing::buildMidletSuite(work + "/ok.jar", "Manifest-Version: 1.0\r\n"));
        QVERIFY(testing::handToNobody(*m_home, {locked, work}));
        QVERIFY(::chmod(locked.c_str(), 0555) == 0);
        std::vector<std::string> command;
        if (::geteuid() == 0) {
            command = testing::shellCommand(std::string(testing::kAsNobody) +
                                            " env ASAN_OPTIONS=detect_leaks=0 \"$0\" \"$@\"");
        }
        for (const std::string& word :
             {std::string(TARNEX_APP_PATH), locked + "/game.jar", work + "/ok.jar"}) {
            command.push_back(word);
        }
        testing::StartedProgram app(command, testing::inFolder(work));
        QVERIFY(app.started());
        // The rows convert in order: the second descriptor is there once the pass is at its end.
        QVERIFY(QTest::qWaitFor(
            [&] { return QFileInfo::exists(QString::fromStdString(work + "/ok.jad")); }, 60000));
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const testing::ProgramRun found =
                    runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^Tarnex$")});
                window = QString::fromStdString(found.out).section(u'\n', 0, 0).trimmed();
                return found.status == 0 && !window.isEmpty();
            },
            60000));
        QVERIFY(!QFileInfo::exists(QString::fromStdString(locked + "/game.jad")));
        QVERIFY(
            run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}));
        const testing::ProgramRun ended = app.wait(60000);
        QCOMPARE(ended.status, 1);
    }

    void draggedDropBoxKeepsTheGrabbedPointUnderThePointer() {
        const auto window = showMainWindow();
        DropBox* box = window->box();
        QVERIFY(QTest::qWaitForWindowExposed(box, kPatienceMs));
        const QPoint grab(8, 12);
        QPoint pointer = box->pos() + grab;
        EventCount presses(QEvent::MouseButtonPress);
        box->installEventFilter(&presses);
        QVERIFY(pointerTool({QStringLiteral("mousemove"), QString::number(pointer.x()),
                             QString::number(pointer.y()), QStringLiteral("mousedown"),
                             QStringLiteral("1")}));
        // The button goes up whatever happens, or it would stay down for the tests after.
        const auto release = qScopeGuard([] {
            pointerTool({QStringLiteral("mouseup"), QStringLiteral("1")});
        });
        QVERIFY(waitFor([&] { return presses.count == 1; }));
        // The step that starts the move: the window manager carries the box from there keeping
        // it where it is relative to the pointer, so by then the grabbed point must be under the
        // pointer again.
        pointer += QPoint(20, 6);
        QVERIFY(pointerTool({QStringLiteral("mousemove"), QString::number(pointer.x()),
                             QString::number(pointer.y())}));
        QVERIFY2(waitFor([&] { return box->pos() == pointer - grab; }),
                 qPrintable(QStringLiteral("box at %1,%2, pointer at %3,%4")
                                .arg(box->x())
                                .arg(box->y())
                                .arg(pointer.x())
                                .arg(pointer.y())));
        QCOMPARE(QPoint(m_position.dropBoxX, m_position.dropBoxY), pointer - grab);
    }

    void minimizeAndRestoreWindowComesBackWhereItWas() {
        const auto window = showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
        // Moved by the user, through the window manager.
        QVERIFY(
            run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), windowId(window.get()),
                                            QStringLiteral("230"), QStringLiteral("170")}));
        // xdotool places the window's frame or its client area there, as the window manager
        // decides: either way, the move has arrived.
        const QPoint movedTo(230, 170);
        QVERIFY2(waitFor([&] {
                     return window->pos() == movedTo || window->geometry().topLeft() == movedTo;
                 }),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->x())
                                .arg(window->y())
                                .arg(window->width())
                                .arg(window->height())));
        const QRect placed = window->frameGeometry();
        QVERIFY(minimizeByWindowManager(window.get()));
        QVERIFY(waitFor([&] { return !window->isVisible(); }));
        QVERIFY(doubleClickOnScreen(window->box()));
        QVERIFY(waitFor([&] { return window->isVisible() && !window->isMinimized(); }));
        QVERIFY(waitFor([&] { return window->frameGeometry() == placed; }));
    }

    // Sized down by the window manager as far as it lets a user go, with a long reason in the
    // details line: no part of the window covers another, and the list stays where it is
    // whichever row is selected.
    void smallestSizeKeepsEveryPartApartAndTheListStill() {
        const auto window = showMainWindow();
        const std::string longName =
            "an-archive-whose-name-goes-on-and-on-" + std::string(120, 'x') + ".v1.jar";
        for (const std::string& name :
             {longName, longName.substr(0, longName.size() - 7) + ".v2.jar",
              std::string("ok.jar")}) {
            testing::buildMidletSuite(*m_home / name, "Manifest-Version: 1.0\r\n");
            window->addJob(*m_home / name);
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
        QSignalSpy ended(window.get(), &MainWindow::passEnded);
        window->onStart();
        QVERIFY(waitFor([&] { return ended.count() == 1; }));
        QVERIFY(
            run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), windowId(window.get()),
                                            QStringLiteral("10"), QStringLiteral("10")}));
        QVERIFY2(waitFor([&] { return window->size() == window->minimumSize(); }),
                 qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
        QTreeView* list = window->jobList();
        list->setCurrentIndex(window->jobModel()->index(1, 0));
        QTest::qWait(100);
        const QRect listPlace = list->geometry();
        for (const int row : {2, 0, 1}) {
            list->setCurrentIndex(window->jobModel()->index(row, 0));
            QTest::qWait(50);
            QCOMPARE(list->geometry(), listPlace);
        }
        QVERIFY(!window->detailsLine()->text().isEmpty());
        const QList<QWidget*> parts = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* part : parts) {
            if (part->isWindow() || !part->isVisible()) {
                continue;
            }
            QVERIFY2(window->rect().contains(part->geometry()), qPrintable(part->objectName()));
            for (const QWidget* other : parts) {
                if (other != part && !other->isWindow() && other->isVisible()) {
                    QVERIFY2(!part->geometry().intersects(other->geometry()),
                             qPrintable(part->objectName() + QStringLiteral(" over ") +
                                        other->objectName() + u' ' +
                                        QString::fromLatin1(other->metaObject()->className())));
                }
            }
        }
    }
};

QTEST_MAIN(WindowManagerTest)
#include "WindowManagerTest.moc"
