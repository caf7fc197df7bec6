#pragma once

#include <QDialog>

class FavouriteStore;
class FavouriteTree;

// "Destination": the favourites folder a folder is moved into.
class DestinationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DestinationDialog(const FavouriteStore &store, QWidget *parent = nullptr);

    // The chosen folder; the root while no node is selected.
    QString folder() const { return m_folder; }

    void accept() override;

private:
    FavouriteTree *m_folderTree = nullptr;
    QString m_folder;
};
