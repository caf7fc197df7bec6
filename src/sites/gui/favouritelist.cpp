/*
 * Uses a one-column QTreeWidget as a list. showFolder replaces the rows with the store's favourite
 * captions for a folder and remembers that folder. A drag carries the remembered folder and the
 * selected caption through favouriteMimeData.
 */
#include "sites/gui/favouritelist.h"

#include "sites/favouritestore.h"
#include "sites/gui/favouritetree.h"

#include <QDrag>
#include <QStyle>

FavouriteList::FavouriteList(const FavouriteStore &store, int nameWidth, QWidget *parent)
    : QTreeWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("ListView1"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Name")});
    setColumnWidth(0, nameWidth);
    setRootIsDecorated(false);
    // Single selection, so selectedCaption's first selected item is the only one.
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_icon = QIcon::fromTheme(QStringLiteral("text-html"), style()->standardIcon(QStyle::SP_FileLinkIcon));
}

void FavouriteList::showFolder(const QString &folder)
{
    m_folder = folder;
    // clear deletes the old rows, so pointers to them are no longer valid.
    clear();
    const QStringList captions = m_store.favourites(folder);
    for (const QString &caption : captions) {
        auto *item = new QTreeWidgetItem(this, {caption});
        item->setIcon(0, m_icon);
    }
}

QString FavouriteList::selectedCaption() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void FavouriteList::startDrag(Qt::DropActions supportedActions)
{
    // Whatever actions the view offers, the drag offers only a copy.
    Q_UNUSED(supportedActions);
    const QString caption = selectedCaption();
    // With no row selected, no drag starts.
    if (caption.isEmpty())
        return;
    // The drag is parented to the list, and exec returns only when the drop ends.
    auto *drag = new QDrag(this);
    drag->setMimeData(favouriteMimeData(m_folder, caption));
    drag->setPixmap(m_icon.pixmap(16));
    // The dialog moves the file and removes the row when the drop succeeds.
    drag->exec(Qt::CopyAction);
}
