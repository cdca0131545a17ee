#include "ui/Pictures.h"

#include <QBitmap>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

// Text on its ground is read easily from this contrast on (WCAG 2, level AA).
constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& one, const QColor& other) {
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The mark's colour for a list drawn on `ground`: red for a failure, amber for warnings.
QColor markColour(RowMark mark, const QColor& ground) {
    return readableOn(
        mark == RowMark::kFailed ? QColor(0xb0, 0x00, 0x20) : QColor(0x9a, 0x5b, 0x00), ground,
        kReadableContrast);
}

// A round mark with a cross for a failure, a triangle with "!" for warnings, in the mark's
// colour with the symbol in the ground's; drawn here, so that they look the same whatever the
// style.
QIcon drawMark(RowMark mark, const QColor& colour, const QColor& ground) {
    // Drawn on the grid of the row pictures' 16 pixels.
    QPixmap picture(kRowPicturePixels, kRowPicturePixels);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (mark == RowMark::kFailed) {
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.setPen(QPen(ground, 2));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    } else {
        painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)}));
        painter.setPen(QPen(ground, 2));
        painter.drawLine(QPointF(8, 6), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 13));
    }
    return QIcon(picture);
}

}  // namespace

QColor readableOn(const QColor& colour, const QColor& ground, double ratio) {
    // Darker on a ground lighter than the middle, where black has the larger contrast; lighter
    // otherwise. Black or white always reach 4.5:1 on their side, so the walk ends.
    const bool darken = contrast(Qt::black, ground) >= contrast(Qt::white, ground);
    const QColor hsl = colour.toHsl();
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    hsl.getHslF(&hue, &saturation, &lightness);
    QColor readable(colour.rgb());
    // A hundredth of the lightness at a time: a hundred steps go from white to black.
    constexpr float kLightnessStep = 0.01f;
    constexpr int kMostSteps = 100;
    for (int step = 0; step <= kMostSteps && contrast(readable, ground) < ratio; ++step) {
        lightness = std::clamp(lightness + (darken ? -kLightnessStep : kLightnessStep), 0.0f, 1.0f);
        // Measured as drawn: eight bits a channel.
        readable = QColor(QColor::fromHslF(hue, saturation, lightness).rgb());
    }
    return readable;
}

QVariant statusMark(RowMark mark, int role, const QPalette& palette) {
    if (mark == RowMark::kNone) {
        return {};
    }
    const QColor ground = palette.color(QPalette::Active, QPalette::Base);
    const QColor colour = markColour(mark, ground);
    if (role == Qt::ForegroundRole) {
        return colour;
    }
    // One picture per mark and ground: a palette change draws them anew.
    static QHash<QPair<int, QRgb>, QIcon> drawn;
    const QPair<int, QRgb> key(int(mark), ground.rgba());
    auto found = drawn.find(key);
    if (found == drawn.end()) {
        found = drawn.insert(key, drawMark(mark, colour, ground));
    }
    return *found;
}

const QIcon& appIcon() {
    static const QIcon kIcon(picture("tarnex.xpm"));
    return kIcon;
}

}  // namespace tarnex
