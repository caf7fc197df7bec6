#include "app/dockwidths.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

DockWidths::DockWidths(QMainWindow *area, const QList<QDockWidget *> &docks, QObject *parent)
    : QObject(parent), m_area(area)
{
    for (QDockWidget *dock : docks) {
        m_docks << dock;
        dock->installEventFilter(this);
    }
    area->installEventFilter(this);
}

QList<QDockWidget *> DockWidths::row() const
{
    // Not hidden rather than visible: a dock being shown gets its room
    // while it is not visible yet, and that layout is not the user's.
    QList<QDockWidget *> out;
    for (const QPointer<QDockWidget> &dock : m_docks) {
        if (dock && !dock->isHidden() && !dock->isFloating())
            out << dock;
    }
    return out;
}

void DockWidths::setClientWidth(QDockWidget *dock, int width)
{
    if (width > 0)
        m_wanted.insert(dock, width);
    else
        m_wanted.remove(dock);
}

int DockWidths::clientWidth(QDockWidget *dock) const
{
    // A hidden dock has no width on screen; it keeps the one it had.
    if (m_wanted.contains(dock))
        return m_wanted.value(dock);
    return dock->isHidden() ? 0 : dock->width();
}

void DockWidths::apply()
{
    m_applyPending = false;
    // Measured once the layout has taken in what is pending (a dock shown or
    // hidden): then the docks of the row fill its room exactly.
    QCoreApplication::sendPostedEvents(m_area, QEvent::LayoutRequest);
    const QList<QDockWidget *> docks = row();
    if (docks.size() < 2 || !m_area->isVisible()) {
        // Nothing given, so nothing the layout does next is the user's.
        m_rowAtApply.clear();
        m_areaSize = QSize();
        return;
    }
    m_rowAtApply = docks;
    m_areaSize = m_area->size();
    int room = 0;
    for (const QDockWidget *dock : docks)
        room += dock->width();
    // Every width is given, the last dock's being the rest: widths that do not
    // add up to the room would be spread over all of them again.
    QList<int> widths;
    int given = 0;
    for (qsizetype i = 0; i + 1 < docks.size(); ++i) {
        const QDockWidget *dock = docks.at(i);
        const int width = m_wanted.value(dock, dock->width());
        widths << width;
        given += width;
    }
    widths << std::max(1, room - given);
    m_area->resizeDocks(docks, widths, Qt::Horizontal);
}

void DockWidths::applySoon()
{
    // After the layout has taken the change in: it is posted, like this.
    if (m_applyPending)
        return;
    m_applyPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_applyPending)
            apply();
    });
}

bool DockWidths::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        // The layout has spread the new room already (it sees the resize
        // first); the widths go back where they were.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            apply();
        return QObject::eventFilter(watched, event);
    }
    auto *dock = qobject_cast<QDockWidget *>(watched);
    if (!dock)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        applySoon();
        break;
    case QEvent::Resize:
        // Read from the dock: its widget may not have followed yet.
        if (!m_applyPending && m_area->size() == m_areaSize && row() == m_rowAtApply && !dock->isHidden() &&
            !dock->isFloating() && m_rowAtApply.size() > 1 && dock != m_rowAtApply.last())
            m_wanted.insert(dock, dock->width());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
