// Helpers the window tests share: texts from the catalogue, as the window shows them.
#pragma once

#include <QString>

#include "core/text/StringTable.h"
#include "ui/UiText.h"

namespace tarnex::testing {

// The file-count line for `count` rows.
inline QString FileCountText(int count) {
    return Text(kTextFileCount).replace(QStringLiteral("%d"), QString::number(count));
}

}  // namespace tarnex::testing
