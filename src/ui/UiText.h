#pragma once

#include <QString>

#include "core/text/TextId.h"

namespace tarnex {

// Loads Qt's own Simplified Chinese texts (qtbase_zh_CN), so that its dialogs and messages speak
// the interface's language; false when they are not installed.
bool loadQtTranslations();

// A text of the string table, by number, ready to show.
QString text(int id);
// The text a row shows for that status.
inline QString text(JobStatus status) {
    return text(int(status));
}
// A reason's text, its "%s" not filled in.
inline QString text(ReasonText reason) {
    return text(int(reason));
}

}  // namespace tarnex
