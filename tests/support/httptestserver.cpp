/*
 * Implements an HTTP/1.x test server on its own thread: the plain and optional TLS listeners live
 * under a `home` object there, and each accepted socket becomes a Connection that parses and
 * answers one request at a time. Private::answer logs each request under the shared mutex and
 * picks the reply from auth rules, redirects, answer sequences and fixed routes, falling back to a
 * 404 page. A response can be delayed, trickled, endless, dropped or left silent after its head,
 * so tests can drive client error paths. Setters and getters on the test thread reach this state
 * through the mutex or two atomic counters. Call setHost() before start(), since the listener
 * address is read when start() runs.
 */
#include "httptestserver.h"

#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

// A request head larger than this is an attack or a bug in the client.
constexpr qsizetype MaxHead = 64 * 1024;
// Endless bodies stop being produced while this much is still queued, so a
// client that stops reading does not make the server eat memory.
constexpr qint64 EndlessBacklog = 256 * 1024;
// Size of each piece pump() writes, and the length of the filler pattern endlessData() repeats.
constexpr qsizetype EndlessChunk = 16 * 1024;

// Any code not listed gets the generic phrase "Status", so a test can send an unusual code and
// still get a well-formed status line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The title joins code and phrase, e.g. 404 gives "404 Not Found"; the text is HTML-escaped, so a
// requested path holding < or & stays text inside the page.
QByteArray errorPage(int status, const QString &text)
{
    const QByteArray title = QByteArray::number(status) + ' ' + reasonPhrase(status);
    return "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" + title +
           "</h1>\n<p>" + text.toHtmlEscaped().toUtf8() +
           "</p>\n<hr><address>sd_testserver</address></body></html>\n";
}

// Whether a verbatim header block tells the client where the body ends.
bool declaresLength(const QByteArray &rawHead)
{
    // Splits on LF only; a trailing CR stays after the value, and the name is trimmed and compared
    // case-insensitively. Only Content-Length counts, so any other framing header leaves the
    // answer false and the connection is closed after the body.
    const QList<QByteArray> lines = rawHead.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return true;
    }
    return false;
}

QString decodeTarget(const QByteArray &target)
{
    // Percent-decodes as UTF-8, e.g. "/a%20b" becomes "/a b", so routes can be registered in
    // either raw or decoded form.
    return QUrl::fromPercentEncoding(target);
}

} // namespace

QByteArray HttpTestServer::Request::header(const QByteArray &name) const
{
    // Case-insensitive; the first matching header wins, and a missing one yields an empty array,
    // which Content-Length parsing turns into 0.
    const QByteArray wanted = name.toLower();
    for (const auto &h : headers) {
        if (h.first.toLower() == wanted)
            return h.second;
    }
    return QByteArray();
}

// The route tables, log, ports, certificate paths and error text are read and written under
// `mutex`, because the test thread and the server thread both reach them.
class HttpTestServer::Private
{
public:
    // A path prefix and the exact Authorization header value that requests under it must carry.
    struct Auth
    {
        QString prefix;
        QByteArray authorization;
    };
    // The target may be a full URL or a path starting with '/', which answer() turns into an
    // absolute URL.
    struct Redirect
    {
        QString target;
        int status = 302;
    };

    mutable QMutex mutex;
    // Fixed answers, looked up by raw path-and-query first, then by the decoded form.
    QHash<QString, Response> routes;
    // Answers handed out in order; the last one keeps repeating once the others are used up.
    QHash<QString, QList<Response>> sequences;
    QHash<QString, Redirect> redirects;
    // Each matching prefix is checked, so overlapping prefixes must all be satisfied.
    QList<Auth> auths;
    // Added to every answer's own header delay.
    int delayMs = 0;
    // Holds each parsed request, including those answered 401 or 404; requests refused as
    // malformed or too large never reach answer() and are not logged.
    QList<Request> log;
    // Gives each accepted connection an id, starting at 1.
    int lastConnection = 0;
    QString error;
    quint16 port = 0;
    // The plain listener's address: another loopback address stands for a
    // second host (a picture server beside the site's own).
    QString listenHost = QStringLiteral("127.0.0.1");
    quint16 tlsPort = 0;
    std::unique_ptr<TestCertificates> certDir;
    QString caPath;
    QString certPath;
    QString keyPath;

    // Live Connection objects: raised in the constructor and lowered in the destructor; atomic
    // because the test thread reads it without the mutex.
    std::atomic<int> open{0};
    // Total bytes the sockets report as written, over all connections.
    std::atomic<qint64> sent{0};

    QThread thread;
    // Lives in `thread` and owns the listeners and connections there.
    QObject *home = nullptr;

    // Runs in the server thread.
    void accept(QTcpServer *server, bool tls);
    // Logs the request and picks its answer; runs in the server thread.
    Response answer(Request request);

    // Creates the certificate files once; later calls reuse them.
    bool makeCertificates();
    QString readError() const
    {
        QMutexLocker lock(&mutex);
        return error;
    }
    void setError(const QString &text)
    {
        QMutexLocker lock(&mutex);
        error = text;
    }
};

namespace {

// One client connection, in the server thread. Answers its requests one at a
// time; deleted when the client goes, which also stops any timer feeding it.
class Connection : public QObject
{
public:
    // Parented to `home`, so it dies with the server thread's objects; the socket is reparented to
    // the connection, so deleting the connection deletes the socket. Bytes already buffered before
    // the readyRead hookup get a queued readMore(), since no readyRead will come for them.
    Connection(HttpTestServer::Private *d, QTcpSocket *socket, bool tls, int id)
        : QObject(d->home), m_d(d), m_socket(socket), m_tls(tls), m_id(id)
    {
        ++m_d->open;
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readMore);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Counts sent bytes and, for an endless body without trickling, refills the queue as it
        // drains, so pump() is called again only once the backlog falls.
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            m_d->sent += n;
            if (m_endless && m_response.trickleBytes <= 0)
                pump();
        });
        connect(&m_timer, &QTimer::timeout, this, &Connection::tricklePiece);
        if (m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &Connection::readMore);
    }

    // Cuts the socket's signals to this object before the members and the child socket are torn
    // down, so none reaches a Connection that is being destroyed.
    ~Connection() override
    {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        --m_d->open;
    }

private:
    // Each write and timer step checks this, since the client may leave at any moment while
    // deleteLater only takes effect later.
    bool connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    // While a response is in progress or the connection is closing, new bytes only queue in m_in;
    // finish() serves pipelined requests from there.
    void readMore()
    {
        m_in += m_socket->readAll();
        if (!m_busy && !m_closing)
            serveNext();
    }

    void serveNext()
    {
        // Takes CRLF CRLF or a bare LF LF as the end of the head; e.g. "GET / HTTP/1.1\r\nHost:
        // x\r\n\r\n" ends at the first CRLF CRLF with a separator of 4.
        qsizetype end = m_in.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        if (end < 0) {
            end = m_in.indexOf("\n\n");
            separator = 2;
        }
        // Without a complete head, waits for more data unless more than MaxHead bytes are
        // buffered, which gets 431 and a close.
        if (end < 0) {
            if (m_in.size() > MaxHead)
                refuse(431);
            return;
        }
        // Lines split on LF and are trimmed below, so the CR of a CRLF line disappears.
        const QList<QByteArray> lines = m_in.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // The request line needs exactly three space-separated parts ending in an HTTP/1.x
        // version; anything else gets 400 and a close.
        if (first.size() != 3 || !first.at(2).startsWith("HTTP/1.")) {
            refuse(400);
            return;
        }
        HttpTestServer::Request request;
        request.method = first.at(0);
        request.version = first.at(2);
        request.connection = m_id;
        request.tls = m_tls;
        QByteArray target = first.at(1);
        // A client talking to us as a proxy sends the whole address.
        if (target.startsWith("http://") || target.startsWith("https://")) {
            const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        request.pathAndQuery = QString::fromUtf8(target);
        request.decodedPathAndQuery = decodeTarget(target);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // GET and HEAD carry no body, but a stray one must not be read as the
        // next request.
        const qsizetype bodyLength = qMax(0LL, request.header("Content-Length").toLongLong());
        if (m_in.size() < end + separator + bodyLength)
            return;
        m_in.remove(0, end + separator + bodyLength);

        const QByteArray connection = request.header("Connection").toLower();
        // Follows the HTTP defaults: 1.0 stays open only when the client asks with keep-alive,
        // every other version unless it says close; begin() and finish() can still force a close.
        m_keepAlive =
            request.version == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
        m_http10 = request.version == "HTTP/1.0";
        m_head = request.method == "HEAD";
        // Keeps readMore() from starting another request until finish(); answer() takes the server
        // mutex and logs the request.
        m_busy = true;
        m_response = m_d->answer(request);
        // The delay already includes the server-wide delay that answer() added.
        if (m_response.headerDelayMs > 0)
            QTimer::singleShot(m_response.headerDelayMs, this, &Connection::begin);
        else
            begin();
    }

    // Sends an error page and always closes afterwards; the request is not logged and anything
    // left in m_in is never parsed.
    void refuse(int status)
    {
        m_busy = true;
        m_keepAlive = false;
        HttpTestServer::Response r;
        r.status = status;
        r.body =
            errorPage(status, QStringLiteral("Your client sent a request this server does not understand."));
        m_response = r;
        m_head = false;
        begin();
    }

    // The status line always says HTTP/1.1 whatever the request's version. Content-Length is the
    // body size only when the response asks for a length and is not endless; a 1.0 client staying
    // open gets an explicit keep-alive, since its default is to close. Extra headers come last, so
    // they add to the generated ones without replacing them.
    QByteArray generatedHead() const
    {
        const HttpTestServer::Response &r = m_response;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        head += "Server: sd_testserver\r\n";
        if (!r.contentType.isEmpty())
            head += "Content-Type: " + r.contentType + "\r\n";
        if (r.contentLength && !r.endless)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        if (!m_keepAlive)
            head += "Connection: close\r\n";
        else if (m_http10)
            head += "Connection: keep-alive\r\n";
        for (const auto &h : r.extraHeaders)
            head += h.first + ": " + h.second + "\r\n";
        head += "\r\n";
        return head;
    }

    void begin()
    {
        // A client that left during a headerDelayMs wait gets nothing; m_busy stays set and the
        // disconnect deletes the connection.
        if (!connected())
            return;
        const HttpTestServer::Response &r = m_response;
        // Closes without sending a single byte.
        if (r.dropConnection) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (r.rawHeaderBlock.isEmpty()) {
            // Only a body of announced length lets the client find the end
            // without the connection closing.
            if (!r.contentLength || r.endless)
                m_keepAlive = false;
            write(generatedHead());
        } else {
            // A verbatim block goes out byte for byte, so it must end with its own blank line;
            // without a Content-Length in it, the connection closes after the body.
            if (!declaresLength(r.rawHeaderBlock))
                m_keepAlive = false;
            write(r.rawHeaderBlock);
        }
        // A HEAD request gets only the head, including any Content-Length of the body it would
        // have had.
        if (m_head) {
            finish();
        } else if (r.silentAfterHeaders) {
            // Stays busy for good: the client has to give up.
        } else if (r.endless) {
            // An endless body never reaches finish(); it runs until the client disconnects.
            m_endless = true;
            if (r.trickleBytes > 0)
                startTrickle();
            else
                pump();
        } else if (r.trickleBytes > 0 && !r.body.isEmpty()) {
            m_bodyPos = 0;
            startTrickle();
        } else {
            write(r.body);
            finish();
        }
    }

    void startTrickle()
    {
        // The first piece goes out at once and the rest one per tick; a negative interval counts
        // as 0, so the timer fires on each event-loop pass.
        m_timer.start(qMax(0, m_response.trickleIntervalMs));
        tricklePiece();
    }

    void tricklePiece()
    {
        if (!connected()) {
            m_timer.stop();
            return;
        }
        if (m_endless) {
            write(endlessData(m_response.trickleBytes));
            return;
        }
        // E.g. a 10-byte body with trickleBytes 4 goes out as 4, 4 and 2 bytes, finishing on the
        // third piece when m_bodyPos reaches 12.
        write(m_response.body.mid(m_bodyPos, m_response.trickleBytes));
        m_bodyPos += m_response.trickleBytes;
        if (m_bodyPos >= m_response.body.size()) {
            m_timer.stop();
            finish();
        }
    }

    void pump()
    {
        // Queues EndlessChunk pieces until the socket holds EndlessBacklog bytes; the bytesWritten
        // handler calls this again as data drains, keeping memory bounded when the client reads
        // slowly.
        while (connected() && m_socket->bytesToWrite() < EndlessBacklog)
            write(endlessData(EndlessChunk));
    }

    // Repeats the response body, or a fixed filler when the body is empty, from where the previous
    // call stopped, so the stream stays continuous across pieces; e.g. body "abc" with n = 4
    // yields "abca", and the next call starts at "bc".
    QByteArray endlessData(qsizetype n)
    {
        static const QByteArray filler(EndlessChunk, '\xA5');
        const QByteArray &source = m_response.body.isEmpty() ? filler : m_response.body;
        QByteArray out;
        out.reserve(n);
        while (out.size() < n) {
            const qsizetype at = qsizetype(m_endlessPos % source.size());
            const qsizetype take = qMin(n - out.size(), source.size() - at);
            out += source.mid(at, take);
            m_endlessPos += take;
        }
        return out;
    }

    void write(const QByteArray &bytes)
    {
        // Data is dropped once the client is gone, and empty arrays are skipped.
        if (connected() && !bytes.isEmpty())
            m_socket->write(bytes);
    }

    void finish()
    {
        // Closes if keep-alive was lost; otherwise serves a pipelined request already in m_in at
        // once, since no readyRead will come for those bytes.
        m_busy = false;
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (!m_in.isEmpty())
            serveNext();
    }

    HttpTestServer::Private *m_d;
    QTcpSocket *m_socket;
    bool m_tls;
    int m_id;
    QByteArray m_in;
    QTimer m_timer;
    bool m_busy = false;
    // Set once a close is under way; stops all further request parsing.
    bool m_closing = false;
    // The answer in progress.
    HttpTestServer::Response m_response;
    bool m_keepAlive = false;
    bool m_http10 = false;
    bool m_head = false;
    bool m_endless = false;
    // Offset of the next trickled piece in the body.
    qsizetype m_bodyPos = 0;
    // Total endless bytes produced, used as the position in the repeating source.
    qint64 m_endlessPos = 0;
};

} // namespace

void HttpTestServer::Private::accept(QTcpServer *server, bool tls)
{
    // Drains every pending socket per signal; the id is taken under the mutex, which guards
    // lastConnection, and the Connection parents itself to `home`.
    while (server->hasPendingConnections()) {
        QTcpSocket *socket = server->nextPendingConnection();
        int id;
        {
            QMutexLocker lock(&mutex);
            id = ++lastConnection;
        }
        new Connection(this, socket, tls, id);
    }
}

HttpTestServer::Response HttpTestServer::Private::answer(Request request)
{
    // Order of precedence: auth, redirect, sequence, route by raw then decoded target, then 404.
    // Each rule matches on the raw or the decoded target, and the request is logged before any
    // rule, so 401s and 404s show up in requests().
    QMutexLocker lock(&mutex);
    log.append(request);
    const QString &raw = request.pathAndQuery;
    const QString &decoded = request.decodedPathAndQuery;
    Response r;

    bool authorized = true;
    // One mismatching matching prefix is enough for 401, so nested protected prefixes must all
    // expect the same credentials.
    for (const Auth &auth : std::as_const(auths)) {
        if ((raw.startsWith(auth.prefix) || decoded.startsWith(auth.prefix)) &&
            request.header("Authorization") != auth.authorization)
            authorized = false;
    }
    if (!authorized) {
        r.status = 401;
        r.body = errorPage(401, QStringLiteral("This page wants a user name and a password."));
        r.extraHeaders.append({QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"test\"")});
    } else if (redirects.contains(raw) || redirects.contains(decoded)) {
        const Redirect redirect = redirects.contains(raw) ? redirects.value(raw) : redirects.value(decoded);
        QString location = redirect.target;
        if (location.startsWith(QLatin1Char('/'))) {
            QString host = QString::fromUtf8(request.header("Host"));
            if (host.isEmpty())
                host = QStringLiteral("127.0.0.1:%1").arg(request.tls ? tlsPort : port);
            location =
                (request.tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + location;
        }
        r.status = redirect.status;
        r.body = errorPage(redirect.status, QStringLiteral("The document has moved to ") + location + u'.');
        r.extraHeaders.append({QByteArray("Location"), location.toUtf8()});
    } else if (sequences.contains(raw) || sequences.contains(decoded)) {
        // A reference into the stored list, so takeFirst() consumes it: with [A, B, C] requests
        // get A, B, C, C and so on.
        QList<Response> &answers = sequences[sequences.contains(raw) ? raw : decoded];
        r = answers.size() > 1 ? answers.takeFirst() : answers.first();
    } else if (routes.contains(raw)) {
        r = routes.value(raw);
    } else if (routes.contains(decoded)) {
        r = routes.value(decoded);
    } else {
        r.status = 404;
        r.body = errorPage(404, QStringLiteral("The requested URL ") + decoded +
                                    QStringLiteral(" was not found."));
    }
    // Stacks the server-wide delay on top of any per-response delay.
    r.headerDelayMs += delayMs;
    return r;
}

bool HttpTestServer::Private::makeCertificates()
{
    if (certDir)
        return true;
    auto certificates = std::make_unique<TestCertificates>();
    if (!certificates->make()) {
        setError(certificates->error());
        return false;
    }
    // Paths are copied under the mutex, since the test thread reads caPath.
    QMutexLocker lock(&mutex);
    caPath = certificates->caPath();
    certPath = certificates->certificatePath();
    keyPath = certificates->keyPath();
    certDir = std::move(certificates);
    return true;
}

HttpTestServer::HttpTestServer() : m_d(std::make_unique<Private>())
{
    m_d->thread.setObjectName(QStringLiteral("HttpTestServer"));
    // Created on the test thread and moved to the server thread, so listeners and connections
    // parented to it live and get their events there.
    m_d->home = new QObject;
    m_d->home->moveToThread(&m_d->thread);
    // Runs in the server thread as it ends, taking every listener and
    // connection with it.
    QObject::connect(&m_d->thread, &QThread::finished, m_d->home, &QObject::deleteLater);
    m_d->thread.start();
}

HttpTestServer::~HttpTestServer()
{
    // Waits until the server thread has stopped before Private goes away, since each Connection
    // holds a raw pointer to it.
    m_d->thread.quit();
    m_d->thread.wait();
}

bool HttpTestServer::start(quint16 wantedPort)
{
    Private *d = m_d.get();
    bool ok = false;
    // Builds the listener inside the server thread and blocks until it listens or fails, which
    // lets `ok` be a local captured by reference. Port 0 lets the system choose; port() then
    // reports it.
    QMetaObject::invokeMethod(
        d->home,
        [d, wantedPort, &ok] {
            auto *server = new QTcpServer(d->home);
            if (!server->listen(QHostAddress(d->listenHost), wantedPort)) {
                d->setError(server->errorString());
                delete server;
                return;
            }
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, d->home,
                             [d, server] { d->accept(server, false); });
            QMutexLocker lock(&d->mutex);
            d->port = server->serverPort();
            ok = true;
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

quint16 HttpTestServer::port() const
{
    QMutexLocker lock(&m_d->mutex);
    return m_d->port;
}

void HttpTestServer::setHost(const QString &loopbackAddress)
{
    // Affects only a later start() and baseUrl(); the TLS listener always uses 127.0.0.1.
    QMutexLocker lock(&m_d->mutex);
    m_d->listenHost = loopbackAddress;
}

QString HttpTestServer::baseUrl() const
{
    QString host;
    {
        QMutexLocker lock(&m_d->mutex);
        host = m_d->listenHost;
    }
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

QString HttpTestServer::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

bool HttpTestServer::startTls(quint16 wantedPort)
{
    Private *d = m_d.get();
    // Needs a Qt TLS backend and generated certificates; files are loaded on the caller's thread
    // and the key is read as an EC key in PEM form.
    if (!QSslSocket::supportsSsl()) {
        d->setError(QStringLiteral("this Qt has no TLS backend"));
        return false;
    }
    if (!d->makeCertificates())
        return false;
    QString certPath, keyPath;
    {
        QMutexLocker lock(&d->mutex);
        certPath = d->certPath;
        keyPath = d->keyPath;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        d->setError(QStringLiteral("cannot read the generated certificate"));
        return false;
    }
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        d->setError(QStringLiteral("the generated certificate or key does not load"));
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // VerifyNone means the server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    bool ok = false;
    QMetaObject::invokeMethod(
        d->home,
        [d, wantedPort, configuration, &ok] {
            auto *server = new QSslServer(d->home);
            server->setSslConfiguration(configuration);
            if (!server->listen(QHostAddress(QHostAddress::LocalHost), wantedPort)) {
                d->setError(server->errorString());
                delete server;
                return;
            }
            // QSslServer hands a socket over once its handshake is done.
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, d->home,
                             [d, server] { d->accept(server, true); });
            QMutexLocker lock(&d->mutex);
            d->tlsPort = server->serverPort();
            ok = true;
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

quint16 HttpTestServer::tlsPort() const
{
    QMutexLocker lock(&m_d->mutex);
    return m_d->tlsPort;
}

QString HttpTestServer::tlsBaseUrl() const
{
    // Always the loopback address, matching the TLS listener whatever setHost() chose.
    return QStringLiteral("https://127.0.0.1:%1").arg(tlsPort());
}

QString HttpTestServer::tlsUrl(const QString &pathAndQuery) const
{
    return tlsBaseUrl() + pathAndQuery;
}

QString HttpTestServer::caCertificatePath() const
{
    QMutexLocker lock(&m_d->mutex);
    return m_d->caPath;
}

QString HttpTestServer::errorString() const
{
    return m_d->readError();
}

void HttpTestServer::setRoute(const QString &pathAndQuery, const Response &r)
{
    QMutexLocker lock(&m_d->mutex);
    m_d->routes.insert(pathAndQuery, r);
}

void HttpTestServer::setRouteSequence(const QString &pathAndQuery, const QList<Response> &answers)
{
    QMutexLocker lock(&m_d->mutex);
    // An empty list is ignored and leaves any existing sequence in place; answer() relies on every
    // stored list having a first element.
    if (!answers.isEmpty())
        m_d->sequences.insert(pathAndQuery, answers);
}

void HttpTestServer::removeRoute(const QString &pathAndQuery)
{
    QMutexLocker lock(&m_d->mutex);
    // Clears both a fixed route and a sequence; redirects and auth rules stay.
    m_d->routes.remove(pathAndQuery);
    m_d->sequences.remove(pathAndQuery);
}

void HttpTestServer::setRedirect(const QString &from, const QString &toUrlOrPath, int status)
{
    QMutexLocker lock(&m_d->mutex);
    // `from` is matched exactly against the raw or decoded path-and-query.
    m_d->redirects.insert(from, Private::Redirect{toUrlOrPath, status});
}

void HttpTestServer::setBasicAuth(const QString &pathPrefix, const QString &user, const QString &password)
{
    QMutexLocker lock(&m_d->mutex);
    // Stores the whole expected header value, "Basic " plus base64 of "user:password"; answer()
    // compares it byte for byte, and rules only accumulate.
    const QByteArray credentials = (user + u':' + password).toUtf8().toBase64();
    m_d->auths.append(Private::Auth{pathPrefix, "Basic " + credentials});
}

void HttpTestServer::setResponseDelay(int ms)
{
    QMutexLocker lock(&m_d->mutex);
    // Negative delays count as 0.
    m_d->delayMs = qMax(0, ms);
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_d->mutex);
    return m_d->log;
}

int HttpTestServer::requestCount(const QString &pathAndQuery) const
{
    QMutexLocker lock(&m_d->mutex);
    int n = 0;
    for (const Request &r : std::as_const(m_d->log)) {
        // A request counts when either its raw or its decoded form equals the argument.
        if (r.pathAndQuery == pathAndQuery || r.decodedPathAndQuery == pathAndQuery)
            ++n;
    }
    return n;
}

void HttpTestServer::clearLog()
{
    QMutexLocker lock(&m_d->mutex);
    m_d->log.clear();
}

int HttpTestServer::openConnections() const
{
    // A connection counts until its deferred deletion has run, not merely until the client
    // disconnects.
    return m_d->open;
}

qint64 HttpTestServer::bytesSent() const
{
    return m_d->sent;
}
