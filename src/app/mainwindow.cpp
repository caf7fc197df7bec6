/*
 * Assembles the desktop program in three stages: the constructor makes the layout, the host, the
 * run and tool commands and the menus from the menu table; initialise loads folders and settings
 * and makes the search and the crawl engine; createToolWindows docks the history tree, the picture
 * list and the picture viewer. Menu rows reach their handlers through m_menuCommands by name, and
 * each part binds its own rows. A PaneTracker reports the pane the user works in, and that pane
 * decides the Edit command states and what Delete removes. m_created is set only at the end of
 * initialise and gates pane changes and the close checks.
 */
#include "app/mainwindow.h"

#include "app/basketlink.h"
#include "app/dockwidths.h"
#include "app/exitsteps.h"
#include "app/mainlayout.h"
#include "app/menubuilder.h"
#include "app/runcommands.h"
#include "app/runnotices.h"
#include "app/statuspanelbar.h"
#include "app/toolcommands.h"
#include "app/viewtoggles.h"
#include "app/windowhost.h"
#include "crawl/crawlengine.h"
#include "platform/settingsstore.h"
#include "sites/gui/favouritecommands.h"
#include "sites/gui/sitecommands.h"
#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/gui/searchhistorywindow.h"
#include "update/gui/updatecommands.h"
#include "update/helppages.h"
#include "views/picturecommands.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"
#include "widgets/appicons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUrl>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // No show/hide menu of tool windows here either; the View menu has them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setWindowIcon(AppIcons::programIcon());
    // The layout comes first because buildCommands puts the tool bar buttons into
    // m_layout->toolBar(), and m_run and m_tools must exist before buildCommands binds their rows.
    m_layout = new MainLayout(*this);
    m_host = new WindowHost(*this);
    connect(m_host, &WindowHost::runEnded, this, &MainWindow::runEnded);
    m_notices = new RunNotices(*this);
    m_run = new RunCommands(*this);
    m_tools = new ToolCommands(*this);
    // Enter in the address box starts a run, and a click on the substrings mark opens its editor.
    connect(m_layout, &MainLayout::returnPressed, m_run, &RunCommands::startFromAddressBox);
    connect(m_layout, &MainLayout::substringsMarkClicked, m_tools, &ToolCommands::openSubstringsEditor);
    buildCommands();
    m_paneTracker = new PaneTracker(this, this);
    // Choices that arrive before initialise has finished are dropped by onPaneChosen, which checks
    // m_created.
    connect(m_paneTracker, &PaneTracker::chosen, this, &MainWindow::onPaneChosen);
}

// The unique_ptr members (engine, search, favourites) are destroyed after this body but before
// QWidget's destructor deletes the remaining children, so every child that refers to them is
// deleted here first.
MainWindow::~MainWindow()
{
    // Input may still arrive while the widgets go; the panes must not be
    // switched on a window that is half gone.
    delete m_paneTracker;
    m_paneTracker = nullptr;
    // With m_created false, onPaneChosen ignores any late pane change.
    m_created = false;
    // The basket and its Download dialogs go before the commands they follow.
    delete m_basketLink;
    m_basketLink = nullptr;
    // The history window holds a reference to the engine; it goes first.
    delete m_historyWindow;
    m_historyWindow = nullptr;
    // The picture list holds the open search, which goes before the children.
    delete m_pictureListWindow;
    m_pictureListWindow = nullptr;
}

void MainWindow::buildCommands()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The builder fills both m_commands (state groups) and m_menuCommands (command rows); it finds
    // each place by object name, so the names given to the bar and the tool bar must match the
    // places that the table's rows name.
    MenuBuilder builder(*this, m_commands, m_menuCommands);
    builder.addPlace(bar);
    builder.addPlace(m_layout->toolBar());
    builder.build(MenuTable::rows());

    // A missing name stops a debug build at the assert; in a release build the assert is gone and
    // the member is left null.
    const auto action = [&builder](const char *name) {
        QAction *a = builder.action(QString::fromLatin1(name));
        Q_ASSERT_X(a, "MainWindow::buildCommands", name);
        return a;
    };
    m_displayBasket = action("Displaybasket1");
    m_horizontal = action("Horizontal1");
    m_vertical = action("Vertical1");
    m_reload = action("Reload1");
    // Menus built from Menu and Popup rows are registered as places, so they are found here by
    // their object names.
    m_reloadMenu = builder.menu(QStringLiteral("Reload1Menu"));
    m_picturePopupMenu = builder.menu(QStringLiteral("PopupMenu2"));
    m_basketMenu = builder.menu(QStringLiteral("BasketMenu1"));
    // The builder is local and is destroyed when this method returns, so whatever ViewToggles
    // needs from it must be taken now.
    m_views = new ViewToggles(*this, builder);
    m_views->bindCommands(m_menuCommands);
    m_run->bindCommands(m_menuCommands);
    m_tools->bindCommands(m_menuCommands);
    bindOwnCommands();
}

void MainWindow::bindOwnCommands()
{
    // Both exit rows go through close(), so closeEvent's running check and question still apply.
    m_menuCommands.bind({"Exit1", "BasketExit1"}, [this] { close(); });
    m_menuCommands.bind({"Delete1", "Delete2"}, [this] { deleteCommand(); });
    // m_helpFile stays empty until initialise sets it.
    m_menuCommands.bind("Contents1", [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile)); });
}

Result MainWindow::initialise()
{
    m_settings.png = true;
    // On failure nothing below runs and m_created stays false, so closing the window then skips
    // the checks and the exit steps.
    if (Result built = WorkingFolders::build(m_folders); !built)
        return built;
    {
        // The store exists only inside this block.
        SettingsStore store;
        m_settings.loadSearchSettings(store, m_folders.working);
        m_settings.loadWindowSettings(store);
    }
    // The order is fixed by the constructors: the search needs the settings, folders, history and
    // host, and the engine needs the search. Being declared in the same order, the engine is
    // destroyed before the search.
    m_search = std::make_unique<CurrentSearch>(m_settings, m_folders, m_history, *m_host);
    m_engine = std::make_unique<CrawlEngine>(*m_search, *m_host);
    m_engine->setAddressHistory(&m_addressHistory);
    m_notices->follow(*m_engine);
    // From here on, every change to the address history refills the address box's list.
    connect(&m_addressHistory, &AddressHistory::changed, this,
            [this] { m_layout->showAddresses(m_addressHistory.addresses()); });

    m_exitWithoutAsking = false;
    m_views->tickAtStart();
    m_engine->setProgressOnStatusBar(true);
    m_search->setModified(false);
    m_displayBasket->setChecked(m_settings.bwindow);
    m_settings.optionsPage = 1;
    m_layout->status()->setPanelText(10, QString());
    m_favourites = std::make_unique<FavouriteCommands>(m_folders.favourites, this);
    // A chosen favourite writes its address into the address box through the host.
    m_favourites->bindCommands(m_menuCommands, *m_search,
                               [this](const QString &address) { m_host->setAddressText(address); });
    setUpSiteCommands();
    m_layout->layoutUrlBar();
    // The counters start from a default RunCounters.
    m_host->showCounters(countersText(RunCounters()));
    m_horizontal->setChecked(true);
    m_vertical->setChecked(false);
    m_host->setStatus(IconIdle, QStringLiteral("Finished"));
    m_host->setCaption(m_search->caption(false));
    // The site history loads only after setUpSiteCommands has made m_siteCommands.
    m_siteCommands->loadHistory();
    m_programFolder = programFolder(QCoreApplication::applicationFilePath());
    m_helpFile = helpPage(QStringLiteral("index.html"));
    m_update = new UpdateCommands(this, m_programFolder);
    m_update->bindCommands(m_menuCommands);
    connect(m_update, &UpdateCommands::sightfinderStarted, this, [this] {
        // Sightfinder takes over: the program ends without asking, unless a search runs.
        m_exitWithoutAsking = true;
        close();
    });
    // The connection to changed is made earlier, so if loading emits changed, the box shows the
    // loaded list.
    m_addressHistory.load(m_folders.sites + AddressHistory::fileName(), m_settings.urlhisnum);
    setInitialCommandStates();
    // Set last: from here the pane tracker's choices are acted on and closeEvent runs its checks
    // and the exit steps.
    m_created = true;
    return Result::success();
}

void MainWindow::setUpSiteCommands()
{
    m_siteCommands = new SiteCommands(m_folders.sites, this, this);
    m_siteCommands->setHistoryLimit(m_settings.sitehisnum);
    m_siteCommands->setReloadMenu(m_reload, m_reloadMenu);
    m_siteCommands->bindCommands(m_menuCommands);
    m_search->setSiteName(m_siteCommands->siteName());
    // A saved site clears the search's modified flag.
    connect(m_siteCommands, &SiteCommands::saved, this, [this] { m_search->setModified(false); });
    connect(m_siteCommands, &SiteCommands::renamed, this, [this](const QString &name) {
        m_search->setSiteName(name);
        // The caption is shown again with the new name; the argument is whether the search has a
        // node (node() not negative).
        m_search->showCaption(m_search->node() >= 0);
    });
}

void MainWindow::setInitialCommandStates()
{
    // Nothing is selected at start, so favourites, the selection group and Delete begin off.
    m_commands.set(CommandGroup::AddFavourite, false);
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, false);
    // The layout's state of the other groups.
    m_commands.set(CommandGroup::Run, true);
    m_commands.set(CommandGroup::Stop, false);
    m_commands.set(CommandGroup::Continue, false);
    m_commands.set(CommandGroup::BigPictures, false);
    m_commands.set(CommandGroup::Options, true);
    m_commands.set(CommandGroup::CompanionSearch, true);
    m_commands.set(CommandGroup::SiteCommands, true);
    // Reload starts disabled; m_siteCommands was handed this action in setUpSiteCommands.
    m_reload->setEnabled(false);
}

void MainWindow::createToolWindows()
{
    // The order matters: the picture list connects to the history tree and splits beside it, the
    // viewer splits beside the list, the pane tracker needs both panes, and the picture commands
    // need the list and the viewer.
    createHistoryWindow();
    createPictureList();
    m_paneTracker->setPanes(m_historyWindow, m_pictureListWindow);
    createPictureWindow();
    m_views->followToolWindows();
    m_dockWidths =
        new DockWidths(m_layout->dockArea(), {m_historyWindow, m_pictureListWindow, m_pictureWindow}, this);
    // Only the history and the list get their saved widths here; each createX method also resizes
    // its own dock with a default when the setting is not positive.
    m_dockWidths->setClientWidth(m_historyWindow, m_settings.twidth);
    m_dockWidths->setClientWidth(m_pictureListWindow, m_settings.lwidth);
    createPictureCommands();
    m_tools->createDialogs();
    // Last, once the settings it shows itself by are loaded.
    m_basketLink = new BasketLink(*this, m_basketMenu);
    m_basketLink->bindCommands(m_menuCommands, m_displayBasket);
}

void MainWindow::createHistoryWindow()
{
    QMainWindow *dockArea = m_layout->dockArea();
    m_historyWindow = new SearchHistoryWindow(m_history, *m_search, dockArea);
    m_historyWindow->setPopupMenu(m_picturePopupMenu);
    // The filter lets eventFilter catch the Delete key in the tree.
    m_historyWindow->tree()->installEventFilter(this);
    // The saved size is used only when both sides are positive; otherwise the window keeps its own
    // size.
    if (m_settings.twidth > 0 && m_settings.theight > 0)
        m_historyWindow->resize(m_settings.twidth, m_settings.theight);
    m_historyWindow->move(m_settings.tleft, m_settings.ttop);
    dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_historyWindow);
    // Example: a twidth of 0 gives the dock 220 pixels, a twidth of 300 gives 300.
    dockArea->resizeDocks({m_historyWindow}, {m_settings.twidth > 0 ? m_settings.twidth : 220},
                          Qt::Horizontal);
    // searchhisnum is passed to the load as the history's limit.
    m_historyWindow->loadHistory(m_folders.search + QStringLiteral("his.dat"), m_settings.searchhisnum);
    // A search whose program died in the middle of a run shows as stopped, so it can be continued.
    m_search->settleInterruptedRuns();
    m_historyWindow->tree()->expandAll();
    m_historyWindow->show();
}

void MainWindow::createPictureList()
{
    QMainWindow *dockArea = m_layout->dockArea();
    m_pictureListWindow = new PictureListWindow(*m_search, dockArea);
    m_pictureListWindow->setPopupMenu(m_picturePopupMenu);
    // Both lambdas ask m_views each time they run, so the list follows later toggles.
    m_pictureListWindow->setViewQueries([this] { return m_views->trackLatest(); },
                                        [this] { return m_views->picturePreview(); });
    connect(m_pictureListWindow, &PictureListWindow::displayRequested, this,
            &MainWindow::showPictureRequested);
    connect(m_pictureListWindow, &PictureListWindow::deleteRequested, this, &MainWindow::deleteKey);
    // With the list as the context object, Qt drops this connection when the list is destroyed.
    connect(m_historyWindow->tree(), &HistoryTreeView::pictureDroppedOnDeleted, m_pictureListWindow,
            [list = m_pictureListWindow](int row) { list->edits().deleteDroppedRow(row); });
    if (m_settings.lwidth > 0 && m_settings.lheight > 0)
        m_pictureListWindow->resize(m_settings.lwidth, m_settings.lheight);
    m_pictureListWindow->move(m_settings.lleft, m_settings.ltop);
    // Beside the history window, in the room the picture viewer leaves.
    dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_pictureListWindow);
    dockArea->splitDockWidget(m_historyWindow, m_pictureListWindow, Qt::Horizontal);
    // A lwidth of 0 or less gives the default of 420 pixels.
    dockArea->resizeDocks({m_pictureListWindow}, {m_settings.lwidth > 0 ? m_settings.lwidth : 420},
                          Qt::Horizontal);
    m_pictureListWindow->showThumbnails(m_views->thumbnailView());
    m_pictureListWindow->show();
}

void MainWindow::createPictureWindow()
{
    QMainWindow *dockArea = m_layout->dockArea();
    m_pictureWindow = new PictureWindow(dockArea);
    if (m_settings.pwidth > 0 && m_settings.pheight > 0)
        m_pictureWindow->resize(m_settings.pwidth, m_settings.pheight);
    m_pictureWindow->move(m_settings.pleft, m_settings.ptop);
    dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_pictureWindow);
    // Right of the picture list, which sits right of the history.
    dockArea->splitDockWidget(m_pictureListWindow, m_pictureWindow, Qt::Horizontal);
    // A pwidth of 0 or less gives the default of 320 pixels.
    dockArea->resizeDocks({m_pictureWindow}, {m_settings.pwidth > 0 ? m_settings.pwidth : 320},
                          Qt::Horizontal);
    m_pictureWindow->show();
}

void MainWindow::createPictureCommands()
{
    m_pictureCommands =
        new PictureCommands(*m_pictureListWindow, *m_pictureWindow, *m_search, m_folders.working, this);
    // The check reads m_activePane on each call, not once at creation.
    m_pictureCommands->setListActive([this] { return m_activePane == Pane::PictureList; });
    m_pictureCommands->bindCommands(m_menuCommands);
    connect(m_pictureListWindow, &PictureListWindow::fullScreenRequested, m_pictureCommands,
            &PictureCommands::openFullScreen);
}

void MainWindow::showPictureRequested(const QString &path)
{
    // Requests that arrive before createToolWindows has made the viewer are ignored.
    if (m_pictureWindow)
        m_pictureWindow->showPictureFile(path);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only a plain Delete in the history tree is caught; Shift+Delete and keys in other widgets
    // pass on unchanged.
    if (m_historyWindow && watched == m_historyWindow->tree() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        deleteKey();
        // Returning true keeps the tree from handling the key itself.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Command states by pane ----

void MainWindow::onPaneChosen(Pane pane)
{
    // Choices made before initialise has finished, or once the destructor has begun, change
    // nothing.
    if (!m_created)
        return;
    switch (pane) {
    case Pane::HistoryTree:
        historyActivated();
        break;
    case Pane::PictureList:
        // The picture list exists only after createToolWindows, so an early choice of it is
        // dropped.
        if (m_pictureListWindow)
            pictureListActivated();
        break;
    case Pane::MainWindow:
        mainWindowActivated();
        break;
    }
}

void MainWindow::refreshPaneCommands()
{
    // Only the picture list's command states depend on its mode, so the other panes need no
    // refresh.
    if (m_activePane == Pane::PictureList && m_pictureListWindow)
        pictureListActivated();
}

void MainWindow::historyActivated()
{
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, true);
    m_activePane = Pane::HistoryTree;
}

void MainWindow::mainWindowActivated()
{
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, false);
    m_activePane = Pane::MainWindow;
}

void MainWindow::pictureListActivated()
{
    m_activePane = Pane::PictureList;
    // Example: in check-box mode the selection commands go on and Delete goes off; in the plain
    // mode it is the other way round.
    const bool ticks = m_pictureListWindow->checkBoxMode();
    m_commands.setSelection(ticks);
    m_commands.set(CommandGroup::Delete, !ticks);
}

// ---- Delete ----

void MainWindow::deleteCommand()
{
    // There is no engine before initialise, and then there is nothing to delete.
    if (!m_engine)
        return;
    if (m_engine->isRunning()) {
        m_host->showWarning(QStringLiteral("Can not delete item when downloading!"));
        return;
    }
    // What goes is what the user last worked in, and the question names it.
    switch (m_activePane) {
    case Pane::PictureList:
        if (m_pictureListWindow)
            m_pictureListWindow->edits().deleteSelectedPictures();
        break;
    case Pane::HistoryTree:
        // A negative index means no node is selected, and then nothing is deleted.
        if (m_history.selected() >= 0)
            m_search->deleteSelected(false);
        break;
    case Pane::MainWindow:
        break;
    }
}

void MainWindow::deleteKey()
{
    // The key does what Edit > Delete would, and only when it is offered.
    if (m_commands.isOn(CommandGroup::Delete) || (m_engine && m_engine->isRunning()))
        deleteCommand();
}

// ---- The substrings mark and the settings ----

void MainWindow::refreshSubstringMark()
{
    // Example: any non-empty substrings text shows the set picture; an empty text shows the other
    // one.
    m_substringMark = !m_settings.substringsText.isEmpty();
    m_layout->setSubstringsMark(m_substringMark);
    // The basket link is made last in createToolWindows, so before that only the URL bar is
    // updated.
    if (m_basketLink)
        m_basketLink->setMarkShown(m_substringMark);
}

void MainWindow::saveWindowSettings()
{
    SettingsStore store;
    m_settings.saveWindowSettings(store);
}

// ---- Close ----

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Before initialise has finished (or after it has failed) the window closes at once, without
    // the question or the exit steps.
    if (!m_created) {
        event->accept();
        return;
    }
    // m_created being true means initialise has made the engine, so it is not null here.
    if (m_engine->isRunning()) {
        m_host->showWarning(QStringLiteral("Must stop the searching before exit."));
        event->ignore();
        return;
    }
    // A no to the question cancels the close; after Sightfinder starts, m_exitWithoutAsking skips
    // the question.
    if (!m_exitWithoutAsking && !m_host->askYesNo(QStringLiteral("Do you want to exit ?"))) {
        event->ignore();
        return;
    }
    // Both ways out keep the open search's changes.
    ExitSteps(*this).run();
    event->accept();
    // exited is emitted only after the exit steps have run and the event has been accepted.
    Q_EMIT exited();
}
