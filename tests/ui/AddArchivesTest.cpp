// Filling the job list from the main window: the file dialog, the folder scan and drops.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <set>

#include "TempHome.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"
#include "ui/ArchiveFileDialog.h"
#include "ui/ConversionRunner.h"
#include "ui/DialogAnswers.h"
#include "ui/JobListModel.h"
#include "ui/MainWindow.h"
#include "ui/PathDisplay.h"
#include "ui/UiText.h"

using namespace tarnex;
using tarnex::testing::dropUrls;
using tarnex::testing::fileCountText;
using tarnex::testing::TempHome;

namespace {

// Each row's full path, rebuilt from the model's folder and name in row order, so the tests can
// check both the contents and the order of addition.
QStringList paths(const MainWindow& window) {
    QStringList paths;
    for (int row = 0; row < window.jobModel()->rowCount(); ++row) {
        paths.append(window.jobModel()->folder(row) + u'/' + window.jobModel()->name(row));
    }
    return paths;
}

}  // namespace

class AddArchivesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // A default-constructed DropBoxPosition, handed to every window the tests make.
    DropBoxPosition m_position;
    // A path inside the temporary home as a QString; nothing is created there.
    QString path(const std::string& name) { return QString::fromStdString(*m_home / name); }

private slots:
    // Each test function gets a fresh TempHome, released in cleanup, so the files one test writes
    // are gone before the next test starts.
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup() { m_home.reset(); }

    void addFilesAddsConfirmedFilesInOrderOrNothingWhenCancelled() {
        MainWindow window(m_position);
        // A queued null answer stands for a cancelled dialog, so the click must leave both the
        // list and the count line unchanged.
        DialogAnswers::queueFiles(std::nullopt);
        window.button(MainWindow::kAddFilesButton)->click();
        QCOMPARE(window.jobModel()->rowCount(), 0);
        QCOMPARE(window.fileCountLine()->text(), fileCountText(0));

        // notes.txt and the later "/x" are kept: answers from the file dialog are added whatever
        // their extension, and whether or not they exist.
        const QStringList several = {path("c.jar"), path("a.jar"), path("notes.txt")};
        DialogAnswers::queueFiles(several);
        window.onAddFiles();
        DialogAnswers::queueFiles(QStringList{QStringLiteral("/x")});
        window.onAddFiles();
        // Rows keep the dialog's order (c before a), and a later answer appends after the earlier
        // ones. The "/x" row has an empty folder and the name "x".
        QCOMPARE(paths(window), several + QStringList{QStringLiteral("/x")});
        QCOMPARE(window.jobModel()->name(3), QStringLiteral("x"));
        QCOMPARE(window.fileCountLine()->text(), fileCountText(4));
    }

    void addFilesRealDialogOffersFiltersAndReturnsChosenFiles() {
        for (const char* name : {"one.jar", "two.jar"}) {
            tarnex::testing::writeFile(*m_home / name, "x");
        }
        MainWindow window(m_position);
        QStringList filters;
        // No answer is queued, so onAddFiles opens the real dialog and blocks in its event loop.
        // The zero-delay timer fires inside that loop and drives the modal dialog.
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            filters = files->nameFilters();
            files->setDirectory(QString::fromStdString(m_home->path()));
            // Several files are named the way the dialog's name field takes them: each quoted,
            // with a space between them.
            files->selectFile(QStringLiteral("\"two.jar\" \"one.jar\""));
            QMetaObject::invokeMethod(files, "accept");
        });
        window.onAddFiles();
        // The jar filter comes first, then the all-files filter.
        QCOMPARE(filters, (QStringList{text(kTextJarFilter), text(kTextAllFilesFilter)}));
        QCOMPARE(window.jobModel()->rowCount(), 2);
    }

    void addFilesDialogStartsInTheFolderLastUsedAcrossRuns() {
        const std::string folder = m_home->makeFolder("suites");
        tarnex::testing::writeFile(folder + "/one.jar", "x");
        const QString wanted = QString::fromStdString(folder);
        // Goes to the folder through the dialog's own name field, picks the archive there.
        auto pickThroughWidgets = [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Typing a full path and pressing Return accepts the dialog as a user would, so the
            // folder is remembered the same way a real choice is.
            name->setText(wanted + QStringLiteral("/one.jar"));
            QTest::keyClick(name, Qt::Key_Return);
        };
        {
            MainWindow window(m_position);
            QTimer::singleShot(0, pickThroughWidgets);
            window.onAddFiles();
            QCOMPARE(window.jobModel()->rowCount(), 1);
        }
        MainWindow next(m_position);
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            startedIn = files->directory();
            // Rejecting only closes the dialog; its starting folder was read before that.
            files->reject();
        });
        next.onAddFiles();
        QCOMPARE(startedIn, wanted);
    }

    void addFolderScansTreeOrCancels() {
        const std::string top = m_home->makeFolder("top");
        // a.JAR checks that the extension match ignores case, while the file under .svn and x.jad
        // must not be taken.
        for (const char* file : {"b/z.jar", "a.JAR", "b/c/deep.jar", ".svn/in.jar", "x.jad"}) {
            std::filesystem::create_directories(
                std::filesystem::path(top + "/" + file).parent_path());
            tarnex::testing::writeFile(top + "/" + file, "x");
        }
        m_home->makeFolder("empty");
        MainWindow window(m_position);
        DialogAnswers::queueFolder(std::nullopt);
        window.button(MainWindow::kAddFolderButton)->click();
        QCOMPARE(window.jobModel()->rowCount(), 0);

        DialogAnswers::queueFolder(path("empty"));
        window.onAddFolder();
        QCOMPARE(window.fileCountLine()->text(), fileCountText(0));

        // A trailing "/" is dropped before the scan, so paths never hold "//".
        DialogAnswers::queueFolder(path("top") + u'/');
        window.onAddFolder();
        const QString t = path("top");
        // Rows come in path order below the top folder, so b/c/deep.jar comes before b/z.jar.
        QCOMPARE(paths(window),
                 (QStringList{t + QStringLiteral("/a.JAR"), t + QStringLiteral("/b/c/deep.jar"),
                              t + QStringLiteral("/b/z.jar")}));
        // The first row's folder is the scanned folder itself, with the trailing slash gone.
        QCOMPARE(window.jobModel()->folder(0), t);
        QCOMPARE(window.fileCountLine()->text(), fileCountText(3));

        // Only folders count as an answer.
        DialogAnswers::queueFolder(t + QStringLiteral("/a.JAR"));
        window.onAddFolder();
        QCOMPARE(window.jobModel()->rowCount(), 3);
    }

    void dropOnMainWindowAddsEveryFileAndScansFoldersWithoutStartingAPass() {
        // Two of the dropped files are real suites, so if the drop started a pass, the ready
        // status checked below would not hold.
        tarnex::testing::buildMidletSuite(*m_home / "a.jar", "Manifest-Version: 1.0\r\n");
        tarnex::testing::buildMidletSuite(*m_home / "b.jar", "Manifest-Version: 1.0\r\n");
        tarnex::testing::writeFile(*m_home / "readme.txt", "x");
        m_home->makeFolder("suites/deep");
        tarnex::testing::writeFile(*m_home / "suites/deep/in.jar", "x");
        tarnex::testing::writeFile(*m_home / "suites/notes.txt", "x");
        // The folder is dropped between files, so the row order shows that its archives take its
        // place in the list.
        const QStringList dropped = {path("b.jar"), path("readme.txt"), path("suites") + u'/',
                                     path("a.jar")};
        QList<QUrl> urls;
        for (const QString& path : dropped) {
            urls.append(QUrl::fromLocalFile(path));
        }
        MainWindow window(m_position);
        window.setUp();
        QVERIFY(dropUrls(&window, urls, QPoint(50, 50)));
        // The folder stands for the archives below it, as the Add folder button finds them.
        QCOMPARE(paths(window), (QStringList{path("b.jar"), path("readme.txt"),
                                             path("suites/deep/in.jar"), path("a.jar")}));
        QCOMPARE(window.fileCountLine()->text(), fileCountText(4));
        QVERIFY(!window.runner()->isRunning());
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kReady);
    }

    void nameThatIsNotUtf8KeepsItsBytesHoweverAdded() {
        // 游戏.jar as a Chinese Windows machine names it: GBK, not UTF-8.
        const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";
        const std::string folder = m_home->makeFolder("\xD6\xD0\xCE\xC4");  // 中文
        const std::string path = folder + "/" + gbkName;
        QVERIFY(tarnex::testing::buildMidletSuite(path, "Manifest-Version: 1.0\r\n"));
        // Shown as the Chinese it is, never as replacement marks.
        const QString shown = fromNativePath(path);
        QCOMPARE(shown, QString::fromStdString(m_home->path()) + QStringLiteral("/中文/游戏.jar"));

        MainWindow window(m_position);
        window.setUp();
        // Each way of adding gives the row of the same bytes; the row goes before the next
        // way, since a path already listed is not added twice.
        auto takeRow = [&] {
            QCOMPARE(window.jobModel()->rowCount(), 1);
            QCOMPARE(window.jobModel()->path(0), path);
            window.jobModel()->removeRowSet({0});
        };
        // The file dialog answers with the name as it showed it.
        DialogAnswers::queueFiles(QStringList{shown});
        window.onAddFiles();
        takeRow();
        // The folder scan.
        DialogAnswers::queueFolder(fromNativePath(folder));
        window.onAddFolder();
        takeRow();
        // A drop: the URL carries the bytes percent-encoded.
        QVERIFY(dropUrls(
            &window,
            {QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"))},
            QPoint(50, 50)));

        // After the three additions and removals, the drop's row must hold the same bytes as the
        // ones before it.
        QCOMPARE(window.jobModel()->rowCount(), 1);
        QCOMPARE(window.jobModel()->path(0), path);
        // A full pass on the row shows that the kept bytes open the real file and that the
        // descriptor is written under bytes of the same kind.
        QSignalSpy ended(window.runner(), &ConversionRunner::passEnded);
        window.onStart();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(window.jobModel()->rowStatus(0), JobStatus::kDone);
        // The descriptor takes the suite's bytes with .jad in place of .jar, and its URL line
        // holds the name's bytes unchanged.
        const std::string descriptor = tarnex::testing::readFile(folder + "/\xD3\xCE\xCF\xB7.jad");
        QVERIFY(descriptor.find("MIDlet-Jar-URL: " + gbkName + "\r\n") != std::string::npos);
    }

    void addFilesDialogListsAndReturnsNamesThatAreNotUtf8() {
        // 游戏.jar named by a Chinese Windows machine (GBK), and a name no decoding fits.
        const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";
        const std::string rawName = "\xFF\xFE.jar";
        const std::string folder = m_home->makeFolder("suites");
        m_home->makeFolder("suites/\xD6\xD0\xCE\xC4");  // 中文, a folder listed as well
        for (const std::string& name : {std::string("plain.jar"), gbkName, rawName}) {
            tarnex::testing::writeFile(folder + "/" + name, "x");
        }
        tarnex::testing::writeFile(folder + "/notes.txt", "x");
        // The two names that are not UTF-8, in the form the dialog's list shows them; only these
        // two get selected.
        const QStringList wanted = {QStringLiteral("游戏.jar"), QStringLiteral("\\377\\376.jar")};

        MainWindow window(m_position);
        QStringList listed;
        QString typed;
        QTimer::singleShot(0, [&] {
            QWidget* files = QApplication::activeModalWidget();
            QVERIFY(files);
            // To the folder through the dialog's name field, as a user types it.
            auto* list = files->findChild<QListView*>(QStringLiteral("listView"));
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(list && name);
            name->setText(fromNativePath(folder));
            QTest::keyClick(name, Qt::Key_Return);
            // Entries are read below the list's root index, which is the folder just entered.
            // Every name is recorded, and the wanted ones are added to the selection.
            QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex entry = model->index(row, 0, list->rootIndex());
                listed.append(entry.data().toString());
                if (wanted.contains(listed.back())) {
                    list->selectionModel()->select(entry, QItemSelectionModel::Select);
                }
            }
            // The dialog fills the name field from the selection, and the test records it before a
            // second Return accepts it.
            typed = name->text();
            QTest::keyClick(name, Qt::Key_Return);
            // A dialog that did not take the answer is closed, so the checks below report it.
            if (auto* open = qobject_cast<QDialog*>(files); open && open->isVisible()) {
                open->reject();
            }
        });
        window.onAddFiles();
        // Sorted, since the listing order belongs to the dialog. notes.txt is absent because of
        // the jar filter, while the folder is still listed.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("\\377\\376.jar"), QStringLiteral("plain.jar"),
                                      QStringLiteral("中文"), QStringLiteral("游戏.jar")}));
        QCOMPARE(typed, QStringLiteral("\"\\377\\376.jar\" \"游戏.jar\""));
        // The rows hold the file system's own bytes.
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QCOMPARE(window.jobModel()->path(0), folder + "/" + rawName);
        QCOMPARE(window.jobModel()->path(1), folder + "/" + gbkName);
    }

    void addFolderDialogListsFoldersThatAreNotUtf8AndChoosesOne() {
        // 中文 and 游戏 as a Chinese Windows machine names them (GBK), and a file beside them.
        const std::string folder = m_home->makeFolder("suites");
        const std::string chinese = m_home->makeFolder("suites/\xD6\xD0\xCE\xC4");
        m_home->makeFolder("suites/\xD6\xD0\xCE\xC4/\xD3\xCE\xCF\xB7");
        const std::string deep = chinese + "/\xD3\xCE\xCF\xB7/deep.jar";
        const std::string beside = chinese + "/\xD3\xCE\xCF\xB7.jar";
        for (const std::string& file : {deep, beside, folder + "/loose.jar"}) {
            tarnex::testing::writeFile(file, "x");
        }
        MainWindow window(m_position);
        QStringList listed;
        QStringList listedInside;
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            auto* folders = qobject_cast<ArchiveFileDialog*>(shown);
            if (!folders && shown) {
                shown->close();  // some other dialog: the checks below report it
            }
            QVERIFY(folders);
            // The folder is set by its shown form, and the dialog must reach the real bytes from
            // it.
            folders->setDirectory(fromNativePath(folder));
            auto* list = folders->findChild<QListView*>(QStringLiteral("listView"));
            auto* name = folders->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(list && name);
            // The folder chooser hides the file type combo.
            QVERIFY(!folders->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->isVisible());
            const auto entries = [list] {
                QStringList names;
                for (int row = 0; row < list->model()->rowCount(); ++row) {
                    names.append(list->model()->index(row, 0).data().toString());
                }
                return names;
            };
            listed = entries();
            // Into 中文, then 中文 itself chosen with its name field empty.
            const QModelIndex entry = list->model()->index(0, 0);
            list->selectionModel()->select(entry, QItemSelectionModel::Select);
            QCOMPARE(name->text(), QStringLiteral("中文"));
            emit list->activated(entry);
            QCOMPARE(name->text(), QString());
            listedInside = entries();
            // Return with an empty name chooses the folder that is open.
            QTest::keyClick(name, Qt::Key_Return);
            if (folders->isVisible()) {
                folders->reject();
            }
        });
        window.onAddFolder();
        // Folders alone are listed; the chosen one is scanned through its own bytes.
        QCOMPARE(listed, QStringList{QStringLiteral("中文")});
        QCOMPARE(listedInside, QStringList{QStringLiteral("游戏")});
        // Two rows: deep.jar from the nested folder and the archive beside that folder, while
        // loose.jar lies outside the choice. A set is compared because the scan order is not under
        // test here.
        QCOMPARE(window.jobModel()->rowCount(), 2);
        QCOMPARE(std::set<std::string>({window.jobModel()->path(0), window.jobModel()->path(1)}),
                 std::set<std::string>({deep, beside}));
    }

    void selectAllThenOpenTakesTheArchivesAndLeavesTheFolders() {
        const std::string folder = m_home->makeFolder("suites");
        m_home->makeFolder("suites/more");
        for (const char* name : {"b.jar", "a.jar"}) {
            tarnex::testing::writeFile(folder + "/" + name, "x");
        }
        // Ctrl+A where the dialog puts the focus when it opens (the empty name field), and in
        // the list; then the Open button.
        for (const bool inList : {false, true}) {
            // Built directly rather than through MainWindow, and shown without blocking, so that
            // keys and clicks reach it from the test.
            ArchiveFileDialog files;
            files.setNameFilters({text(kTextJarFilter), text(kTextAllFilesFilter)});
            files.setDirectory(fromNativePath(folder));
            files.show();
            QVERIFY(QTest::qWaitForWindowActive(&files));
            auto* list = files.findChild<QListView*>(QStringLiteral("listView"));
            auto* buttons = files.findChild<QDialogButtonBox*>();
            QVERIFY(list && buttons);
            // Three rows: the folder more and both archives.
            QCOMPARE(list->model()->rowCount(), 3);
            if (inList) {
                list->setFocus();
            }
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A selects all three rows, the folder included, yet Open must accept and return
            // only the two files.
            QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
            QCOMPARE(files.result(), int(QDialog::Accepted));
            std::vector<std::string> chosen = files.selectedPaths();
            // Sorted, since the selection order is not under test.
            std::sort(chosen.begin(), chosen.end());
            QCOMPARE(chosen, (std::vector<std::string>{folder + "/a.jar", folder + "/b.jar"}));
        }
    }

    void qtDialogsSpeakChinese() {
        // The translations must load; afterwards, a plain Qt dialog's label must differ from the
        // English text and equal Qt's own translation of it.
        QVERIFY(loadQtTranslations());
        QFileDialog dialog;
        // Forces Qt's widget dialog, whose child labels the lookup by object name needs.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY(lookIn->text() != QStringLiteral("Look in:"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn->text());
        // The Add files dialog reads as Qt's own.
        ArchiveFileDialog archives;
        // ArchiveFileDialog must show the same translated label, so it uses Qt's translations too.
        const auto* archivesLookIn = archives.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(archivesLookIn);
        QCOMPARE(archivesLookIn->text(), lookIn->text());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs each private slot, with init
// before it and cleanup after it.
QTEST_MAIN(AddArchivesTest)
#include "AddArchivesTest.moc"
