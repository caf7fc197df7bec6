/*
 * Builds the basket as a fixed Side-by-Side frame holding three stacked labels: the ready and busy
 * pictures, of which setReady shows exactly one, and a small substrings mark above them. A
 * text-kind DropTarget is attached to the frame while the basket is ready and detached while it is
 * busy, so drops reach textDropped only when ready. The mouse handlers let the user drag the
 * frameless window, through the window system where it can do so and by moving the window in the
 * handlers otherwise. From the first user move on, every position is reported through movedByUser.
 * freePlace picks a spot while the user has chosen none.
 */
#include "basket/basketwindow.h"

#include "basket/droptarget.h"
#include "widgets/appicons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QWindow>

namespace {

QPixmap picture(const char *name, const QSize &size)
{
    // Scales one of the program's own icons to the size given.
    return AppIcons::ours(QString::fromLatin1(name)).pixmap(size);
}

} // namespace

BasketWindow::BasketWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tmybasket"));
    setWindowTitle(QStringLiteral("Snapdredge basket"));
    // It floats beside the browser; showing it must not take the keyboard
    // from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(Side, Side);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Panel1"));
    m_frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_frame->setLineWidth(1);
    m_frame->setGeometry(0, 0, Side, Side);
    // Both pictures fill the frame's contents rectangle, inside its one-pixel line.
    const QRect inside = m_frame->contentsRect();
    m_readyPicture = new QLabel(m_frame);
    m_readyPicture->setObjectName(QStringLiteral("Image1"));
    m_readyPicture->setGeometry(inside);
    m_readyPicture->setPixmap(picture("basket-ready", inside.size()));
    m_busyPicture = new QLabel(m_frame);
    m_busyPicture->setObjectName(QStringLiteral("Image3"));
    m_busyPicture->setGeometry(inside);
    m_busyPicture->setPixmap(picture("basket-busy", inside.size()));
    m_busyPicture->hide();
    // Created last, so it sits on top of both pictures; it is placed at a fixed 17 by 9 rectangle
    // at (15, 24) and starts hidden.
    m_substringsMark = new QLabel(m_frame);
    m_substringsMark->setObjectName(QStringLiteral("Image2"));
    m_substringsMark->setGeometry(15, 24, 17, 9);
    m_substringsMark->setPixmap(picture("basket-mark", QSize(17, 9)));
    m_substringsMark->hide();
    for (QLabel *image : {m_readyPicture, m_busyPicture, m_substringsMark})
        image->setToolTip(QStringLiteral("Drop a link or text here"));

    // Copy and link drops are allowed. The target is attached at once because the basket starts
    // out ready, with m_ready true.
    m_target = new DropTarget(DropTarget::Kind::Text, Qt::CopyAction | Qt::LinkAction, this);
    m_target->attach(m_frame);
    connect(m_target, &DropTarget::dropped, this, &BasketWindow::textDropped);
}

BasketWindow::~BasketWindow()
{
    // This runs before QWidget destroys the children, so the filter is taken off the frame while
    // both still exist.
    m_target->detach();
}

QPoint BasketWindow::freePlace(const QRect &screen, const QRect &mainWindow, const QRect &toolRowRoom)
{
    constexpr int Margin = 8;
    // The corners tried are top-left points for the square. For a 1920 by 1080 screen at the
    // origin, inside runs from (8,8) to (1876,1036), so the bottom-right choice ends the basket at
    // 1911, eight pixels from the edge.
    const QRect inside = screen.adjusted(Margin, Margin, -Margin - Side + 1, -Margin - Side + 1);
    const QPoint corners[] = {inside.bottomRight(), inside.topRight(), inside.bottomLeft(), inside.topLeft()};
    // The corners are tried in the order bottom-right, top-right, bottom-left, top-left, and the
    // first square that misses the main window wins.
    for (const QPoint &corner : corners) {
        if (!QRect(corner, QSize(Side, Side)).intersects(mainWindow))
            return corner;
    }
    // A maximised window leaves no corner; its tool bar row has room to the
    // right of the buttons, where nothing is ever shown.
    if (toolRowRoom.width() >= Side + 2 * Margin && toolRowRoom.height() >= Side)
        return {toolRowRoom.right() - Margin - Side + 1, toolRowRoom.center().y() - Side / 2};
    // If nothing fits, the bottom-right corner is used even though it overlaps the main window.
    return inside.bottomRight();
}

void BasketWindow::setReady(bool ready)
{
    // attach does nothing when the frame is already attached, so calling setReady(true) twice is
    // harmless.
    m_ready = ready;
    m_readyPicture->setVisible(ready);
    m_busyPicture->setVisible(!ready);
    if (ready)
        m_target->attach(m_frame);
    else
        m_target->detach();
}

void BasketWindow::setMarkShown(bool on)
{
    m_substringsMark->setVisible(on);
}

bool BasketWindow::isMarkShown() const
{
    // isHidden is used rather than isVisible, so the answer holds while the basket itself is
    // hidden.
    return !m_substringsMark->isHidden();
}

void BasketWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts tracking; other buttons get the default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global positions are used because the window moves under the pointer, and local ones would
    // shift with it.
    m_pressAt = event->globalPosition().toPoint();
    m_pressed = true;
    m_movingByHand = false;
}

void BasketWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    if (m_movingByHand) {
        // The window moves by the pointer's movement since the last event, and the new point
        // becomes the base. A pointer going from (500,300) to (510,304) moves the window by
        // (10,4).
        move(pos() + now - m_pressAt);
        m_pressAt = now;
        return;
    }
    // The move starts only once the pointer has gone somewhere, so a click
    // and a double click stay what they are.
    if ((now - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // This is set before the move starts and is never cleared, so from here on every move event,
    // including those from a system move, is reported as the user's.
    m_userMove = true;
    if (windowHandle() && windowHandle()->startSystemMove()) {
        // The window system now moves the window, so press tracking ends here.
        m_pressed = false;
        return;
    }
    m_movingByHand = true;
    move(pos() + now - m_pressAt);
    m_pressAt = now;
}

void BasketWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_movingByHand = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void BasketWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_userMove)
        Q_EMIT movedByUser(pos());
}

void BasketWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The ready picture's double click; a busy basket has other things on show.
    if (event->button() == Qt::LeftButton && m_ready)
        Q_EMIT mainWindowRequested();
}

void BasketWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // With no menu set, the event is dropped without a popup.
    if (m_popup)
        m_popup->popup(event->globalPos());
}
