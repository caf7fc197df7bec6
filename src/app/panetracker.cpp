#include "app/panetracker.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

PaneTracker::PaneTracker(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    qApp->installEventFilter(this);
}

PaneTracker::~PaneTracker()
{
    qApp->removeEventFilter(this);
}

void PaneTracker::setPanes(QWidget *history, QWidget *pictures)
{
    m_history = history;
    m_pictures = pictures;
}

ActivePane PaneTracker::paneOf(const QWidget *widget) const
{
    const auto within = [widget](const QWidget *pane) {
        return pane && (widget == pane || pane->isAncestorOf(widget));
    };
    if (within(m_history))
        return ActivePane::HistoryTree;
    if (within(m_pictures))
        return ActivePane::PictureList;
    return ActivePane::MainWindow;
}

bool PaneTracker::isOurs(const QWidget *widget) const
{
    if (!widget)
        return false;
    // The panes may float: they stay children of the window all the same.
    return widget->window() == m_window || paneOf(widget) != ActivePane::MainWindow;
}

void PaneTracker::choose(const QWidget *widget, bool takesFocusOnly)
{
    if (!isOurs(widget))
        return;
    const ActivePane pane = paneOf(widget);
    // A click on a label or a tool button of the window leaves the pane: only
    // what takes the keyboard by a click is somewhere the user went.
    if (pane == ActivePane::MainWindow && takesFocusOnly) {
        const QWidget *taker = widget->focusProxy() ? widget->focusProxy() : widget;
        if (!(taker->focusPolicy() & Qt::ClickFocus))
            return;
    }
    Q_EMIT chosen(pane);
}

bool PaneTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only the user's own presses; a press is offered to the parents of a
        // widget that ignores it, and those are in the same pane.
        if (event->spontaneous() && watched->isWidgetType())
            choose(static_cast<QWidget *>(watched), true);
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Menu accelerators go to the menu bar; a key typed into a pane is work in it.
        if (event->spontaneous() && watched->isWidgetType() && !(key->modifiers() & Qt::AltModifier) &&
            key->key() != Qt::Key_Alt && key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift &&
            key->key() != Qt::Key_Meta) {
            auto *widget = static_cast<QWidget *>(watched);
            if (paneOf(widget) != ActivePane::MainWindow)
                choose(widget, false);
        }
        break;
    }
    case QEvent::FocusIn: {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            if (watched->isWidgetType())
                choose(static_cast<QWidget *>(watched), false);
            break;
        default:
            // Programmatic focus, the window's activation, a pop-up closing.
            break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
