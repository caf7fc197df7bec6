/*
 * Shows a modal dialog holding only a FavouriteTree and the Ok and Cancel buttons from
 * okCancelButtons. accept copies the tree's selected folder into m_folder before closing.
 */
#include "sites/gui/destinationdialog.h"

#include "sites/gui/favouritetree.h"
#include "widgets/okcancelbuttons.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

DestinationDialog::DestinationDialog(const FavouriteStore &store, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDestination"));
    setWindowTitle(QStringLiteral("Destination"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(300, 340);

    m_folderTree = new FavouriteTree(store, this);
    // lookAhead reads one level below the new current node, so its children show their expand
    // buttons.
    connect(m_folderTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { m_folderTree->lookAhead(item); });

    QDialogButtonBox *buttons = okCancelButtons(this, QStringLiteral("&Ok"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_folderTree, 1);
    layout->addWidget(buttons);
    m_folderTree->build();
}

void DestinationDialog::accept()
{
    // Read before the dialog closes, because the caller asks for folder() after exec returns. With
    // no current node, folderOf gives the root's empty path.
    m_folder = m_folderTree->selectedFolder();
    QDialog::accept();
}
