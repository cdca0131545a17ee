#include "ui/Pictures.h"

#include <QBitmap>
#include <QPainter>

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

}  // namespace tarnex
