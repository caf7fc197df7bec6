/*
 * Drives the View menu from the actions and buttons a MenuBuilder made. The constructor looks each
 * one up by name, bindCommands ties the menu names to the toggles, and the getters let other code
 * read the ticks as the view's current state. For most of these states the ticks are the only
 * record, so each toggle sets them to match what happened to the panel or window.
 * followToolWindows connects to the history and picture windows directly, so both must exist when
 * it is called. The view style keeps four checkable controls and the picture list in step, and
 * chooseViewStyle also stores it in the settings.
 */
#include "app/viewtoggles.h"

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/menubuilder.h"
#include "app/statuspanelbar.h"
#include "crawl/crawlengine.h"
#include "store/gui/searchhistorywindow.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"
#include "widgets/menucommands.h"

#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QToolButton>

ViewToggles::ViewToggles(MainWindow &window, const MenuBuilder &builder) : QObject(&window), m_window(window)
{
    // Every name looked up here must exist in the builder's table; debug builds stop with the
    // missing name as the message.
    const auto action = [&builder](const char *name) {
        QAction *a = builder.action(QString::fromLatin1(name));
        Q_ASSERT_X(a, "ViewToggles", name);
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
    m_thumbsEntry = action("Thumbs1");
    m_listEntry = action("List1");
    // These two tool buttons mirror the Thumbs and List entries; setViewStyle keeps all four in
    // step.
    m_thumbsButton = builder.button(QStringLiteral("ToolButton16"));
    m_listButton = builder.button(QStringLiteral("ToolButton17"));
}

void ViewToggles::bindCommands(MenuCommands &commands)
{
    MainLayout &layout = m_window.mainLayout();
    // Each bar toggle is given its own height field, so a bar that is hidden and shown again comes
    // back at the height it had.
    commands.bind("Standardbuttons1", [this, &layout] {
        togglePanel(layout.toolBarPanel(), m_toolBarPanelHeight, m_standardButtons);
    });
    commands.bind("URLbar1",
                  [this, &layout] { togglePanel(layout.urlBarPanel(), m_urlBarPanelHeight, m_urlBar); });
    commands.bind("Statusbar2",
                  [this, &layout] { togglePanel(layout.status(), m_statusHeight, m_statusBarEntry); });
    commands.bind("Progressonstatusbar1", [this] { toggleProgressOnStatusBar(); });
    commands.bind("Picture1", [this] { togglePictureWindow(); });
    commands.bind("Mysearchhistory1", [this] { toggleHistoryWindow(); });
    // A menu entry and its tool button run the same command; chooseViewStyle stores the choice as
    // well as showing it.
    commands.bind({"Thumbs1", "ToolButton16"}, [this] { chooseViewStyle(true); });
    commands.bind({"List1", "ToolButton17"}, [this] { chooseViewStyle(false); });
}

void ViewToggles::tickAtStart()
{
    // Seven entries are ticked. The history, thumbs and list entries keep whatever state they
    // have, and the view style is set through setViewStyle.
    for (QAction *entry : {m_progressEntry, m_whenDownloading, m_standardButtons, m_urlBar, m_statusBarEntry,
                           m_trackEntry, m_pictureEntry})
        entry->setChecked(true);
}

void ViewToggles::followToolWindows()
{
    // A tool window closed by its own button never passes through the toggles, so without these
    // connections its entry would stay ticked.
    connect(m_window.historyWindow(), &SearchHistoryWindow::closedByUser, this,
            [this] { m_historyEntry->setChecked(false); });
    connect(m_window.pictureWindow(), &PictureWindow::closedByUser, this,
            [this] { m_pictureEntry->setChecked(false); });
}

void ViewToggles::togglePanel(QWidget *panel, int &rememberedHeight, QAction *entry)
{
    // A panel counts as shown only when it is visible and has a nonzero height, so a zero-height
    // panel takes the show branch. Hiding stores the height: a 28-pixel bar saves 28, and the next
    // show fixes it at 28 again.
    if (!panel->isHidden() && panel->height() != 0) {
        rememberedHeight = panel->height();
        panel->hide();
        entry->setChecked(false);
    } else {
        // While nothing has been stored yet (0), the panel is shown at whatever height its layout
        // gives it.
        if (rememberedHeight > 0)
            panel->setFixedHeight(rememberedHeight);
        panel->show();
        entry->setChecked(true);
    }
}

void ViewToggles::toggleProgressOnStatusBar()
{
    // The tick has already flipped by the time this runs, so the engine is given the new state.
    // With no engine yet, only the tick changes.
    if (CrawlEngine *engine = m_window.engine())
        engine->setProgressOnStatusBar(progressOnStatusBar());
}

void ViewToggles::togglePictureWindow()
{
    PictureWindow *picture = m_window.pictureWindow();
    if (!picture) {
        // With no picture window, the preview tick copies the Picture entry, so the two ticks
        // still agree.
        m_whenDownloading->setChecked(m_pictureEntry->isChecked());
        return;
    }
    // The window's own state decides; the tick has flipped already and follows it.
    if (!picture->isHidden()) {
        // Here and on showing, the window's shown flag, the preview tick and the Picture entry
        // always change together.
        picture->setShownFlag(false);
        m_whenDownloading->setChecked(false);
        m_pictureEntry->setChecked(false);
        picture->close();
        return;
    }
    picture->setShownFlag(true);
    m_whenDownloading->setChecked(true);
    m_pictureEntry->setChecked(true);
    QMainWindow *dockArea = m_window.mainLayout().dockArea();
    // A window that is neither floating nor in any dock area is docked on the left before it is
    // shown. A floating window is shown where it floats.
    if (!picture->isFloating() && dockArea->dockWidgetArea(picture) == Qt::NoDockWidgetArea)
        dockArea->addDockWidget(Qt::LeftDockWidgetArea, picture);
    picture->show();
    // On showing, the picture selected in the list, if there is one, is loaded into the window at
    // once.
    const PictureListWindow *list = m_window.pictureListWindow();
    const QString path = list ? list->selectedPicturePath() : QString();
    if (!path.isEmpty())
        picture->showPictureFile(path);
}

void ViewToggles::toggleHistoryWindow()
{
    SearchHistoryWindow *history = m_window.historyWindow();
    if (!history)
        return;
    if (!history->isHidden()) {
        // The window may refuse (a search runs); the tick follows what happened.
        if (!history->close())
            m_historyEntry->setChecked(true);
        return;
    }
    // As with the Picture window, the flag and the tick go on first. The window is rebuilt before
    // it appears, and it is docked on the left if it was neither floating nor docked.
    history->setShownFlag(true);
    m_historyEntry->setChecked(true);
    history->rebuild();
    QMainWindow *dockArea = m_window.mainLayout().dockArea();
    if (!history->isFloating() && dockArea->dockWidgetArea(history) == Qt::NoDockWidgetArea)
        dockArea->addDockWidget(Qt::LeftDockWidgetArea, history);
    history->show();
}

bool ViewToggles::trackLatest() const
{
    // The ticks themselves hold these states; no separate field keeps them.
    return m_trackEntry->isChecked();
}

bool ViewToggles::picturePreview() const
{
    return m_whenDownloading->isChecked();
}

bool ViewToggles::pictureWindowShown() const
{
    return m_pictureEntry->isChecked();
}

bool ViewToggles::progressOnStatusBar() const
{
    return m_progressEntry->isChecked();
}

bool ViewToggles::thumbnailView() const
{
    return m_thumbsEntry->isChecked();
}

void ViewToggles::setViewStyle(bool thumbnails)
{
    // Each pair is set to opposite values, so exactly one of thumbs and list is ticked and one
    // button is down, whatever was set before. The list window follows whenever it exists.
    m_thumbsButton->setChecked(thumbnails);
    m_listButton->setChecked(!thumbnails);
    m_thumbsEntry->setChecked(thumbnails);
    m_listEntry->setChecked(!thumbnails);
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->showThumbnails(thumbnails);
}

void ViewToggles::chooseViewStyle(bool thumbnails)
{
    // The choice goes into the settings field a1 first, then onto the controls, and then the
    // window settings are saved. setViewStyle on its own, as searchOpened calls it, only shows the
    // stored value.
    m_window.settings().a1 = thumbnails;
    setViewStyle(thumbnails);
    m_window.saveWindowSettings();
}
