#include "UiText.h"

#include <QBitmap>
#include <QFile>
#include <QPixmap>

#include "StringTable.h"

namespace tarnex {

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

const QIcon& JobIcon() {
    static const QIcon icon = [] {
        QPixmap bitmap(QStringLiteral(":/tarnex/job.xpm"));
        bitmap.setMask(bitmap.createMaskFromColor(QColor(0, 255, 0)));
        return QIcon(bitmap);
    }();
    return icon;
}

const QIcon& AppIcon() {
    static const QIcon icon(QStringLiteral(":/tarnex/tarnex.xpm"));
    return icon;
}

QString FromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

std::string ToNativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace tarnex
