#include "app/mainwindow.h"

#include "app/appicons.h"
#include "app/basketlink.h"
#include "app/deletequestions.h"
#include "app/dockwidths.h"
#include "app/menubuilder.h"
#include "app/messagebox.h"
#include "app/slotgauge.h"
#include "app/statuspanelbar.h"
#include "app/wallpaper.h"
#include "crawl/crawlengine.h"
#include "html/addressrules.h"
#include "platform/settingsstore.h"
#include "settings/gui/optionsdialog.h"
#include "settings/gui/searchoptiondialog.h"
#include "settings/gui/substringsdialog.h"
#include "sites/gui/favouritecommands.h"
#include "sites/gui/sitecommands.h"
#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/gui/searchhistorywindow.h"
#include "update/gui/updatecommands.h"
#include "update/helppages.h"
#include "views/failuresdialog.h"
#include "views/fullscreenviewer.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int ToolBarPanelHeight = 44;
constexpr int UrlBarPanelHeight = 25;

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // No show/hide menu of tool windows here either; the View menu has them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setWindowIcon(AppIcons::programIcon());
    buildLayout();
    buildCommands();
    m_paneTracker = new PaneTracker(this, this);
    connect(m_paneTracker, &PaneTracker::chosen, this, &MainWindow::onPaneChosen);
}

MainWindow::~MainWindow()
{
    // Input may still arrive while the widgets go; the panes must not be
    // switched on a window that is half gone.
    delete m_paneTracker;
    m_paneTracker = nullptr;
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

void MainWindow::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBarPanel = new QWidget(central);
    m_toolBarPanel->setObjectName(QStringLiteral("Panel2"));
    m_toolBarPanel->setFixedHeight(ToolBarPanelHeight);
    auto *toolRow = new QHBoxLayout(m_toolBarPanel);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(m_toolBarPanel);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    toolRow->addWidget(m_toolBar);

    m_urlBarPanel = new QFrame(central);
    m_urlBarPanel->setObjectName(QStringLiteral("Panel4"));
    m_urlBarPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *urlRow = new QHBoxLayout(m_urlBarPanel);
    urlRow->setContentsMargins(1, 1, 1, 1);
    urlRow->setSpacing(0);
    m_addressPanel = new QWidget(m_urlBarPanel);
    m_addressPanel->setObjectName(QStringLiteral("Panel8"));
    m_urlLabel = new QLabel(QStringLiteral("URL:"), m_addressPanel);
    m_urlLabel->setObjectName(QStringLiteral("Label1"));
    m_addressBox = new QComboBox(m_addressPanel);
    m_addressBox->setObjectName(QStringLiteral("ComboBox1"));
    m_addressBox->setEditable(true);
    m_addressBox->setMaxVisibleItems(12);
    // The address history fills the list; typing never adds to it.
    m_addressBox->setInsertPolicy(QComboBox::NoInsert);
    // Paths on most servers are case-sensitive: a stored address differing
    // only in letter case must not be completed into, nor swapped in when
    // the box is left or Return pressed (the box matches by its completer).
    m_addressBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(m_addressBox->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::startFromAddressBox);
    m_addressBox->setToolTip(QStringLiteral("The URL of the website you want to access"));
    m_addressPanel->installEventFilter(this);
    urlRow->addWidget(m_addressPanel, 1);

    m_substringsPanel = new QWidget(m_urlBarPanel);
    m_substringsPanel->setObjectName(QStringLiteral("Panel9"));
    m_substringsPanel->setFixedWidth(58);
    auto *markRow = new QHBoxLayout(m_substringsPanel);
    markRow->setContentsMargins(0, 0, 0, 0);
    m_substringsMarkLabel = new QLabel(m_substringsPanel);
    m_substringsMarkLabel->setObjectName(QStringLiteral("Image4"));
    m_substringsMarkLabel->setAlignment(Qt::AlignCenter);
    m_substringsMarkLabel->setCursor(Qt::PointingHandCursor);
    m_substringsMarkLabel->setToolTip(QStringLiteral("Set the sub strings"));
    m_substringsMarkLabel->installEventFilter(this);
    markRow->addWidget(m_substringsMarkLabel);
    urlRow->addWidget(m_substringsPanel);
    // The address box must fit whatever the style makes of it.
    m_urlBarPanel->setFixedHeight(std::max(UrlBarPanelHeight, m_addressBox->sizeHint().height() + 4));
    m_substringsSetPixmap = AppIcons::ours(QStringLiteral("substrings-set")).pixmap(QSize(32, 20));
    m_noSubstringsPixmap = AppIcons::ours(QStringLiteral("substrings-none")).pixmap(QSize(32, 20));
    m_substringsMarkLabel->setPixmap(m_noSubstringsPixmap);

    // The tool windows dock here: an inner main window is Qt's dock site.
    m_dockArea = new QMainWindow(central);
    m_dockArea->setObjectName(QStringLiteral("Panel5"));
    // Qt's own show/hide menu of the tool windows would go round the View
    // menu's ticks.
    m_dockArea->setContextMenuPolicy(Qt::PreventContextMenu);
    m_dockArea->setWindowFlags(Qt::Widget);
    m_dockArea->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                               QMainWindow::AllowTabbedDocks);
    // The centre takes no room: the tool windows share the whole area (the
    // picture window takes what the history and the list leave).
    auto *dockCentre = new QWidget(m_dockArea);
    dockCentre->setObjectName(QStringLiteral("DockCentre"));
    dockCentre->setMaximumWidth(0);
    m_dockArea->setCentralWidget(dockCentre);

    column->addWidget(m_toolBarPanel);
    column->addWidget(m_urlBarPanel);
    column->addWidget(m_dockArea, 1);
    setCentralWidget(central);

    m_status = new StatusPanelBar(this);
    setStatusBar(m_status);
}

void MainWindow::buildCommands()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    MenuBuilder builder(*this, m_commands);
    builder.addPlace(bar);
    builder.addPlace(m_toolBar);
    builder.build(MenuTable::rows());

    const auto action = [&builder](const char *name) {
        QAction *a = builder.action(QString::fromLatin1(name));
        Q_ASSERT_X(a, "MainWindow::buildCommands", name);
        return a;
    };
    m_standardButtons = action("Standardbuttons1");
    m_urlBar = action("URLbar1");
    m_statusBarEntry = action("Statusbar2");
    m_progressEntry = action("Progressonstatusbar1");
    m_pictureEntry = action("Picture1");
    m_historyEntry = action("Mysearchhistory1");
    m_whenDownloading = action("Whendownloading1");
    m_trackEntry = action("Trackthelatestpicture1");
    m_displayBasket = action("Displaybasket1");
    m_thumbsEntry = action("Thumbs1");
    m_listEntry = action("List1");
    m_horizontal = action("Horizontal1");
    m_vertical = action("Vertical1");
    m_reload = action("Reload1");
    m_reloadMenu = builder.menu(QStringLiteral("Reload1Menu"));
    m_picturePopupMenu = builder.menu(QStringLiteral("PopupMenu2"));
    m_basketMenu = builder.menu(QStringLiteral("BasketMenu1"));
    m_basketDisplayEntry = action("BasketDisplaybasketwindow1");
    m_thumbsButton = builder.button(QStringLiteral("ToolButton16"));
    m_listButton = builder.button(QStringLiteral("ToolButton17"));
}

Result MainWindow::initialise()
{
    m_settings.png = true;
    if (Result built = WorkingFolders::build(m_folders); !built)
        return built;
    {
        SettingsStore store;
        m_settings.loadSearchSettings(store, m_folders.working);
        m_settings.loadWindowSettings(store);
    }
    m_search = std::make_unique<CurrentSearch>(m_settings, m_folders, m_history, *this);
    m_engine = std::make_unique<CrawlEngine>(*m_search, *this);
    m_engine->setAddressHistory(&m_addressHistory);
    connect(&m_addressHistory, &AddressHistory::changed, this, &MainWindow::showAddressHistory);

    m_exitWithoutAsking = false;
    m_progressEntry->setChecked(true);
    m_engine->setProgressOnStatusBar(true);
    m_search->setModified(false);
    m_displayBasket->setChecked(m_settings.bwindow);
    m_settings.optionsPage = 1;
    m_status->setPanelText(10, QString());
    m_favourites = std::make_unique<FavouriteCommands>(m_folders.favourites, this);
    m_siteCommands = new SiteCommands(m_folders.sites, this, this);
    m_siteCommands->setHistoryLimit(m_settings.sitehisnum);
    m_siteCommands->setReloadMenu(m_reload, m_reloadMenu);
    m_search->setSiteName(m_siteCommands->siteName());
    connect(m_siteCommands, &SiteCommands::saved, this, [this] { m_search->setModified(false); });
    connect(m_siteCommands, &SiteCommands::renamed, this, [this](const QString &name) {
        m_search->setSiteName(name);
        m_search->showCaption(m_search->node() >= 0);
    });
    m_whenDownloading->setChecked(true);
    m_standardButtons->setChecked(true);
    m_urlBar->setChecked(true);
    m_statusBarEntry->setChecked(true);
    layoutUrlBar();
    showCounters(countersText(RunCounters()));
    m_horizontal->setChecked(true);
    m_vertical->setChecked(false);
    m_commands.set(CommandGroup::Delete, false);
    setStatus(IconIdle, QStringLiteral("Finished"));
    setCaption(m_search->caption(false));
    m_siteCommands->loadHistory();
    m_commands.set(CommandGroup::AddFavourite, false);
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, false);
    m_trackEntry->setChecked(true);
    m_programFolder = programFolder(QCoreApplication::applicationFilePath());
    m_pictureEntry->setChecked(true);
    m_helpFile = helpPage(QStringLiteral("index.html"));
    m_update = new UpdateCommands(this, m_programFolder);
    m_addressHistory.load(m_folders.sites + AddressHistory::fileName(), m_settings.urlhisnum);

    // The layout's state of the other groups.
    m_commands.set(CommandGroup::Run, true);
    m_commands.set(CommandGroup::Stop, false);
    m_commands.set(CommandGroup::Continue, false);
    m_commands.set(CommandGroup::BigPictures, false);
    m_commands.set(CommandGroup::Options, true);
    m_commands.set(CommandGroup::CompanionSearch, true);
    m_commands.set(CommandGroup::SiteCommands, true);
    m_reload->setEnabled(false);
    m_created = true;
    return Result::success();
}

void MainWindow::createToolWindows()
{
    m_historyWindow = new SearchHistoryWindow(m_history, *m_search, m_dockArea);
    m_historyWindow->setPopupMenu(m_picturePopupMenu);
    m_historyWindow->tree()->installEventFilter(this);
    connect(m_historyWindow, &SearchHistoryWindow::closedByUser, this,
            [this] { m_historyEntry->setChecked(false); });
    if (m_settings.twidth > 0 && m_settings.theight > 0)
        m_historyWindow->resize(m_settings.twidth, m_settings.theight);
    m_historyWindow->move(m_settings.tleft, m_settings.ttop);
    m_dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_historyWindow);
    m_dockArea->resizeDocks({m_historyWindow}, {m_settings.twidth > 0 ? m_settings.twidth : 220},
                            Qt::Horizontal);
    m_historyWindow->loadHistory(m_folders.search + QStringLiteral("his.dat"), m_settings.searchhisnum);
    // A search whose program died in the middle of a run shows as stopped, so it can be continued.
    m_search->settleInterruptedRuns();
    m_historyWindow->tree()->expandAll();
    m_historyWindow->show();
    createPictureList();
    m_paneTracker->setPanes(m_historyWindow, m_pictureListWindow);
    createPictureWindow();
    m_dockWidths = new DockWidths(m_dockArea, {m_historyWindow, m_pictureListWindow, m_pictureWindow}, this);
    m_dockWidths->setClientWidth(m_historyWindow, m_settings.twidth);
    m_dockWidths->setClientWidth(m_pictureListWindow, m_settings.lwidth);
    createDialogs();
    // Last, once the settings it shows itself by are loaded.
    m_basketLink = new BasketLink(*this, m_basketMenu);
}

QRect MainWindow::freeToolBarRoom() const
{
    if (!m_toolBarPanel->isVisible())
        return {};
    int used = 0;
    for (QAction *action : m_toolBar->actions()) {
        if (const QWidget *w = m_toolBar->widgetForAction(action); w && w->isVisible())
            used = std::max(used, m_toolBar->mapTo(m_toolBarPanel, w->geometry().topRight()).x() + 1);
    }
    const QRect room(QPoint(used, 0), QPoint(m_toolBarPanel->width() - 1, m_toolBarPanel->height() - 1));
    return QRect(m_toolBarPanel->mapToGlobal(room.topLeft()), room.size());
}

void MainWindow::layoutUrlBar()
{
    const int labelWidth = m_urlLabel->sizeHint().width();
    const int h = m_addressPanel->height();
    m_urlLabel->setGeometry(4, 0, labelWidth, h);
    const int comboHeight = std::min(h, m_addressBox->sizeHint().height());
    m_addressBox->setGeometry(4 + labelWidth + 4, (h - comboHeight) / 2,
                              std::max(0, m_addressPanel->width() - labelWidth - 50), comboHeight);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addressPanel && event->type() == QEvent::Resize)
        layoutUrlBar();
    if (m_historyWindow && watched == m_historyWindow->tree() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        deleteKey();
        return true;
    }
    if (watched == m_substringsMarkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openSubstringsEditor();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Command states by pane ----

void MainWindow::onPaneChosen(Pane pane)
{
    if (!m_created)
        return;
    switch (pane) {
    case Pane::HistoryTree:
        historyActivated();
        break;
    case Pane::PictureList:
        if (m_pictureListWindow)
            pictureListActivated();
        break;
    case Pane::MainWindow:
        mainWindowActivated();
        break;
    }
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

// ---- Commands ----

void MainWindow::startFromAddressBox()
{
    // Return starts what the start button did last, once nothing runs.
    if (!m_commands.isOn(CommandGroup::Run))
        return;
    if (m_lastStartThumbnails)
        getThumbnails();
    else
        getAnyPicture();
}

void MainWindow::getAnyPicture()
{
    if (!m_engine)
        return;
    m_lastStartThumbnails = false;
    if (askBeforeDownload())
        m_engine->getAnyPicture(m_addressBox->currentText());
    else
        // Get any picture keeps the typed address before it asks, so a
        // cancelled Options dialog keeps it too.
        m_addressHistory.remember(withoutUserInfo(m_addressBox->currentText().trimmed()),
                                  m_settings.urlhisnum);
}

void MainWindow::getThumbnails()
{
    if (!m_engine)
        return;
    m_lastStartThumbnails = true;
    if (askBeforeDownload())
        m_engine->getThumbnails(m_addressBox->currentText());
}

void MainWindow::getBigPictures()
{
    if (m_engine)
        m_engine->getBigPictures(m_addressBox->currentText());
}

void MainWindow::stopRun()
{
    if (m_engine)
        m_engine->stop();
}

void MainWindow::continueRun()
{
    // Continue resumes the search selected in the history, and only a search.
    if (m_engine && m_history.selected() >= 0)
        m_engine->continueRun();
}

void MainWindow::deleteCommand()
{
    if (!m_engine)
        return;
    if (m_engine->isRunning()) {
        showWarning(QStringLiteral("Can not delete item when downloading!"));
        return;
    }
    // What goes is what the user last worked in, and the question names it.
    switch (m_activePane) {
    case Pane::PictureList:
        if (m_pictureListWindow)
            m_pictureListWindow->deleteSelectedPictures();
        break;
    case Pane::HistoryTree:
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

void MainWindow::togglePanel(QWidget *panel, int &rememberedHeight, QAction *entry)
{
    if (!panel->isHidden() && panel->height() != 0) {
        rememberedHeight = panel->height();
        panel->hide();
        entry->setChecked(false);
    } else {
        if (rememberedHeight > 0)
            panel->setFixedHeight(rememberedHeight);
        panel->show();
        entry->setChecked(true);
    }
}

void MainWindow::toggleStandardButtons()
{
    togglePanel(m_toolBarPanel, m_toolBarPanelHeight, m_standardButtons);
}

void MainWindow::toggleUrlBar()
{
    togglePanel(m_urlBarPanel, m_urlBarPanelHeight, m_urlBar);
}

void MainWindow::toggleStatusBar()
{
    togglePanel(m_status, m_statusHeight, m_statusBarEntry);
}

void MainWindow::toggleProgressOnStatusBar()
{
    if (m_engine)
        m_engine->setProgressOnStatusBar(progressOnStatusBar());
}

void MainWindow::togglePictureWindow()
{
    if (!m_pictureWindow) {
        m_whenDownloading->setChecked(m_pictureEntry->isChecked());
        return;
    }
    // The window's own state decides; the tick has flipped already and follows it.
    if (!m_pictureWindow->isHidden()) {
        m_pictureWindow->setShownFlag(false);
        m_whenDownloading->setChecked(false);
        m_pictureEntry->setChecked(false);
        m_pictureWindow->close();
        return;
    }
    m_pictureWindow->setShownFlag(true);
    m_whenDownloading->setChecked(true);
    m_pictureEntry->setChecked(true);
    if (!m_pictureWindow->isFloating() && m_dockArea->dockWidgetArea(m_pictureWindow) == Qt::NoDockWidgetArea)
        m_dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_pictureWindow);
    m_pictureWindow->show();
    const QString path = selectedPicturePath();
    if (!path.isEmpty())
        m_pictureWindow->showPictureFile(path);
}

void MainWindow::toggleHistoryWindow()
{
    if (!m_historyWindow)
        return;
    if (!m_historyWindow->isHidden()) {
        // The window may refuse (a search runs); the tick follows what happened.
        if (!m_historyWindow->close())
            m_historyEntry->setChecked(true);
        return;
    }
    m_historyWindow->setShownFlag(true);
    m_historyEntry->setChecked(true);
    m_historyWindow->rebuild();
    if (!m_historyWindow->isFloating() && m_dockArea->dockWidgetArea(m_historyWindow) == Qt::NoDockWidgetArea)
        m_dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_historyWindow);
    m_historyWindow->show();
}

void MainWindow::toggleDisplayBasket()
{
    // The check mark has already flipped; the basket and its own entry follow it.
    m_settings.bwindow = m_displayBasket->isChecked();
    m_basketDisplayEntry->setChecked(m_settings.bwindow);
    if (m_basketLink)
        m_basketLink->setBasketShown(m_settings.bwindow);
    saveWindowSettings();
}

void MainWindow::toggleBasketWindow()
{
    // The basket's own entry runs the View menu's toggle, so both ticks agree.
    m_displayBasket->trigger();
}

void MainWindow::openPictureFolder()
{
    const QString folder = selectedPictureFolder();
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool MainWindow::trackLatest() const
{
    return m_trackEntry->isChecked();
}

bool MainWindow::picturePreview() const
{
    return m_whenDownloading->isChecked();
}

bool MainWindow::pictureWindowShown() const
{
    return m_pictureEntry->isChecked();
}

bool MainWindow::progressOnStatusBar() const
{
    return m_progressEntry->isChecked();
}

bool MainWindow::thumbnailView() const
{
    return m_thumbsEntry->isChecked();
}

void MainWindow::setViewStyle(bool thumbnails)
{
    m_thumbsButton->setChecked(thumbnails);
    m_listButton->setChecked(!thumbnails);
    m_thumbsEntry->setChecked(thumbnails);
    m_listEntry->setChecked(!thumbnails);
    if (m_pictureListWindow)
        m_pictureListWindow->showThumbnails(thumbnails);
}

void MainWindow::showThumbs()
{
    m_settings.a1 = true;
    setViewStyle(true);
    saveWindowSettings();
}

void MainWindow::showList()
{
    m_settings.a1 = false;
    setViewStyle(false);
    saveWindowSettings();
}

void MainWindow::setWallpaper(const QString &style)
{
    if (pictureListRowCount() == 0)
        return;
    const bool clear = style == u"clean";
    Result done;
    if (clear) {
        done.ok = Wallpaper::clear();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = Wallpaper::apply(selectedPicturePath(), style, m_folders.working);
        QApplication::restoreOverrideCursor();
    }
    if (done)
        Wallpaper::refreshDesktop();
    else if (style == u"1" && !done.message.isEmpty())
        showError(done.message);
}

void MainWindow::openHelpContents()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
}

void MainWindow::runOptionsDialog()
{
    OptionsDialog dialog(m_settings, m_folders.working, this);
    connect(&dialog, &OptionsDialog::applied, this, &MainWindow::repageAfterOptions);
    dialog.exec();
}

void MainWindow::repageAfterOptions()
{
    if (!m_pictureListWindow || !m_search || m_search->state().name.isEmpty())
        return;
    m_pictureListWindow->applyThumbnailSize();
    m_pictureListWindow->rebuildPageSelector();
    m_pictureListWindow->showPage(PictureListWindow::Page::First);
}

void MainWindow::openOptions()
{
    runOptionsDialog();
    if (m_pictureListWindow)
        m_pictureListWindow->applyThumbnailSize();
}

void MainWindow::openMoreOptions()
{
    runOptionsDialog();
}

bool MainWindow::askBeforeDownload()
{
    if (!m_settings.isshowoption)
        return true;
    openOptions();
    return OptionsDialog::okAnswer() == 1;
}

void MainWindow::openHomePage()
{
    m_update->openHomePage();
}

void MainWindow::checkLatestVersion()
{
    m_update->checkLatestVersion();
}

void MainWindow::showAbout()
{
    m_update->showAbout();
}

void MainWindow::startSightfinder()
{
    if (!m_update->startSightfinder())
        return;
    // Sightfinder takes over: the program ends without asking, unless a search runs.
    m_exitWithoutAsking = true;
    close();
}

void MainWindow::startNewsreaper()
{
    m_update->startNewsreaper();
}

// ---- Favourites and the site ----

void MainWindow::addFavourite()
{
    const OpenSearchState &state = m_search->state();
    // The favourite's name becomes the search's name, as the user typed it.
    if (const auto name = m_favourites->add(state.name, state.startAddress))
        m_search->state().name = *name;
}

void MainWindow::organizeFavourites()
{
    m_favourites->organize();
}

void MainWindow::getFromFavourites()
{
    if (const auto address = m_favourites->chooseAddress())
        setAddressText(*address);
}

void MainWindow::showFailures()
{
    if (m_search->node() < 0) {
        showWarning(QStringLiteral("Open a search first: its addresses not saved are listed."));
        return;
    }
    FailuresDialog dialog(m_search->state().name, m_search->database().failures(), this);
    dialog.exec();
}

void MainWindow::saveSite()
{
    m_siteCommands->save();
}

void MainWindow::saveSiteAs()
{
    m_siteCommands->saveAs();
}

void MainWindow::saveWindowSettings()
{
    SettingsStore store;
    m_settings.saveWindowSettings(store);
}

// ---- The Substrings editor and Search Option ----

void MainWindow::createDialogs()
{
    m_searchOptionDialog = new SearchOptionDialog(m_settings, this);
    connect(m_searchOptionDialog, &SearchOptionDialog::started, this, [this](const QString &address) {
        m_engine->setKeywordSearch(true);
        setAddressText(address);
    });
    connect(m_searchOptionDialog, &SearchOptionDialog::cancelled, this,
            [this] { m_engine->setKeywordSearch(false); });
    // "&More options" opens the Options dialog; the picture grid keeps its size.
    connect(m_searchOptionDialog, &SearchOptionDialog::moreOptionsRequested, this,
            &MainWindow::openMoreOptions);

    m_substringsDialog = new SubstringsDialog(m_settings, this);
    m_substringsDialog->setHelpFile(helpPage(QStringLiteral("substring.html")));
    connect(m_substringsDialog, &SubstringsDialog::substringsApplied, this,
            &MainWindow::refreshSubstringMark);
}

void MainWindow::openSubstringsEditor()
{
    if (!m_substringsDialog)
        return;
    m_substringsDialog->prepare(m_addressBox->currentText());
    m_substringsDialog->exec();
}

void MainWindow::openSearchOption()
{
    if (m_searchOptionDialog)
        m_searchOptionDialog->exec();
}

void MainWindow::showBasketSubstringMark(bool on)
{
    if (m_basketLink)
        m_basketLink->setMarkShown(on);
}

void MainWindow::refreshSubstringMark()
{
    m_substringMark = !m_settings.substringsText.isEmpty();
    m_substringsMarkLabel->setPixmap(m_substringMark ? m_substringsSetPixmap : m_noSubstringsPixmap);
    showBasketSubstringMark(m_substringMark);
}

void MainWindow::clearSubstrings()
{
    m_settings.clearSubstrings();
    refreshSubstringMark();
}

// ---- Close ----

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_created) {
        event->accept();
        return;
    }
    if (m_engine->isRunning()) {
        showWarning(QStringLiteral("Must stop the searching before exit."));
        event->ignore();
        return;
    }
    if (!m_exitWithoutAsking && !askYesNo(QStringLiteral("Do you want to exit ?"))) {
        event->ignore();
        return;
    }
    // Both ways out keep the open search's changes: a confirmed exit must not
    // lose what the search gathered since it was last written.
    runExitSteps(true);
    event->accept();
    Q_EMIT exited();
}

void MainWindow::runExitSteps(bool writeBack)
{
    if (writeBack)
        m_search->writeBack();
    if (m_history.isModified())
        m_history.save();
    if (m_settings.clearallafterexit) {
        QFile::remove(m_folders.sites + AddressHistory::fileName());
        QFile::remove(m_folders.sites + SiteHistory::fileName());
    }
    // The widths the user gave, also of a window hidden now.
    if (m_historyWindow) {
        const QRect g = m_historyWindow->clientGeometry();
        m_settings.ttop = g.top();
        m_settings.tleft = g.left();
        m_settings.theight = g.height();
        m_settings.twidth = m_dockWidths ? m_dockWidths->clientWidth(m_historyWindow) : g.width();
    }
    if (m_pictureListWindow) {
        const QRect g = m_pictureListWindow->clientGeometry();
        m_settings.ltop = g.top();
        m_settings.lleft = g.left();
        m_settings.lheight = g.height();
        m_settings.lwidth = m_dockWidths ? m_dockWidths->clientWidth(m_pictureListWindow) : g.width();
    }
    storePictureWindowGeometry();
    saveWindowSettings();
}

// ---- CrawlHost ----

void MainWindow::setStatus(int icon, const QString &text)
{
    m_status->setStatus(icon, text);
}

void MainWindow::showCounters(const QString &text)
{
    m_status->setPanelText(1, text);
}

void MainWindow::showSpeed(const QString &text)
{
    m_status->setPanelText(10, text);
}

void MainWindow::showTimes(const QString &text)
{
    m_status->setPanelText(11, text);
}

void MainWindow::setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint)
{
    SlotGauge *gauge = m_status->gauge(slot);
    if (!gauge)
        return;
    if (!visible) {
        gauge->setPercent(0);
        gauge->setColor(GaugeColor::Green);
        gauge->setShown(false);
        return;
    }
    gauge->setColor(color);
    gauge->setToolTip(hint);
    gauge->setShown(true);
}

void MainWindow::setSlotProgress(int slot, GaugeColor color, int percent)
{
    SlotGauge *gauge = m_status->gauge(slot);
    if (!gauge)
        return;
    gauge->setColor(color);
    gauge->setPercent(std::clamp(percent, 0, 100));
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void MainWindow::showAddressHistory()
{
    // Refilling the list would replace the edit text; what the user typed stays.
    const QString typed = m_addressBox->currentText();
    const QSignalBlocker quiet(m_addressBox);
    m_addressBox->clear();
    // The newest address first, where the list opens.
    QStringList newestFirst = m_addressHistory.addresses();
    std::reverse(newestFirst.begin(), newestFirst.end());
    m_addressBox->addItems(newestFirst);
    m_addressBox->setEditText(typed);
}

void MainWindow::setAddressText(const QString &address)
{
    m_addressBox->setEditText(address);
}

void MainWindow::setCommandGroup(CommandGroup group, bool on)
{
    m_commands.set(group, on);
}

void MainWindow::pictureSaved(const PictureRow &row, int rowCount)
{
    previewSavedPicture(row.path());
    if (m_pictureListWindow)
        m_pictureListWindow->addSavedPicture(row, rowCount);
}

void MainWindow::clearViews()
{
    if (m_pictureListWindow)
        m_pictureListWindow->clearViews();
}

void MainWindow::clearPictureViewer()
{
    if (m_pictureWindow)
        m_pictureWindow->blankPicture();
}

void MainWindow::searchOpened()
{
    showSpeed(QString());
    refreshSubstringMark();
    setViewStyle(m_settings.a1);
    if (m_pictureListWindow)
        m_pictureListWindow->searchOpened();
}

void MainWindow::setCheckBoxMode(bool on)
{
    if (!m_pictureListWindow)
        return;
    m_pictureListWindow->setCheckBoxMode(on);
    // The tick commands and Delete swap when the list the user works in
    // changes its kind of search.
    if (m_activePane == Pane::PictureList)
        pictureListActivated();
}

void MainWindow::substringsChanged()
{
    refreshSubstringMark();
}

bool MainWindow::showMessage(int icon, const QString &text, bool yesNo)
{
    return programMessage(this, QMessageBox::Icon(icon), text,
                          yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) == QMessageBox::Yes;
}

bool MainWindow::askYesNo(const QString &text)
{
    return showMessage(QMessageBox::Question, text, true);
}

void MainWindow::showWarning(const QString &text)
{
    showMessage(QMessageBox::Warning, text, false);
}

void MainWindow::showError(const QString &text)
{
    showMessage(QMessageBox::Critical, text, false);
}

SearchDeletion MainWindow::askDeleteSearch(const QString &name, int pictures, bool picturesToo)
{
    return askToDeleteSearch(this, name, pictures, picturesToo);
}

void MainWindow::runFinished(bool stopped)
{
    // A speed is of a run going on; the last second's would stay for good.
    showSpeed(QString());
    m_status->flushPaint();
    if (m_pictureListWindow)
        m_pictureListWindow->settleTracking();
    Q_EMIT runEnded(stopped);
}

// ---- Picture list ----

void MainWindow::createPictureList()
{
    m_pictureListWindow = new PictureListWindow(*m_search, m_dockArea);
    m_pictureListWindow->setPopupMenu(m_picturePopupMenu);
    m_pictureListWindow->setViewQueries([this] { return trackLatest(); },
                                        [this] { return picturePreview(); });
    connect(m_pictureListWindow, &PictureListWindow::displayRequested, this,
            &MainWindow::showPictureRequested);
    connect(m_pictureListWindow, &PictureListWindow::fullScreenRequested, this, &MainWindow::openFullScreen);
    connect(m_pictureListWindow, &PictureListWindow::deleteRequested, this, &MainWindow::deleteKey);
    connect(m_historyWindow->tree(), &HistoryTreeView::pictureDroppedOnDeleted, m_pictureListWindow,
            &PictureListWindow::deleteDroppedRow);
    if (m_settings.lwidth > 0 && m_settings.lheight > 0)
        m_pictureListWindow->resize(m_settings.lwidth, m_settings.lheight);
    m_pictureListWindow->move(m_settings.lleft, m_settings.ltop);
    // Beside the history window, in the room the picture viewer leaves.
    m_dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_pictureListWindow);
    m_dockArea->splitDockWidget(m_historyWindow, m_pictureListWindow, Qt::Horizontal);
    m_dockArea->resizeDocks({m_pictureListWindow}, {m_settings.lwidth > 0 ? m_settings.lwidth : 420},
                            Qt::Horizontal);
    m_pictureListWindow->showThumbnails(thumbnailView());
    m_pictureListWindow->show();
}

void MainWindow::pictureListActivated()
{
    m_activePane = Pane::PictureList;
    const bool ticks = m_pictureListWindow->checkBoxMode();
    m_commands.setSelection(ticks);
    m_commands.set(CommandGroup::Delete, !ticks);
}

QString MainWindow::selectedPicturePath() const
{
    return m_pictureListWindow ? m_pictureListWindow->selectedPicturePath() : QString();
}

QString MainWindow::selectedPictureFolder() const
{
    return m_pictureListWindow ? m_pictureListWindow->selectedPictureFolder() : QString();
}

int MainWindow::pictureListRowCount() const
{
    return m_pictureListWindow ? m_pictureListWindow->rowCount() : 0;
}

QStringList MainWindow::pagePicturePaths() const
{
    return m_pictureListWindow ? m_pictureListWindow->pagePicturePaths() : QStringList();
}

int MainWindow::selectedPictureIndex() const
{
    return m_pictureListWindow ? m_pictureListWindow->selectedIndex() : -1;
}

void MainWindow::selectPicture()
{
    if (m_activePane == Pane::PictureList && m_pictureListWindow)
        m_pictureListWindow->tickSelected(true);
}

void MainWindow::unselectPicture()
{
    if (m_activePane == Pane::PictureList && m_pictureListWindow)
        m_pictureListWindow->tickSelected(false);
}

void MainWindow::selectAllPictures()
{
    if (m_pictureListWindow)
        m_pictureListWindow->tickAll(true);
}

void MainWindow::unselectAllPictures()
{
    if (m_pictureListWindow)
        m_pictureListWindow->tickAll(false);
}

void MainWindow::selectSameWebDirectory()
{
    if (m_pictureListWindow)
        m_pictureListWindow->tickSameWebDirectory(true);
}

void MainWindow::unselectSameWebDirectory()
{
    if (m_pictureListWindow)
        m_pictureListWindow->tickSameWebDirectory(false);
}

// ---- The Picture window and the full-screen viewer ----

void MainWindow::createPictureWindow()
{
    m_pictureWindow = new PictureWindow(m_dockArea);
    connect(m_pictureWindow, &PictureWindow::closedByUser, this,
            [this] { m_pictureEntry->setChecked(false); });
    if (m_settings.pwidth > 0 && m_settings.pheight > 0)
        m_pictureWindow->resize(m_settings.pwidth, m_settings.pheight);
    m_pictureWindow->move(m_settings.pleft, m_settings.ptop);
    m_dockArea->addDockWidget(Qt::LeftDockWidgetArea, m_pictureWindow);
    // Right of the picture list, which sits right of the history.
    if (QDockWidget *left =
            m_pictureListWindow ? static_cast<QDockWidget *>(m_pictureListWindow) : m_historyWindow)
        m_dockArea->splitDockWidget(left, m_pictureWindow, Qt::Horizontal);
    m_dockArea->resizeDocks({m_pictureWindow}, {m_settings.pwidth > 0 ? m_settings.pwidth : 320},
                            Qt::Horizontal);
    m_pictureWindow->show();
}

void MainWindow::storePictureWindowGeometry()
{
    if (!m_pictureWindow)
        return;
    const QRect g = m_pictureWindow->clientGeometry();
    m_settings.ptop = g.top();
    m_settings.pleft = g.left();
    m_settings.pheight = g.height();
    m_settings.pwidth = g.width();
}

void MainWindow::showPictureRequested(const QString &path)
{
    if (m_pictureWindow)
        m_pictureWindow->showPictureFile(path);
}

void MainWindow::previewSavedPicture(const QString &path)
{
    // Every saved picture goes to the Picture window, shown or not, whatever
    // the list selects; the window keeps the pace down to what it can decode.
    if (m_pictureWindow)
        m_pictureWindow->previewPicture(path);
}

void MainWindow::fitPicture()
{
    if (m_pictureWindow)
        m_pictureWindow->fitPicture();
}

void MainWindow::openFullScreen()
{
    const QStringList paths = pagePicturePaths();
    const int index = selectedPictureIndex();
    if (index < 0 || index >= paths.size())
        return;
    FullScreenViewer viewer(paths, index, this);
    viewer.exec();
}
