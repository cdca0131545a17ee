// Filling the job list from the main window: the file dialog, the folder scan and drops.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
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
using tarnex::testing::DropUrls;
using tarnex::testing::FileCountText;
using tarnex::testing::TempHome;

namespace {

QStringList Paths(const MainWindow& dialog) {
    QStringList paths;
    for (int row = 0; row < dialog.JobModel()->rowCount(); ++row) {
        paths.append(dialog.JobModel()->Folder(row) + u'/' + dialog.JobModel()->Name(row));
    }
    return paths;
}

}  // namespace

class AddArchivesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    DropBoxPosition position;
    QString Path(const std::string& name) { return QString::fromStdString(*home / name); }

private slots:
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    void addFiles_addsConfirmedFilesInOrderOrNothingWhenCancelled() {
        MainWindow dialog(position);
        DialogAnswers::QueueFiles(std::nullopt);
        dialog.Button(MainWindow::kAddFilesButton)->click();
        QCOMPARE(dialog.JobModel()->rowCount(), 0);
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(0));

        const QStringList several = {Path("c.jar"), Path("a.jar"), Path("notes.txt")};
        DialogAnswers::QueueFiles(several);
        dialog.OnAddFiles();
        DialogAnswers::QueueFiles(QStringList{QStringLiteral("/x")});
        dialog.OnAddFiles();
        QCOMPARE(Paths(dialog), several + QStringList{QStringLiteral("/x")});
        QCOMPARE(dialog.JobModel()->Name(3), QStringLiteral("x"));
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(4));
    }

    void addFiles_realDialogOffersFiltersAndReturnsChosenFiles() {
        for (const char* name : {"one.jar", "two.jar"}) {
            tarnex::testing::WriteFile(*home / name, "x");
        }
        MainWindow dialog(position);
        QStringList filters;
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            filters = files->nameFilters();
            files->setDirectory(QString::fromStdString(home->Path()));
            files->selectFile(QStringLiteral("\"two.jar\" \"one.jar\""));
            QMetaObject::invokeMethod(files, "accept");
        });
        dialog.OnAddFiles();
        QCOMPARE(filters, (QStringList{Text(kTextJarFilter), Text(kTextAllFilesFilter)}));
        QCOMPARE(dialog.JobModel()->rowCount(), 2);
    }

    void addFiles_dialogStartsInTheFolderLastUsedAcrossRuns() {
        const std::string folder = home->MakeFolder("suites");
        tarnex::testing::WriteFile(folder + "/one.jar", "x");
        const QString wanted = QString::fromStdString(folder);
        // Goes to the folder through the dialog's own name field, picks the archive there.
        auto pickThroughWidgets = [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(wanted + QStringLiteral("/one.jar"));
            QTest::keyClick(name, Qt::Key_Return);
        };
        {
            MainWindow dialog(position);
            QTimer::singleShot(0, pickThroughWidgets);
            dialog.OnAddFiles();
            QCOMPARE(dialog.JobModel()->rowCount(), 1);
        }
        MainWindow next(position);
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<ArchiveFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            startedIn = files->directory();
            files->reject();
        });
        next.OnAddFiles();
        QCOMPARE(startedIn, wanted);
    }

    void addFolder_scansTreeOrCancels() {
        const std::string top = home->MakeFolder("top");
        for (const char* file : {"b/z.jar", "a.JAR", "b/c/deep.jar", ".svn/in.jar", "x.jad"}) {
            std::filesystem::create_directories(
                std::filesystem::path(top + "/" + file).parent_path());
            tarnex::testing::WriteFile(top + "/" + file, "x");
        }
        home->MakeFolder("empty");
        MainWindow dialog(position);
        DialogAnswers::QueueFolder(std::nullopt);
        dialog.Button(MainWindow::kAddFolderButton)->click();
        QCOMPARE(dialog.JobModel()->rowCount(), 0);

        DialogAnswers::QueueFolder(Path("empty"));
        dialog.OnAddFolder();
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(0));

        // A trailing "/" is dropped before the scan, so paths never hold "//".
        DialogAnswers::QueueFolder(Path("top") + u'/');
        dialog.OnAddFolder();
        const QString t = Path("top");
        QCOMPARE(Paths(dialog),
                 (QStringList{t + QStringLiteral("/a.JAR"), t + QStringLiteral("/b/c/deep.jar"),
                              t + QStringLiteral("/b/z.jar")}));
        QCOMPARE(dialog.JobModel()->Folder(0), t);
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(3));

        // Only folders count as an answer.
        DialogAnswers::QueueFolder(t + QStringLiteral("/a.JAR"));
        dialog.OnAddFolder();
        QCOMPARE(dialog.JobModel()->rowCount(), 3);
    }

    void dropOnMainWindow_addsEveryFileAndScansFoldersWithoutStartingAPass() {
        tarnex::testing::BuildMidletSuite(*home / "a.jar", "Manifest-Version: 1.0\r\n");
        tarnex::testing::BuildMidletSuite(*home / "b.jar", "Manifest-Version: 1.0\r\n");
        tarnex::testing::WriteFile(*home / "readme.txt", "x");
        home->MakeFolder("suites/deep");
        tarnex::testing::WriteFile(*home / "suites/deep/in.jar", "x");
        tarnex::testing::WriteFile(*home / "suites/notes.txt", "x");
        const QStringList dropped = {Path("b.jar"), Path("readme.txt"), Path("suites") + u'/',
                                     Path("a.jar")};
        QList<QUrl> urls;
        for (const QString& path : dropped) {
            urls.append(QUrl::fromLocalFile(path));
        }
        MainWindow dialog(position);
        dialog.SetUp();
        QVERIFY(DropUrls(&dialog, urls, QPoint(50, 50)));
        // The folder stands for the archives below it, as the Add folder button finds them.
        QCOMPARE(Paths(dialog), (QStringList{Path("b.jar"), Path("readme.txt"),
                                             Path("suites/deep/in.jar"), Path("a.jar")}));
        QCOMPARE(dialog.FileCountLine()->text(), FileCountText(4));
        QVERIFY(!dialog.Runner()->IsRunning());
        QCOMPARE(dialog.JobModel()->RowStatus(0), JobStatus::kReady);
    }

    void nameThatIsNotUtf8_keepsItsBytesHoweverAdded() {
        // 游戏.jar as a Chinese Windows machine names it: GBK, not UTF-8.
        const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";
        const std::string folder = home->MakeFolder("\xD6\xD0\xCE\xC4");  // 中文
        const std::string path = folder + "/" + gbkName;
        QVERIFY(tarnex::testing::BuildMidletSuite(path, "Manifest-Version: 1.0\r\n"));
        // Shown as the Chinese it is, never as replacement marks.
        const QString shown = FromNativePath(path);
        QCOMPARE(shown, QString::fromStdString(home->Path()) + QStringLiteral("/中文/游戏.jar"));

        MainWindow dialog(position);
        dialog.SetUp();
        // Each way of adding gives the row of the same bytes; the row goes before the next
        // way, since a path already listed is not added twice.
        auto takeRow = [&] {
            QCOMPARE(dialog.JobModel()->rowCount(), 1);
            QCOMPARE(dialog.JobModel()->Path(0), path);
            dialog.JobModel()->RemoveRowSet({0});
        };
        // The file dialog answers with the name as it showed it.
        DialogAnswers::QueueFiles(QStringList{shown});
        dialog.OnAddFiles();
        takeRow();
        // The folder scan.
        DialogAnswers::QueueFolder(FromNativePath(folder));
        dialog.OnAddFolder();
        takeRow();
        // A drop: the URL carries the bytes percent-encoded.
        QVERIFY(DropUrls(
            &dialog,
            {QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"))},
            QPoint(50, 50)));

        QCOMPARE(dialog.JobModel()->rowCount(), 1);
        QCOMPARE(dialog.JobModel()->Path(0), path);
        QSignalSpy ended(dialog.Runner(), &ConversionRunner::passEnded);
        dialog.OnStart();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(dialog.JobModel()->RowStatus(0), JobStatus::kDone);
        const std::string descriptor = tarnex::testing::ReadFile(folder + "/\xD3\xCE\xCF\xB7.jad");
        QVERIFY(descriptor.find("MIDlet-Jar-URL: " + gbkName + "\r\n") != std::string::npos);
    }

    void addFiles_dialogListsAndReturnsNamesThatAreNotUtf8() {
        // 游戏.jar named by a Chinese Windows machine (GBK), and a name no decoding fits.
        const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";
        const std::string rawName = "\xFF\xFE.jar";
        const std::string folder = home->MakeFolder("suites");
        home->MakeFolder("suites/\xD6\xD0\xCE\xC4");  // 中文, a folder listed as well
        for (const std::string& name : {std::string("plain.jar"), gbkName, rawName}) {
            tarnex::testing::WriteFile(folder + "/" + name, "x");
        }
        tarnex::testing::WriteFile(folder + "/notes.txt", "x");
        const QStringList wanted = {QStringLiteral("游戏.jar"), QStringLiteral("\\xff\\xfe.jar")};

        MainWindow dialog(position);
        QStringList listed;
        QString typed;
        QTimer::singleShot(0, [&] {
            QWidget* files = QApplication::activeModalWidget();
            QVERIFY(files);
            // To the folder through the dialog's name field, as a user types it.
            auto* list = files->findChild<QListView*>(QStringLiteral("listView"));
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(list && name);
            name->setText(FromNativePath(folder));
            QTest::keyClick(name, Qt::Key_Return);
            QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex entry = model->index(row, 0, list->rootIndex());
                listed.append(entry.data().toString());
                if (wanted.contains(listed.back())) {
                    list->selectionModel()->select(entry, QItemSelectionModel::Select);
                }
            }
            typed = name->text();
            QTest::keyClick(name, Qt::Key_Return);
            // A dialog that did not take the answer is closed, so the checks below report it.
            if (auto* open = qobject_cast<QDialog*>(files); open && open->isVisible()) {
                open->reject();
            }
        });
        dialog.OnAddFiles();
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("\\xff\\xfe.jar"), QStringLiteral("plain.jar"),
                                      QStringLiteral("中文"), QStringLiteral("游戏.jar")}));
        QCOMPARE(typed, QStringLiteral("\"\\xff\\xfe.jar\" \"游戏.jar\""));
        // The rows hold the file system's own bytes.
        QCOMPARE(dialog.JobModel()->rowCount(), 2);
        QCOMPARE(dialog.JobModel()->Path(0), folder + "/" + rawName);
        QCOMPARE(dialog.JobModel()->Path(1), folder + "/" + gbkName);
    }

    void addFolder_dialogListsFoldersThatAreNotUtf8AndChoosesOne() {
        // 中文 and 游戏 as a Chinese Windows machine names them (GBK), and a file beside them.
        const std::string folder = home->MakeFolder("suites");
        const std::string chinese = home->MakeFolder("suites/\xD6\xD0\xCE\xC4");
        home->MakeFolder("suites/\xD6\xD0\xCE\xC4/\xD3\xCE\xCF\xB7");
        const std::string deep = chinese + "/\xD3\xCE\xCF\xB7/deep.jar";
        const std::string beside = chinese + "/\xD3\xCE\xCF\xB7.jar";
        for (const std::string& file : {deep, beside, folder + "/loose.jar"}) {
            tarnex::testing::WriteFile(file, "x");
        }
        MainWindow dialog(position);
        QStringList listed;
        QStringList listedInside;
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            auto* folders = qobject_cast<ArchiveFileDialog*>(shown);
            if (!folders && shown) {
                shown->close();  // some other dialog: the checks below report it
            }
            QVERIFY(folders);
            folders->setDirectory(FromNativePath(folder));
            auto* list = folders->findChild<QListView*>(QStringLiteral("listView"));
            auto* name = folders->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(list && name);
            QVERIFY(!folders->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->isVisible());
            const auto entries = [list] {
                QStringList shown;
                for (int row = 0; row < list->model()->rowCount(); ++row) {
                    shown.append(list->model()->index(row, 0).data().toString());
                }
                return shown;
            };
            listed = entries();
            // Into 中文, then 中文 itself chosen with its name field empty.
            const QModelIndex entry = list->model()->index(0, 0);
            list->selectionModel()->select(entry, QItemSelectionModel::Select);
            QCOMPARE(name->text(), QStringLiteral("中文"));
            emit list->activated(entry);
            QCOMPARE(name->text(), QString());
            listedInside = entries();
            QTest::keyClick(name, Qt::Key_Return);
            if (folders->isVisible()) {
                folders->reject();
            }
        });
        dialog.OnAddFolder();
        // Folders alone are listed; the chosen one is scanned through its own bytes.
        QCOMPARE(listed, QStringList{QStringLiteral("中文")});
        QCOMPARE(listedInside, QStringList{QStringLiteral("游戏")});
        QCOMPARE(dialog.JobModel()->rowCount(), 2);
        QCOMPARE(std::set<std::string>({dialog.JobModel()->Path(0), dialog.JobModel()->Path(1)}),
                 std::set<std::string>({deep, beside}));
    }

    void qtDialogs_speakChinese() {
        QVERIFY(LoadQtTranslations());
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY(lookIn->text() != QStringLiteral("Look in:"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn->text());
        // The Add files dialog reads as Qt's own.
        ArchiveFileDialog archives;
        const auto* archivesLookIn = archives.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(archivesLookIn);
        QCOMPARE(archivesLookIn->text(), lookIn->text());
    }
};

QTEST_MAIN(AddArchivesTest)
#include "AddArchivesTest.moc"
