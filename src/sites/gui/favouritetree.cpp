/*
 * Shows favourites folders as tree nodes, each holding its path relative to the favourites folder
 * under FolderRole. Nodes are read from the store lazily by populate and lookAhead. A favourite
 * dragged onto a node is decoded from a UTF-8 "folder, line feed, caption" payload and reported
 * through favouriteDropped, and the view itself moves nothing.
 */
#include "sites/gui/favouritetree.h"

#include "sites/favouritestore.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QStyle>

namespace {

// Holds the node's relative path, "" for the root.
constexpr int FolderRole = Qt::UserRole + 1;

// The drag's data: the folder, a line feed, the caption.
bool readFavouriteDrag(const QMimeData *data, QString *folder, QString *caption)
{
    if (!data || !data->hasFormat(FavouriteTree::favouriteMimeType()))
        return false;
    const QString text = QString::fromUtf8(data->data(FavouriteTree::favouriteMimeType()));
    // Splits at the first line feed. For example, "a/b\nNews" gives folder "a/b" and caption
    // "News", and "\nNews" gives the root.
    const qsizetype cut = text.indexOf(u'\n');
    if (cut < 0)
        return false;
    *folder = text.left(cut);
    *caption = text.mid(cut + 1);
    // An empty folder is the root and is accepted; an empty caption is not.
    return !caption->isEmpty();
}

} // namespace

QMimeData *favouriteMimeData(const QString &folder, const QString &caption)
{
    // Ownership passes to the QDrag that takes it through setMimeData.
    auto *data = new QMimeData;
    data->setData(FavouriteTree::favouriteMimeType(), (folder + u'\n' + caption).toUtf8());
    return data;
}

FavouriteTree::FavouriteTree(const FavouriteStore &store, QWidget *parent)
    : QTreeWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A closed folder, and the open one while selected.
    m_folderIcon =
        QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open =
        QIcon::fromTheme(QStringLiteral("folder-open"), style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Adds the open-folder icon for the Selected mode at each size the theme has, or at 16 pixels
    // when it lists none.
    for (const QSize &size : open.availableSizes())
        m_folderIcon.addPixmap(open.pixmap(size), QIcon::Selected);
    if (open.availableSizes().isEmpty())
        m_folderIcon.addPixmap(open.pixmap(16), QIcon::Selected);
}

void FavouriteTree::build()
{
    clear();
    auto *top = new QTreeWidgetItem(this, {QStringLiteral("Favorites")});
    top->setIcon(0, m_folderIcon);
    top->setData(0, FolderRole, QString());
    lookAhead(top);
    top->setExpanded(true);
    // Nothing is current or selected afterwards; callers that want the root make it current
    // themselves.
    setCurrentItem(nullptr);
    clearSelection();
}

QString FavouriteTree::folderOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, FolderRole).toString() : QString();
}

QTreeWidgetItem *FavouriteTree::addFolder(QTreeWidgetItem *parent, const QString &name)
{
    auto *item = new QTreeWidgetItem(parent, {name});
    item->setIcon(0, m_folderIcon);
    const QString parentFolder = folderOf(parent);
    // For example, parent "a" and name "b" give "a/b", and the root's child "b" gives "b".
    item->setData(0, FolderRole, parentFolder.isEmpty() ? name : parentFolder + u'/' + name);
    return item;
}

QTreeWidgetItem *FavouriteTree::child(QTreeWidgetItem *parent, const QString &name) const
{
    // A null parent gives null. Names match exactly, case included.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    }
    return nullptr;
}

void FavouriteTree::populate(QTreeWidgetItem *item)
{
    // Any child counts as already read, so a folder with no sub-folders is read from the store
    // again each time.
    if (!item || item->childCount() > 0)
        return;
    const QStringList names = m_store.subFolders(folderOf(item));
    for (const QString &name : names)
        addFolder(item, name);
}

// If any child already has children, the level below is taken as read and false is returned.
// Otherwise every child is populated. True is also returned when the node has no children.
bool FavouriteTree::lookAhead(QTreeWidgetItem *item)
{
    if (!item)
        return false;
    populate(item);
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->childCount() > 0)
            return false;
    }
    for (int i = 0; i < item->childCount(); ++i)
        populate(item->child(i));
    return true;
}

void FavouriteTree::setAcceptsFavourites(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DropOnly : QAbstractItemView::NoDragDrop);
}

void FavouriteTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(favouriteMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavouriteTree::dragMoveEvent(QDragMoveEvent *event)
{
    // The drag is accepted only over a node, so a drop always lands on one.
    if (event->mimeData()->hasFormat(favouriteMimeType()) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavouriteTree::dropEvent(QDropEvent *event)
{
    QString folder;
    QString caption;
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (!target || !readFavouriteDrag(event->mimeData(), &folder, &caption)) {
        event->ignore();
        return;
    }
    // The row is moved by the dialog, not by the view.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT favouriteDropped(folder, caption, target);
}
