/*
 * Implements CrawlHost for the main window: each call from the crawl engine is passed on to the
 * status bar, the caption, the address box, the command groups, the list and picture windows, or a
 * message box. The views are fetched from the window on every call, and a call for a view that is
 * absent does nothing. Two signals report to the rest of the program: messageShown goes out before
 * a warning or error box, and runEnded goes out once what a run left on screen has been cleared.
 */
#include "app/windowhost.h"

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/slotgauge.h"
#include "app/statuspanelbar.h"
#include "app/viewtoggles.h"
#include "store/searchdatabase.h"
#include "views/picturelistwindow.h"
#include "views/picturewindow.h"
#include "widgets/deletequestions.h"
#include "widgets/messagebox.h"

#include <QComboBox>

WindowHost::WindowHost(MainWindow &window) : QObject(&window), m_window(window) {}

void WindowHost::setStatus(int icon, const QString &text)
{
    m_window.mainLayout().status()->setStatus(icon, text);
}

void WindowHost::showCounters(const QString &text)
{
    // Counters, speed and times each write to a fixed status-bar panel index: 1, 10 and 11.
    m_window.mainLayout().status()->setPanelText(1, text);
}

void WindowHost::showSpeed(const QString &text)
{
    m_window.mainLayout().status()->setPanelText(10, text);
}

void WindowHost::showTimes(const QString &text)
{
    m_window.mainLayout().status()->setPanelText(11, text);
}

void WindowHost::setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint)
{
    SlotGauge *gauge = m_window.mainLayout().status()->gauge(slot);
    // A slot with no gauge ignores the call.
    if (!gauge)
        return;
    if (!visible) {
        // Hiding also resets the gauge to 0 percent and green, so a slot shown again later starts
        // empty rather than with the last bar it had.
        gauge->setPercent(0);
        gauge->setColor(GaugeColor::Green);
        gauge->setShown(false);
        return;
    }
    gauge->setColor(color);
    gauge->setToolTip(hint);
    gauge->setShown(true);
}

void WindowHost::setSlotProgress(int slot, GaugeColor color, int percent)
{
    SlotGauge *gauge = m_window.mainLayout().status()->gauge(slot);
    if (!gauge)
        return;
    // This call does not change visibility, so the gauge appears only if setSlotGauge has made it
    // visible.
    gauge->setColor(color);
    // Out-of-range values are clamped: 130 shows as 100, and -5 shows as 0.
    gauge->setPercent(std::clamp(percent, 0, 100));
}

void WindowHost::setCaption(const QString &caption)
{
    m_window.setWindowTitle(caption);
}

void WindowHost::setAddressText(const QString &address)
{
    m_window.mainLayout().addressBox()->setEditText(address);
}

void WindowHost::setCommandGroup(CommandGroup group, bool on)
{
    m_window.commands().set(group, on);
}

void WindowHost::pictureSaved(const PictureRow &row, int rowCount)
{
    // Every saved picture goes to the Picture window, shown or not, whatever
    // the list selects; the window keeps the pace down to what it can decode.
    if (PictureWindow *picture = m_window.pictureWindow())
        picture->previewPicture(row.path());
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->addSavedPicture(row, rowCount);
}

void WindowHost::clearViews()
{
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->clearViews();
}

void WindowHost::clearPictureViewer()
{
    if (PictureWindow *picture = m_window.pictureWindow())
        picture->blankPicture();
}

void WindowHost::searchOpened()
{
    // Each newly opened search clears the old speed, redraws the substring mark and applies the
    // view style stored in the settings, so every search opens in that style.
    showSpeed(QString());
    m_window.refreshSubstringMark();
    m_window.views().setViewStyle(m_window.settings().a1);
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->searchOpened();
}

void WindowHost::setCheckBoxMode(bool on)
{
    PictureListWindow *list = m_window.pictureListWindow();
    if (!list)
        return;
    list->setCheckBoxMode(on);
    // The tick commands and Delete swap when the list the user works in
    // changes its kind of search.
    m_window.refreshPaneCommands();
}

void WindowHost::substringsChanged()
{
    m_window.refreshSubstringMark();
}

bool WindowHost::showMessage(int icon, const QString &text, bool yesNo)
{
    // Before the box, whose modal loop may last until the user comes back.
    if (!yesNo)
        Q_EMIT messageShown(text);
    // Only a Yes/No box can return true. An Ok box always gives false, which showWarning and
    // showError ignore.
    return programMessage(&m_window, QMessageBox::Icon(icon), text,
                          yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok) == QMessageBox::Yes;
}

bool WindowHost::askYesNo(const QString &text)
{
    return showMessage(QMessageBox::Question, text, true);
}

void WindowHost::showWarning(const QString &text)
{
    showMessage(QMessageBox::Warning, text, false);
}

void WindowHost::showError(const QString &text)
{
    showMessage(QMessageBox::Critical, text, false);
}

SearchDeletion WindowHost::askDeleteSearch(const QString &name, int pictures, bool picturesToo)
{
    // The question and its answer are left to askToDeleteSearch; this only supplies the main
    // window as the parent.
    return askToDeleteSearch(&m_window, name, pictures, picturesToo);
}

void WindowHost::runFinished(bool stopped)
{
    // A speed is of a run going on; the last second's would stay for good.
    showSpeed(QString());
    // The order matters: the cleared speed is painted and the list's tracking settles before
    // runEnded goes out, so listeners see the final state.
    m_window.mainLayout().status()->flushPaint();
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->settleTracking();
    Q_EMIT runEnded(stopped);
}
