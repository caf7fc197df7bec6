#include "platform/httppool.h"

#include "platform/httpcli.h"

#include <QSocketNotifier>

#include <curl/curl.h>

namespace {

// libcurl's global set-up, once per process and before any handle.
void initialiseLibcurl()
{
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(done);
}

} // namespace

HttpPool::HttpPool(int connectionsPerHost, QObject *parent) : QObject(parent)
{
    initialiseLibcurl();
    m_multi = curl_multi_init();
    m_share = curl_share_init();
    // Requests of one pool run on one thread: the shared data needs no lock.
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &HttpPool::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &HttpPool::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    setConnectionsPerHost(connectionsPerHost);
    setStreamsPerConnection(m_streamsPerConnection);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this]() { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpPool::~HttpPool()
{
    // Requests still running leave the multi handle before it goes.
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        curl_multi_remove_handle(m_multi, it.key());
        if (it.value())
            it.value()->poolGone();
    }
    m_running.clear();
    for (CURL *easy : std::as_const(m_idleHandles))
        curl_easy_cleanup(easy);
    m_idleHandles.clear();
    curl_slist_free_all(static_cast<curl_slist *>(m_acceptHeader));
    for (const Watch &w : std::as_const(m_watches)) {
        delete w.read;
        delete w.write;
    }
    m_watches.clear();
    curl_multi_cleanup(m_multi);
    curl_share_cleanup(m_share);
}

void HttpPool::setConnectionsPerHost(int connections)
{
    m_connectionsPerHost = qMax(1, connections);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(m_connectionsPerHost));
    // Idle connections kept for later requests: every slot's, with room for
    // the hosts a run moves between.
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, long(m_connectionsPerHost * 2));
}

void HttpPool::setStreamsPerConnection(int streams)
{
    m_streamsPerConnection = qMax(1, streams);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_CONCURRENT_STREAMS, long(m_streamsPerConnection));
}

void HttpPool::setCookies(std::shared_ptr<const CookieFile> cookies)
{
    m_cookies = std::move(cookies);
}

void *HttpPool::acceptHeader(const QByteArray &accept)
{
    if (!m_acceptHeader || accept != m_accept) {
        // Requests still running keep the list they were given until they end.
        if (m_acceptHeader && m_running.isEmpty())
            curl_slist_free_all(static_cast<curl_slist *>(m_acceptHeader));
        QByteArray line = accept;
        line.replace('\r', ' ');
        line.replace('\n', ' ');
        m_accept = accept;
        m_acceptHeader = curl_slist_append(nullptr, ("Accept: " + line).constData());
    }
    return m_acceptHeader;
}

CURL *HttpPool::takeHandle()
{
    if (m_idleHandles.isEmpty())
        return curl_easy_init();
    CURL *easy = m_idleHandles.takeLast();
    curl_easy_reset(easy);
    return easy;
}

void HttpPool::giveHandle(CURL *easy)
{
    // As many as a run has requests at once; more would only hold memory.
    constexpr qsizetype MaxIdleHandles = 256;
    if (m_idleHandles.size() < MaxIdleHandles)
        m_idleHandles.append(easy);
    else
        curl_easy_cleanup(easy);
}

void HttpPool::add(HttpCli *client, CURL *easy)
{
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    m_running.insert(easy, client);
    curl_multi_add_handle(m_multi, easy);
}

void HttpPool::remove(CURL *easy)
{
    if (m_running.remove(easy))
        curl_multi_remove_handle(m_multi, easy);
}

void HttpPool::announce(HttpCli *client)
{
    if (!m_announced.contains(client))
        m_announced.append(client);
}

void HttpPool::countConnections(long opened, bool multiplexed)
{
    m_connectionsOpened += opened;
    m_multiplexed += multiplexed ? 1 : 0;
}

int HttpPool::onSocket(CURL *, int socket, int what, void *pool, void *)
{
    static_cast<HttpPool *>(pool)->watch(socket, what);
    return 0;
}

int HttpPool::onTimer(CURLM *, long timeoutMs, void *pool)
{
    auto *self = static_cast<HttpPool *>(pool);
    if (timeoutMs < 0) {
        self->m_timer.stop();
    } else if (timeoutMs == 0) {
        // "At once" comes with every request added: one call at the next
        // turn of the event loop serves them all, without a timer each.
        self->m_timer.stop();
        if (!self->m_kickPending) {
            self->m_kickPending = true;
            QMetaObject::invokeMethod(
                self,
                [self]() {
                    self->m_kickPending = false;
                    self->act(CURL_SOCKET_TIMEOUT, 0);
                },
                Qt::QueuedConnection);
        }
    } else {
        self->m_timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    }
    return 0;
}

void HttpPool::watch(int socket, int what)
{
    // A kept connection's socket leaves libcurl's watch after every request
    // and comes back with the next one: its notifiers stay, switched off in
    // between (making and deleting two QObjects per request cost more than
    // libcurl's own bookkeeping). A closed socket's number, used again for a
    // new socket, is watched by the same notifiers, which watch numbers.
    Watch &w = m_watches[socket];
    if (!w.read) {
        w.read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this,
                [this, socket]() { act(socket, CURL_CSELECT_IN); });
        w.write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this,
                [this, socket]() { act(socket, CURL_CSELECT_OUT); });
    }
    w.read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    w.write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void HttpPool::act(int socket, int flags)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, flags, &running);
    finishTransfers();
    deliverAnnounced();
}

void HttpPool::finishTransfers()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        HttpCli *client = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &client);
        if (client)
            client->transferDone(message->easy_handle, int(message->data.result));
    }
}

void HttpPool::deliverAnnounced()
{
    // A receiver may run an event loop (a question to the user), which
    // comes back here: each call hands out what was announced before it.
    const QList<QPointer<HttpCli>> batch = std::exchange(m_announced, {});
    for (const QPointer<HttpCli> &client : batch) {
        if (client)
            client->deliver();
    }
}

void HttpPool::deliverSoon()
{
    QTimer::singleShot(0, this, [this]() { deliverAnnounced(); });
}
