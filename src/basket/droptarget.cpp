/*
 * Filters the drag and drop events of one widget at a time: attach installs the filter and turns
 * the widget's drops on, and detach removes the filter. Enter and move events are accepted when
 * the data is of the target's kind and an allowed action can be chosen. A drop reads the carried
 * text and emits dropped. Whatever is not taken is swallowed by a text target, while an address
 * target hands it back to the widget.
 */
#include "basket/droptarget.h"

#include "settings/droppedtext.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

DropTarget::DropTarget(Kind kind, Qt::DropActions actions, QObject *parent)
    : QObject(parent), m_kind(kind), m_actions(actions)
{
}

DropTarget::~DropTarget()
{
    detach();
}

void DropTarget::attach(QWidget *widget)
{
    // Attaching the same widget again does nothing; attaching another one releases the previous
    // widget first.
    if (m_widget == widget)
        return;
    detach();
    m_widget = widget;
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

void DropTarget::detach()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(this);
    // An address target shares its widget with the widget's own drops.
    if (m_kind == Kind::Text)
        m_widget->setAcceptDrops(false);
    m_widget = nullptr;
}

QString DropTarget::carried(const QDropEvent &event) const
{
    const QMimeData *data = event.mimeData();
    if (!data)
        return {};
    // An empty result means nothing usable, and both the filter and the drop branch go by that.
    return m_kind == Kind::Text ? droppedText(*data) : droppedAddress(*data);
}

bool DropTarget::chooseAction(QDropEvent &event) const
{
    // The proposed action is kept if it is allowed. Otherwise Copy and then Link are tried among
    // the actions both sides allow. For example, with Copy and Link allowed and a Move proposal
    // offering Move or Copy, the drop is taken as Copy.
    const Qt::DropAction proposed = event.proposedAction();
    if (m_actions & proposed) {
        event.setDropAction(proposed);
        return true;
    }
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if ((m_actions & action) && (event.possibleActions() & action)) {
            event.setDropAction(action);
            return true;
        }
    }
    return false;
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const QMimeData *data = drag->mimeData();
        // Text targets check the data with carriesDroppedText, while address targets read the
        // address itself through carried.
        const bool ours =
            data && (m_kind == Kind::Text ? carriesDroppedText(*data) : !carried(*drag).isEmpty());
        if (!ours)
            // The widget's own handling (or refusal) decides.
            return m_kind == Kind::Text;
        if (chooseAction(*drag))
            drag->accept();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString text = carried(*drop);
        // With empty text or no allowed action, a text target swallows the drop without accepting
        // it, and an address target passes it on to the widget.
        if (text.isEmpty() || !chooseAction(*drop))
            return m_kind == Kind::Text;
        drop->accept();
        Q_EMIT dropped(text);
        return true;
    }
    default:
        return false;
    }
}
