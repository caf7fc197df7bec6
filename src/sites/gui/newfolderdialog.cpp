/*
 * Asks for the name of a new favourites folder and makes that folder both in the store and in the
 * tree. NewFolderDialog checks the name when OK is pressed and keeps it only then. askNewFolder
 * runs the dialog, picks the parent node and refuses a name that node already shows. It adds the
 * tree row only after the store has made the folder.
 */
#include "sites/gui/newfolderdialog.h"

#include "sites/favouritestore.h"
#include "sites/gui/favouritemessages.h"
#include "sites/gui/favouritetree.h"
#include "widgets/okcancelbuttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

NewFolderDialog::NewFolderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tnewpath"));
    setWindowTitle(QStringLiteral("New Path"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("Edit1"));
    m_nameEdit->setMinimumWidth(240);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Path Name:"), m_nameEdit);

    QDialogButtonBox *buttons = okCancelButtons(this, QStringLiteral("&OK"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Every close passes through here. On accept, an invalid name warns, puts the focus back in the
// edit and returns without calling QDialog::done, so the dialog stays open. Cancel closes at once
// and leaves name() empty.
void NewFolderDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const QString problem = FavouriteStore::folderNameProblem(m_nameEdit->text());
        if (!problem.isEmpty()) {
            favouriteWarning(this, problem);
            m_nameEdit->setFocus();
            return;
        }
        m_name = m_nameEdit->text();
    }
    QDialog::done(result);
}

bool askNewFolder(QWidget *parent, FavouriteTree &tree, const FavouriteStore &store)
{
    NewFolderDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QTreeWidgetItem *node = tree.currentItem() ? tree.currentItem() : tree.root();
    // A node not read yet would stay without its other folders once it has a child.
    tree.populate(node);
    const QString name = dialog.name();
    // The duplicate check uses the rows the tree shows, which populate has just filled, and is
    // made before the store is asked.
    if (tree.child(node, name)) {
        favouriteWarning(parent, name + QStringLiteral(" has existed!"));
        return false;
    }
    const Result made = store.newFolder(tree.folderOf(node), name);
    if (!made.ok) {
        // A folder that could not be made is passed over in silence.
        if (!made.message.isEmpty())
            favouriteWarning(parent, made.message);
        return false;
    }
    // The row is added only after the store has made the folder, so a failed make leaves the tree
    // as it was.
    tree.addFolder(node, name);
    node->setExpanded(true);
    return true;
}
