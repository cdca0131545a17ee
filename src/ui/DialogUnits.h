#pragma once

#include <QFontMetrics>
#include <QRect>

namespace tarnex {

// Converts the window layouts, given in dialog units, to pixels for the dialog's font: a
// horizontal unit is a quarter of the average character width, a vertical one an eighth of the
// character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFontMetrics& metrics)
        : m_charWidth(metrics.averageCharWidth()), m_charHeight(metrics.height()) {}

    int x(int units) const { return units * m_charWidth / 4; }
    int y(int units) const { return units * m_charHeight / 8; }
    QRect rect(int left, int top, int width, int height) const {
        return {x(left), y(top), x(width), y(height)};
    }

private:
    int m_charWidth;
    int m_charHeight;
};

}  // namespace tarnex
