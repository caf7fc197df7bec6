#pragma once

#include <QDialog>

class FavouriteList;
class FavouriteStore;
class FavouriteTree;
class QPushButton;

// "Get from Favorites": picks a favourite whose address goes into the
// address box.
class GetFromFavouritesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetFromFavouritesDialog(const FavouriteStore &store, QWidget *parent = nullptr);

    FavouriteTree *tree() const { return m_folderTree; }
    FavouriteList *list() const { return m_favouriteList; }
    // The chosen favourite: its folder and caption.
    QString folder() const { return m_folder; }
    QString caption() const { return m_caption; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nodeSelected();

    FavouriteTree *m_folderTree = nullptr;
    FavouriteList *m_favouriteList = nullptr;
    QPushButton *m_okButton = nullptr;
    QString m_folder;
    QString m_caption;
};
