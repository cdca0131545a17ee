#pragma once

#include <QString>

namespace tarnex {

// Loads Qt's own Simplified Chinese texts (qtbase_zh_CN), so that its dialogs and messages speak
// the interface's language; false when they are not installed.
bool LoadQtTranslations();

// A text of the string table, by number, ready to show.
QString Text(int id);

}  // namespace tarnex
