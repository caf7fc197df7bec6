#pragma once

#include <QTreeWidget>

class FavouriteStore;

// The favourites of one folder, one row each, captioned by the file name
// without ".url". Rows can be dragged onto a FavouriteTree when allowed.
class FavouriteList : public QTreeWidget
{
    Q_OBJECT
public:
    FavouriteList(const FavouriteStore &store, int nameWidth, QWidget *parent = nullptr);

    // Lists the favourites of `folder`.
    void showFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // The selected row's caption, or an empty text.
    QString selectedCaption() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    const FavouriteStore &m_store;
    QString m_folder;
    QIcon m_icon;
};
