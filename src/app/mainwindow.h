#pragma once

#include "app/commandstates.h"
#include "app/panetracker.h"
#include "platform/result.h"
#include "platform/workingfolders.h"
#include "settings/settings.h"
#include "sites/addresshistory.h"
#include "store/searchhistory.h"
#include "widgets/menucommands.h"

#include <QMainWindow>
#include <memory>

class BasketLink;
class CrawlEngine;
class CurrentSearch;
class DockWidths;
class FavouriteCommands;
class MainLayout;
class PictureCommands;
class PictureListWindow;
class PictureWindow;
class QAction;
class QMenu;
class RunCommands;
class RunNotices;
class SearchHistoryWindow;
class SiteCommands;
class ToolCommands;
class UpdateCommands;
class ViewToggles;
class WindowHost;

// The main window: menus, tool bar, URL bar, the dock area of the tool
// windows and the status bar. It holds what the desktop program is made of
// and puts it together; each part binds the menu rows of its own commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Where the Edit commands act: the pane the user last worked in.
    using Pane = ActivePane;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up steps: working folders, settings, the engine and the
    // initial state of every command. Returns false with the message when the
    // working folders cannot be made; nothing can be saved then.
    Result initialise();
    // The tool windows, in their order, once the main window is set up.
    void createToolWindows();

    QString helpFile() const { return m_helpFile; }

    Settings &settings() { return m_settings; }
    const WorkingFolders &folders() const { return m_folders; }
    SearchHistory &history() { return m_history; }
    AddressHistory &addressHistory() { return m_addressHistory; }
    SiteCommands *siteCommands() const { return m_siteCommands; }
    CrawlEngine *engine() const { return m_engine.get(); }
    CurrentSearch *search() const { return m_search.get(); }
    SearchHistoryWindow *historyWindow() const { return m_historyWindow; }
    PictureListWindow *pictureListWindow() const { return m_pictureListWindow; }
    PictureWindow *pictureWindow() const { return m_pictureWindow; }
    DockWidths *dockWidths() const { return m_dockWidths; }
    BasketLink *basketLink() const { return m_basketLink; }
    CommandStates &commands() { return m_commands; }
    MenuCommands &menuCommands() { return m_menuCommands; }
    MainLayout &mainLayout() const { return *m_layout; }
    WindowHost &host() const { return *m_host; }
    ViewToggles &views() const { return *m_views; }
    RunCommands &runCommands() const { return *m_run; }
    RunNotices &notices() const { return *m_notices; }
    ToolCommands &tools() const { return *m_tools; }

    Pane activePane() const { return m_activePane; }
    // The Edit commands follow the pane again (the picture list changed its
    // kind of search).
    void refreshPaneCommands();
    void setExitWithoutAsking(bool on) { m_exitWithoutAsking = on; }
    bool substringMarkShown() const { return m_substringMark; }
    // The substrings picture of the URL bar follows the substrings text.
    void refreshSubstringMark();
    void saveWindowSettings();

Q_SIGNALS:
    // The exit steps have run and the window has closed.
    void exited();
    void runEnded(bool stopped);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommands();
    void bindOwnCommands();
    void setUpSiteCommands();
    void setInitialCommandStates();
    void onPaneChosen(Pane pane);
    void historyActivated();
    void mainWindowActivated();
    void pictureListActivated();
    void createHistoryWindow();
    void createPictureList();
    void createPictureWindow();
    void createPictureCommands();
    void deleteCommand();
    // The Delete key in the history tree, the grid or the list.
    void deleteKey();
    void showPictureRequested(const QString &path);

    Settings m_settings;
    WorkingFolders m_folders;
    SearchHistory m_history;
    AddressHistory m_addressHistory;
    CommandStates m_commands;
    MenuCommands m_menuCommands;
    MainLayout *m_layout = nullptr;
    WindowHost *m_host = nullptr;
    ViewToggles *m_views = nullptr;
    RunCommands *m_run = nullptr;
    RunNotices *m_notices = nullptr;
    ToolCommands *m_tools = nullptr;
    SiteCommands *m_siteCommands = nullptr;
    std::unique_ptr<FavouriteCommands> m_favourites;
    std::unique_ptr<CurrentSearch> m_search;
    std::unique_ptr<CrawlEngine> m_engine;
    SearchHistoryWindow *m_historyWindow = nullptr;
    PictureListWindow *m_pictureListWindow = nullptr;
    PictureWindow *m_pictureWindow = nullptr;
    PictureCommands *m_pictureCommands = nullptr;
    BasketLink *m_basketLink = nullptr;
    UpdateCommands *m_update = nullptr;
    PaneTracker *m_paneTracker = nullptr;
    DockWidths *m_dockWidths = nullptr;

    QMenu *m_picturePopupMenu = nullptr;
    QMenu *m_basketMenu = nullptr;
    QAction *m_displayBasket = nullptr;
    QAction *m_horizontal = nullptr;
    QAction *m_vertical = nullptr;
    QAction *m_reload = nullptr;
    QMenu *m_reloadMenu = nullptr;

    Pane m_activePane = Pane::MainWindow;
    bool m_exitWithoutAsking = false;
    bool m_substringMark = false;
    bool m_created = false;
    QString m_programFolder;
    QString m_helpFile;
};
