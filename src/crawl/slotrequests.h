#pragma once

#include "crawl/dispatcher.h"
#include "crawl/linkadmission.h"
#include "platform/httpcli.h"

#include <QObject>
#include <memory>

class CookieFile;
class HttpPool;
class RetryQueue;
class RunDisplay;
class RunTally;
class Settings;

// Each slot's HTTP request, from the work handed to it to the outcome of its
// answer: the request as the settings and the run's login make it, the kind
// and size of the answer judged at its header, its body taken as it arrives,
// and what its end counts (a page done, a picture failed or passed over). A
// page to scan and a picture to save go to the Owner, and so does the slot
// once its request is over. All requests of a run go through one HttpPool.
class SlotRequests : public QObject
{
    Q_OBJECT
public:
    // Requests at once on one HTTP/2 connection: enough to keep a 40 ms
    // round trip full (bench/latency.sh: 8 took 1.4 s for the gallery, 16
    // and 32 about 0.9 s, 64 1.15 s), and within any server's own limit
    // (nginx allows 128).
    static constexpr int StreamsPerConnection = 32;
    // A page body beyond this is not kept: its first part is scanned.
    static constexpr qint64 PageBodyLimit = 16 * 1024 * 1024;

    // The limits of a run: a thumbnails run takes small pictures of any
    // declared size, whatever the user's limits are.
    struct Limits
    {
        qint64 minBytes = 0;
        qint64 maxBytes = 0;
        int minWidth = 0;
        int minHeight = 0;

        static Limits of(const Settings &settings, bool thumbnails);
    };

    // Where a run's login goes (the start address's scheme, host and port),
    // and a login typed into the start address, which goes before the
    // settings' when those have none.
    struct Login
    {
        QString origin;
        QString typedUser;
        QString typedPassword;
    };

    // What the run does with what the requests bring.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // Stop came: the events of requests still going are ignored.
        virtual bool isStopping() const = 0;
        // Why the start page cannot start the run.
        virtual void startPageFailed(const QString &why) = 0;
        // A page answered 2xx (or cut at PageBodyLimit) is to be scanned.
        // Other events may run meanwhile, Stop among them.
        virtual void pageFetched(int slot) = 0;
        virtual void pictureFetched(int slot) = 0;
        // The slot's request is over and counted; its client still stands.
        virtual void requestOver(int slot) = 0;
    };

    SlotRequests(Dispatcher &dispatcher, RetryQueue &retries, RunTally &tally, RunDisplay &display,
                 const Settings &settings, Owner &owner, QObject *parent = nullptr);
    ~SlotRequests() override;

    // The cookie file of the settings, sent with every request from now on.
    void setCookies(std::shared_ptr<const CookieFile> cookies);
    void beginRun(const Limits &limits, const AdmissionRules &rules, const Login &login);
    const Limits &limits() const { return m_limits; }
    // Starts the request for work handed to its slot; the start page's ends
    // at requestDone (its page is scanned there, not counted).
    void start(const Dispatcher::Work &work, bool isStart = false);
    // The slot's client goes (aborted when still going), with its body.
    void release(int slot);
    void releaseAll();
    // The bytes received since the last call.
    qint64 takeBytesThisSecond() { return std::exchange(m_bytesThisSecond, 0); }
    // One second has passed: the first request silent for the time-out is
    // failed and aborted.
    void timeoutWalk();

private:
    using Slot = Dispatcher::Slot;

    static void resetSlot(Slot &s, const Dispatcher::Work &work, bool isStart);
    HttpCli::Request requestFor(const QString &address, const QString &referrer) const;
    void connectEvents(HttpCli *client, int slot, bool isStart);
    void onHeaderBegin(int slot);
    void onHeaderEnd(int slot);
    void noteHttpVersion(const HttpCli &client);
    // The answer's header rules it out: counted and aborted.
    bool refusedAtHeader(Slot &s, const QByteArray &type);
    void onProgress(int slot, qint64 bytes);
    void countReceived(int slot, qint64 bytes);
    void onData(int slot, const QByteArray &chunk);
    void takeChunk(Slot &s, const QByteArray &chunk);
    void onDocumentEnd(int slot);
    void onRequestDone(int slot);
    static QString startFailure(HttpCli *client, int status);
    // A host that answered 429 or 503 is left alone for a while.
    bool retryLater(int slot, const QByteArray &retryAfter);
    bool takesKindOfBytes(const QByteArray &body) const;

    Dispatcher &m_dispatcher;
    RetryQueue &m_retries;
    RunTally &m_tally;
    RunDisplay &m_display;
    const Settings &m_settings;
    Owner &m_owner;
    HttpPool *m_pool = nullptr;
    std::shared_ptr<const CookieFile> m_cookies;
    Limits m_limits;
    AdmissionRules m_rules;
    Login m_login;
    // The run's server carries several requests on a connection (HTTP/2).
    bool m_multiplexed = false;
    qint64 m_bytesThisSecond = 0;
};
