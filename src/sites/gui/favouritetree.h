#pragma once

#include <QTreeWidget>

class FavouriteStore;

// The folder tree every favourites dialog shows: the root "Favorites" and the
// folders under it, read from the disk once per dialog. A node's folder is its
// path relative to the favourites folder ("" for the root). Folders are read a
// level ahead of the selection, so nodes with sub-folders show their expand
// button before they are opened.
class FavouriteTree : public QTreeWidget
{
    Q_OBJECT
public:
    static QString favouriteMimeType() { return QStringLiteral("application/x-snapdredge-favourite"); }

    FavouriteTree(const FavouriteStore &store, QWidget *parent = nullptr);

    // Adds the root, reads it and its children and expands it. Nothing is
    // selected.
    void build();
    QTreeWidgetItem *root() const { return topLevelItem(0); }
    // The folder of a node; the root's for none.
    QString folderOf(const QTreeWidgetItem *item) const;
    QString selectedFolder() const { return folderOf(currentItem()); }
    bool isRootSelected() const { return !currentItem() || currentItem() == root(); }

    // Reads the node's sub-folders unless it has children already.
    void populate(QTreeWidgetItem *item);
    // Reads the node, and its children unless one of them has children
    // already. True when the children were read.
    bool lookAhead(QTreeWidgetItem *item);
    QTreeWidgetItem *addFolder(QTreeWidgetItem *parent, const QString &name);
    // The child of `parent` with that name, exactly as written.
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &name) const;

    // Favourite rows dragged from a dialog's list can be dropped on a node.
    void setAcceptsFavourites(bool on);

Q_SIGNALS:
    // A favourite row from `fromFolder` was dropped on `target`.
    void favouriteDropped(const QString &fromFolder, const QString &caption, QTreeWidgetItem *target);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    const FavouriteStore &m_store;
    QIcon m_folderIcon;
};

// The favourite rows carried by a drag: the folder and the caption.
QMimeData *favouriteMimeData(const QString &folder, const QString &caption);
