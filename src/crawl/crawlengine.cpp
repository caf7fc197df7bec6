#include "crawl/crawlengine.h"

#include "crawl/bigpicturepass.h"
#include "crawl/crawltexts.h"
#include "crawl/pagescan.h"
#include "html/addressresolution.h"
#include "html/addressrules.h"
#include "html/urlinfo.h"
#include "platform/origin.h"
#include "settings/settings.h"
#include "sites/addresshistory.h"
#include "store/currentsearch.h"
#include "store/searchhistory.h"

#include <QUrl>

namespace {

const QString SubstringQuestion =
    QStringLiteral("The substring may be not belong to current URL, do you want to clear it ?");

} // namespace

CrawlEngine::CrawlEngine(CurrentSearch &search, CrawlHost &host, QObject *parent)
    : QObject(parent), m_search(search), m_host(host), m_checks(search, host), m_display(host, m_dispatcher),
      m_lookups(search.database()), m_tally(search, m_lookups),
      m_retries([this]() { carryOnWhileRunning(); }),
      m_links(search.database(), m_lookups, m_tally, m_display, m_dispatcher, m_retries),
      m_naming(search, host),
      m_renders([this](const RenderQueue::Page &page, const RenderedPage &done) { pageRendered(page, done); },
                [this](const RenderQueue::Page &page) { renderStarted(page); }),
      m_requests(m_dispatcher, m_retries, m_tally, m_display, search.settings(), *this)
{
    m_speedTimer.setInterval(1000);
    connect(&m_speedTimer, &QTimer::timeout, this, &CrawlEngine::speedTick);
    m_checks.setRenderAvailability([this] { return m_renders.available(); });
}

CrawlEngine::~CrawlEngine() = default;

void CrawlEngine::failStart(const QString &message)
{
    m_lastRunError = message;
    m_host.showError(message);
}

// ---------------------------------------------------------------------------
// Start commands

bool CrawlEngine::getAnyPicture(const QString &address)
{
    return !m_running && startCommand(ModeAny, address);
}

bool CrawlEngine::getThumbnails(const QString &address)
{
    return !m_running && startCommand(ModeThumbnails, address);
}

bool CrawlEngine::getBigPictures(const QString &address)
{
    return !m_running && m_checks.checkBigPass(m_keywordSearch) && startCommand(ModeBig, address);
}

bool CrawlEngine::startCommand(int mode, const QString &typed)
{
    m_lastRunError.clear();
    // The open search's record is written back while it still holds that
    // search's own address and mode.
    if (mode != ModeBig && m_search.isModified() && m_search.node() >= 0) {
        m_search.writeRecord();
        m_search.setModified(false);
    }
    // Get any picture keeps the typed text even when the start is refused;
    // every accepted start then keeps the address it normalised.
    if (mode == ModeAny)
        rememberAddress(typed);
    QString address = typed;
    if (!m_checks.checkFresh(address, mode == ModeBig))
        return false;
    // Once is enough when the normalised address is the one typed.
    if (mode != ModeAny || address.compare(typed.trimmed(), Qt::CaseInsensitive) != 0)
        rememberAddress(address);
    // Accepted: from here on the start changes the program's state.
    if (mode != ModeBig) {
        // The keywords' filter belongs to the search Search Option started, and no other.
        if (!m_keywordSearch)
            settings().urlIncludeText = m_nextUrlInclude;
        m_nextUrlInclude.clear();
        m_keywordSearch = false;
    }
    state().mode = mode;
    state().thumbnailLink = mode == ModeThumbnails;
    state().startAddress = address;
    m_host.setAddressText(address);
    m_host.setCheckBoxMode(mode == ModeThumbnails);
    return freshStart();
}

void CrawlEngine::rememberAddress(const QString &address)
{
    if (m_addressHistory)
        m_addressHistory->remember(withoutUserInfo(address.trimmed()), settings().urlhisnum);
}

bool CrawlEngine::freshStart()
{
    m_continueRun = false;
    m_naming.clear();
    state().wholePageScan = state().mode == ModeBig || settings().substringsText.isEmpty();
    state().counters = RunCounters();
    m_siteRoot = siteRoot(state().startAddress);
    return state().mode == ModeBig ? startBigPass() : startNewSearch();
}

bool CrawlEngine::startBigPass()
{
    if (const Result held = m_search.holdForRun(); !held) {
        m_host.showWarning(held.message);
        return false;
    }
    m_host.clearPictureViewer();
    if (!beginBigPass(m_search)) {
        failStart(QStringLiteral("The search could not be written: ") + database().lastError());
        m_search.releaseRun();
        return false;
    }
    m_search.history().setIcon(m_search.node(), stateIcon(ModeBig, StateRunning));
    state().pictureRows = 0;
    m_host.clearViews();
    m_host.clearPictureViewer();
    continueRunSelected();
    return true;
}

bool CrawlEngine::startNewSearch()
{
    m_host.clearViews();
    if (const Result made = m_search.create(state().mode); !made) {
        failStart(made.message);
        return false;
    }
    m_host.clearPictureViewer();
    m_search.showCaption();
    m_dispatcher.reset(settings().thread_num, true);
    beginRun(false);
    m_display.setStatus(IconConnecting, QStringLiteral("Thread1 connecting... "));
    m_naming.setAwaitsTitle(true);
    startFirstRequest();
    m_speedTimer.start();
    return true;
}

// The start page, fetched by slot 1 and scanned at its request's end.
void CrawlEngine::startFirstRequest()
{
    urlinfo start;
    start.address = state().startAddress;
    start.addressClass = addressClass(start.address);
    const Dispatcher::Work work{1, true, start.toText(), start.address, 1};
    m_dispatcher.slot(1).countdown = settings().timeout;
    m_dispatcher.setStartAddress(work.address);
    database().rememberRunning(work.address, work.text, 1, true);
    // In the file at once: a search killed before its first page is done
    // can still be continued.
    m_pipeline->commit();
    m_requests.start(work, true);
    m_display.showGauge(1, GaugeColor::Grey, work.address);
}

// What a fresh start and a continued run share once their work is ready.
void CrawlEngine::beginRun(bool continued)
{
    const Settings &s = settings();
    const AdmissionRules rules = AdmissionRules::from(s, m_siteRoot);
    const StartChecks::TypedLogin &typed = m_checks.typedLogin();
    m_requests.setCookies(m_checks.cookies());
    m_requests.beginRun(
        SlotRequests::Limits::of(s, state().mode == ModeThumbnails), rules,
        {originOf(QUrl(state().startAddress, QUrl::TolerantMode)), typed.user, typed.password});
    m_tally.beginRun();
    // The queues may have been rebuilt (big pictures) or filled back (Continue).
    m_lookups.forget();
    startSavePipeline(continued);
    m_links.beginRun(rules, m_pipeline.get(), &m_renders);
    ++m_runNumber;
    showCounters();
    m_stopping = false;
    m_running = true;
    m_search.setRunning(true);
    m_display.showRunning(continued);
    Q_EMIT started();
}

// ---------------------------------------------------------------------------
// Pages

void CrawlEngine::pageFetched(int slot)
{
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *const client = s.client;
    // Relative links of a page that was redirected are relative to where it ended up.
    const QString pageAddress = client ? client->finalUrl() : s.address;
    PageScan scan = scanAt(s.level, m_naming.awaitsTitle());
    if (state().wholePageScan) {
        const ScanResult result = scan.whole(s.body, pageAddress);
        queueScanned(slot, result);
        renderIfWanted(slot, client, result, pageAddress);
        return;
    }
    if (!scanMarkedPart(slot, scan, pageAddress))
        return;
    if (m_dispatcher.slot(slot).client == client)
        state().wholePageScan = true;
}

// A page of this depth, scanned with the run's picture limits.
PageScan CrawlEngine::scanAt(int level, bool awaitsTitle) const
{
    const SlotRequests::Limits &limits = m_requests.limits();
    return PageScan(m_search.settings(), level, limits.minWidth, limits.minHeight,
                    m_search.state().thumbnailLink, awaitsTitle);
}

void CrawlEngine::queueScanned(int slot, const ScanResult &result)
{
    const Slot &s = m_dispatcher.slot(slot);
    m_naming.takeTitle(result);
    if (m_naming.awaitsTitle())
        m_naming.renameSoon();
    m_display.showGauge(slot, GaugeColor::Grey, s.address);
    m_links.recordRefusedBySize(result);
    queueFoundLinks(slot, result.found, s.level + 1);
}

// The substrings mode: the links of the part of the start page the
// substrings mark. When they mark nothing the user is asked whether to clear
// them and take the whole page; false when the run ended there instead.
bool CrawlEngine::scanMarkedPart(int slot, PageScan &scan, const QString &pageAddress)
{
    const Slot &s = m_dispatcher.slot(slot);
    const ScanResult result = scan.markedPart(s.body, pageAddress, settings().substringsText);
    m_naming.takeTitle(result);
    if (m_naming.awaitsTitle())
        m_naming.showTitle();
    m_links.recordRefusedBySize(result);
    if (!result.found.isEmpty()) {
        if (m_naming.awaitsTitle())
            m_naming.renameSoon();
        queueFoundLinks(slot, result.found, s.level + 1);
    } else if (!m_host.askYesNo(SubstringQuestion)) {
        endAtUnmarkedPage(slot);
        return false;
    } else {
        m_naming.setAwaitsTitle(true);
        settings().clearSubstrings();
        m_host.substringsChanged();
        scan.setAwaitsTitle(true);
        queueScanned(slot, scan.whole(s.body, pageAddress));
    }
    return true;
}

void CrawlEngine::endAtUnmarkedPage(int slot)
{
    // The run ends here; this page's request is the only one running.
    database().finishRunning(m_dispatcher.slot(slot).address);
    m_requests.release(slot);
    m_dispatcher.release(slot, true);
    m_speedTimer.stop();
    finishSequence();
}

void CrawlEngine::queueFoundLinks(int slot, const QStringList &found, int level)
{
    HttpCli *const client = m_dispatcher.slot(slot).client;
    m_links.queue(slot, found, level,
                  [this, slot, client]() { return !m_stopping && m_dispatcher.slot(slot).client == client; });
}

void CrawlEngine::renderIfWanted(int slot, HttpCli *client, const ScanResult &plainScan,
                                 const QString &pageAddress)
{
    Slot &s = m_dispatcher.slot(slot);
    // Stop, or another request in the slot, came while the links were queued.
    if (m_stopping || s.client != client || !RenderQueue::wanted(settings().renderpages, plainScan, s.body))
        return;
    if (const Result can = m_renders.available(); !can) {
        m_tally.renderFailed(s.address, can.message);
        return;
    }
    s.runningFinished = true;
    m_renders.add({s.address, pageAddress, s.level}, settings().agent, m_checks.cookies());
}

void CrawlEngine::renderStarted(const RenderQueue::Page &page)
{
    if (m_running && !m_stopping)
        m_display.setStatus(IconAnalysing, QStringLiteral("Running the scripts of ") + page.pageAddress);
}

void CrawlEngine::pageRendered(const RenderQueue::Page &page, const RenderedPage &rendered)
{
    if (!m_running || m_stopping)
        return;
    const quint64 run = m_runNumber;
    const auto sameRun = [this, run]() { return m_running && !m_stopping && m_runNumber == run; };
    if (rendered.stopReason == RenderStop::Failed) {
        m_tally.renderFailed(page.address, rendered.error);
    } else {
        const ScanResult result = scanAt(page.level, false).rendered(rendered, page.pageAddress);
        m_links.recordRefusedBySize(result);
        m_links.queue(0, result.found, page.level + 1, sameRun);
        // Stopped meanwhile: the page's running row went back into its queue.
        if (!sameRun())
            return;
    }
    database().finishRunning(page.address);
    // Once the queue counts the page as done: the run may end then.
    QTimer::singleShot(0, this, [this, sameRun]() {
        if (sameRun())
            carryOn();
    });
}

// ---------------------------------------------------------------------------
// Pictures

void CrawlEngine::pictureFetched(int slot)
{
    Slot &s = m_dispatcher.slot(slot);
    QString link;
    if (!s.linkTargetText.isEmpty() && state().thumbnailLink)
        link = s.referrer.isEmpty() ? s.linkTargetText : resolveAddress(s.referrer, s.linkTargetText);
    else
        link = resolveAddress(s.referrer, QStringLiteral("*#bbb.html|"));
    // The pipeline's answer ends the running row, in the batch that has the
    // picture's row: never before it.
    s.runningFinished = true;
    m_pipeline->save({s.address, s.addressClass, link}, s.body, settings().save_mode);
}

void CrawlEngine::startSavePipeline(bool continued)
{
    SearchDatabase &db = database();
    // Made before the batching starts, so it is in the file before any
    // temporary file carries it.
    const QString token = db.runToken();
    if (continued)
        SavePipeline::recover(db, pictureFolder(), token);
    m_pipeline = std::make_unique<SavePipeline>(db, pictureFolder(), token, pipelineListener());
    if (state().replacing) {
        const bool removeFiles = settings().isdeletethumb;
        m_pipeline->replaceOnFirstPicture([this, removeFiles](const QString &file) {
            // A file the pass saved again under the same name is no thumbnail now.
            if (removeFiles && !database().namesPictureFile(file))
                m_search.removePicture(file);
        });
    }
}

SavePipeline::Listener CrawlEngine::pipelineListener()
{
    SavePipeline::Listener listener;
    listener.written = [this](const SavePipeline::Picture &picture, PictureFiles::Outcome outcome,
                              const QString &message) {
        // Not failed: it goes back into its queue with the stop.
        if (outcome == PictureFiles::Outcome::DiskFull)
            stopForWriteError(message);
        else
            m_tally.pictureWritten(picture.address, picture.addressClass, outcome);
        if (!m_stopping)
            showCounters();
    };
    listener.saved = [this](const PictureRow &row) { m_host.pictureSaved(row, ++state().pictureRows); };
    listener.failed = [this](const QString &message) { stopForWriteError(message); };
    listener.caughtUp = [this]() { carryOnWhileRunning(); };
    listener.replacing = [this](bool stillToReplace) {
        state().replacing = stillToReplace;
        // In the batch that empties the picture rows.
        m_search.writeRecord();
    };
    return listener;
}

// Every picture handed over is written, recorded and named.
void CrawlEngine::settleSaving()
{
    if (m_pipeline)
        m_pipeline->settle();
}

void CrawlEngine::stopForWriteError(const QString &message)
{
    m_lastRunError = message;
    // Ends the run as Stop does once this event has returned, so it can be continued.
    QTimer::singleShot(0, this, [this, message]() {
        if (!m_running)
            return;
        stop();
        m_host.showWarning(message);
    });
}

// ---------------------------------------------------------------------------
// Hand-out

void CrawlEngine::handOut(bool pageFirst)
{
    // Fetched pictures wait for the writer beyond what memory should hold:
    // no new requests until it catches up (the pipeline then calls again).
    if (m_pipeline && m_pipeline->isBackedUp())
        return;
    // A request tried again goes first once its host may be asked again.
    Dispatcher::Work retry;
    bool start = false;
    while (!m_stopping && m_dispatcher.hasFreeSlot() && m_retries.takeReady(&retry, &start)) {
        m_dispatcher.takeSlot(settings().timeout, retry);
        m_display.showGauge(retry.slot, GaugeColor::Grey, retry.address);
        m_requests.start(retry, start);
    }
    m_dispatcher.fill(
        database(), pageFirst, settings().timeout,
        [this](const Dispatcher::Work &work) {
            m_lookups.taken(work.address);
            m_display.showGauge(work.slot, GaugeColor::Grey, work.address);
            m_requests.start(work);
        },
        [this]() { return m_stopping; },
        [this](const QString &address) { return m_retries.skipPast(address); });
}

void CrawlEngine::carryOn()
{
    handOut(!settings().ispicfirst && m_dispatcher.pagesInFlight() == 0);
    endIfComplete();
}

void CrawlEngine::requestOver(int slot)
{
    const Slot &s = m_dispatcher.slot(slot);
    if (!s.runningFinished)
        database().finishRunning(s.address);
    const bool page = s.fromPageQueue;
    m_requests.release(slot);
    dispatch(slot, page);
}

void CrawlEngine::dispatch(int slot, bool page)
{
    m_dispatcher.release(slot, page);
    m_display.hideGauge(slot);
    if (!m_stopping)
        carryOn();
}

void CrawlEngine::endIfComplete()
{
    // Held back, the queues may still hold work that no slot took; a page
    // being rendered may still bring links.
    if (!m_dispatcher.active().isEmpty() || (m_pipeline && m_pipeline->isBackedUp()) || !m_renders.isEmpty())
        return;
    if (m_retries.isEmpty())
        endOfCompleteRun();
    else
        m_retries.wakeWhenDue();
}

// The writer caught up, or a waiting host may be asked again.
void CrawlEngine::carryOnWhileRunning()
{
    if (m_running && !m_stopping)
        carryOn();
}

void CrawlEngine::speedTick()
{
    m_speedTimer.stop();
    ++state().counters.elapsedSeconds;
    showTimes();
    if (m_stopping)
        return;
    m_host.showSpeed(speedText(m_requests.takeBytesThisSecond()));
    m_requests.timeoutWalk();
    // Keeps the counters on disk in case the program dies; a file another
    // program holds just now is not waited for, the next second tries again.
    m_search.writeRecord(false);
    if (m_running)
        m_speedTimer.start();
}

// ---------------------------------------------------------------------------
// Stop, finish, continue

void CrawlEngine::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    m_speedTimer.stop();
    finishSequence();
}

void CrawlEngine::endOfCompleteRun()
{
    settleSaving();
    m_speedTimer.stop();
    m_host.showSpeed(QString());
    m_tally.countPendingAsFailed();
    finishSequence();
}

void CrawlEngine::finishSequence()
{
    m_naming.applyDue();
    // Pages waiting for the renderer keep their running rows, which go back below.
    m_renders.clear();
    m_requests.releaseAll();
    m_dispatcher.clear();
    m_retries.clear();
    settleSaving();
    SearchDatabase &db = database();
    // The running work goes back into its queue, whole (a picture keeps its
    // link target), so that Continue fetches it again.
    if (m_stopping)
        db.requeueRunning();
    m_lookups.forget();
    m_display.showEnded(m_stopping, m_lastRunError);

    const int node = m_search.node();
    if (node >= 0)
        m_search.history().setSelected(node);
    if (!m_search.writeRecord() && m_continueRun)
        m_host.showError(QStringLiteral("err2"));
    m_search.setModified(false);

    m_running = false;
    m_search.setRunning(false);
    m_links.endRun();
    m_pipeline.reset();
    const int mode = state().mode;
    // The history has the run's end before the lock goes: another program
    // starting meanwhile takes a "running" search nobody holds for one cut
    // short, and marks it stopped.
    if (node >= 0)
        m_search.history().setIcon(node, stateIcon(mode, m_stopping ? StateStopped : StateFinished));
    m_search.releaseRun();
    if (state().replacing && !m_stopping) {
        // The pass saved nothing: the pictures it would have replaced are still the search's.
        state().pictureRows = db.pictureCount();
        m_host.searchOpened();
        m_host.showWarning(QStringLiteral("No big picture was saved; the search keeps its %1 pictures.")
                               .arg(state().pictureRows));
    }
    m_host.setCommandGroup(CommandGroup::BigPictures,
                           (mode == ModeThumbnails || state().replacing) && db.hasPictures());
    m_host.setCommandGroup(CommandGroup::Continue, m_stopping);
    state().thumbnailLink = true;
    showCounters();
    showTimes();
    const bool stopped = m_stopping;
    m_host.runFinished(stopped);
    Q_EMIT finished(stopped);
}

bool CrawlEngine::continueRun()
{
    if (m_running)
        return false;
    m_lastRunError.clear();
    SearchHistory &history = m_search.history();
    const int selected = history.selected();
    if (selected < 0)
        return false;
    if (m_search.node() != selected)
        m_search.select(selected);
    if (m_search.node() != selected || !m_checks.checkContinued())
        return false;
    if (const Result held = m_search.holdForRun(); !held) {
        m_host.showWarning(held.message);
        return false;
    }
    continueRunSelected();
    return true;
}

void CrawlEngine::continueRunSelected()
{
    Settings &s = settings();
    s.buildKeywordLists();
    m_continueRun = true;
    // The finish leaves the thumbnail-link flag on; a continued run scans as its own mode does.
    state().thumbnailLink = state().mode == ModeThumbnails;
    // After a restart the site root is derived again from the search's own start address.
    m_siteRoot = siteRoot(state().startAddress);
    m_naming.setAwaitsTitle(false);
    m_dispatcher.reset(s.thread_num, false);
    beginRun(true);
    const int node = m_search.node();
    m_search.history().setIcon(node, stateIcon(state().mode, StateRunning));
    m_search.history().setSelected(node);

    database().requeueRunning();
    m_lookups.forget();
    m_tally.countFromTables(state().replacing);
    showCounters();
    handOut(true);
    if (m_dispatcher.active().isEmpty()) {
        // Nothing left to fetch: the search is complete.
        endOfCompleteRun();
        return;
    }
    m_speedTimer.start();
}
