#include "ui/Pictures.h"

#include <QBitmap>
#include <QPainter>

// The pictures live in a static library, whose resource registration the linker would drop.
static void registerPictures() {
    Q_INIT_RESOURCE(tarnex);
}

namespace tarnex {

QPixmap picture(const char* name) {
    static const bool kRegistered = (registerPictures(), true);
    (void)kRegistered;
    return QPixmap(QStringLiteral(":/tarnex/") + QLatin1String(name));
}

const QIcon& jobIcon() {
    static const QIcon kIcon = [] {
        QPixmap bitmap = picture("job.xpm");
        bitmap.setMask(bitmap.createMaskFromColor(QColor(0, 255, 0)));
        return QIcon(bitmap);
    }();
    return kIcon;
}

namespace {

// A round red mark with a white cross for a failure, an amber triangle with "!" for warnings;
// drawn here, so that they look the same whatever the style.
QIcon drawMark(RowMark mark) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark == RowMark::kFailed) {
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

QVariant statusMark(RowMark mark, int role) {
    if (mark == RowMark::kNone) {
        return {};
    }
    if (role == Qt::ForegroundRole) {
        return QColor(mark == RowMark::kFailed ? QColor(0xb0, 0x00, 0x20)
                                               : QColor(0x9a, 0x5b, 0x00));
    }
    static const QIcon kFailed = drawMark(RowMark::kFailed);
    static const QIcon kWarnings = drawMark(RowMark::kWarnings);
    return mark == RowMark::kFailed ? kFailed : kWarnings;
}

const QIcon& appIcon() {
    static const QIcon kIcon(picture("tarnex.xpm"));
    return kIcon;
}

}  // namespace tarnex
