#pragma once

#include "sites/favouritestore.h"

#include <QString>
#include <functional>
#include <optional>

class CurrentSearch;
class MenuCommands;
class QWidget;

// The Favorites menu's three commands, each a modal dialog over the
// favourites folder.
class FavouriteCommands
{
public:
    FavouriteCommands(const QString &favouritesFolder, QWidget *window);

    // Add takes the open search's start address, and its name becomes the
    // search's; Get from favorites hands the address to `putAddress`.
    void bindCommands(MenuCommands &commands, CurrentSearch &search,
                      std::function<void(const QString &)> putAddress);

    // Add To Favorites for a search; the cleaned name it was saved under.
    std::optional<QString> add(const QString &searchName, const QString &startAddress) const;
    void organize() const;
    // Get from Favorites; the chosen favourite's address. A file that cannot
    // be read is reported and gives nothing.
    std::optional<QString> chooseAddress() const;

private:
    FavouriteStore m_store;
    QWidget *m_window = nullptr;
};
