#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVariant>

namespace tarnex {

// Loads Qt's own Simplified Chinese texts (qtbase_zh_CN), so that its dialogs and messages speak
// the interface's language; false when they are not installed.
bool LoadQtTranslations();

// A text of the string table, by number, ready to show.
QString Text(int id);

// One of the program's drawn pictures, by file name ("dropbox.xpm").
QPixmap Picture(const char* name);

// The job list's row image: bitmap "job" with its pure green ground made transparent.
const QIcon& JobIcon();
// How a finished row's status cell is marked: a failure, or a success whose manifest has
// warnings. StatusMark gives the cell's picture (Qt::DecorationRole) or text colour
// (Qt::ForegroundRole); nothing for an unmarked row.
enum class RowMark { None, Failed, Warnings };
QVariant StatusMark(RowMark mark, int role);
// The application icon.
const QIcon& AppIcon();

// A path of the file system's bytes, decoded to be shown: as UTF-8, else as GB18030 where it
// decodes cleanly, else with bytes outside printable ASCII as "\xNN" escapes. The text is for
// display only and never goes back to the file system.
QString FromNativePath(const std::string& path);
// The file system's path that a dialog or the list showed as `shown`. A name whose bytes are not
// UTF-8 is shown decoded otherwise (or comes back from Qt's dialogs with U+FFFD in it); such a
// component is looked up among its folder's entries by how each entry is shown. A path that
// names nothing is encoded as it stands.
std::string NativePathOf(const QString& shown);

}  // namespace tarnex
