// Measurements of the window program, run by the bench scripts. Prints one "name seconds" line
// per measurement.
//   tarnex_bench window-pass FOLDER   the main window's scan of FOLDER and its pass over every
//                                     archive found
//   tarnex_bench job-list ROWS        the job list at scale, against a QStandardItemModel peer
//   tarnex_bench make-archives FOLDER COUNT   writes COUNT small MIDlet suites into FOLDER
//   tarnex_bench make-tree FOLDER COUNT       writes COUNT empty files, a third of them archives,
//                                             into nested folders of 100 files each
//   tarnex_bench scan FOLDER                  the "add folder" scan into the main window
//   tarnex_bench startup banner|plain         from the start of the process to the main window
//                                             first shown, then the memory of the process and its
//                                             children once the banner page has loaded
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "BenchSuites.h"
#include "ZipBuilder.h"
#include "app/Application.h"
#include "core/text/StringTable.h"
#include "ui/ConversionRunner.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/SelectedRows.h"
#include "ui/UiText.h"

using namespace tarnex;

namespace {

QElapsedTimer gSinceStart;

void report(const char* name, const QElapsedTimer& timer) {
    std::printf("%s %.4f\n", name, double(timer.nsecsElapsed()) / 1e9);
    std::fflush(stdout);
}

// A pass as a user starts it: the folder added as the "添加目录" button adds one, then 开始生成.
int windowPass(const std::string& folder) {
    DropBoxPosition position;
    MainWindow dialog(position);
    dialog.setUp();
    dialog.show();
    QElapsedTimer timer;
    timer.start();
    dialog.scanFolder(folder);
    dialog.updateFileCount();
    QEventLoop loop;
    QObject::connect(dialog.runner(), &ConversionRunner::passEnded, &loop, &QEventLoop::quit);
    dialog.onStart();
    loop.exec();
    report("window-pass", timer);
    int notDone = 0;
    for (int row = 0; row < dialog.jobModel()->rowCount(); ++row) {
        notDone += dialog.jobModel()->rowStatus(row) != JobStatus::kDone;
    }
    std::printf("rows %d not-done %d\n", dialog.jobModel()->rowCount(), notDone);
    return 0;
}

// The same user actions on a view over any model: fill, scroll through, select every other row.
template <typename Fill, typename DeleteSelected>
void listActions(const char* prefix, QAbstractItemModel* model, Fill fill, DeleteSelected remove) {
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(model);
    view.resize(600, 400);
    view.show();
    QElapsedTimer timer;
    const std::string name = prefix;

    timer.start();
    fill();
    QApplication::processEvents();
    report((name + "-add").c_str(), timer);

    timer.start();
    for (int step = 0; step <= 50; ++step) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 50);
        view.repaint();
    }
    report((name + "-scroll").c_str(), timer);

    timer.start();
    QItemSelection every;
    for (int row = 0; row < model->rowCount(); row += 2) {
        every.select(model->index(row, 0), model->index(row, 2));
    }
    view.selectionModel()->select(every, QItemSelectionModel::Select);
    QApplication::processEvents();
    report((name + "-select").c_str(), timer);

    timer.start();
    remove(view);
    QApplication::processEvents();
    report((name + "-delete-half").c_str(), timer);
}

// Resident memory of the process and every process below it (the web engine's helpers), in KiB.
// One process's resident memory in KiB, from /proc.
long processResidentKiB(const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').front().toLong();
            }
        }
    }
    return 0;
}

long treeResidentKiB(const QString& pid) {
    long total = processResidentKiB(pid);
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid, task));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : children.readAll().split(' ')) {
                if (!child.trimmed().isEmpty()) {
                    total += treeResidentKiB(QString::fromLatin1(child.trimmed()));
                }
            }
        }
    }
    return total;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QEventLoop* loop) : m_loop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_loop->quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

int startup(bool withBanner) {
    DropBoxPosition position;
    MainWindow dialog(position);
    if (withBanner) {
        dialog.setBannerFactory(&Application::createBanner);
    }
    dialog.setUp();
    // The window counts as shown when it is first painted.
    QEventLoop loop;
    FirstPaint firstPaint(&loop);
    dialog.installEventFilter(&firstPaint);
    dialog.show();
    loop.exec();
    dialog.removeEventFilter(&firstPaint);
    report("first-shown", gSinceStart);
    // Give the banner time to settle on a page before measuring memory.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("memory-kib %ld\n",
                treeResidentKiB(QString::number(QCoreApplication::applicationPid())));
    return 0;
}

int jobList(int rows) {
    JobListModel ours;
    listActions(
        "ours", &ours,
        [&] {
            for (int i = 0; i < rows; ++i) {
                const std::string n = std::to_string(i);
                ours.addJob("/home/user/midlets/suite" + n + "/game" + n + ".jar");
            }
        },
        [&](QTreeView& view) { ours.removeRowSet(selectedRows(*view.selectionModel())); });

    QStandardItemModel peer(0, 3);
    listActions(
        "peer", &peer,
        [&] {
            for (int i = 0; i < rows; ++i) {
                peer.appendRow(
                    {new QStandardItem(QStringLiteral("game%1.jar").arg(i)),
                     new QStandardItem(QStringLiteral("/home/user/midlets/suite%1").arg(i)),
                     new QStandardItem(text(JobStatus::kReady))});
            }
        },
        [&](QTreeView& view) {
            QModelIndexList selected = view.selectionModel()->selectedRows();
            std::sort(selected.begin(), selected.end(),
                      [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
            for (const QModelIndex& index : selected) {
                peer.removeRow(index.row());
            }
        });
    return 0;
}

// The main window's memory with ROWS rows, against the same window empty.
int windowMemory(int rows) {
    DropBoxPosition position;
    MainWindow dialog(position);
    dialog.setUp();
    dialog.show();
    QApplication::processEvents();
    const QString self = QString::number(QCoreApplication::applicationPid());
    const long empty = processResidentKiB(self);
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        dialog.addJob("/home/user/midlets/suite" + n + "/game" + n + ".jar");
    }
    dialog.updateFileCount();
    QApplication::processEvents();
    std::printf("window-empty-kib %ld\nwindow-rows-kib %ld\n", empty, processResidentKiB(self));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    gSinceStart.start();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Paths as the system's bytes, from the raw arguments.
    auto native = [&](int i) { return std::string(argv[i]); };
    if (arguments.size() == 3 && arguments[1] == QLatin1String("window-pass")) {
        return windowPass(native(2));
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("job-list")) {
        return jobList(arguments[2].toInt());
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("startup")) {
        return startup(arguments[2] == QLatin1String("banner"));
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("scan")) {
        DropBoxPosition position;
        MainWindow dialog(position);
        QElapsedTimer timer;
        timer.start();
        dialog.scanFolder(native(2));
        dialog.updateFileCount();
        report("scan", timer);
        std::printf("rows %d\n", dialog.jobModel()->rowCount());
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("make-tree")) {
        const std::string top = native(2);
        const int count = arguments[3].toInt();
        static const char* const kKinds[] = {".jar", ".txt", ".class"};
        for (int i = 0; i < count; ++i) {
            // Folders nest three deep: top/dNN/dNNN/, 100 files in each.
            const std::string folder =
                top + "/d" + std::to_string(i / 10000) + "/d" + std::to_string(i / 100);
            std::filesystem::create_directories(folder);
            tarnex::testing::writeFile(folder + "/f" + std::to_string(i) + kKinds[i % 3], "");
        }
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("make-archives")) {
        const std::string folder = native(2);
        for (int i = 0; i < arguments[3].toInt(); ++i) {
            const std::string manifest = "Manifest-Version: 1.0\r\nMIDlet-Name: Suite " +
                                         std::to_string(i) + "\r\nMIDlet-Version: 1.0\r\n";
            if (!tarnex::testing::buildMidletSuite(folder + "/suite" + std::to_string(i) + ".jar",
                                                   manifest)) {
                return 1;
            }
        }
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("make-suites")) {
        return tarnex::bench::makeSuites(native(2), arguments[3].toInt());
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("make-big")) {
        return tarnex::bench::makeBigSuite(native(2), arguments[3].toInt());
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("window-memory")) {
        return windowMemory(arguments[2].toInt());
    }
    std::fputs(
        "usage: tarnex_bench window-pass FOLDER | job-list ROWS | make-archives FOLDER N\n"
        "       | make-suites FOLDER N | make-big FILE ENTRIES | window-memory ROWS\n",
        stderr);
    return 2;
}
