#include "ui/DropBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "core/text/StringTable.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace tarnex {

std::vector<std::string> droppedPaths(const QMimeData* mimeData) {
    std::vector<std::string> paths;
    if (!mimeData) {
        return paths;
    }
    for (const QUrl& url : mimeData->urls()) {
        if (url.isLocalFile()) {
            // The URL carries the name's own bytes, percent-encoded; decoding the path to text
            // would lose those that are not UTF-8.
            const QByteArray bytes =
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            paths.push_back(bytes.toStdString());
        }
    }
    return paths;
}

void acceptFileDrag(QDragMoveEvent* event) {
    if (!droppedPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

DropBox::DropBox(DropBoxPosition& position, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_position(position),
      m_face(picture("dropbox.xpm")) {
    setObjectName(QStringLiteral("dropBox"));
    setAcceptDrops(true);
    setFixedSize(kSize, kSize);
    setToolTip(text(kTextDropBoxHelp));
    // The box is the only window of the program most of the time and is rarely the active one:
    // its help must show whenever the pointer rests on it, not only right after a click.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

QPoint DropBox::placeOnSomeScreen(QPoint wanted) const {
    const QRect box(wanted, QSize(kSize, kSize));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(box)) {
            return wanted;
        }
    }
    // The screen it was left on is gone, and the box may be the only way back to the main
    // window: bring it to the primary screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().topLeft() : QPoint(0, 0);
}

void DropBox::setUp() {
    const QPoint wanted(m_position.dropBoxX, m_position.dropBoxY);
    const QPoint placed = placeOnSomeScreen(wanted);
    move(placed);
    m_rescued = placed != wanted;
    m_tracking = true;
    makeTranslucent(kAlpha);
}

bool DropBox::makeTranslucent(int alpha) {
    setWindowOpacity(alpha / kOpaqueAlpha);
    return windowOpacity() < 1.0;
}

void DropBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_face);
}

void DropBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Tap-to-click touchpads send the second press of a double click with no gap after the
    // first release, which Qt does not always take for a double click: two presses close in
    // time and place count as one here.
    const QPoint at = event->globalPosition().toPoint();
    const bool quickSecond =
        m_lastPressTime != 0 &&
        event->timestamp() - m_lastPressTime < ulong(QApplication::doubleClickInterval()) &&
        (at - m_pressAt).manhattanLength() < QApplication::startDragDistance();
    m_lastPressTime = quickSecond ? 0 : event->timestamp();
    if (quickSecond) {
        m_pressed = false;
        emit restoreRequested();
        return;
    }
    m_pressed = true;
    m_pressAt = at;
    m_grabOffset = event->position().toPoint();
}

void DropBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // The point grabbed stays under the pointer.
    const QPoint place = event->globalPosition().toPoint() - m_grabOffset;
    if (m_pressed) {
        const QPoint travel = event->globalPosition().toPoint() - m_pressAt;
        if (travel.manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        // Let the window manager move the box as if its caption had been pressed; where none
        // answers, the box follows the mouse by hand. From now on its place is the user's
        // choice. The window manager keeps the box where it is relative to the pointer when
        // its move starts, so the box first catches up with the way the pointer has already
        // travelled; else it would trail the pointer by that much for the whole drag.
        m_pressed = false;
        m_userMoved = true;
        move(place);
        m_movingByHand = !(windowHandle() && windowHandle()->startSystemMove());
        return;
    }
    if (m_movingByHand) {
        move(place);
    }
}

void DropBox::mouseReleaseEvent(QMouseEvent*) {
    m_pressed = false;
    m_movingByHand = false;
}

void DropBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(text(kTextShowMainWindow), this, &DropBox::restoreRequested)
        ->setObjectName(QStringLiteral("showAction"));
    menu.addAction(text(kTextQuit), this, &DropBox::quitRequested)
        ->setObjectName(QStringLiteral("quitAction"));
    menu.exec(event->globalPos());
}

void DropBox::mouseDoubleClickEvent(QMouseEvent*) {
    m_lastPressTime = 0;
    emit restoreRequested();
}

void DropBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_tracking && (!m_rescued || m_userMoved)) {
        m_position = {pos().x(), pos().y()};
    }
}

void DropBox::closeEvent(QCloseEvent* event) {
    // Alt+F4 or the window manager's close would leave a process with no window at all.
    event->ignore();
}

void DropBox::dragEnterEvent(QDragEnterEvent* event) {
    acceptFileDrag(event);
}

void DropBox::dropEvent(QDropEvent* event) {
    emit filesDropped(droppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

}  // namespace tarnex
