#include "ui/UiText.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QTranslator>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"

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

namespace {

// A round red mark with a white cross for a failure, an amber triangle with "!" for warnings;
// drawn here, so that they look the same whatever the style.
QIcon DrawMark(RowMark mark) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark == RowMark::Failed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xc6, 0x28, 0x28));
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe6, 0x9b, 0x00));
        painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)}));
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(QPointF(8, 6), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 13));
    }
    return QIcon(picture);
}

}  // namespace

QVariant StatusMark(RowMark mark, int role) {
    if (mark == RowMark::None) {
        return {};
    }
    if (role == Qt::ForegroundRole) {
        return QColor(mark == RowMark::Failed ? QColor(0xb0, 0x00, 0x20)
                                              : QColor(0x9a, 0x5b, 0x00));
    }
    static const QIcon failed = DrawMark(RowMark::Failed);
    static const QIcon warnings = DrawMark(RowMark::Warnings);
    return mark == RowMark::Failed ? failed : warnings;
}

const QIcon& AppIcon() {
    static const QIcon icon(Picture("tarnex.xpm"));
    return icon;
}

QString FromNativePath(const std::string& path) {
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return shown;
    }
    // Names copied from Chinese Windows machines are GBK, which GB18030 covers.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (gb18030.isValid()) {
        shown = gb18030.decode(bytes);
        if (!gb18030.hasError() && !shown.contains(QChar::ReplacementCharacter)) {
            return shown;
        }
    }
    // Neither: every byte outside printable ASCII shows as a visible escape.
    shown.clear();
    for (const char byte : path) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7f && value != '\\') {
            shown += QLatin1Char(char(value));
        } else {
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QChar(u'0'));
        }
    }
    return shown;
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
    FolderListing listing(folder);
    while (const dirent* entry = listing.Next()) {
        if (FromNativePath(entry->d_name) == shownName) {
            return entry->d_name;
        }
    }
    return encoded;
}

}  // namespace

std::string NativePathOf(const QString& shown) {
    const std::string encoded = QFile::encodeName(shown).toStdString();
    if (Exists(encoded)) {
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
