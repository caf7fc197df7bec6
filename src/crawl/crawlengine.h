#pragma once

#include "crawl/crawlhost.h"
#include "crawl/dispatcher.h"
#include "crawl/linkadmission.h"
#include "crawl/retryqueue.h"
#include "platform/result.h"
#include "store/runcounters.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class AddressHistory;
class CurrentSearch;
class HttpCli;
class HttpPool;
class CookieFile;
class FailureLog;
enum class Failure;
class RunLookups;
struct ScanResult;
class SavePipeline;
class SearchDatabase;
class SearchHistory;
class Settings;
struct OpenSearchState;

// One search run at a time on the open search: the start commands and their
// checks, the requests of the connection slots and their events, what is
// done with a finished page or picture, stop, continue and the finish.
// Runs on the thread it lives on as an event loop; everything it shows or
// asks goes through its CrawlHost.
class CrawlEngine : public QObject, private AdmissionLookups
{
    Q_OBJECT
public:
    enum Mode { ModeAny = 0, ModeThumbnails = 1, ModeBig = 2 };
    static constexpr int MaxSlots = Dispatcher::MaxSlots;
    // Requests at once on one HTTP/2 connection: enough to keep a 40 ms
    // round trip full (bench/latency.sh: 8 took 1.4 s for the gallery, 16
    // and 32 about 0.9 s, 64 1.15 s), and within any server's own limit
    // (nginx allows 128).
    static constexpr int StreamsPerConnection = 32;
    // The most links one page may queue; a page with more gives its first ones.
    static constexpr int FoundLinkLimit = 10000;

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
    int mode() const;
    const RunCounters &counters() const;
    QString searchName() const;
    QString startAddress() const;
    QString pictureFolder() const { return m_pictureFolder; }
    SearchDatabase &database();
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
    void setProgressOnStatusBar(bool on);
    // Why the last run ended early or did not start (disk full, a database
    // that cannot be made, an unreachable start page), or empty.
    // How the last run ended: failed, with the message shown, or not.
    Result runOutcome() const
    {
        return m_lastRunError.isEmpty() ? Result::success() : Result::failure(m_lastRunError);
    }

    void showCounters();
    void showTimes();

Q_SIGNALS:
    void finished(bool stopped);

private:
    using Slot = Dispatcher::Slot;

    // The limits of this run: a thumbnails run takes small pictures of any
    // declared size, whatever the user's limits are.
    struct RunLimits
    {
        qint64 minBytes = 0;
        qint64 maxBytes = 0;
        int minWidth = 0;
        int minHeight = 0;
    };

    bool startCommand(int mode, const QString &address);
    bool checkStart(int mode, QString &address);
    void rememberAddress(const QString &address);
    void takeLoginFromAddress(QString &address);
    bool makePictureFolder(const QString &subdirectory);
    // The cookie file of the settings, read afresh for every run.
    bool loadCookies();
    bool freshStart();
    void beginRun(bool continued);
    void renameSearchFromTitle(const QString &title);
    void applyPendingRename();
    void startRequest(const Dispatcher::Work &work, bool isStart = false);
    void dispatch(int slot, bool page);
    void handOut(bool pageFirst);
    void finishSequence();
    void endOfCompleteRun();
    void continueRunSelected();

    void onHeaderBegin(int slot);
    void onHeaderEnd(int slot);
    void onProgress(int slot, qint64 bytes);
    void countReceived(int slot, qint64 bytes);
    void showSlotProgress(int slot);
    void onData(int slot, const QByteArray &chunk);
    void onDocumentEnd(int slot);
    void onRequestDone(int slot);
    void handleFinishedPage(int slot);
    void queueFoundLinks(int slot, int level);
    void savePicture(int slot);
    void pageDone(const QString &address);
    void pictureFailed();
    void requestFailed(int addressClassOfRequest);
    void speedTick();
    void timeoutWalk();

    // AdmissionLookups
    bool isSavedPicture(const QString &address) override;
    bool isVisitedPage(const QString &address) override;
    bool isRunning(const QString &address) override;
    bool isQueued(const QString &address) override;

    void setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint);
    void setSlotProgress(int slot, GaugeColor color, int percent);
    void setStatus(int icon, const QString &text);
    void setRunningCommands(bool continued);
    void yieldToEventLoop();
    void releaseClient(int slot);
    static QString startFailure(HttpCli *client, int status);
    void stopForWriteError(const QString &message);
    void startSavePipeline(bool continued);
    void settleSaving();
    void recordRefusal(const urlinfo &info, Refusal refusal);
    void recordRefusedBySize(const ScanResult &result);
    bool retryLater(int slot, const QByteArray &retryAfter);
    void wakeForWaitingHosts();
    void retryTick();
    void endIfComplete();
    void recordFetchFailure(const Slot &s, int status);
    void fetchFailed(const QString &address, Failure failure, int status = 0);
    // A picture whose address named no kind, of a kind the search does not
    // take: passed over as a refusal of its type, not failed.
    void passOverByKind(const Slot &s);
    bool takesKindOfBytes(const QByteArray &body) const;
    void failStart(const QString &message);
    OpenSearchState &state();
    Settings &settings();

    CurrentSearch &m_search;
    CrawlHost &m_host;
    AddressHistory *m_addressHistory = nullptr;

    // Run state.
    bool m_running = false;
    bool m_stopping = false;
    bool m_continueRun = false;
    bool m_namingPending = false;
    // The title is known; the search takes it at the next turn of the event loop.
    bool m_renameDue = false;
    bool m_keywordSearch = false;
    bool m_progressOnStatusBar = true;
    // The run's server carries several requests on a connection (HTTP/2).
    bool m_multiplexed = false;
    QString m_siteRoot;
    // The start address's scheme, host and port: the only place a login goes.
    QString m_loginOrigin;
    QString m_pictureFolder;
    QString m_pendingName;
    QString m_nextUrlInclude;
    // A login typed into the start address: for that search's runs in this
    // program only.
    struct TypedLogin
    {
        QString startAddress;
        QString user;
        QString password;
    };
    TypedLogin m_typedLogin;
    QString m_lastRunError;
    RunLimits m_limits;
    AdmissionRules m_rules;
    std::unique_ptr<SavePipeline> m_pipeline;
    std::unique_ptr<FailureLog> m_failures;
    std::unique_ptr<RunLookups> m_lookups;
    RetryQueue m_retries;
    QTimer m_retryTimer;
    std::shared_ptr<const CookieFile> m_cookies;

    Dispatcher m_dispatcher;
    qint64 m_bytesThisSecond = 0;
    QTimer m_speedTimer;
    QElapsedTimer m_sinceYield;
    static constexpr qint64 YieldIntervalNs = 1000000;
    HttpPool *m_pool = nullptr;
};
