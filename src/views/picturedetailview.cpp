/*
 * Sets the detail list up as a flat, read-only table with whole-row extended selection that can
 * only be dragged out. It overrides two inputs: S flips the tick of the first selected row, and a
 * double click reports the row under the pointer. The tick change goes through the model's
 * setData, just as a click on the check box would.
 */
#include "views/picturedetailview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

PictureDetailView::PictureDetailView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setBackgroundRole(QPalette::Button);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

void PictureDetailView::keyPressEvent(QKeyEvent *event)
{
    // Plain S or Shift+S; combinations with Ctrl or Alt go on to the tree view.
    if (event->key() == Qt::Key_S && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        // Only the first selected row flips. A row with no check state (ticks not shown) is left
        // alone, but the key is still accepted.
        if (!rows.isEmpty() && rows.first().data(Qt::CheckStateRole).isValid()) {
            const bool ticked = rows.first().data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model()->setData(rows.first(), ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void PictureDetailView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Q_EMIT openRequested(index.row());
    // The event is accepted even off any row, and the base class never sees it, so a double click
    // neither expands nor edits.
    event->accept();
}
