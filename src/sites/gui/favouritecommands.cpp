/*
 * Owns a FavouriteStore over the favourites folder and binds three menu command names to lambdas.
 * Each lambda opens a modal dialog parented to m_window that shares the store. Add and Get from
 * favorites pass their results back to the search state and to putAddress.
 */
#include "sites/gui/favouritecommands.h"

#include "sites/gui/addtofavouritesdialog.h"
#include "sites/gui/favouritemessages.h"
#include "sites/gui/getfromfavouritesdialog.h"
#include "sites/gui/organizefavouritesdialog.h"
#include "store/currentsearch.h"
#include "widgets/menucommands.h"

FavouriteCommands::FavouriteCommands(const QString &favouritesFolder, QWidget *window)
    : m_store(favouritesFolder), m_window(window)
{
}

void FavouriteCommands::bindCommands(MenuCommands &commands, CurrentSearch &search,
                                     std::function<void(const QString &)> putAddress)
{
    // `search` is captured by reference, so it must outlive the bound commands. Its state is read
    // when the command runs, not when it is bound.
    commands.bind("Add1", [this, &search] {
        OpenSearchState &state = search.state();
        // The favourite's name becomes the search's name, as the user typed it.
        if (const auto name = add(state.name, state.startAddress))
            state.name = *name;
    });
    commands.bind("Organize1", [this] { organize(); });
    commands.bind("Getfromfavorites1", [this, putAddress = std::move(putAddress)] {
        if (const auto address = chooseAddress())
            putAddress(*address);
    });
}

std::optional<QString> FavouriteCommands::add(const QString &searchName, const QString &startAddress) const
{
    AddToFavouritesDialog dialog(m_store, searchName, startAddress, m_window);
    // An accepted dialog whose save failed has an empty savedName, so the search keeps its old
    // name.
    if (dialog.exec() != QDialog::Accepted || dialog.savedName().isEmpty())
        return std::nullopt;
    return dialog.savedName();
}

void FavouriteCommands::organize() const
{
    OrganizeFavouritesDialog dialog(m_store, m_window);
    dialog.exec();
}

std::optional<QString> FavouriteCommands::chooseAddress() const
{
    GetFromFavouritesDialog dialog(m_store, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog gives only a folder and a caption. The address is read from the store afterwards,
    // and read.value holds it.
    const Result read = m_store.readFavourite(dialog.folder(), dialog.caption());
    if (!read.ok) {
        favouriteError(m_window, read.message);
        return std::nullopt;
    }
    return read.value;
}
