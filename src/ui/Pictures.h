#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVariant>

namespace tarnex {

// One of the program's drawn pictures, by file name ("dropbox.xpm").
QPixmap picture(const char* name);

// The job list's row image: bitmap "job" with its pure green ground made transparent.
const QIcon& jobIcon();
// How a finished row's status cell is marked: a failure, or a success whose manifest has
// warnings. StatusMark gives the cell's picture (Qt::DecorationRole) or text colour
// (Qt::ForegroundRole); nothing for an unmarked row.
enum class RowMark { kNone, kFailed, kWarnings };
QVariant statusMark(RowMark mark, int role);
// The application icon.
const QIcon& appIcon();

}  // namespace tarnex
