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

    FavouriteTree *tree() const { return m_treeView1; }
    FavouriteList *list() const { return m_listView1; }
    // The chosen favourite: its folder and caption.
    QString folder() const { return m_folder; }
    QString caption() const { return m_caption; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nodeSelected();

    FavouriteTree *m_treeView1 = nullptr;
    FavouriteList *m_listView1 = nullptr;
    QPushButton *m_button1 = nullptr;
    QString m_folder;
    QString m_caption;
};
