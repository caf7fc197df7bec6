/*
 * Runs the Organize dialog: the folder tree on the left and, on the right, the favourites of the
 * tree's current node. Move to and Delete act on the pane clicked last, which is kept in the
 * static s_lastSide. A click on the tree enables both buttons for any node but the root; a click
 * on the list enables only Delete, and only while a row is selected. Dropping a list row on a tree
 * node moves the favourite through the store and removes its row. m_chooseDestination runs the
 * destination dialog for Move to.
 */
#include "sites/gui/favorite.h"

#include "sites/favouritestore.h"
#include "sites/gui/destination.h"
#include "sites/gui/favouritelist.h"
#include "sites/gui/favouritemessages.h"
#include "sites/gui/favouritetree.h"
#include "sites/gui/newpath.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Static, so every instance of the dialog shares it and it keeps its value from one dialog to the
// next.
TFavorite::Side TFavorite::s_lastSide = TFavorite::Side::Neither;

TFavorite::TFavorite(const FavouriteStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TFavorite"));
    setWindowTitle(QStringLiteral("Organize"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(560, 380);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(
        QIcon::fromTheme(QStringLiteral("bookmarks"), style()->standardIcon(QStyle::SP_DirHomeIcon))
            .pixmap(32));
    auto *label1 = new QLabel(
        QStringLiteral("Favorite Manager for your creating, deleting the path or file of favorite."), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);

    m_treeView1 = new FavouriteTree(store, this);
    // Only the tree takes drops and only the list starts drags, so favourites always move from
    // list to tree.
    m_treeView1->setAcceptsFavourites(true);
    m_listView1 = new FavouriteList(store, 200, this);
    m_listView1->setDragEnabled(true);

    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, a button that takes focus does not become the one Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *ok = button("Button1", "&Ok");
    QPushButton *cancel = button("Button2", "&Cancel");
    QPushButton *newButton = button("Button3", "&New");
    m_button4 = button("Button4", "&Move to ");
    m_button5 = button("Button5", "&Delete");
    // Both stay disabled until a click on a pane decides what they apply to.
    m_button4->setEnabled(false);
    m_button5->setEnabled(false);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(newButton, &QPushButton::clicked, this, &TFavorite::newFolder);
    connect(m_button4, &QPushButton::clicked, this, &TFavorite::moveTo);
    connect(m_button5, &QPushButton::clicked, this, &TFavorite::deleteSelected);
    connect(m_treeView1, &QTreeWidget::currentItemChanged, this, &TFavorite::nodeSelected);
    connect(m_treeView1, &FavouriteTree::favouriteDropped, this, &TFavorite::favouriteDropped);
    // Keyboard moves count as clicks, so the buttons follow them too.
    connect(m_treeView1, &QTreeWidget::currentItemChanged, this, [this] {
        // The focus check keeps changes made in code, such as setCurrentItem in the constructor,
        // from counting as clicks.
        if (m_treeView1->hasFocus())
            treeClicked();
    });
    connect(m_listView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_listView1->hasFocus())
            listClicked();
    });
    // Mouse releases on the viewports count as clicks even when the selection does not change.
    m_treeView1->viewport()->installEventFilter(this);
    m_listView1->viewport()->installEventFilter(this);

    auto *top = new QHBoxLayout;
    top->addWidget(image1);
    top->addWidget(label1, 1);
    auto *panes = new QHBoxLayout;
    panes->addWidget(m_treeView1, 1);
    panes->addWidget(m_listView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(m_button4);
    buttons->addWidget(m_button5);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    // Returns false when the user cancels; otherwise writes the chosen folder into `folder`.
    m_chooseDestination = [this](QString *folder) {
        TDestination dialog(m_store, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *folder = dialog.folder();
        return true;
    };

    m_treeView1->build();
    // Making the root current fires nodeSelected, which lists the root's favourites.
    m_treeView1->setCurrentItem(m_treeView1->root());
}

bool TFavorite::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_treeView1->viewport())
            treeClicked();
        else if (watched == m_listView1->viewport())
            listClicked();
    }
    // The base filter still runs, so the views get every event.
    return QDialog::eventFilter(watched, event);
}

void TFavorite::nodeSelected()
{
    QTreeWidgetItem *node = m_treeView1->currentItem();
    m_listView1->showFolder(m_treeView1->folderOf(node));
    m_treeView1->lookAhead(node);
}

void TFavorite::treeClicked()
{
    s_lastSide = Side::Tree;
    // isRootSelected is also true when no node is current.
    const bool root = m_treeView1->isRootSelected();
    m_button4->setEnabled(!root);
    m_button5->setEnabled(!root);
}

void TFavorite::listClicked()
{
    s_lastSide = Side::List;
    // Only folders can be moved, so a list click always disables Move to.
    m_button4->setEnabled(false);
    m_button5->setEnabled(!m_listView1->selectedCaption().isEmpty());
}

void TFavorite::newFolder()
{
    askNewFolder(this, *m_treeView1, m_store);
}

void TFavorite::deleteSelected()
{
    // Deleting asks nothing, and a failure is passed over.
    if (s_lastSide == Side::List) {
        const QString caption = m_listView1->selectedCaption();
        if (caption.isEmpty())
            return;
        m_store.deleteFavourite(m_listView1->folder(), caption);
        // selectedCaption is not empty, so a selected row exists. Deleting the item removes its
        // row whether or not the store deleted the file.
        delete m_listView1->selectedItems().value(0);
        m_button5->setEnabled(!m_listView1->selectedCaption().isEmpty());
    } else if (s_lastSide == Side::Tree) {
        QTreeWidgetItem *node = m_treeView1->currentItem();
        if (!node || node == m_treeView1->root())
            return;
        // The node goes only when the store deleted the folder. treeClicked then resets the
        // buttons for whichever node is now current.
        if (m_store.deleteFolder(m_treeView1->folderOf(node)).ok)
            delete node;
        treeClicked();
    }
}

void TFavorite::moveTo()
{
    QString destination;
    // The destination is asked for before anything else is checked, so Cancel leaves everything
    // unchanged.
    if (!m_chooseDestination(&destination))
        return;
    QTreeWidgetItem *node = m_treeView1->currentItem();
    const QString folder = m_treeView1->folderOf(node);
    // When the last click was not on the tree, nothing is moved.
    if (s_lastSide != Side::Tree) {
        if (folder == destination)
            favouriteWarning(this, m_store.folderPath(destination) + QStringLiteral(" are same!"));
        return;
    }
    if (!node || node == m_treeView1->root())
        return;
    // Checked before the move. For example, node "a/b" with destination "a" is already there, so
    // the store is still called but the tree is left as it is.
    const bool alreadyThere = node->parent() && m_treeView1->folderOf(node->parent()) == destination;
    const Result moved = m_store.moveFolder(folder, destination);
    if (!moved.ok) {
        favouriteWarning(this, moved.message);
        return;
    }
    if (alreadyThere)
        return;
    // The name is taken before the node is freed.
    const QString name = node->text(0);
    delete node;
    treeClicked();
    // A destination already read shows the folder at once; one not read yet
    // reads it from the disk when it is opened.
    QTreeWidgetItem *target = nodeOf(destination);
    // nodeOf gives null for a destination whose nodes have not been read. A target with no
    // children is left for populate to read later, and the child check avoids a second node with
    // the same name.
    if (target && target->childCount() > 0 && !m_treeView1->child(target, name))
        m_treeView1->addFolder(target, name);
}

void TFavorite::favouriteDropped(const QString &fromFolder, const QString &caption, QTreeWidgetItem *target)
{
    // A failure with an empty message passes silently.
    const Result moved = m_store.moveFavourite(fromFolder, caption, m_treeView1->folderOf(target));
    if (!moved.ok) {
        if (!moved.message.isEmpty())
            favouriteWarning(this, moved.message);
        return;
    }
    // Rows are removed only when the list still shows the folder the favourite came from. Every
    // row whose caption matches exactly is removed.
    if (fromFolder != m_listView1->folder())
        return;
    const QList<QTreeWidgetItem *> rows = m_listView1->findItems(caption, Qt::MatchExactly);
    for (QTreeWidgetItem *row : rows)
        delete row;
}

// Walks the path one part at a time from the root. For example, "a/b" is the root's child "a",
// then that node's child "b". Gives null as soon as a part has no node yet, and the root for an
// empty path.
QTreeWidgetItem *TFavorite::nodeOf(const QString &folder) const
{
    QTreeWidgetItem *node = m_treeView1->root();
    if (folder.isEmpty())
        return node;
    const QStringList parts = folder.split(u'/');
    for (const QString &part : parts) {
        node = m_treeView1->child(node, part);
        if (!node)
            return nullptr;
    }
    return node;
}
