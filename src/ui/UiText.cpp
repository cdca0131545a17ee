#include "UiText.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "Paths.h"
#include "StringTable.h"

// The pictures live in a static library, whose resource registration the linker would drop.
static void RegisterPictures() {
    Q_INIT_RESOURCE(tarnex);
}

namespace tarnex {

QPixmap Picture(const char* name) {
    static const bool registered = (RegisterPictures(), true);
    (void)registered;
    return QPixmap(QStringLiteral(":/tarnex/") + QLatin1String(name));
}

bool LoadQtTranslations() {
    static QTranslator* translator = nullptr;
    if (translator) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

const QIcon& JobIcon() {
    static const QIcon icon = [] {
        QPixmap bitmap = Picture("job.xpm");
        bitmap.setMask(bitmap.createMaskFromColor(QColor(0, 255, 0)));
        return QIcon(bitmap);
    }();
    return icon;
}

const QIcon& AppIcon() {
    static const QIcon icon(Picture("tarnex.xpm"));
    return icon;
}

QString FromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.empty() ? "/" : path.c_str(), &info) == 0;
}

// The entry of `folder` that is shown as `shownName`, or the encoded name when none is.
std::string EntryShownAs(const std::string& folder, const QString& shownName) {
    const std::string encoded = QFile::encodeName(shownName).toStdString();
    if (Exists(JoinPath(folder, encoded))) {
        return encoded;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()),
                                            &::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr) {
        if (FromNativePath(entry->d_name) == shownName) {
            return entry->d_name;
        }
    }
    return encoded;
}

}  // namespace

std::string NativePathOf(const QString& shown) {
    const std::string encoded = QFile::encodeName(shown).toStdString();
    if (!shown.contains(QChar::ReplacementCharacter) || Exists(encoded)) {
        return encoded;
    }
    const QStringList parts = shown.split(u'/');
    std::string path = parts.front().isEmpty() ? std::string{} : EntryShownAs(".", parts.front());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        path = JoinPath(path, EntryShownAs(path, parts[i]));
    }
    return path;
}

}  // namespace tarnex
