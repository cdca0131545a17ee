#pragma once

#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/DropBoxPosition.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QMimeData;

namespace tarnex {

// The small translucent box that floats above every window: archives dropped on it are added
// and converted at once, a double click brings the main window back, and it can be dragged by
// any point. Every move once it has been placed is written into the shared position, except
// that a box rescued from a position on no screen keeps the saved position until the user moves
// it. Once shown it is never hidden: a close request is ignored.
class DropBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 35;
    static constexpr int kAlpha = 130;
    // The alpha of a box not see-through at all: opacity is alpha over this.
    static constexpr double kOpaqueAlpha = 255.0;

    DropBox(DropBoxPosition& position, QWidget* parent);

    // Places the box at the saved position (or the primary screen's corner when the saved one
    // lies on no screen any more), starts tracking moves and makes it translucent. Stays hidden.
    void setUp();
    bool makeTranslucent(int alpha);
    const QPixmap& face() const { return m_face; }

signals:
    void filesDropped(const std::vector<std::string>& paths);
    void restoreRequested();
    // The right-click menu's Quit: the main window's close command.
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint placeOnSomeScreen(QPoint wanted) const;

    DropBoxPosition& m_position;
    QPixmap m_face;
    bool m_tracking = false;
    bool m_rescued = false;  // shown away from the saved position, which it must not overwrite
    bool m_userMoved = false;
    bool m_movingByHand = false;
    // A press only arms a move; the move starts once the pointer travels. A press that started
    // the window manager's move at once would swallow the second press of a quick double click.
    bool m_pressed = false;
    QPoint m_pressAt;
    ulong m_lastPressTime = 0;  // of a press that may be the first of a double click
    QPoint m_grabOffset;
};

// The local file paths a drag carries, in its order, as the file system's bytes.
std::vector<std::string> droppedPaths(const QMimeData* mimeData);
// Accepts a drag that carries local files, as it enters or moves.
void acceptFileDrag(QDragMoveEvent* event);

}  // namespace tarnex
