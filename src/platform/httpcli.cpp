#include "platform/httpcli.h"

#include "platform/cookiefile.h"
#include "platform/httppool.h"
#include "platform/origin.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

#include <curl/curl.h>

#include <memory>

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A server that never ends its header block, or sends a hundred thousand
// lines or endless interim answers, must not fill our memory.
constexpr qint64 MaxHeadBytes = 64 * 1024;
// Bytes libcurl reads from a socket at a time.
constexpr long ReadBufferBytes = 256 * 1024;

// Header values come from settings and pages: a line break in one would end
// our header early and let the rest pose as headers of its own.
QByteArray headerValue(QByteArray value)
{
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// The trusted authorities when a private one is added: the added files as
// one PEM file of the process's own, beside the system's authorities read
// from their folder. The folder's are looked up by name as a connection
// needs them; the system's one-file bundle would be parsed whole (about
// 140 certificates) for every new connection.
struct TrustedAuthorities
{
    QList<QByteArray> added;
    std::unique_ptr<QTemporaryFile> file;
    QByteArray systemFolder;
};

TrustedAuthorities &trusted()
{
    static TrustedAuthorities authorities;
    return authorities;
}

void trustCertificatesFromEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString path = qEnvironmentVariable("SNAPDREDGE_CA_CERTIFICATES");
    if (!path.isEmpty())
        HttpCli::addTrustedCertificates(path);
}

QByteArray systemCertificateFolder()
{
    CURL *probe = curl_easy_init();
    char *path = nullptr;
    QByteArray folder;
    if (probe && curl_easy_getinfo(probe, CURLINFO_CAPATH, &path) == CURLE_OK && path)
        folder = path;
    curl_easy_cleanup(probe);
    return folder.isEmpty() ? QByteArray("/etc/ssl/certs") : folder;
}

} // namespace

void HttpCli::addTrustedCertificates(const QString &pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    TrustedAuthorities &t = trusted();
    t.added << file.readAll();
    QByteArray pem;
    for (const QByteArray &added : std::as_const(t.added))
        pem += added + '\n';
    auto joined = std::make_unique<QTemporaryFile>();
    if (!joined->open() || joined->write(pem) != pem.size() || !joined->flush())
        return;
    t.file = std::move(joined);
    t.systemFolder = systemCertificateFolder();
}

HttpCli::HttpCli(HttpPool *pool, QObject *parent) : QObject(parent), m_pool(pool)
{
    trustCertificatesFromEnvironment();
}

HttpCli::~HttpCli()
{
    releaseTransfer();
}

void HttpCli::getAsync(const Request &request)
{
    m_request = request;
    // Addresses are kept readable (blanks and all); they are encoded for the wire here.
    const QUrl target(request.url.trimmed(), QUrl::TolerantMode);
    if (!m_pool || !target.isValid() || target.host().isEmpty() ||
        (target.scheme() != u"http" && target.scheme() != u"https")) {
        finishLater(0, QStringLiteral("Bad address"));
        return;
    }
    m_current = target;
    m_redirectsLeft = request.maxRedirects;
    m_freshRetried = false;
    if (!startTransfer())
        finishLater(0, QStringLiteral("The request could not be made"));
}

bool HttpCli::startTransfer()
{
    releaseTransfer();
    resetTransfer();
    m_easy = m_pool->takeHandle();
    if (!m_easy)
        return false;
    setTransferOptions(m_easy);
    setRequestHeaders(m_easy);
    setProxyAndLogin(m_easy);
    m_pool->add(this, m_easy);
    return true;
}

void HttpCli::resetTransfer()
{
    m_headerLines.clear();
    m_headerBytes = 0;
    m_redirecting = false;
    m_loginRetry = false;
    m_headerDeferred = false;
    m_headersReported = false;
    m_headerDelivered = false;
    m_paused = false;
    m_received = 0;
    m_wholeBody = false;
    m_body = QByteArray();
    m_status = 0;
    m_ownError.clear();
    m_curlError[0] = '\0';
}

void HttpCli::setTransferOptions(CURL *e)
{
    const QByteArray url = m_current.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_curlError);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpCli::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpCli::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, ReadBufferBytes);
    // HTTP/2 where TLS offers it; a new request waits for a connection that
    // may carry it rather than opening one of its own.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
    if (m_freshRetried)
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    const TrustedAuthorities &t = trusted();
    if (t.file) {
        curl_easy_setopt(e, CURLOPT_CAINFO, QFile::encodeName(t.file->fileName()).constData());
        curl_easy_setopt(e, CURLOPT_CAPATH, t.systemFolder.constData());
    }
}

void HttpCli::setRequestHeaders(CURL *e)
{
    const QByteArray agent = m_request.agent.isEmpty() ? QByteArray("Mozilla/5.0") : m_request.agent.toUtf8();
    curl_easy_setopt(e, CURLOPT_USERAGENT, headerValue(agent).constData());
    // Plain http never names an https page.
    const bool toPlain = m_current.scheme() == u"http";
    if (!m_request.referrer.isEmpty() &&
        !(toPlain && m_request.referrer.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))) {
        const QByteArray referrer = QUrl(m_request.referrer, QUrl::TolerantMode).toEncoded();
        curl_easy_setopt(e, CURLOPT_REFERER, headerValue(referrer).constData());
    }
    // No Accept-Encoding is sent, so nothing comes compressed to be inflated.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_pool->acceptHeader(m_request.accept));
    if (m_pool->cookies()) {
        // For the address asked now: after a redirect, the new one's cookies.
        const QByteArray cookies =
            m_pool->cookies()->headerFor(m_current, QDateTime::currentSecsSinceEpoch());
        if (!cookies.isEmpty())
            curl_easy_setopt(e, CURLOPT_COOKIE, headerValue(cookies).constData());
    }
}

void HttpCli::setProxyAndLogin(CURL *e)
{
    if (m_request.proxy && !m_request.proxyHost.isEmpty()) {
        const QByteArray proxy =
            "http://" + m_request.proxyHost.toUtf8() + ':' + QByteArray::number(m_request.proxyPort);
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!m_request.proxyUser.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, m_request.proxyUser.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, m_request.proxyPassword.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    } else {
        // Not the environment's http_proxy either: the settings decide.
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
    if (m_sendLogin) {
        curl_easy_setopt(e, CURLOPT_USERNAME, m_request.user.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, m_request.password.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(m_digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC));
    }
}

void HttpCli::releaseTransfer()
{
    if (!m_easy)
        return;
    if (m_pool) {
        m_pool->remove(m_easy);
        m_pool->giveHandle(m_easy);
    } else {
        curl_easy_cleanup(m_easy);
    }
    m_easy = nullptr;
}

void HttpCli::poolGone()
{
    // The multi handle went with its pool, and with it the connection: the
    // handle is ours to clean up, and the request has ended.
    if (m_easy) {
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    m_pool = nullptr;
    if (!m_done && !m_aborted)
        finishLater(m_headersReported ? m_status : 0, QStringLiteral("Connection closed"));
}

size_t HttpCli::onHeader(char *buffer, size_t size, size_t count, void *self)
{
    auto *client = static_cast<HttpCli *>(self);
    const qint64 length = qint64(size * count);
    client->m_headerBytes += length;
    if (client->m_headerBytes > MaxHeadBytes) {
        client->m_ownError = QStringLiteral("Header too large");
        return 0;
    }
    QByteArrayView line(buffer, length);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    client->headerLine(line);
    return size_t(length);
}

void HttpCli::headerLine(QByteArrayView line)
{
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one, or the next after a login's first try.
        m_headerLines.clear();
        const qsizetype space = line.indexOf(' ');
        m_status =
            space > 0 ? line.sliced(space + 1, qMin<qsizetype>(3, line.size() - space - 1)).toInt() : 0;
        m_httpVersion = line.startsWith("HTTP/2") ? 2 : 1;
        // The reason phrase (none over HTTP/2) says what the status means.
        m_reason =
            space > 0 && line.size() > space + 5 ? QString::fromLatin1(line.sliced(space + 5)) : QString();
        return;
    }
    if (line.isEmpty()) {
        endOfHeaders();
        return;
    }
    m_headerLines << line.toByteArray();
}

void HttpCli::endOfHeaders()
{
    if (m_status >= 100 && m_status < 200)
        return;
    m_redirecting = false;
    m_loginRetry = false;
    if (isRedirectStatus(m_status)) {
        const QByteArray location = responseHeader("Location");
        const QUrl next = m_current.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
        if (!location.isEmpty() && next.isValid() && !next.host().isEmpty() &&
            (next.scheme() == u"http" || next.scheme() == u"https")) {
            m_redirecting = true;
            m_nextUrl = next;
            return;
        }
    }
    if (m_status == 401 && m_request.login && !m_sendLogin && originOf(m_current) == m_request.loginOrigin) {
        bool basic = false;
        bool digest = false;
        for (const QByteArray &line : std::as_const(m_headerLines)) {
            const qsizetype colon = line.indexOf(':');
            if (colon != 16 || qstrnicmp(line.constData(), 16, "WWW-Authenticate", 16) != 0)
                continue;
            const QByteArray challenge = line.mid(colon + 1).trimmed().toLower();
            basic = basic || challenge.startsWith("basic");
            digest = digest || challenge.startsWith("digest");
        }
        if (basic || digest) {
            m_loginRetry = true;
            m_digest = !basic;
            return;
        }
    }
    if ((m_status == 401 || m_status == 407) && (m_sendLogin || !m_request.proxyUser.isEmpty())) {
        m_headerDeferred = true;
        return;
    }
    reportHeaders();
}

void HttpCli::reportHeaders()
{
    m_headerDeferred = false;
    if (m_headersReported)
        return;
    m_headersReported = true;
    if (m_current != QUrl(m_request.url.trimmed(), QUrl::TolerantMode))
        m_finalUrl = m_current.toString();
    const QByteArray type = responseHeader("Content-Type");
    const qsizetype semicolon = type.indexOf(';');
    m_mediaType = (semicolon < 0 ? type : type.left(semicolon)).trimmed().toLower();
    bool lengthOk = false;
    const qint64 announced = responseHeader("Content-Length").toLongLong(&lengthOk);
    m_contentLength = lengthOk && announced >= 0 ? announced : -1;
    m_wholeBody = m_contentLength > 0 && m_contentLength <= m_request.wholeBodyUpTo;
    if (m_wholeBody)
        m_body.reserve(m_contentLength);
    queue({Event::Header, {}, 0, 0, {}});
}

size_t HttpCli::onBody(char *buffer, size_t size, size_t count, void *self)
{
    auto *client = static_cast<HttpCli *>(self);
    const qint64 length = qint64(size * count);
    // A body of no announced length, or longer than comes whole, waits until
    // its receiver has seen the header: it may want none of it (a video
    // where a page was expected), and libcurl would read on meanwhile.
    if (!client->m_redirecting && !client->m_loginRetry && !client->m_headerDelivered &&
        !client->m_wholeBody && client->m_headersReported) {
        client->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    return client->takeBody(buffer, length) ? size_t(length) : 0;
}

bool HttpCli::takeBody(const char *data, qint64 size)
{
    // The body of an answer that is followed by another is not ours.
    if (m_redirecting || m_loginRetry)
        return true;
    if (!m_headersReported)
        reportHeaders();
    m_received += size;
    if (m_request.bodyLimit > 0 && m_received > m_request.bodyLimit) {
        m_ownError = QStringLiteral("Body too large");
        return false;
    }
    if (m_wholeBody && m_body.size() + size <= m_contentLength) {
        m_body.append(data, size);
        queue({Event::Progress, {}, size, 0, {}});
    } else {
        if (m_wholeBody) {
            // More than it announced: what came whole so far goes first.
            m_wholeBody = false;
            queue({Event::Data, std::exchange(m_body, {}), 0, 0, {}});
        }
        queue({Event::Data, QByteArray(data, size), 0, 0, {}});
    }
    return true;
}

void HttpCli::queue(Pending &&event)
{
    // Consecutive pieces are handed out as one.
    if (!m_events.isEmpty() && m_events.last().kind == event.kind) {
        if (event.kind == Event::Data) {
            m_events.last().data.append(event.data);
            return;
        }
        if (event.kind == Event::Progress) {
            m_events.last().bytes += event.bytes;
            return;
        }
    }
    m_events.append(std::move(event));
    if (m_pool)
        m_pool->announce(this);
}

void HttpCli::transferDone(CURL *easy, int result)
{
    if (easy != m_easy || m_aborted)
        return;
    long opened = 0;
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &opened);
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    m_httpVersion = version == CURL_HTTP_VERSION_2_0 ? 2 : 1;
    if (m_pool)
        m_pool->countConnections(opened, m_httpVersion == 2);
    const QString failure = result == CURLE_OK ? QString() : failureText(result);
    releaseTransfer();
    // A kept connection the server put out of step (bytes sent unasked while
    // it lay idle) fails the request before any answer: once more, on a
    // connection of its own.
    const bool outOfStep = result == CURLE_WEIRD_SERVER_REPLY || result == CURLE_GOT_NOTHING ||
                           result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR;
    if (outOfStep && opened == 0 && !m_headersReported && !m_freshRetried) {
        m_freshRetried = true;
        if (startTransfer())
            return;
    }
    if (result == CURLE_OK && m_redirecting) {
        if (m_redirectsLeft <= 0) {
            // The last redirect is the answer, and no document.
            reportHeaders();
            m_errorText = QStringLiteral("Too many redirects");
            queue({Event::Done, {}, 0, m_status, m_errorText});
            return;
        }
        --m_redirectsLeft;
        m_current = m_nextUrl;
        m_sendLogin = false;
        if (!startTransfer())
            finishLater(0, QStringLiteral("The request could not be made"));
        return;
    }
    if (result == CURLE_OK && m_loginRetry) {
        m_sendLogin = true;
        if (!startTransfer())
            finishLater(0, QStringLiteral("The request could not be made"));
        return;
    }
    if (result == CURLE_OK) {
        if (m_headerDeferred || !m_headersReported)
            reportHeaders();
        if (m_wholeBody)
            queue({Event::Data, std::exchange(m_body, {}), 0, 0, {}});
        queue({Event::DocumentEnd, {}, 0, 0, {}});
        queue({Event::Done, {}, 0, m_status, m_reason});
        return;
    }
    m_errorText = failure;
    queue({Event::Done, {}, 0, m_headersReported ? m_status : 0, failure});
}

QString HttpCli::failureText(int result) const
{
    if (!m_ownError.isEmpty())
        return m_ownError;
    if (!m_headersReported) {
        // What libcurl says of an answer it could not read at all.
        if (result == CURLE_OUT_OF_MEMORY)
            return QStringLiteral("Header too large");
        if (result == CURLE_WEIRD_SERVER_REPLY || result == CURLE_UNSUPPORTED_PROTOCOL)
            return QStringLiteral("Invalid HTTP response");
    }
    const QString detail = m_curlError[0] ? QString::fromUtf8(m_curlError)
                                          : QString::fromUtf8(curl_easy_strerror(CURLcode(result)));
    if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE)
        return QStringLiteral("The certificate of %1 is not trusted: %2").arg(m_current.host(), detail);
    return detail;
}

void HttpCli::deliver()
{
    if (m_inDeliver) {
        // A receiver of ours runs an event loop: the rest comes after it.
        if (m_pool) {
            m_pool->announce(this);
            m_pool->deliverSoon();
        }
        return;
    }
    const QPointer<HttpCli> self(this);
    m_inDeliver = true;
    while (!m_events.isEmpty()) {
        if (m_deferDelivery) {
            // An abort's end is told at the next turn of the event loop.
            m_deferDelivery = false;
            m_inDeliver = false;
            if (m_pool) {
                m_pool->announce(this);
                m_pool->deliverSoon();
            } else {
                QTimer::singleShot(0, this, [this]() { deliver(); });
            }
            return;
        }
        Pending event = m_events.takeFirst();
        switch (event.kind) {
        case Event::Header:
            Q_EMIT headerBegin();
            if (!self)
                return;
            if (!m_aborted)
                Q_EMIT headerEnd(m_headerLines);
            if (!self)
                return;
            m_headerDelivered = true;
            if (m_paused && m_easy && !m_aborted) {
                // The receiver wants the body: on with it.
                m_paused = false;
                curl_easy_pause(m_easy, CURLPAUSE_CONT);
            }
            break;
        case Event::Progress:
            Q_EMIT bodyProgress(event.bytes);
            break;
        case Event::Data:
            Q_EMIT documentData(event.data);
            break;
        case Event::DocumentEnd:
            Q_EMIT documentEnd();
            break;
        case Event::Done:
            m_done = true;
            Q_EMIT requestDone(event.status, event.reason);
            break;
        }
        if (!self)
            return;
    }
    m_inDeliver = false;
}

void HttpCli::finishLater(int status, const QString &reason)
{
    m_errorText = reason;
    m_events.clear();
    m_events.append({Event::Done, {}, 0, status, reason});
    if (m_pool) {
        m_deferDelivery = true;
        m_pool->announce(this);
        m_pool->deliverSoon();
    } else {
        QTimer::singleShot(0, this, [this]() { deliver(); });
    }
}

void HttpCli::abort()
{
    if (m_aborted || m_done)
        return;
    m_aborted = true;
    releaseTransfer();
    finishLater(404, QStringLiteral("Connection aborted on request"));
}

QByteArray HttpCli::responseHeader(const QByteArray &name) const
{
    for (const QByteArray &line : m_headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon == name.size() && qstrnicmp(line.constData(), colon, name.constData(), colon) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}
