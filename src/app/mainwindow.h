#pragma once

#include "app/commandstates.h"
#include "app/panetracker.h"
#include "crawl/crawlhost.h"
#include "platform/workingfolders.h"
#include "settings/settings.h"
#include "sites/addresshistory.h"
#include "store/searchhistory.h"

#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <memory>

class BasketLink;
class CrawlEngine;
class DockWidths;
class CurrentSearch;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class FavouriteCommands;
class SiteCommands;
class StatusPanelBar;
class PictureWindow;
class SearchHistoryWindow;
class SubstringsDialog;
class SearchOptionDialog;
class PictureListWindow;
class UpdateCommands;

// The main window: menus, tool bar, URL bar, the dock area of the tool
// windows and the status bar. It is the crawl engine's front end: the engine
// decides, and shows and asks everything through the CrawlHost calls here.
class MainWindow : public QMainWindow, public CrawlHost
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
    QString favouritesFolder() const { return m_folders.favourites; }
    CrawlEngine *engine() const { return m_engine.get(); }
    CurrentSearch *search() const { return m_search.get(); }
    SearchHistoryWindow *historyWindow() const { return m_historyWindow; }
    PictureListWindow *pictureListWindow() const { return m_pictureListWindow; }
    PictureWindow *pictureWindow() const { return m_pictureWindow; }
    SubstringsDialog *substringsDialog() const { return m_substringsDialog; }
    SearchOptionDialog *searchOptionDialog() const { return m_searchOptionDialog; }
    CommandStates &commands() { return m_commands; }
    StatusPanelBar *statusPanels() const { return m_status; }
    QMainWindow *dockArea() const { return m_dockArea; }
    QComboBox *addressBox() const { return m_addressBox; }
    // Panel9 at the right end of the URL bar, around the substrings mark.
    QWidget *substringsPanel() const { return m_substringsPanel; }
    BasketLink *basketLink() const { return m_basketLink; }
    // The empty end of the tool bar row, right of the last button (global).
    QRect freeToolBarRoom() const;

    Pane activePane() const { return m_activePane; }
    void setExitWithoutAsking(bool on) { m_exitWithoutAsking = on; }
    // The view state is the ticks of the View menu.
    bool trackLatest() const;
    bool picturePreview() const;
    bool pictureWindowShown() const;
    bool progressOnStatusBar() const;
    bool thumbnailView() const;
    bool substringMarkShown() const { return m_substringMark; }

    // The view-style group: thumbnails (on) or the detail list (off).
    void setViewStyle(bool thumbnails);
    // The substrings picture of the URL bar follows the substrings text.
    void refreshSubstringMark();
    void saveWindowSettings();

    // CrawlHost
    void setStatus(int icon, const QString &text) override;
    void showCounters(const QString &text) override;
    void showSpeed(const QString &text) override;
    void showTimes(const QString &text) override;
    void setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint) override;
    void setSlotProgress(int slot, GaugeColor color, int percent) override;
    void setCaption(const QString &caption) override;
    void setAddressText(const QString &address) override;
    void setCommandGroup(CommandGroup group, bool on) override;
    void pictureSaved(const PictureRow &row, int rowCount) override;
    void clearViews() override;
    void clearPictureViewer() override;
    void searchOpened() override;
    void setCheckBoxMode(bool on) override;
    void substringsChanged() override;
    bool askYesNo(const QString &text) override;
    void showWarning(const QString &text) override;
    void showError(const QString &text) override;
    SearchDeletion askDeleteSearch(const QString &name, int pictures, bool picturesToo) override;
    void runFinished(bool stopped) override;

    // The commands, as the menus, tool bar and pop-up menus run them. The
    // toggles of checkable entries run after the entry has ticked or unticked
    // itself.
    void getAnyPicture();
    void getThumbnails();
    // Return in the address box: the start command used last (Get any
    // picture at first).
    void startFromAddressBox();
    void getBigPictures();
    void stopRun();
    void exitCommand() { close(); }
    void continueRun();
    void deleteCommand();
    // The Delete key in the history tree, the grid or the list.
    void deleteKey();
    // The tick commands of the Edit menu and the picture pop-up menu; they
    // act on the picture list when it is the active pane.
    void selectPicture();
    void unselectPicture();
    void selectAllPictures();
    void unselectAllPictures();
    void selectSameWebDirectory();
    void unselectSameWebDirectory();
    void toggleStandardButtons();
    void toggleUrlBar();
    void toggleStatusBar();
    void toggleProgressOnStatusBar();
    void togglePictureWindow();
    void toggleHistoryWindow();
    void toggleDisplayBasket();
    void openPictureFolder();
    // Best fit and the full-screen view, for the Picture window and the page.
    void fitPicture();
    void openFullScreen();
    void showThumbs();
    void showList();
    void setWallpaper(const QString &style);
    void wallpaperCentered() { setWallpaper(QStringLiteral("0")); }
    void wallpaperTiled() { setWallpaper(QStringLiteral("1")); }
    void wallpaperArranged() { setWallpaper(QStringLiteral("2")); }
    void wallpaperClear() { setWallpaper(QStringLiteral("clean")); }
    void openHelpContents();
    void checkLatestVersion();
    void showAbout();
    void startSightfinder();
    void startNewsreaper();
    // The basket's "C&lear substrings" and "&Display basket window".
    void clearSubstrings();
    void toggleBasketWindow();
    // The Substrings editor and Search Option, shown modally.
    void openSubstringsEditor();
    void openSearchOption();
    // "Options" from the menu entry and the tool button; the picture grid then
    // takes the thumbnail size.
    void openOptions();
    // "Options" from another dialog's "&More options": the grid is left alone.
    void openMoreOptions();
    // Before Get any picture and Get thumbnails: true to go on.
    bool askBeforeDownload();
    void openHomePage();
    // The Favorites menu: Add To Favorites, Organize, Get from Favorites.
    void addFavourite();
    void organizeFavourites();
    void getFromFavourites();
    // The open search's addresses not saved, and why.
    void showFailures();
    // The Web menu's site commands (hidden entries).
    void saveSite();
    void saveSiteAs();
    // The newest picture a run saved, on its way to the Picture window.
    void previewSavedPicture(const QString &path);
    // The picture paths of the picture list's current page in row order,
    // and the index of its selected cell (-1 for none).
    QStringList pagePicturePaths() const;
    int selectedPictureIndex() const;

public Q_SLOTS:
    // The picture list asks for a picture to be shown in the Picture window.
    void showPictureRequested(const QString &path);

Q_SIGNALS:
    // The exit steps have run and the window has closed.
    void exited();
    void runEnded(bool stopped);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildCommands();
    void layoutUrlBar();
    void togglePanel(QWidget *panel, int &rememberedHeight, QAction *entry);
    void onPaneChosen(Pane pane);
    void historyActivated();
    void mainWindowActivated();
    void createPictureList();
    void pictureListActivated();
    void runExitSteps(bool writeBack);
    void createPictureWindow();
    void createDialogs();
    void showBasketSubstringMark(bool on);
    void storePictureWindowGeometry();
    bool showMessage(int icon, const QString &text, bool yesNo);
    void runOptionsDialog();
    void repageAfterOptions();

    // The picture list's selected row and its size.
    QString selectedPicturePath() const;
    QString selectedPictureFolder() const;
    int pictureListRowCount() const;
    void showAddressHistory();

    Settings m_settings;
    WorkingFolders m_folders;
    SearchHistory m_history;
    AddressHistory m_addressHistory;
    SiteCommands *m_siteCommands = nullptr;
    std::unique_ptr<FavouriteCommands> m_favourites;
    std::unique_ptr<CurrentSearch> m_search;
    std::unique_ptr<CrawlEngine> m_engine;
    CommandStates m_commands;
    SearchHistoryWindow *m_historyWindow = nullptr;
    PictureListWindow *m_pictureListWindow = nullptr;
    PictureWindow *m_pictureWindow = nullptr;
    SearchOptionDialog *m_searchOptionDialog = nullptr;
    SubstringsDialog *m_substringsDialog = nullptr;
    BasketLink *m_basketLink = nullptr;
    UpdateCommands *m_update = nullptr;
    PaneTracker *m_paneTracker = nullptr;
    DockWidths *m_dockWidths = nullptr;

    // Layout.
    QWidget *m_toolBarPanel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QFrame *m_urlBarPanel = nullptr;
    QWidget *m_addressPanel = nullptr;
    QLabel *m_urlLabel = nullptr;
    QComboBox *m_addressBox = nullptr;
    QWidget *m_substringsPanel = nullptr;
    QLabel *m_substringsMarkLabel = nullptr;
    QPixmap m_substringsSetPixmap;
    QPixmap m_noSubstringsPixmap;
    QMainWindow *m_dockArea = nullptr;
    StatusPanelBar *m_status = nullptr;
    QMenu *m_picturePopupMenu = nullptr;
    QMenu *m_basketMenu = nullptr;

    // The entries and buttons the window ticks, reads or switches itself.
    QToolButton *m_thumbsButton = nullptr;
    QToolButton *m_listButton = nullptr;
    QAction *m_standardButtons = nullptr;
    QAction *m_urlBar = nullptr;
    QAction *m_statusBarEntry = nullptr;
    QAction *m_progressEntry = nullptr;
    QAction *m_pictureEntry = nullptr;
    QAction *m_historyEntry = nullptr;
    QAction *m_whenDownloading = nullptr;
    QAction *m_trackEntry = nullptr;
    QAction *m_displayBasket = nullptr;
    QAction *m_basketDisplayEntry = nullptr;
    QAction *m_thumbsEntry = nullptr;
    QAction *m_listEntry = nullptr;
    QAction *m_horizontal = nullptr;
    QAction *m_vertical = nullptr;
    QAction *m_reload = nullptr;
    QMenu *m_reloadMenu = nullptr;

    // Remembered heights of the tool bar, URL bar and status bar.
    int m_toolBarPanelHeight = 0;
    int m_urlBarPanelHeight = 0;
    int m_statusHeight = 0;

    Pane m_activePane = Pane::MainWindow;
    bool m_exitWithoutAsking = false;
    bool m_lastStartThumbnails = false;
    bool m_substringMark = false;
    bool m_created = false;
    QString m_programFolder;
    QString m_helpFile;
};
