// Helpers the window tests share: texts from the catalogue, as the window shows them, and drops
// of files.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <string>

#include "core/text/StringTable.h"
#include "ui/UiText.h"

namespace tarnex::testing {

// The file-count line for `count` rows.
inline QString fileCountText(int count) {
    return QString::fromStdString(formatString(kTextFileCount, {std::to_string(count)}));
}

// Drops `urls` on `target` at `at` as a file manager's drag does: the drag enters and, when the
// target accepts it, the files are dropped. False when the target refused the drag.
inline bool dropUrls(QWidget* target, const QList<QUrl>& urls, QPoint at = QPoint(5, 5)) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return true;
}

}  // namespace tarnex::testing
