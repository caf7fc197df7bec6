/*
 * Builds and runs the program's main window: a fixed-height toolbar panel, an address bar with a
 * substrings mark, an inner QMainWindow that docks the history, picture list and picture tool
 * windows, and a status bar. Construction only lays out the widgets and commands. formCreate then
 * loads the folders and settings and creates the search and the crawl engine, and
 * createToolWindows builds the docks, in that order. Commands are switched through CommandStates
 * groups, according to the pane the tracker reports. As the engine's host, the window routes
 * status, gauges, messages and saved pictures to its widgets.
 */
#include "app/form1.h"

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
#include "settings/gui/form3.h"
#include "settings/gui/form4.h"
#include "settings/gui/form75.h"
#include "sites/gui/favouritecommands.h"
#include "sites/gui/sitecommands.h"
#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/gui/treeform.h"
#include "update/gui/updatecommands.h"
#include "update/helppages.h"
#include "views/failuresdialog.h"
#include "views/form2.h"
#include "views/image2form.h"
#include "views/listviewform.h"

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

// Heights in pixels: the toolbar panel's fixed height, and the address panel's minimum. The
// address panel grows past its minimum when the combo box's hint needs more room.
constexpr int ToolBarPanelHeight = 44;
constexpr int UrlBarPanelHeight = 25;

} // namespace

// After construction the widgets and commands exist, but the search and the engine do not until
// formCreate. Pane choices from the tracker are ignored until then, because m_created is still
// false.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // No show/hide menu of tool windows here either; the View menu has them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setWindowIcon(AppIcons::programIcon());
    buildLayout();
    buildCommands();
    m_paneTracker = new PaneTracker(this, this);
    connect(m_paneTracker, &PaneTracker::chosen, this, &TForm1::onPaneChosen);
}

TForm1::~TForm1()
{
    // Input may still arrive while the widgets go; the panes must not be
    // switched on a window that is half gone.
    delete m_paneTracker;
    m_paneTracker = nullptr;
    // With this false, onPaneChosen does nothing and closeEvent accepts a close without asking or
    // saving.
    m_created = false;
    // The basket and its Download dialogs go before the commands they follow.
    delete m_basketLink;
    m_basketLink = nullptr;
    // The history window holds a reference to the engine; it goes first.
    delete m_treeform;
    m_treeform = nullptr;
    // The picture list holds the open search, which goes before the children.
    delete m_listviewForm;
    m_listviewForm = nullptr;
}

// Stacks the toolbar panel, the address panel and the dock site in one column with no margins or
// spacing. Only the dock site stretches, so the two panels keep their fixed heights.
void TForm1::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_panel2 = new QWidget(central);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedHeight(ToolBarPanelHeight);
    auto *toolRow = new QHBoxLayout(m_panel2);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_toolBar1 = new QToolBar(m_panel2);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setMovable(false);
    m_toolBar1->setFloatable(false);
    m_toolBar1->setIconSize(QSize(32, 32));
    toolRow->addWidget(m_toolBar1);

    m_panel4 = new QFrame(central);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel4->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *urlRow = new QHBoxLayout(m_panel4);
    urlRow->setContentsMargins(1, 1, 1, 1);
    urlRow->setSpacing(0);
    // The label and the combo box inside this panel are placed by hand in layoutUrlBar. The event
    // filter reruns it on each resize of the panel.
    m_panel8 = new QWidget(m_panel4);
    m_panel8->setObjectName(QStringLiteral("Panel8"));
    m_label1 = new QLabel(QStringLiteral("URL:"), m_panel8);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_comboBox1 = new QComboBox(m_panel8);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(true);
    m_comboBox1->setMaxVisibleItems(12);
    // The address history fills the list; typing never adds to it.
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Paths on most servers are case-sensitive: a stored address differing
    // only in letter case must not be completed into, nor swapped in when
    // the box is left or Return pressed (the box matches by its completer).
    m_comboBox1->completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(m_comboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TForm1::startFromAddressBox);
    m_comboBox1->setToolTip(QStringLiteral("The URL of the website you want to access"));
    m_panel8->installEventFilter(this);
    urlRow->addWidget(m_panel8, 1);

    m_panel9 = new QWidget(m_panel4);
    m_panel9->setObjectName(QStringLiteral("Panel9"));
    // Fixed room for the substrings mark, whose pixmaps are 32 by 20.
    m_panel9->setFixedWidth(58);
    auto *markRow = new QHBoxLayout(m_panel9);
    markRow->setContentsMargins(0, 0, 0, 0);
    m_image4 = new QLabel(m_panel9);
    m_image4->setObjectName(QStringLiteral("Image4"));
    m_image4->setAlignment(Qt::AlignCenter);
    m_image4->setCursor(Qt::PointingHandCursor);
    m_image4->setToolTip(QStringLiteral("Set the sub strings"));
    m_image4->installEventFilter(this);
    markRow->addWidget(m_image4);
    urlRow->addWidget(m_panel9);
    // The address box must fit whatever the style makes of it.
    m_panel4->setFixedHeight(std::max(UrlBarPanelHeight, m_comboBox1->sizeHint().height() + 4));
    // Both mark pixmaps are made once here, and refreshSubstringMark only swaps them. The empty
    // mark shows until substrings are set.
    m_image5 = AppIcons::ours(QStringLiteral("substrings-set")).pixmap(QSize(32, 20));
    m_image6 = AppIcons::ours(QStringLiteral("substrings-none")).pixmap(QSize(32, 20));
    m_image4->setPixmap(m_image6);

    // The tool windows dock here: an inner main window is Qt's dock site.
    m_panel5 = new QMainWindow(central);
    m_panel5->setObjectName(QStringLiteral("Panel5"));
    // Qt's own show/hide menu of the tool windows would go round the View
    // menu's ticks.
    m_panel5->setContextMenuPolicy(Qt::PreventContextMenu);
    // As a plain child widget, the inner main window has no frame of its own and sits inside the
    // column like any other widget.
    m_panel5->setWindowFlags(Qt::Widget);
    m_panel5->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                             QMainWindow::AllowTabbedDocks);
    // The centre takes no room: the tool windows share the whole area (the
    // picture window takes what the history and the list leave).
    auto *dockCentre = new QWidget(m_panel5);
    dockCentre->setObjectName(QStringLiteral("DockCentre"));
    dockCentre->setMaximumWidth(0);
    m_panel5->setCentralWidget(dockCentre);

    column->addWidget(m_panel2);
    column->addWidget(m_panel4);
    column->addWidget(m_panel5, 1);
    setCentralWidget(central);

    m_status = new StatusPanelBar(this);
    setStatusBar(m_status);
}

// Creates every menu and toolbar entry from the menu table into both places at once. It then looks
// up, by object name, the entries this window switches or reads. In debug builds the assert fires
// when the table lacks a name.
void TForm1::buildCommands()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    MenuBuilder builder(*this, m_commands);
    builder.addPlace(bar);
    builder.addPlace(m_toolBar1);
    builder.build(MenuTable::rows());

    const auto action = [&builder](const char *name) {
        QAction *a = builder.action(QString::fromLatin1(name));
        Q_ASSERT_X(a, "TForm1::buildCommands", name);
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
    m_popupMenu2 = builder.menu(QStringLiteral("PopupMenu2"));
    m_basketMenu = builder.menu(QStringLiteral("BasketMenu1"));
    m_basketDisplayEntry = action("BasketDisplaybasketwindow1");
    m_toolButton16 = builder.button(QStringLiteral("ToolButton16"));
    m_toolButton17 = builder.button(QStringLiteral("ToolButton17"));
}

// Must run before createToolWindows. When building the working folders fails, it returns at once
// and m_created stays false, so a later close is accepted without the exit steps.
Result TForm1::formCreate()
{
    m_settings.png = true;
    if (Result built = WorkingFolders::build(m_folders); !built)
        return built;
    {
        // The store lives only for the two loads, inside its own scope.
        SettingsStore store;
        m_settings.loadSearchSettings(store, m_folders.working);
        m_settings.loadWindowSettings(store);
    }
    // The engine is built on the search, so the search must exist first. Both are handed members
    // of this window.
    m_search = std::make_unique<CurrentSearch>(m_settings, m_folders, m_history, *this);
    m_engine = std::make_unique<CrawlEngine>(*m_search, *this);
    m_engine->setAddressHistory(&m_addressHistory);
    // Each change to the address history refills the combo box's list.
    connect(&m_addressHistory, &AddressHistory::changed, this, &TForm1::showAddressHistory);

    m_exitWithoutAsking = false;
    m_progressEntry->setChecked(true);
    m_engine->setProgressOnStatusBar(true);
    m_search->setModified(false);
    m_displayBasket->setChecked(m_settings.bwindow);
    m_settings.optionsPage = 1;
    // Panel 10 is the one showSpeed writes to; it starts empty.
    m_status->setPanelText(10, QString());
    m_favourites = std::make_unique<FavouriteCommands>(m_folders.favorites, this);
    m_siteCommands = new SiteCommands(m_folders.sites, this, this);
    m_siteCommands->setHistoryLimit(m_settings.sitehisnum);
    m_siteCommands->setReloadMenu(m_reload, m_reloadMenu);
    m_search->setSiteName(m_siteCommands->siteName());
    // Saving the site keeps the search's changes, so the search's modified flag is cleared.
    connect(m_siteCommands, &SiteCommands::saved, this, [this] { m_search->setModified(false); });
    connect(m_siteCommands, &SiteCommands::renamed, this, [this](const QString &name) {
        m_search->setSiteName(name);
        // The caption names a search only while one is open, that is while node() is not negative.
        m_search->showCaption(m_search->node() >= 0);
    });
    m_whenDownloading->setChecked(true);
    m_standardButtons->setChecked(true);
    m_urlBar->setChecked(true);
    m_statusBarEntry->setChecked(true);
    // Places the label and the combo once now; later resizes of the address panel redo it through
    // the event filter.
    layoutUrlBar();
    // The counters panel starts with the text of a fresh RunCounters.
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
    // Loaded with the settings' address-history limit, urlhisnum.
    m_addressHistory.load(m_folders.sites + AddressHistory::fileName(), m_settings.urlhisnum);

    // The layout's state of the other groups.
    m_commands.set(CommandGroup::Run, true);
    m_commands.set(CommandGroup::Stop, false);
    m_commands.set(CommandGroup::Continue, false);
    m_commands.set(CommandGroup::BigPictures, false);
    m_commands.set(CommandGroup::Options, true);
    m_commands.set(CommandGroup::CompanionSearch, true);
    m_commands.set(CommandGroup::SiteCommands, true);
    // Reload belongs to none of the groups set here, so it is switched directly and starts off.
    m_reload->setEnabled(false);
    // From here on, pane changes switch the commands, and a close runs the exit question and the
    // exit steps.
    m_created = true;
    return Result::success();
}

// Requires formCreate first, since it uses the search, the history and the loaded settings. The
// docks are added left to right: the history, the picture list split to its right, then the
// picture window right of the list. DockWidths gets them in that order, so the picture window
// takes the leftover width.
void TForm1::createToolWindows()
{
    m_treeform = new TTreeform(m_history, *m_search, m_panel5);
    m_treeform->setPopupMenu(m_popupMenu2);
    m_treeform->tree()->installEventFilter(this);
    connect(m_treeform, &TTreeform::closedByUser, this, [this] { m_historyEntry->setChecked(false); });
    // A stored size is used only when both sides are positive. Otherwise the dock keeps its own
    // size, and its width falls back to 220.
    if (m_settings.twidth > 0 && m_settings.theight > 0)
        m_treeform->resize(m_settings.twidth, m_settings.theight);
    m_treeform->move(m_settings.tleft, m_settings.ttop);
    m_panel5->addDockWidget(Qt::LeftDockWidgetArea, m_treeform);
    m_panel5->resizeDocks({m_treeform}, {m_settings.twidth > 0 ? m_settings.twidth : 220}, Qt::Horizontal);
    m_treeform->loadHistory(m_folders.search + QStringLiteral("his.dat"), m_settings.searchhisnum);
    // A search whose program died in the middle of a run shows as stopped, so it can be continued.
    m_search->settleInterruptedRuns();
    m_treeform->tree()->expandAll();
    m_treeform->show();
    createPictureList();
    // The tracker needs both panes, so this comes after createPictureList.
    m_paneTracker->setPanes(m_treeform, m_listviewForm);
    createPictureWindow();
    m_dockWidths = new DockWidths(m_panel5, {m_treeform, m_listviewForm, m_image2form}, this);
    // A stored width of 0 removes any wanted width, which leaves that dock for the layout to size.
    m_dockWidths->setClientWidth(m_treeform, m_settings.twidth);
    m_dockWidths->setClientWidth(m_listviewForm, m_settings.lwidth);
    createDialogs();
    // Last, once the settings it shows itself by are loaded.
    m_basketLink = new BasketLink(*this, m_basketMenu);
}

// Returns, in screen coordinates, the part of the toolbar panel to the right of the last visible
// tool button. It is empty while the panel is hidden. Example: in a panel 800 wide whose rightmost
// button ends at x 411, the room runs from x 412 to 799, which is 388 pixels.
QRect TForm1::freeToolBarRoom() const
{
    if (!m_panel2->isVisible())
        return {};
    int used = 0;
    for (QAction *action : m_toolBar1->actions()) {
        // Each action's widget is mapped into panel coordinates. The largest right edge plus one
        // is the first free column.
        if (const QWidget *w = m_toolBar1->widgetForAction(action); w && w->isVisible())
            used = std::max(used, m_toolBar1->mapTo(m_panel2, w->geometry().topRight()).x() + 1);
    }
    const QRect room(QPoint(used, 0), QPoint(m_panel2->width() - 1, m_panel2->height() - 1));
    return QRect(m_panel2->mapToGlobal(room.topLeft()), room.size());
}

// The label sits 4 pixels in, and the combo 4 pixels after it, centred vertically. The combo's
// width is the panel's less the label's and 50, never below 0. Example: a 600-wide panel and a
// 30-wide label give a combo 520 wide at x 38.
void TForm1::layoutUrlBar()
{
    const int labelWidth = m_label1->sizeHint().width();
    const int h = m_panel8->height();
    m_label1->setGeometry(4, 0, labelWidth, h);
    // The combo is never taller than the panel, so a tall style hint is cut down instead of
    // spilling out.
    const int comboHeight = std::min(h, m_comboBox1->sizeHint().height());
    m_comboBox1->setGeometry(4 + labelWidth + 4, (h - comboHeight) / 2,
                             std::max(0, m_panel8->width() - labelWidth - 50), comboHeight);
}

// Watches three objects. A resize of the address panel lays out its children again. An unmodified
// Delete in the history tree runs deleteKey and is consumed. A left click released on the
// substrings mark opens the editor. All other events pass on.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel8 && event->type() == QEvent::Resize)
        layoutUrlBar();
    if (m_treeform && watched == m_treeform->tree() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        deleteKey();
        return true;
    }
    if (watched == m_image4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openSubstringsEditor();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Command states by pane ----

void TForm1::onPaneChosen(Pane pane)
{
    // Ignored before formCreate has finished and once destruction has begun.
    if (!m_created)
        return;
    switch (pane) {
    case Pane::HistoryTree:
        historyActivated();
        break;
    case Pane::PictureList:
        // The list is absent until createToolWindows; a choice before then leaves the commands as
        // they were.
        if (m_listviewForm)
            pictureListActivated();
        break;
    case Pane::MainWindow:
        mainWindowActivated();
        break;
    }
}

// In the history, the tick commands are off and Delete is on; Delete then acts on the selected
// search.
void TForm1::historyActivated()
{
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, true);
    m_activePane = Pane::HistoryTree;
}

// The main window pane offers neither selection commands nor Delete, and deleteCommand does
// nothing for it.
void TForm1::mainWindowActivated()
{
    m_commands.setSelection(false);
    m_commands.set(CommandGroup::Delete, false);
    m_activePane = Pane::MainWindow;
}

// ---- Commands ----

void TForm1::startFromAddressBox()
{
    // Return starts what the start button did last, once nothing runs.
    if (!m_commands.isOn(CommandGroup::Run))
        return;
    // m_lastStartThumbnails is set by whichever of the two start commands ran last, so Return
    // repeats that kind of start.
    if (m_lastStartThumbnails)
        getThumbnails();
    else
        getAnyPicture();
}

void TForm1::getAnyPicture()
{
    if (!m_engine)
        return;
    m_lastStartThumbnails = false;
    // With the ask-first setting on, askBeforeDownload shows Options and the run starts only on
    // its Ok. With the setting off, the run starts at once.
    if (askBeforeDownload())
        m_engine->getAnyPicture(m_comboBox1->currentText());
    else
        // Get any picture keeps the typed address before it asks, so a
        // cancelled Options dialog keeps it too.
        m_addressHistory.remember(withoutUserInfo(m_comboBox1->currentText().trimmed()),
                                  m_settings.urlhisnum);
}

// Unlike getAnyPicture, a cancelled Options dialog here leaves the address history untouched.
void TForm1::getThumbnails()
{
    if (!m_engine)
        return;
    m_lastStartThumbnails = true;
    if (askBeforeDownload())
        m_engine->getThumbnails(m_comboBox1->currentText());
}

void TForm1::getBigPictures()
{
    if (m_engine)
        m_engine->getBigPictures(m_comboBox1->currentText());
}

void TForm1::stopRun()
{
    if (m_engine)
        m_engine->stop();
}

void TForm1::continueRun()
{
    // Continue resumes the search selected in the history, and only a search.
    if (m_engine && m_history.selected() >= 0)
        m_engine->continueRun();
}

void TForm1::deleteCommand()
{
    if (!m_engine)
        return;
    // Deleting during a run is refused with a warning, whichever pane is active.
    if (m_engine->isRunning()) {
        showWarning(QStringLiteral("Can not delete item when downloading!"));
        return;
    }
    // What goes is what the user last worked in, and the question names it.
    switch (m_activePane) {
    case Pane::PictureList:
        if (m_listviewForm)
            m_listviewForm->deleteSelectedPictures();
        break;
    case Pane::HistoryTree:
        if (m_history.selected() >= 0)
            m_search->deleteSelected(false);
        break;
    case Pane::MainWindow:
        break;
    }
}

// The running case is let through so that deleteCommand shows its warning, instead of the key
// silently doing nothing while Delete is off.
void TForm1::deleteKey()
{
    // The key does what Edit > Delete would, and only when it is offered.
    if (m_commands.isOn(CommandGroup::Delete) || (m_engine && m_engine->isRunning()))
        deleteCommand();
}

// Hides a shown panel after remembering its height, or shows a hidden one at the remembered
// height, and ticks the entry to match. A panel counts as shown only when it is not hidden and its
// height is not 0. With a remembered height of 0, the panel keeps its own height.
void TForm1::togglePanel(QWidget *panel, int &rememberedHeight, QAction *entry)
{
    if (!panel->isHidden() && panel->height() != 0) {
        rememberedHeight = panel->height();
        panel->hide();
        entry->setChecked(false);
    } else {
        // Example: a toolbar panel hidden at 44 comes back fixed at 44.
        if (rememberedHeight > 0)
            panel->setFixedHeight(rememberedHeight);
        panel->show();
        entry->setChecked(true);
    }
}

void TForm1::toggleStandardButtons()
{
    togglePanel(m_panel2, m_panel2Height, m_standardButtons);
}

void TForm1::toggleUrlBar()
{
    togglePanel(m_panel4, m_panel4Height, m_urlBar);
}

void TForm1::toggleStatusBar()
{
    togglePanel(m_status, m_statusHeight, m_statusBarEntry);
}

// Reads the entry's current tick and hands it to the engine.
void TForm1::toggleProgressOnStatusBar()
{
    if (m_engine)
        m_engine->setProgressOnStatusBar(progressOnStatusBar());
}

void TForm1::togglePictureWindow()
{
    // Before the picture window exists, only the preview tick follows the entry.
    if (!m_image2form) {
        m_whenDownloading->setChecked(m_pictureEntry->isChecked());
        return;
    }
    // The window's own state decides; the tick has flipped already and follows it.
    if (!m_image2form->isHidden()) {
        m_image2form->setShownFlag(false);
        m_whenDownloading->setChecked(false);
        m_pictureEntry->setChecked(false);
        m_image2form->close();
        return;
    }
    m_image2form->setShownFlag(true);
    m_whenDownloading->setChecked(true);
    m_pictureEntry->setChecked(true);
    // A dock that is in no area and not floating is added on the left again before it is shown; a
    // floating one stays floating.
    if (!m_image2form->isFloating() && m_panel5->dockWidgetArea(m_image2form) == Qt::NoDockWidgetArea)
        m_panel5->addDockWidget(Qt::LeftDockWidgetArea, m_image2form);
    m_image2form->show();
    // The window, newly shown, at once displays the list's selected picture, if there is one.
    const QString path = selectedPicturePath();
    if (!path.isEmpty())
        m_image2form->showPictureFile(path);
}

void TForm1::toggleHistoryWindow()
{
    if (!m_treeform)
        return;
    if (!m_treeform->isHidden()) {
        // The window may refuse (a search runs); the tick follows what happened.
        if (!m_treeform->close())
            m_historyEntry->setChecked(true);
        return;
    }
    m_treeform->setShownFlag(true);
    m_historyEntry->setChecked(true);
    // The tree is rebuilt from the history before the window is shown again.
    m_treeform->rebuild();
    if (!m_treeform->isFloating() && m_panel5->dockWidgetArea(m_treeform) == Qt::NoDockWidgetArea)
        m_panel5->addDockWidget(Qt::LeftDockWidgetArea, m_treeform);
    m_treeform->show();
}

void TForm1::toggleDisplayBasket()
{
    // The check mark has already flipped; the basket and its own entry follow it.
    m_settings.bwindow = m_displayBasket->isChecked();
    // The basket menu's own entry mirrors the View menu entry's tick.
    m_basketDisplayEntry->setChecked(m_settings.bwindow);
    if (m_basketLink)
        m_basketLink->setBasketShown(m_settings.bwindow);
    // The choice is written to the settings store at once, not only at exit.
    saveWindowSettings();
}

void TForm1::toggleBasketWindow()
{
    // The basket's own entry runs the View menu's toggle, so both ticks agree.
    m_displayBasket->trigger();
}

void TForm1::openPictureFolder()
{
    const QString folder = selectedPictureFolder();
    // An empty folder path, or one that no longer exists, opens nothing.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The menu ticks hold these view choices. The list reads two of them through the queries set in
// createPictureList.
bool TForm1::trackLatest() const
{
    return m_trackEntry->isChecked();
}

bool TForm1::picturePreview() const
{
    return m_whenDownloading->isChecked();
}

bool TForm1::pictureWindowShown() const
{
    return m_pictureEntry->isChecked();
}

bool TForm1::progressOnStatusBar() const
{
    return m_progressEntry->isChecked();
}

bool TForm1::thumbnailView() const
{
    return m_thumbsEntry->isChecked();
}

// Keeps the two toolbar buttons and the two menu entries as pairs with opposite ticks, then
// switches the list's display.
void TForm1::setViewStyle(bool thumbnails)
{
    m_toolButton16->setChecked(thumbnails);
    m_toolButton17->setChecked(!thumbnails);
    m_thumbsEntry->setChecked(thumbnails);
    m_listEntry->setChecked(!thumbnails);
    if (m_listviewForm)
        m_listviewForm->showThumbnails(thumbnails);
}

void TForm1::showThumbs()
{
    // a1 holds the chosen style. It is saved at once, and searchOpened applies it again.
    m_settings.a1 = true;
    setViewStyle(true);
    saveWindowSettings();
}

void TForm1::showList()
{
    m_settings.a1 = false;
    setViewStyle(false);
    saveWindowSettings();
}

void TForm1::setWallpaper(const QString &style)
{
    // Nothing is done while the list is empty, clearing the wallpaper included.
    if (pictureListRowCount() == 0)
        return;
    // The style "clean" removes the wallpaper; any other style sets the selected picture with that
    // style.
    const bool clear = style == u"clean";
    Result done;
    if (clear) {
        done.ok = Wallpaper::clear();
    } else {
        // The wait cursor covers the picture work and is restored before any message shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = Wallpaper::apply(selectedPicturePath(), style, m_folders.working);
        QApplication::restoreOverrideCursor();
    }
    // The desktop is refreshed only after success. An error is shown only for style "1", and only
    // when the result carries a message.
    if (done)
        Wallpaper::refreshDesktop();
    else if (style == u"1" && !done.message.isEmpty())
        showError(done.message);
}

void TForm1::openHelpContents()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
}

// Each applied signal from the modal dialog repages the list through repageAfterOptions.
void TForm1::runOptionsDialog()
{
    TForm4 dialog(m_settings, m_folders.working, this);
    connect(&dialog, &TForm4::applied, this, &TForm1::repageAfterOptions);
    dialog.exec();
}

void TForm1::repageAfterOptions()
{
    // There is nothing to repage without a list or an open search, and an open search is one with
    // a name.
    if (!m_listviewForm || !m_search || m_search->state().name.isEmpty())
        return;
    m_listviewForm->applyThumbnailSize();
    m_listviewForm->rebuildPageSelector();
    m_listviewForm->showPage(TlistviewForm::Page::First);
}

// After the dialog closes, this also resizes the thumbnails; openMoreOptions, reached from the
// search option dialog, does not.
void TForm1::openOptions()
{
    runOptionsDialog();
    if (m_listviewForm)
        m_listviewForm->applyThumbnailSize();
}

void TForm1::openMoreOptions()
{
    runOptionsDialog();
}

// True means go ahead. With isshowoption off, no dialog appears; otherwise the Options dialog
// runs, and only an answer of 1 from okAnswer counts as go.
bool TForm1::askBeforeDownload()
{
    if (!m_settings.isshowoption)
        return true;
    openOptions();
    return TForm4::okAnswer() == 1;
}

void TForm1::openHomePage()
{
    m_update->openHomePage();
}

void TForm1::checkLatestVersion()
{
    m_update->checkLatestVersion();
}

void TForm1::showAbout()
{
    m_update->showAbout();
}

void TForm1::startSightfinder()
{
    // When the start reports failure, the window stays open.
    if (!m_update->startSightfinder())
        return;
    // Sightfinder takes over: the program ends without asking, unless a search runs.
    m_exitWithoutAsking = true;
    // close() still goes through closeEvent, which refuses while a search runs.
    close();
}

void TForm1::startNewsreaper()
{
    m_update->startNewsreaper();
}

// ---- Favourites and the site ----

void TForm1::addFavourite()
{
    // add yields a name only when a favourite was made; otherwise the search's name stays as it
    // was.
    const OpenSearchState &state = m_search->state();
    // The favourite's name becomes the search's name, as the user typed it.
    if (const auto name = m_favourites->add(state.name, state.startAddress))
        m_search->state().name = *name;
}

void TForm1::organizeFavourites()
{
    m_favourites->organize();
}

void TForm1::getFromFavourites()
{
    // A chosen address replaces the address box's text; nothing changes when none is chosen.
    if (const auto address = m_favourites->chooseAddress())
        setAddressText(*address);
}

void TForm1::showFailures()
{
    // A negative node means no search is open.
    if (m_search->node() < 0) {
        showWarning(QStringLiteral("Open a search first: its addresses not saved are listed."));
        return;
    }
    FailuresDialog dialog(m_search->state().name, m_search->database().failures(), this);
    dialog.exec();
}

void TForm1::saveSite()
{
    m_siteCommands->save();
}

void TForm1::saveSiteAs()
{
    m_siteCommands->saveAs();
}

void TForm1::saveWindowSettings()
{
    SettingsStore store;
    // Only the window part of the settings is written here.
    m_settings.saveWindowSettings(store);
}

// ---- The Substrings editor and Search Option ----

void TForm1::createDialogs()
{
    // Both dialogs are created once, as children of this window, and reused each time they open.
    m_form75 = new TForm75(m_settings, this);
    connect(m_form75, &TForm75::started, this, [this](const QString &address) {
        // Starting from the search option dialog turns keyword search on in the engine and puts
        // its address in the box; cancelling turns keyword search off.
        m_engine->setKeywordSearch(true);
        setAddressText(address);
    });
    connect(m_form75, &TForm75::cancelled, this, [this] { m_engine->setKeywordSearch(false); });
    // "&More options" opens the Options dialog; the picture grid keeps its size.
    connect(m_form75, &TForm75::moreOptionsRequested, this, &TForm1::openMoreOptions);

    m_form3 = new TForm3(m_settings, this);
    m_form3->setHelpFile(helpPage(QStringLiteral("substring.html")));
    // Applying substrings swaps the mark on both the address bar and the basket.
    connect(m_form3, &TForm3::substringsApplied, this, &TForm1::refreshSubstringMark);
}

void TForm1::openSubstringsEditor()
{
    if (!m_form3)
        return;
    // The editor is prepared from the address box's current text each time it opens.
    m_form3->prepare(m_comboBox1->currentText());
    m_form3->exec();
}

void TForm1::openSearchOption()
{
    if (m_form75)
        m_form75->exec();
}

void TForm1::showBasketSubstringMark(bool on)
{
    // The basket link exists only after createToolWindows; before that, only the address bar mark
    // changes.
    if (m_basketLink)
        m_basketLink->setMarkShown(on);
}

void TForm1::refreshSubstringMark()
{
    // Any non-empty substrings text counts as set.
    m_substringMark = !m_settings.substringsText.isEmpty();
    m_image4->setPixmap(m_substringMark ? m_image5 : m_image6);
    showBasketSubstringMark(m_substringMark);
}

void TForm1::clearSubstrings()
{
    m_settings.clearSubstrings();
    refreshSubstringMark();
}

// ---- Close ----

void TForm1::closeEvent(QCloseEvent *event)
{
    // Before formCreate has succeeded, there is nothing to ask about or save.
    if (!m_created) {
        event->accept();
        return;
    }
    // A close during a run is refused with a warning, even when the question would be skipped.
    if (m_engine->isRunning()) {
        showWarning(QStringLiteral("Must stop the searching before exit."));
        event->ignore();
        return;
    }
    // m_exitWithoutAsking skips only the question, not the run check.
    if (!m_exitWithoutAsking && !askYesNo(QStringLiteral("Do you want to exit ?"))) {
        event->ignore();
        return;
    }
    // Both ways out keep the open search's changes: a confirmed exit must not
    // lose what the search gathered since it was last written.
    runExitSteps(true);
    event->accept();
    // Listeners hear of the exit only after the close has been accepted and the exit steps have
    // run.
    Q_EMIT exited();
}

// The order matters. The search is written back and the history saved before the files are removed
// and the places stored. The window settings are written last, so they include those places. With
// writeBack false, the search is not written.
void TForm1::runExitSteps(bool writeBack)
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
    if (m_treeform) {
        const QRect g = m_treeform->clientGeometry();
        m_settings.ttop = g.top();
        m_settings.tleft = g.left();
        m_settings.theight = g.height();
        // The tracked width is kept even for a hidden dock, whose geometry would no longer show
        // it.
        m_settings.twidth = m_dockWidths ? m_dockWidths->clientWidth(m_treeform) : g.width();
    }
    if (m_listviewForm) {
        const QRect g = m_listviewForm->clientGeometry();
        m_settings.ltop = g.top();
        m_settings.lleft = g.left();
        m_settings.lheight = g.height();
        m_settings.lwidth = m_dockWidths ? m_dockWidths->clientWidth(m_listviewForm) : g.width();
    }
    // The picture window's width is the one on screen: as the last dock, it takes whatever is
    // left.
    storePictureWindowGeometry();
    saveWindowSettings();
}

// ---- CrawlHost ----

void TForm1::setStatus(int icon, const QString &text)
{
    m_status->setStatus(icon, text);
}

void TForm1::showCounters(const QString &text)
{
    // Panel 1 holds the counters, 10 the speed and 11 the times.
    m_status->setPanelText(1, text);
}

void TForm1::showSpeed(const QString &text)
{
    m_status->setPanelText(10, text);
}

void TForm1::showTimes(const QString &text)
{
    m_status->setPanelText(11, text);
}

void TForm1::setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint)
{
    SlotGauge *gauge = m_status->gauge(slot);
    if (!gauge)
        return;
    // A hidden gauge is reset to 0 percent and green, so it starts from empty the next time it is
    // shown.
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

void TForm1::setSlotProgress(int slot, GaugeColor color, int percent)
{
    SlotGauge *gauge = m_status->gauge(slot);
    if (!gauge)
        return;
    gauge->setColor(color);
    // The percent is clamped to 0..100: 130 shows as 100, and -5 as 0.
    gauge->setPercent(std::clamp(percent, 0, 100));
}

void TForm1::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm1::showAddressHistory()
{
    // Refilling the list would replace the edit text; what the user typed stays.
    const QString typed = m_comboBox1->currentText();
    // Blocking the combo's signals keeps clear, addItems and setEditText from reporting changes to
    // listeners.
    const QSignalBlocker quiet(m_comboBox1);
    m_comboBox1->clear();
    // The newest address first, where the list opens.
    QStringList newestFirst = m_addressHistory.addresses();
    std::reverse(newestFirst.begin(), newestFirst.end());
    m_comboBox1->addItems(newestFirst);
    // Example: with the history a, b, c, oldest first, the list reads c, b, a, and the text typed
    // before the refill is put back.
    m_comboBox1->setEditText(typed);
}

void TForm1::setAddressText(const QString &address)
{
    m_comboBox1->setEditText(address);
}

void TForm1::setCommandGroup(CommandGroup group, bool on)
{
    m_commands.set(group, on);
}

void TForm1::pictureSaved(const PictureRow &row, int rowCount)
{
    // Every saved picture reaches the Picture window before the list adds its row.
    previewSavedPicture(row.path());
    if (m_listviewForm)
        m_listviewForm->addSavedPicture(row, rowCount);
}

void TForm1::clearViews()
{
    if (m_listviewForm)
        m_listviewForm->clearViews();
}

void TForm1::clearPictureViewer()
{
    if (m_image2form)
        m_image2form->blankPicture();
}

void TForm1::searchOpened()
{
    // A newly opened search shows no speed, and takes its substrings mark and view style from the
    // current settings.
    showSpeed(QString());
    refreshSubstringMark();
    setViewStyle(m_settings.a1);
    if (m_listviewForm)
        m_listviewForm->searchOpened();
}

void TForm1::setCheckBoxMode(bool on)
{
    if (!m_listviewForm)
        return;
    m_listviewForm->setCheckBoxMode(on);
    // The tick commands and Delete swap when the list the user works in
    // changes its kind of search.
    if (m_activePane == Pane::PictureList)
        pictureListActivated();
}

void TForm1::substringsChanged()
{
    refreshSubstringMark();
}

bool TForm1::showMessage(int icon, const QString &text, bool yesNo)
{
    // Yes and No appear only for questions. The result is true only for a Yes, so an Ok box
    // returns false.
    return programMessage(this, QMessageBox::Icon(icon), text,
                          yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) == QMessageBox::Yes;
}

bool TForm1::askYesNo(const QString &text)
{
    return showMessage(QMessageBox::Question, text, true);
}

void TForm1::showWarning(const QString &text)
{
    showMessage(QMessageBox::Warning, text, false);
}

void TForm1::showError(const QString &text)
{
    showMessage(QMessageBox::Critical, text, false);
}

SearchDeletion TForm1::askDeleteSearch(const QString &name, int pictures, bool picturesToo)
{
    return askToDeleteSearch(this, name, pictures, picturesToo);
}

void TForm1::runFinished(bool stopped)
{
    // A speed is of a run going on; the last second's would stay for good.
    showSpeed(QString());
    // Pending status painting is flushed before listeners hear that the run has ended.
    m_status->flushPaint();
    if (m_listviewForm)
        m_listviewForm->settleTracking();
    Q_EMIT runEnded(stopped);
}

// ---- Picture list ----

void TForm1::createPictureList()
{
    // Needs the history window: the list is split to its right, and pictures dropped on the tree's
    // deleted entry are deleted as rows of the list.
    m_listviewForm = new TlistviewForm(*m_search, m_panel5);
    m_listviewForm->setPopupMenu(m_popupMenu2);
    // The list reads the track-latest and preview ticks through these callbacks.
    m_listviewForm->setViewQueries([this] { return trackLatest(); }, [this] { return picturePreview(); });
    connect(m_listviewForm, &TlistviewForm::displayRequested, this, &TForm1::showPictureRequested);
    connect(m_listviewForm, &TlistviewForm::fullScreenRequested, this, &TForm1::openFullScreen);
    // The list's own delete request goes through deleteKey, so it passes the same Delete-group and
    // running checks as the key.
    connect(m_listviewForm, &TlistviewForm::deleteRequested, this, &TForm1::deleteKey);
    connect(m_treeform->tree(), &HistoryTreeView::pictureDroppedOnDeleted, m_listviewForm,
            &TlistviewForm::deleteDroppedRow);
    if (m_settings.lwidth > 0 && m_settings.lheight > 0)
        m_listviewForm->resize(m_settings.lwidth, m_settings.lheight);
    m_listviewForm->move(m_settings.lleft, m_settings.ltop);
    // Beside the history window, in the room the picture viewer leaves.
    m_panel5->addDockWidget(Qt::LeftDockWidgetArea, m_listviewForm);
    m_panel5->splitDockWidget(m_treeform, m_listviewForm, Qt::Horizontal);
    // The width defaults to 420 when the settings hold none.
    m_panel5->resizeDocks({m_listviewForm}, {m_settings.lwidth > 0 ? m_settings.lwidth : 420},
                          Qt::Horizontal);
    m_listviewForm->showThumbnails(thumbnailView());
    m_listviewForm->show();
}

void TForm1::pictureListActivated()
{
    m_activePane = Pane::PictureList;
    // In tick mode the six selection commands are on and Delete is off; otherwise it is the
    // reverse.
    const bool ticks = m_listviewForm->checkBoxMode();
    m_commands.setSelection(ticks);
    m_commands.set(CommandGroup::Delete, !ticks);
}

QString TForm1::selectedPicturePath() const
{
    return m_listviewForm ? m_listviewForm->selectedPicturePath() : QString();
}

QString TForm1::selectedPictureFolder() const
{
    return m_listviewForm ? m_listviewForm->selectedPictureFolder() : QString();
}

int TForm1::pictureListRowCount() const
{
    return m_listviewForm ? m_listviewForm->rowCount() : 0;
}

QStringList TForm1::pagePicturePaths() const
{
    return m_listviewForm ? m_listviewForm->pagePicturePaths() : QStringList();
}

int TForm1::selectedPictureIndex() const
{
    return m_listviewForm ? m_listviewForm->selectedIndex() : -1;
}

void TForm1::selectPicture()
{
    // Ticking a single picture needs the list to be the pane in use; ticking all works from any
    // pane.
    if (m_activePane == Pane::PictureList && m_listviewForm)
        m_listviewForm->tickSelected(true);
}

void TForm1::unselectPicture()
{
    if (m_activePane == Pane::PictureList && m_listviewForm)
        m_listviewForm->tickSelected(false);
}

void TForm1::selectAllPictures()
{
    if (m_listviewForm)
        m_listviewForm->tickAll(true);
}

void TForm1::unselectAllPictures()
{
    if (m_listviewForm)
        m_listviewForm->tickAll(false);
}

void TForm1::selectSameWebDirectory()
{
    if (m_listviewForm)
        m_listviewForm->tickSameWebDirectory(true);
}

void TForm1::unselectSameWebDirectory()
{
    if (m_listviewForm)
        m_listviewForm->tickSameWebDirectory(false);
}

// ---- The Picture window and the full-screen viewer ----

void TForm1::createPictureWindow()
{
    // Docked to the right of the list, or of the history when no list exists; its width defaults
    // to 320.
    m_image2form = new TImage2Form(m_panel5);
    connect(m_image2form, &TImage2Form::closedByUser, this, [this] { m_pictureEntry->setChecked(false); });
    if (m_settings.pwidth > 0 && m_settings.pheight > 0)
        m_image2form->resize(m_settings.pwidth, m_settings.pheight);
    m_image2form->move(m_settings.pleft, m_settings.ptop);
    m_panel5->addDockWidget(Qt::LeftDockWidgetArea, m_image2form);
    // Right of the picture list, which sits right of the history.
    if (QDockWidget *left = m_listviewForm ? static_cast<QDockWidget *>(m_listviewForm) : m_treeform)
        m_panel5->splitDockWidget(left, m_image2form, Qt::Horizontal);
    m_panel5->resizeDocks({m_image2form}, {m_settings.pwidth > 0 ? m_settings.pwidth : 320}, Qt::Horizontal);
    m_image2form->show();
}

void TForm1::storePictureWindowGeometry()
{
    if (!m_image2form)
        return;
    const QRect g = m_image2form->clientGeometry();
    m_settings.ptop = g.top();
    m_settings.pleft = g.left();
    m_settings.pheight = g.height();
    // The width is taken from the geometry, since the tracker keeps no wanted width for the last
    // dock.
    m_settings.pwidth = g.width();
}

void TForm1::showPictureRequested(const QString &path)
{
    if (m_image2form)
        m_image2form->showPictureFile(path);
}

void TForm1::previewSavedPicture(const QString &path)
{
    // Every saved picture goes to the Picture window, shown or not, whatever
    // the list selects; the window keeps the pace down to what it can decode.
    if (m_image2form)
        m_image2form->previewPicture(path);
}

void TForm1::fitPicture()
{
    if (m_image2form)
        m_image2form->fitPicture();
}

// The full-screen viewer gets the current page's paths and starts at the selected one.
void TForm1::openFullScreen()
{
    const QStringList paths = pagePicturePaths();
    const int index = selectedPictureIndex();
    // A selection outside the page opens nothing. Example: with 20 paths, index 20 or -1 returns
    // at once.
    if (index < 0 || index >= paths.size())
        return;
    TForm2 viewer(paths, index, this);
    viewer.exec();
}
