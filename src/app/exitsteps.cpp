/*
 * Does the shutdown saving in a fixed order. The open search is written back, and the search
 * history is saved only when it is modified. The address and site history files are removed when
 * clear-after-exit is on. Then the tool windows' places are copied into the settings.
 * saveWindowSettings comes last, so the stored places are the ones just taken and not the previous
 * session's.
 */
#include "app/exitsteps.h"

#include "app/dockwidths.h"
#include "app/mainwindow.h"
#include "sites/sitehistory.h"
#include "store/currentsearch.h"
#include "store/gui/searchhistorywindow.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"

#include <QFile>

void ExitSteps::run()
{
    // A confirmed exit must not lose what the search gathered since it was
    // last written.
    m_window.search()->writeBack();
    if (m_window.history().isModified())
        m_window.history().save();
    const Settings &settings = m_window.settings();
    if (settings.clearallafterexit) {
        QFile::remove(m_window.folders().sites + AddressHistory::fileName());
        QFile::remove(m_window.folders().sites + SiteHistory::fileName());
    }
    storeToolWindowPlaces();
    m_window.saveWindowSettings();
}

void ExitSteps::storeToolWindowPlaces()
{
    Settings &settings = m_window.settings();
    const DockWidths *widths = m_window.dockWidths();
    // The widths the user gave, also of a window hidden now.
    if (SearchHistoryWindow *history = m_window.historyWindow()) {
        const QRect g = history->clientGeometry();
        settings.ttop = g.top();
        settings.tleft = g.left();
        settings.theight = g.height();
        // The width tracked by DockWidths is kept over the geometry's. A hidden dock's geometry no
        // longer shows the width the user chose. Without the tracker, the current width is used.
        settings.twidth = widths ? widths->clientWidth(history) : g.width();
    }
    if (PictureListWindow *list = m_window.pictureListWindow()) {
        const QRect g = list->clientGeometry();
        settings.ltop = g.top();
        settings.lleft = g.left();
        settings.lheight = g.height();
        settings.lwidth = widths ? widths->clientWidth(list) : g.width();
    }
    if (PictureWindow *picture = m_window.pictureWindow()) {
        const QRect g = picture->clientGeometry();
        settings.ptop = g.top();
        settings.pleft = g.left();
        settings.pheight = g.height();
        // The picture window's width comes only from its geometry. As the last dock in the row, it
        // takes whatever room the others leave.
        settings.pwidth = g.width();
    }
}
