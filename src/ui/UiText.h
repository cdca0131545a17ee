#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tarnex {

// A text of the string table, by number, ready to show.
QString Text(int id);

// One of the program's drawn pictures, by file name ("dropbox.xpm").
QPixmap Picture(const char* name);

// The job list's row image: bitmap "job" with its pure green ground made transparent.
const QIcon& JobIcon();
// The application icon.
const QIcon& AppIcon();

// A path as the file system spells it, and back: bytes that are not UTF-8 survive the trip.
QString FromNativePath(const std::string& path);
std::string ToNativePath(const QString& path);

}  // namespace tarnex
