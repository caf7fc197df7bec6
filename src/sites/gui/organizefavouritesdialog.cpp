/*
 * Shows the favourites folders as a tree beside a list of the favourites in the current folder,
 * and every action goes to the store at once. Selecting a node fills the list. A click or keyboard
 * move in either pane records that pane in the static s_lastSide and sets Move and Delete to
 * match. Delete and Move to then act on the side clicked last, and New makes a folder under the
 * current node. A favourite dragged from the list onto a node is moved there. After each change
 * the tree or list is edited in place rather than rebuilt.
 */
#include "sites/gui/organizefavouritesdialog.h"

#include "sites/favouritestore.h"
#include "sites/gui/destinationdialog.h"
#include "sites/gui/favouritelist.h"
#include "sites/gui/favouritemessages.h"
#include "sites/gui/favouritetree.h"
#include "sites/gui/newfolderdialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Neither until a pane is clicked. The constructor does not reset it, so a new dialog starts with
// the side of the one before.
OrganizeFavouritesDialog::Side OrganizeFavouritesDialog::s_lastSide = OrganizeFavouritesDialog::Side::Neither;

OrganizeFavouritesDialog::OrganizeFavouritesDialog(const FavouriteStore &store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TFavorite"));
    setWindowTitle(QStringLiteral("Organize"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(560, 380);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(
        QIcon::fromTheme(QStringLiteral("bookmarks"), style()->standardIcon(QStyle::SP_DirHomeIcon))
            .pixmap(32));
    auto *explanation = new QLabel(
        QStringLiteral("Favorite Manager for your creating, deleting the path or file of favorite."), this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setWordWrap(true);

    m_folderTree = new FavouriteTree(store, this);
    m_folderTree->setAcceptsFavourites(true);
    // Dragging goes from the list to the tree only: the list starts drags and the tree accepts
    // favourites.
    m_favouriteList = new FavouriteList(store, 200, this);
    m_favouriteList->setDragEnabled(true);

    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so Enter does not press whichever of these buttons has focus.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *ok = button("Button1", "&Ok");
    QPushButton *cancel = button("Button2", "&Cancel");
    QPushButton *newButton = button("Button3", "&New");
    m_moveButton = button("Button4", "&Move to ");
    m_deleteButton = button("Button5", "&Delete");
    // Both stay off until a pane is clicked; after that, treeClicked and listClicked decide them.
    m_moveButton->setEnabled(false);
    m_deleteButton->setEnabled(false);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(newButton, &QPushButton::clicked, this, &OrganizeFavouritesDialog::newFolder);
    connect(m_moveButton, &QPushButton::clicked, this, &OrganizeFavouritesDialog::moveTo);
    connect(m_deleteButton, &QPushButton::clicked, this, &OrganizeFavouritesDialog::deleteSelected);
    connectPanes();

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(explanation, 1);
    auto *panes = new QHBoxLayout;
    panes->addWidget(m_folderTree, 1);
    panes->addWidget(m_favouriteList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(m_moveButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    // The default chooser runs a DestinationDialog and writes its folder only on accept; false
    // means the move was cancelled.
    m_chooseDestination = [this](QString *folder) {
        DestinationDialog dialog(m_store, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *folder = dialog.folder();
        return true;
    };

    // The tree is built after connectPanes, so selecting the root here already runs nodeSelected
    // and fills the list with the root's favourites.
    m_folderTree->build();
    m_folderTree->setCurrentItem(m_folderTree->root());
}

void OrganizeFavouritesDialog::connectPanes()
{
    connect(m_folderTree, &QTreeWidget::currentItemChanged, this, &OrganizeFavouritesDialog::nodeSelected);
    connect(m_folderTree, &FavouriteTree::favouriteDropped, this,
            &OrganizeFavouritesDialog::favouriteDropped);
    // Keyboard moves count as clicks, so the buttons follow them too.
    connect(m_folderTree, &QTreeWidget::currentItemChanged, this, [this] {
        // This runs only when the tree has focus, so a current item set from code without focus
        // leaves s_lastSide and the buttons alone.
        if (m_folderTree->hasFocus())
            treeClicked();
    });
    connect(m_favouriteList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_favouriteList->hasFocus())
            listClicked();
    });
    // The filter sits on the viewports, where the rows' mouse events arrive, so a click counts
    // even when it does not change the selection.
    m_folderTree->viewport()->installEventFilter(this);
    m_favouriteList->viewport()->installEventFilter(this);
}

bool OrganizeFavouritesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_folderTree->viewport())
            treeClicked();
        else if (watched == m_favouriteList->viewport())
            listClicked();
    }
    // The release is only noted here; it still goes on through the base filter, so the views get
    // their clicks.
    return QDialog::eventFilter(watched, event);
}

void OrganizeFavouritesDialog::nodeSelected()
{
    QTreeWidgetItem *node = m_folderTree->currentItem();
    m_favouriteList->showFolder(m_folderTree->folderOf(node));
    m_folderTree->lookAhead(node);
}

void OrganizeFavouritesDialog::treeClicked()
{
    s_lastSide = Side::Tree;
    // The root can be neither moved nor deleted, so both buttons go off while it is current.
    const bool root = m_folderTree->isRootSelected();
    m_moveButton->setEnabled(!root);
    m_deleteButton->setEnabled(!root);
}

void OrganizeFavouritesDialog::listClicked()
{
    s_lastSide = Side::List;
    // Move to stays off for the list, whose favourites are moved by dragging them onto a node.
    // Delete needs a selected row with a caption.
    m_moveButton->setEnabled(false);
    m_deleteButton->setEnabled(!m_favouriteList->selectedCaption().isEmpty());
}

void OrganizeFavouritesDialog::newFolder()
{
    askNewFolder(this, *m_folderTree, m_store);
}

void OrganizeFavouritesDialog::deleteSelected()
{
    // Deleting asks nothing, and a failure is passed over.
    if (s_lastSide == Side::List) {
        const QString caption = m_favouriteList->selectedCaption();
        if (caption.isEmpty())
            return;
        m_store.deleteFavourite(m_favouriteList->folder(), caption);
        delete m_favouriteList->selectedItems().value(0);
        // Delete stays on only if another row has become selected.
        m_deleteButton->setEnabled(!m_favouriteList->selectedCaption().isEmpty());
    } else if (s_lastSide == Side::Tree) {
        QTreeWidgetItem *node = m_folderTree->currentItem();
        if (!node || node == m_folderTree->root())
            return;
        // The tree row goes only when the store has deleted the folder. treeClicked then sets the
        // buttons for whichever node is current afterwards.
        if (m_store.deleteFolder(m_folderTree->folderOf(node)).ok)
            delete node;
        treeClicked();
    }
}

void OrganizeFavouritesDialog::moveTo()
{
    QString destination;
    if (!m_chooseDestination(&destination))
        return;
    QTreeWidgetItem *node = m_folderTree->currentItem();
    const QString folder = m_folderTree->folderOf(node);
    if (s_lastSide != Side::Tree) {
        if (folder == destination)
            favouriteWarning(this, m_store.folderPath(destination) + QStringLiteral(" are same!"));
        return;
    }
    if (!node || node == m_folderTree->root())
        return;
    // This is worked out before the move. A folder moved into the parent it already has still
    // calls the store, but the tree needs no change.
    const bool alreadyThere = node->parent() && m_folderTree->folderOf(node->parent()) == destination;
    const Result moved = m_store.moveFolder(folder, destination);
    if (!moved.ok) {
        favouriteWarning(this, moved.message);
        return;
    }
    if (alreadyThere)
        return;
    const QString name = node->text(0);
    // The old row goes with its children, and treeClicked updates the buttons for the node that is
    // current now.
    delete node;
    treeClicked();
    // A destination already read shows the folder at once; one not read yet
    // reads it from the disk when it is opened.
    QTreeWidgetItem *target = nodeOf(destination);
    // The name check keeps a row that already shows this name from being doubled.
    if (target && target->childCount() > 0 && !m_folderTree->child(target, name))
        m_folderTree->addFolder(target, name);
}

void OrganizeFavouritesDialog::favouriteDropped(const QString &fromFolder, const QString &caption,
                                                QTreeWidgetItem *target)
{
    const Result moved = m_store.moveFavourite(fromFolder, caption, m_folderTree->folderOf(target));
    if (!moved.ok) {
        // An empty message is a failure with nothing to tell.
        if (!moved.message.isEmpty())
            favouriteWarning(this, moved.message);
        return;
    }
    // The list shows another folder, so none of its rows is the moved favourite.
    if (fromFolder != m_favouriteList->folder())
        return;
    // Every row with exactly that caption goes.
    const QList<QTreeWidgetItem *> rows = m_favouriteList->findItems(caption, Qt::MatchExactly);
    for (QTreeWidgetItem *row : rows)
        delete row;
}

// Walks from the root one path part at a time: "a/b" is the child b of the root's child a. An
// empty path gives the root, and a part with no row gives null, so only rows the tree already has
// are found.
QTreeWidgetItem *OrganizeFavouritesDialog::nodeOf(const QString &folder) const
{
    QTreeWidgetItem *node = m_folderTree->root();
    if (folder.isEmpty())
        return node;
    const QStringList parts = folder.split(u'/');
    for (const QString &part : parts) {
        node = m_folderTree->child(node, part);
        if (!node)
            return nullptr;
    }
    return node;
}
