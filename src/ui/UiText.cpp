#include "UiText.h"

#include <QBitmap>
#include <QFile>
#include <QPixmap>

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

std::string ToNativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace tarnex
