/*
 * Binds menu and tool-button names to the actions on the open search's pictures. It reads the list
 * window for the selection and paths, and the search for its state and failures. Each action does
 * nothing, or warns, when no search, picture or row is there to act on. Select and Unselect also
 * depend on the predicate given to setListActive.
 */
#include "views/picturecommands.h"

#include "store/currentsearch.h"
#include "store/searchdatabase.h"
#include "views/failuresdialog.h"
#include "views/fullscreenviewer.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"
#include "views/wallpaper.h"
#include "widgets/menucommands.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

PictureCommands::PictureCommands(PictureListWindow &list, PictureWindow &picture, CurrentSearch &search,
                                 const QString &workingFolder, QWidget *window)
    : QObject(window), m_list(list), m_picture(picture), m_search(search), m_workingFolder(workingFolder),
      m_window(window)
{
}

void PictureCommands::bindCommands(MenuCommands &commands)
{
    bindTicks(commands);
    commands.bind("Notsaved1", [this] { showFailures(); });
    commands.bind("Folder1", [this] { openPictureFolder(); });
    // One binding may carry several names, such as a menu item and its tool button, for the same
    // action.
    commands.bind({"Bestfit1", "ToolButton2"}, [this] { m_picture.fitPicture(); });
    commands.bind({"Fullscreen1", "ToolButton9"}, [this] { openFullScreen(); });
    // "0", "1" and "2" are passed on to Wallpaper::apply; "clean" never reaches it and is handled
    // in setWallpaper as clearing.
    commands.bind("Centered1", [this] { setWallpaper(QStringLiteral("0")); });
    commands.bind("Titled1", [this] { setWallpaper(QStringLiteral("1")); });
    commands.bind("Arrange1", [this] { setWallpaper(QStringLiteral("2")); });
    commands.bind("Clear1", [this] { setWallpaper(QStringLiteral("clean")); });
}

void PictureCommands::bindTicks(MenuCommands &commands)
{
    const auto tickSelected = [this](bool ticked) {
        // The predicate is asked at each use; with none set, Select and Unselect do nothing, while
        // the select-all commands below act regardless.
        if (m_listActive && m_listActive())
            m_list.edits().tickSelected(ticked);
    };
    commands.bind({"Select1", "Select2"}, [tickSelected] { tickSelected(true); });
    commands.bind({"Unselect1", "Unselect2"}, [tickSelected] { tickSelected(false); });
    commands.bind({"Selectallthumbnails1", "Selectall1"}, [this] { m_list.edits().tickAll(true); });
    commands.bind({"Unselectallthumbnails1", "Unselectall1"}, [this] { m_list.edits().tickAll(false); });
    commands.bind({"Selectallthumbnailsatsamewebdirectory1", "Selectallthumbnailsatsamewebdirectory2"},
                  [this] { m_list.edits().tickSameWebDirectory(true); });
    commands.bind({"Unselectallthumbnailsatsamewebdirectory1", "Unselectallthumbnailsatsamewebdirectory2"},
                  [this] { m_list.edits().tickSameWebDirectory(false); });
}

void PictureCommands::showFailures()
{
    // A negative node is taken as no search being open, so there are no failures to list.
    if (m_search.node() < 0) {
        programMessage(m_window, QMessageBox::Warning,
                       QStringLiteral("Open a search first: its addresses not saved are listed."));
        return;
    }
    // The dialog is modal and lives only for this call.
    FailuresDialog dialog(m_search.state().name, m_search.database().failures(), m_window);
    dialog.exec();
}

void PictureCommands::openPictureFolder()
{
    const QString folder = m_list.selectedPictureFolder();
    // An empty or vanished folder is ignored without a message.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void PictureCommands::openFullScreen()
{
    const QStringList paths = m_list.pagePicturePaths();
    const int index = m_list.selectedIndex();
    // The selected index is -1 when nothing is selected; it is also checked against the page's
    // path count before the viewer gets it.
    if (index < 0 || index >= paths.size())
        return;
    FullScreenViewer viewer(paths, index, m_window);
    viewer.exec();
}

void PictureCommands::setWallpaper(const QString &style)
{
    // An empty list skips every style, clearing included.
    if (m_list.rowCount() == 0)
        return;
    const bool clear = style == u"clean";
    Result done;
    if (clear) {
        done.ok = Wallpaper::clear();
    } else {
        // apply runs synchronously on the GUI thread, so the wait cursor covers it and is restored
        // right after, whatever the result.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = Wallpaper::apply(m_list.selectedPicturePath(), style, m_workingFolder);
        QApplication::restoreOverrideCursor();
    }
    // On success the desktop is refreshed; a failure is reported only for style "1" with a
    // message, and every other failure passes silently.
    if (done)
        Wallpaper::refreshDesktop();
    else if (style == u"1" && !done.message.isEmpty())
        programMessage(m_window, QMessageBox::Critical, done.message);
}
