#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QVariant>

namespace tarnex {

// One of the program's drawn pictures, by file name ("dropbox.xpm").
QPixmap picture(const char* name);

// The side of the job list's row pictures, the job bitmap's and the status marks', in pixels.
inline constexpr int kRowPicturePixels = 16;

// The job list's row image: bitmap "job" with its pure green ground made transparent.
const QIcon& jobIcon();
// How a finished row's status cell is marked: a failure, or a success whose manifest has
// warnings. statusMark gives the cell's picture (Qt::DecorationRole) or text colour
// (Qt::ForegroundRole) for a list drawn in `palette`; nothing for an unmarked row. The colour is
// the mark's red or amber made light or dark enough to be read on the palette's base, light or
// dark; the picture is drawn in it, with its symbol in the base's colour.
enum class RowMark { kNone, kFailed, kWarnings };
QVariant statusMark(RowMark mark, int role, const QPalette& palette = QGuiApplication::palette());
// `colour` with its lightness moved, away from `ground`'s, until the two have a contrast of at
// least `ratio` as WCAG 2 measures it; the hue and saturation stay.
QColor readableOn(const QColor& colour, const QColor& ground, double ratio);
// The application icon.
const QIcon& appIcon();

}  // namespace tarnex
