#pragma once

#include <QDialog>

class FavouriteStore;
class FavouriteTree;
class QLineEdit;

// "New Path": the name of a new favourites folder. OK with a name a folder
// cannot have warns and stays open.
class NewFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewFolderDialog(QWidget *parent = nullptr);

    QString name() const { return m_name; }

    void done(int result) override;

private:
    QLineEdit *m_nameEdit = nullptr;
    QString m_name;
};

// "&New" of Add To Favorites and Organize: asks for a name and makes that
// folder under the selected node (the root when none is). True when a folder
// was made.
bool askNewFolder(QWidget *parent, FavouriteTree &tree, const FavouriteStore &store);
