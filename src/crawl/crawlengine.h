#pragma once

#include "crawl/crawlhost.h"
#include "crawl/dispatcher.h"
#include "crawl/linkqueue.h"
#include "crawl/renderqueue.h"
#include "crawl/retryqueue.h"
#include "crawl/rundisplay.h"
#include "crawl/runlookups.h"
#include "crawl/runtally.h"
#include "crawl/savepipeline.h"
#include "crawl/slotrequests.h"
#include "crawl/startchecks.h"
#include "crawl/titlerename.h"
#include "platform/result.h"
#include "store/currentsearch.h"
#include "store/runcounters.h"

#include <QObject>
#include <QTimer>
#include <memory>

class AddressHistory;
class PageScan;
struct ScanResult;
class SearchDatabase;
class Settings;

// One search run at a time on the open search: the start commands, a run's
// beginning, its hand-out of work to the connection slots, what becomes of
// a fetched page or picture, stop, continue and the finish. The jobs along
// the way have classes of their own: StartChecks, Dispatcher, SlotRequests
// (a slot's request and its answer), PageScan, LinkQueue (admission),
// SavePipeline, RetryQueue, RunTally (the counters and the reasons),
// RunDisplay and TitleRename. Runs on the thread it lives on as an event
// loop; everything it shows or asks goes through its CrawlHost.
class CrawlEngine : public QObject, private SlotRequests::Owner
{
    Q_OBJECT
public:
    enum Mode { ModeAny = 0, ModeThumbnails = 1, ModeBig = 2 };

    CrawlEngine(CurrentSearch &search, CrawlHost &host, QObject *parent = nullptr);
    ~CrawlEngine() override;

    // The start commands. Each returns false when the start was refused or
    // failed (the reason has been shown through the host; a failure, as
    // opposed to a refusal, also leaves a failed runOutcome()).
    bool getAnyPicture(const QString &address);
    bool getThumbnails(const QString &address);
    bool getBigPictures(const QString &address);
    void stop();
    // Resumes the search selected in the history.
    bool continueRun();

    bool isRunning() const { return m_running; }
    CurrentSearch &search() { return m_search; }
    int mode() const { return m_search.state().mode; }
    const RunCounters &counters() const { return m_search.state().counters; }
    QString searchName() const { return m_search.state().name; }
    QString startAddress() const { return m_search.state().startAddress; }
    QString pictureFolder() const { return m_checks.pictureFolder(); }
    SearchDatabase &database() { return m_search.database(); }
    // Where the start commands remember their addresses; none keeps nothing.
    void setAddressHistory(AddressHistory *history) { m_addressHistory = history; }
    void setKeywordSearch(bool on) { m_keywordSearch = on; }
    // The address text the pictures of the next fresh start must contain
    // (the command line's --url-include). A keyword search brings its own
    // (Search Option puts it into the settings); every other start has none,
    // whatever the search opened before had.
    void setUrlIncludeForNextStart(const QString &text) { m_nextUrlInclude = text; }
    bool keywordSearch() const { return m_keywordSearch; }
    // Off hides every gauge at once.
    void setProgressOnStatusBar(bool on) { m_display.setGaugesShown(on); }
    // Where the renderer of "Run page scripts" comes from (the render module
    // unless a test says otherwise).
    void setRendererSource(RendererSource source) { m_renders.setSource(std::move(source)); }
    // How the last run ended: failed, with the message shown (disk full, a
    // database that cannot be made, an unreachable start page), or not.
    Result runOutcome() const
    {
        return m_lastRunError.isEmpty() ? Result::success() : Result::failure(m_lastRunError);
    }

    void showCounters() { m_search.showCounters(); }
    void showTimes() { m_search.showTimes(); }

Q_SIGNALS:
    // A run began: its work is handed out from here on, until finished.
    void started();
    void finished(bool stopped);

private:
    using Slot = Dispatcher::Slot;

    bool startCommand(int mode, const QString &address);
    void rememberAddress(const QString &address);
    bool freshStart();
    bool startBigPass();
    bool startNewSearch();
    void startFirstRequest();
    void beginRun(bool continued);
    void startSavePipeline(bool continued);
    SavePipeline::Listener pipelineListener();
    void handOut(bool pageFirst);
    // Work for the free slots, or the end of a run that has none left.
    void carryOn();
    void dispatch(int slot, bool page);
    void endIfComplete();
    void carryOnWhileRunning();
    void speedTick();
    void finishSequence();
    void endOfCompleteRun();
    void continueRunSelected();

    // SlotRequests::Owner
    bool isStopping() const override { return m_stopping; }
    void startPageFailed(const QString &why) override { m_lastRunError = why; }
    void pageFetched(int slot) override;
    void pictureFetched(int slot) override;
    void requestOver(int slot) override;

    PageScan scanAt(int level, bool awaitsTitle) const;
    void queueScanned(int slot, const ScanResult &result);
    bool scanMarkedPart(int slot, PageScan &scan, const QString &pageAddress);
    void endAtUnmarkedPage(int slot);
    void queueFoundLinks(int slot, const QStringList &found, int level);
    // Hands the page to the renderer when the search's "Run page scripts"
    // wants it; its running row then stays until the render is done.
    void renderIfWanted(int slot, HttpCli *client, const ScanResult &plainScan, const QString &pageAddress);
    void renderStarted(const RenderQueue::Page &page);
    void pageRendered(const RenderQueue::Page &page, const RenderedPage &rendered);
    void stopForWriteError(const QString &message);
    void settleSaving();
    void failStart(const QString &message);
    OpenSearchState &state() { return m_search.state(); }
    Settings &settings() { return m_search.settings(); }

    CurrentSearch &m_search;
    CrawlHost &m_host;
    AddressHistory *m_addressHistory = nullptr;

    // Run state.
    bool m_running = false;
    bool m_stopping = false;
    bool m_continueRun = false;
    bool m_keywordSearch = false;
    QString m_siteRoot;
    QString m_nextUrlInclude;
    QString m_lastRunError;
    // Tells a run from the next: a rendered page's links belong to the run
    // that fetched the page.
    quint64 m_runNumber = 0;

    StartChecks m_checks;
    Dispatcher m_dispatcher;
    RunDisplay m_display;
    RunLookups m_lookups;
    RunTally m_tally;
    RetryQueue m_retries;
    LinkQueue m_links;
    TitleRename m_naming;
    std::unique_ptr<SavePipeline> m_pipeline;
    RenderQueue m_renders;
    QTimer m_speedTimer;
    // Last: its clients go first.
    SlotRequests m_requests;
};
