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

    FavouriteTree *tree() const { return m_folderTree; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    // The name the favourite was saved under, cleaned; empty until one is.
    QString savedName() const { return m_savedName; }

    void newFolder();
    void accept() override;

private:
    const FavouriteStore &m_store;
    QString m_address;
    QLineEdit *m_nameEdit = nullptr;
    FavouriteTree *m_folderTree = nullptr;
    QString m_savedName;
};
