/*
 * Sets the thumbnail grid up as a static, wrapping icon view whose cells are drawn by a
 * ThumbnailDelegate. A press on a cell's tick square flips the tick through the model before the
 * normal press handling, and double clicks are swallowed. Both checkSquareOf and the press test
 * need the delegate from setCellDelegate; until it is set, checkSquareOf returns an empty
 * rectangle and presses never tick.
 */
#include "views/picturegridview.h"

#include "views/thumbnaildelegate.h"

#include <QMouseEvent>

PictureGridView::PictureGridView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("ImageEnMView1"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(5);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A cell stands for its whole row, so the detail list shows the same selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cells never move; they are dragged out as files (or onto "Deleted").
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setMouseTracking(false);
}

void PictureGridView::setCellDelegate(ThumbnailDelegate *delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

QRect PictureGridView::checkSquareOf(int row) const
{
    if (!m_delegate || !model())
        return {};
    const QRect cell = visualRect(model()->index(row, modelColumn()));
    // The square is 14 by 14, one pixel in from the cell's left, with its top one pixel below the
    // thumbnail height less BottomGap.
    return QRect(cell.left() + 1,
                 cell.top() + m_delegate->thumbnailSize().height() - ThumbnailDelegate::BottomGap + 1, 14,
                 14);
}

void PictureGridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A tick flips only on a row that has a check state and only where the delegate places the
    // pointer in its square. The press still reaches the list view afterwards, so the cell is
    // selected too.
    if (index.isValid() && m_delegate && index.data(Qt::CheckStateRole).isValid() &&
        m_delegate->inCheckSquare(visualRect(index).topLeft(), at)) {
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // The whole viewport is repainted on every press, ticked or not.
    viewport()->update();
    QListView::mousePressEvent(event);
}

void PictureGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepted without the base class, so a double click neither activates nor edits a cell.
    event->accept();
}
