#include "ui/ArchiveFileDialog.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

#include "core/files/FileAttributes.h"
#include "core/files/Paths.h"
#include "ui/FolderEntryModel.h"
#include "ui/PathDisplay.h"

namespace tarnex {
namespace {

// The size the dialog opens at, in pixels.
constexpr QSize kOpeningSize(560, 380);

// Qt's own words for its file dialog, so that they read as Qt's dialog does in every language
// Qt is translated to.
QString qtText(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "a.jar" or "\"a.jar\" \"b.jar\"" as the names in it.
QStringList splitNames(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'"')) {
        return trimmed.isEmpty() ? QStringList{} : QStringList{trimmed};
    }
    QStringList names;
    static const QRegularExpression kQuoted(QStringLiteral("\"([^\"]+)\""));
    for (auto it = kQuoted.globalMatch(trimmed); it.hasNext();) {
        names.append(it.next().captured(1));
    }
    return names;
}

}  // namespace

ArchiveFileDialog::ArchiveFileDialog(QWidget* parent, Choice choice)
    : QDialog(parent), m_choice(choice), m_model(new FolderEntryModel(this)) {
    const bool folder = choice == Choice::kFolder;
    setWindowTitle(qtText("Open"));
    m_lookIn = new QLineEdit(this);
    m_lookIn->setObjectName(QStringLiteral("lookInEdit"));
    m_lookIn->installEventFilter(this);
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("toParentButton"));
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(qtText("Parent Directory"));
    connect(up, &QToolButton::clicked, this, &ArchiveFileDialog::goUp);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(folder ? QAbstractItemView::SingleSelection
                                    : QAbstractItemView::ExtendedSelection);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ArchiveFileDialog::showSelectedNames);
    connect(m_list, &QListView::activated, this, &ArchiveFileDialog::openEntry);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_name->installEventFilter(this);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    connect(m_types, &QComboBox::currentIndexChanged, this, &ArchiveFileDialog::reload);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, Qt::Vertical, this);
    if (folder) {
        buttons->button(QDialogButtonBox::Open)->setText(qtText("&Choose"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ArchiveFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ArchiveFileDialog::reject);

    auto* grid = new QGridLayout(this);
    auto* lookInLabel = new QLabel(qtText("Look in:"), this);
    lookInLabel->setObjectName(QStringLiteral("lookInLabel"));
    grid->addWidget(lookInLabel, 0, 0);
    grid->addWidget(m_lookIn, 0, 1);
    grid->addWidget(up, 0, 2);
    grid->addWidget(m_list, 1, 0, 1, 3);
    auto* nameLabel = new QLabel(folder ? qtText("Directory:") : qtText("File &name:"), this);
    nameLabel->setBuddy(m_name);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(buttons, 2, 2, 2, 1);
    auto* typeLabel = new QLabel(qtText("Files of type:"), this);
    typeLabel->setBuddy(m_types);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(m_types, 3, 1);
    // A folder dialog lists folders alone: no file types to pick.
    typeLabel->setVisible(!folder);
    m_types->setVisible(!folder);
    resize(kOpeningSize);
    goTo(nativePathOf(QDir::currentPath()));
    m_name->setFocus();
}

void ArchiveFileDialog::setNameFilters(const QStringList& filters) {
    m_filters = filters;
    const QSignalBlocker quiet(m_types);
    m_types->clear();
    m_types->addItems(filters);
    reload();
}

void ArchiveFileDialog::setDirectory(const QString& shown) {
    const std::string folder = nativePathOf(shown);
    if (isFolder(folder)) {
        goTo(folder);
    }
}

QString ArchiveFileDialog::directory() const {
    return m_model->folder().empty() ? QStringLiteral("/") : fromNativePath(m_model->folder());
}

void ArchiveFileDialog::selectFile(const QString& names) {
    m_name->setText(names);
}

QStringList ArchiveFileDialog::patterns() const {
    // The patterns are the part of the filter in parentheses: "JAR files (*.jar *.JAR)".
    static const QRegularExpression kInParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const auto match = kInParentheses.match(m_types->currentText());
    const QString list = match.hasMatch() ? match.captured(1) : m_types->currentText();
    return list.split(u' ', Qt::SkipEmptyParts);
}

void ArchiveFileDialog::goTo(std::string folder) {
    // Folders are held without a trailing "/", the root as "".
    folder = withoutTrailingSlashes(folder);
    m_model->load(folder, patterns(), m_choice == Choice::kFolder);
    m_lookIn->setText(directory());
}

void ArchiveFileDialog::reload() {
    goTo(m_model->folder());
}

void ArchiveFileDialog::goUp() {
    const std::string& folder = m_model->folder();
    if (!folder.empty()) {
        goTo(splitJobPath(folder).folder);
    }
}

void ArchiveFileDialog::showSelectedNames() {
    QStringList names;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        if (m_model->entry(index.row()).folder == (m_choice == Choice::kFolder)) {
            names.append(m_model->entry(index.row()).shown);
        }
    }
    if (names.size() == 1) {
        m_name->setText(names.front());
    } else if (!names.isEmpty()) {
        m_name->setText(u'"' + names.join(QStringLiteral("\" \"")) + u'"');
    }
}

void ArchiveFileDialog::openEntry(const QModelIndex& index) {
    if (m_model->entry(index.row()).folder) {
        goTo(joinPath(m_model->folder(), m_model->entry(index.row()).name));
        if (m_choice == Choice::kFolder) {
            m_name->clear();  // it named the folder now shown
        }
    } else {
        accept();
    }
}

std::string ArchiveFileDialog::pathOfName(const QString& name) const {
    // A name of the list is its entry's bytes; anything else is a path typed by the user.
    const int row = m_model->rowShownAs(name);
    if (row >= 0) {
        return joinPath(m_model->folder(), m_model->entry(row).name);
    }
    return nativePathOf(name.startsWith(u'/') ? name : directory() + u'/' + name);
}

std::vector<std::string> ArchiveFileDialog::namedPaths() const {
    std::vector<std::string> paths;
    for (const QString& name : splitNames(m_name->text())) {
        paths.push_back(pathOfName(name));
    }
    if (paths.empty() && m_choice == Choice::kFolder) {
        paths.push_back(m_model->folder().empty() ? "/" : m_model->folder());
    }
    return paths;
}

void ArchiveFileDialog::accept() {
    std::vector<std::string> paths = namedPaths();
    if (m_choice == Choice::kFolder) {
        // The one folder named is the answer; anything else leaves the dialog open.
        if (paths.size() == 1 && isFolder(paths.front())) {
            m_paths = std::move(paths);
            QDialog::accept();
        }
        return;
    }
    // One folder named: go there instead, as Qt's dialog does.
    if (paths.size() == 1 && isFolder(paths.front())) {
        goTo(paths.front());
        m_name->clear();
        return;
    }
    // Only existing files answer; anything else leaves the dialog open to be corrected.
    if (paths.empty() || !std::all_of(paths.begin(), paths.end(), isFile)) {
        return;
    }
    m_paths = std::move(paths);
    QDialog::accept();
}

bool ArchiveFileDialog::eventFilter(QObject* watched, QEvent* event) {
    // Return in the folder field goes to that folder rather than confirming the dialog.
    if (watched == m_lookIn && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const std::string folder = nativePathOf(m_lookIn->text());
            if (isFolder(folder)) {
                goTo(folder);
            }
            return true;
        }
    }
    // The dialog opens with the focus in the empty name field, where Select all would select
    // nothing: there it selects every entry of the list, as users expect of a file dialog. The
    // archives among them fill the name field; the folders are left out.
    if (watched == m_name && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll) &&
        m_name->text().isEmpty() && m_choice == Choice::kFiles) {
        m_list->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarnex
