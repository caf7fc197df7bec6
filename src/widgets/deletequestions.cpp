/*
 * Asks before a search or pictures are deleted, using message boxes titled with the product label
 * and named "MessageBox". askToDeleteSearch offers two or three answers, depending on whether the
 * search has pictures, and maps the button pressed to a SearchDeletion. askToDeletePictures words
 * its question for one picture or many and returns true only for Yes.
 */
#include "widgets/deletequestions.h"

#include "widgets/messagebox.h"

#include <QAbstractButton>

SearchDeletion askToDeleteSearch(QWidget *parent, const QString &name, int pictures, bool picturesToo)
{
    QMessageBox box(QMessageBox::Question, CurrentSearch::productLabel(), QString(), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // With no pictures there is nothing to keep or remove, so only delete or cancel is offered,
    // and delete comes back as KeepPictures.
    if (pictures <= 0) {
        box.setText(QStringLiteral("Delete the search \"%1\"? It has no pictures.").arg(name));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Delete the search"));
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? SearchDeletion::KeepPictures : SearchDeletion::Cancel;
    }
    // For example 3 pictures gives "its 3 pictures", used in both the question and the Yes
    // button's caption.
    const QString count =
        pictures == 1 ? QStringLiteral("its picture") : QStringLiteral("its %1 pictures").arg(pictures);
    box.setText(QStringLiteral("Delete the search \"%1\" and %2?").arg(name, count));
    box.setInformativeText(QStringLiteral("Deleted pictures are removed from the disk."));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Delete the search and %1").arg(count));
    box.button(QMessageBox::No)->setText(QStringLiteral("Delete the search, &keep the pictures"));
    // Return does what the Options dialog says deleting a search does.
    box.setDefaultButton(picturesToo ? QMessageBox::Yes : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SearchDeletion::WithPictures;
    case QMessageBox::No:
        return SearchDeletion::KeepPictures;
    // Cancel falls here, as does any other result exec() returns.
    default:
        return SearchDeletion::Cancel;
    }
}

bool askToDeletePictures(QWidget *parent, const QString &firstName, int count)
{
    const QString text =
        count == 1
            ? QStringLiteral("Delete the picture %1?\nIts file is removed from the disk.").arg(firstName)
            : QStringLiteral("Delete the %1 selected pictures?\nTheir files are removed from the disk.")
                  .arg(count);
    return programMessage(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Yes) == QMessageBox::Yes;
}
