#pragma once

#include <QDialog>

class FavouriteStore;
class FavouriteTree;
class QLineEdit;

// "Add To Favorites": saves a search's start address as a favourite, under a
// name and in a folder the user picks.
class AddToFavouritesDialog : public QDialog
{
    Q_OBJECT
public:
    AddToFavouritesDialog(const FavouriteStore &store, const QString &searchName, const QString &address,
                          QWidget *parent = nullptr);

    FavouriteTree *tree() const { return m_treeView1; }
    QLineEdit *nameEdit() const { return m_edit1; }
    // The name the favourite was saved under, cleaned; empty until one is.
    QString savedName() const { return m_savedName; }

    void newFolder();
    void accept() override;

private:
    const FavouriteStore &m_store;
    QString m_address;
    QLineEdit *m_edit1 = nullptr;
    FavouriteTree *m_treeView1 = nullptr;
    QString m_savedName;
};
