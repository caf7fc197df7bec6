/*
 * Binds the Run commands' row names to the start, stop and continue methods, and runs each against
 * the window's crawl engine, doing nothing while there is no engine. Each start keeps a
 * RunNotices::Attempt alive for its own duration, so a message the engine shows before its run
 * begins is taken as the reason the start was refused. The address is read from the address box's
 * current text each time it is needed. The kind of start chosen last is remembered, so that Return
 * in the address box repeats it.
 */
#include "app/runcommands.h"

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/runnotices.h"
#include "app/toolcommands.h"
#include "crawl/crawlengine.h"
#include "html/addressrules.h"
#include "store/searchhistory.h"
#include "widgets/menucommands.h"

#include <QComboBox>

RunCommands::RunCommands(MainWindow &window) : QObject(&window), m_window(window) {}

void RunCommands::bindCommands(MenuCommands &commands)
{
    // One lambda serves every name in the list, so the menu entry, the pop-up and basket entries
    // and the tool button all run the same method.
    commands.bind({"Getanypicture1", "GetAnyPictures1", "BasketGetanypicture1", "ToolButton5"},
                  [this] { getAnyPicture(); });
    commands.bind({"Getthumbnails1", "GetThumbnails2", "BasketGetthumbnails1"}, [this] { getThumbnails(); });
    commands.bind({"Getbigsizepictures1", "GetBigSizePictures2", "BasketGetbigsizepictures1"},
                  [this] { getBigPictures(); });
    commands.bind({"Continue1", "BasketContinue1", "ToolButton10"}, [this] { continueRun(); });
    commands.bind({"Stop1", "BasketStop1", "ToolButton7"}, [this] { stopRun(); });
}

QString RunCommands::typedAddress() const
{
    return m_window.mainLayout().addressBox()->currentText();
}

void RunCommands::startFromAddressBox()
{
    // Return starts what the start button did last, once nothing runs.
    if (!m_window.commands().isOn(CommandGroup::Run))
        return;
    if (m_lastStartThumbnails)
        getThumbnails();
    else
        getAnyPicture();
}

void RunCommands::getAnyPicture()
{
    CrawlEngine *engine = m_window.engine();
    if (!engine)
        return;
    // Set before the Options dialog can cancel the start, so Return repeats Get any picture even
    // after a cancelled start.
    m_lastStartThumbnails = false;
    // From before the Options dialog it may show, which takes the focus.
    const RunNotices::Attempt attempt(m_window.notices(), typedAddress());
    // askBeforeDownload is true at once while the isshowoption setting is off; otherwise it opens
    // Options and is true only for an OK answer. typedAddress is read again after the dialog has
    // closed.
    if (m_window.tools().askBeforeDownload())
        engine->getAnyPicture(typedAddress());
    else
        // Get any picture keeps the typed address before it asks, so a
        // cancelled Options dialog keeps it too.
        m_window.addressHistory().remember(withoutUserInfo(typedAddress().trimmed()),
                                           m_window.settings().urlhisnum);
}

void RunCommands::getThumbnails()
{
    CrawlEngine *engine = m_window.engine();
    if (!engine)
        return;
    // As in getAnyPicture, this is set before the Options dialog can cancel the start.
    m_lastStartThumbnails = true;
    const RunNotices::Attempt attempt(m_window.notices(), typedAddress());
    // A cancelled Options dialog starts nothing here and, unlike Get any picture, leaves the
    // address history as it was.
    if (m_window.tools().askBeforeDownload())
        engine->getThumbnails(typedAddress());
}

void RunCommands::getBigPictures()
{
    CrawlEngine *engine = m_window.engine();
    if (!engine)
        return;
    // Big-size pictures names its attempt after the engine's current search, not the typed
    // address. It never asks through Options and leaves m_lastStartThumbnails unchanged.
    const RunNotices::Attempt attempt(m_window.notices(), engine->searchName());
    engine->getBigPictures(typedAddress());
}

void RunCommands::stopRun()
{
    // Stop opens no Attempt: there is no start whose refusal could be reported.
    if (CrawlEngine *engine = m_window.engine())
        engine->stop();
}

void RunCommands::continueRun()
{
    // Continue resumes the search selected in the history, and only a search.
    CrawlEngine *engine = m_window.engine();
    SearchHistory &history = m_window.history();
    // A selected() value below zero means no history entry is selected; otherwise the attempt is
    // named after that entry.
    if (!engine || history.selected() < 0)
        return;
    const RunNotices::Attempt attempt(m_window.notices(), history.entry(history.selected()).name);
    engine->continueRun();
}
