#pragma once

#include <QDialog>

#include <functional>

class FavouriteList;
class FavouriteStore;
class FavouriteTree;
class QPushButton;
class QTreeWidgetItem;

// "Organize": makes, moves and deletes favourites folders and deletes or
// moves favourites. Every change is made on the disk at once; OK and Cancel
// only close the window.
class OrganizeFavouritesDialog : public QDialog
{
    Q_OBJECT
public:
    // The side the user clicked last; it outlives the dialog.
    enum class Side { Neither, Tree, List };

    explicit OrganizeFavouritesDialog(const FavouriteStore &store, QWidget *parent = nullptr);

    FavouriteTree *tree() const { return m_folderTree; }
    FavouriteList *list() const { return m_favouriteList; }
    QPushButton *moveButton() const { return m_moveButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    static Side lastSide() { return s_lastSide; }

    void newFolder();
    void moveTo();
    void deleteSelected();
    // The destination the move asks for; a dialog unless a test sets another.
    void setDestinationChooser(std::function<bool(QString *)> chooser)
    {
        m_chooseDestination = std::move(chooser);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The buttons follow the selection, by mouse or keyboard, in either pane.
    void connectPanes();
    void nodeSelected();
    void treeClicked();
    void listClicked();
    void favouriteDropped(const QString &fromFolder, const QString &caption, QTreeWidgetItem *target);
    QTreeWidgetItem *nodeOf(const QString &folder) const;

    const FavouriteStore &m_store;
    FavouriteTree *m_folderTree = nullptr;
    FavouriteList *m_favouriteList = nullptr;
    QPushButton *m_moveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    std::function<bool(QString *)> m_chooseDestination;

    static Side s_lastSide;
};
