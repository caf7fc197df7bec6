/*
 * Runs the Get from Favorites dialog: the folder tree on the left and the current node's
 * favourites on the right. Ok is enabled only while a list row is selected. Ok or a double click
 * on a row accepts and records the list's folder and the row's caption; the caller then reads the
 * favourite's address.
 */
#include "sites/gui/getfromfavouritesdialog.h"

#include "sites/gui/favouritelist.h"
#include "sites/gui/favouritetree.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GetFromFavouritesDialog::GetFromFavouritesDialog(const FavouriteStore &store, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGeturlform"));
    setWindowTitle(QStringLiteral("Get from Favorites"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(460, 340);

    auto *label =
        new QLabel(QStringLiteral("Double click the name of the favorite you want or click button Ok"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_folderTree = new FavouriteTree(store, this);
    // 150 is the name column's width.
    m_favouriteList = new FavouriteList(store, 150, this);
    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("Button1"));
    // Stays disabled until a favourite row is selected.
    m_okButton->setEnabled(false);
    m_okButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));

    connect(m_folderTree, &QTreeWidget::currentItemChanged, this, &GetFromFavouritesDialog::nodeSelected);
    connect(m_favouriteList, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_okButton->setEnabled(!m_favouriteList->selectedCaption().isEmpty()); });
    connect(m_favouriteList, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click accepts only when a row is selected.
        if (!m_favouriteList->selectedCaption().isEmpty())
            accept();
    });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_folderTree->viewport()->installEventFilter(this);
    m_favouriteList->viewport()->installEventFilter(this);

    auto *panes = new QHBoxLayout;
    panes->addWidget(m_folderTree, 1);
    panes->addWidget(m_favouriteList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    m_folderTree->build();
    // Making the root current lists the root's favourites when the dialog opens.
    m_folderTree->setCurrentItem(m_folderTree->root());
}

void GetFromFavouritesDialog::nodeSelected()
{
    QTreeWidgetItem *node = m_folderTree->currentItem();
    m_favouriteList->showFolder(m_folderTree->folderOf(node));
    // Ok is disabled only when lookAhead reports that it read the node's children.
    if (m_folderTree->lookAhead(node))
        m_okButton->setEnabled(false);
}

bool GetFromFavouritesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the tree leaves no favourite chosen; one on the list
    // chooses the selected row.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_folderTree->viewport())
            m_okButton->setEnabled(false);
        else if (watched == m_favouriteList->viewport())
            m_okButton->setEnabled(!m_favouriteList->selectedCaption().isEmpty());
    }
    // The base filter still runs, so the views get every event.
    return QDialog::eventFilter(watched, event);
}

void GetFromFavouritesDialog::accept()
{
    m_caption = m_favouriteList->selectedCaption();
    // With no row chosen, the dialog stays open.
    if (m_caption.isEmpty())
        return;
    // The folder comes from the list, so it is the one the chosen row was read from even if the
    // tree's current node has changed.
    m_folder = m_favouriteList->folder();
    QDialog::accept();
}
