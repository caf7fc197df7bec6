/*
 * Shows a modal dialog with a name box filled with the search's name, a FavouriteTree of folders,
 * and Ok, Cancel and New buttons. On Ok it asks the store to save the address under the typed name
 * in the selected folder. Each change of the tree's current node calls lookAhead, so the level
 * below the chosen node is read from the disk. A successful save keeps the cleaned name for
 * savedName. A failure whose name cleans to empty keeps the dialog open; any other failure is
 * reported and the dialog still closes as accepted.
 */
#include "sites/gui/addtofavouritesdialog.h"

#include "sites/favouritestore.h"
#include "sites/gui/favouritemessages.h"
#include "sites/gui/favouritetree.h"
#include "sites/gui/newfolderdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddToFavouritesDialog::AddToFavouritesDialog(const FavouriteStore &store, const QString &searchName,
                                             const QString &address, QWidget *parent)
    : QDialog(parent), m_store(store), m_address(address)
{
    setObjectName(QStringLiteral("TAddToFavorite"));
    setWindowTitle(QStringLiteral("Add To Favorites"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(420, 360);

    m_nameEdit = new QLineEdit(searchName, this);
    m_nameEdit->setObjectName(QStringLiteral("Edit1"));
    auto *nameLabel = new QLabel(QStringLiteral("Name:"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setBuddy(m_nameEdit);
    auto *folderLabel = new QLabel(QStringLiteral("Create to:"), this);
    folderLabel->setObjectName(QStringLiteral("Label2"));
    m_folderTree = new FavouriteTree(store, this);
    folderLabel->setBuddy(m_folderTree);
    // Reads the node's sub-folders and its children's, so nodes with sub-folders show an expand
    // button before they are opened.
    connect(m_folderTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { m_folderTree->lookAhead(item); });

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto *newButton = new QPushButton(QStringLiteral("&New"), this);
    newButton->setObjectName(QStringLiteral("Button3"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(newButton, &QPushButton::clicked, this, &AddToFavouritesDialog::newFolder);

    auto *grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(folderLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_folderTree, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(newButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // build leaves nothing selected, so selectedFolder gives the root until the user picks a node.
    m_folderTree->build();
    // Selecting the prefilled name lets the first keystroke replace it.
    m_nameEdit->selectAll();
    m_nameEdit->setFocus();
}

void AddToFavouritesDialog::newFolder()
{
    askNewFolder(this, *m_folderTree, m_store);
}

void AddToFavouritesDialog::accept()
{
    // With no folder picked the favourite goes into the root "Favorites".
    const Result saved = m_store.saveFavourite(m_folderTree->selectedFolder(), m_nameEdit->text(), m_address);
    // Only this failure keeps the dialog open: a name that cleans to an empty text gets a warning
    // and the cursor back in the name box.
    if (!saved.ok && FavouriteStore::cleanedFavouriteName(m_nameEdit->text()).isEmpty()) {
        // Nothing to save under: the user types a name and tries again.
        favouriteWarning(this, saved.message);
        m_nameEdit->setFocus();
        return;
    }
    if (saved.ok)
        m_savedName = saved.value;
    else
        favouriteError(this, saved.message);
    // After any other failure the dialog closes accepted with m_savedName still empty, so a caller
    // that checks savedName sees nothing saved.
    QDialog::accept();
}
