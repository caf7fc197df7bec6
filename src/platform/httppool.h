#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CookieFile;
class HttpCli;
class QSocketNotifier;
typedef void CURLM;
typedef void CURL;
typedef void CURLSH;

// What the HttpCli requests of one owner share: one libcurl multi handle,
// run on this thread's event loop (its sockets watched by QSocketNotifiers,
// its timer a QTimer). It keeps connections alive between requests, speaks
// HTTP/2 over TLS where the server does and then carries several requests on
// one connection, and shares DNS answers and TLS sessions between them.
//
// Nothing a request reports reaches its receivers from inside libcurl: the
// requests note what happened, and the pool hands it out once libcurl has
// returned, so a receiver may abort any request or start new ones.
class HttpPool : public QObject
{
    Q_OBJECT
public:
    explicit HttpPool(int connectionsPerHost = 8, QObject *parent = nullptr);
    ~HttpPool() override;

    // At most this many connections to one host (the "Threads" setting).
    void setConnectionsPerHost(int connections);
    int connectionsPerHost() const { return m_connectionsPerHost; }
    // At most this many requests at once on one HTTP/2 connection (the
    // server's own limit is the ceiling).
    void setStreamsPerConnection(int streams);
    int streamsPerConnection() const { return m_streamsPerConnection; }

    // The cookies every request of the pool sends where they belong; none
    // when null.
    void setCookies(std::shared_ptr<const CookieFile> cookies);
    const std::shared_ptr<const CookieFile> &cookies() const { return m_cookies; }

    // Connections opened so far, and requests that went over HTTP/2.
    qint64 connectionsOpened() const { return m_connectionsOpened; }
    qint64 multiplexedRequests() const { return m_multiplexed; }

    // For HttpCli. A handle taken is fresh or a finished one reset: making
    // one per request (and its read buffer) cost more than the request's
    // own work on a fast server.
    CURL *takeHandle();
    void giveHandle(CURL *easy);
    void add(HttpCli *client, CURL *easy);
    void remove(CURL *easy);
    void announce(HttpCli *client);
    // Hands out what was announced at the next turn of the event loop (for
    // events that do not come from libcurl: an abort, a refused address).
    void deliverSoon();
    void countConnections(long opened, bool multiplexed);
    CURLSH *share() const { return m_share; }
    // The extra header lines of every request with this Accept (a
    // curl_slist), made once.
    void *acceptHeader(const QByteArray &accept);

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };
    static int onSocket(CURL *easy, int socket, int what, void *pool, void *);
    static int onTimer(CURLM *multi, long timeoutMs, void *pool);
    void watch(int socket, int what);
    void act(int socket, int flags);
    void finishTransfers();
    void deliverAnnounced();

    CURLM *m_multi = nullptr;
    CURLSH *m_share = nullptr;
    QHash<int, Watch> m_watches;
    QTimer m_timer;
    bool m_kickPending = false;
    QList<QPointer<HttpCli>> m_announced;
    QHash<CURL *, QPointer<HttpCli>> m_running;
    QList<CURL *> m_idleHandles;
    QByteArray m_accept;
    void *m_acceptHeader = nullptr;
    int m_connectionsPerHost = 8;
    int m_streamsPerConnection = 100;
    qint64 m_connectionsOpened = 0;
    qint64 m_multiplexed = 0;
    std::shared_ptr<const CookieFile> m_cookies;
};
