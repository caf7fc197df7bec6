#include "crawl/slotrequests.h"

#include "crawl/picturecheck.h"
#include "crawl/retryqueue.h"
#include "crawl/rundisplay.h"
#include "crawl/runtally.h"
#include "html/addressrules.h"
#include "html/urlinfo.h"
#include "platform/httppool.h"
#include "settings/settings.h"

namespace {

bool isHtmlType(const QByteArray &type)
{
    return type == "text/html" || type == "application/xhtml+xml";
}

// The kind of content an answer brings: a picture type names its kind; a
// picture address with no type or a vague one keeps its own (the bytes
// decide); anything else is a page.
int contentKindOf(const QByteArray &type, int addressClass)
{
    if (type == "image/jpeg")
        return ClassJpeg;
    if (type == "image/gif")
        return ClassGif;
    if (type == "image/png")
        return ClassPng;
    if (type == "image/webp")
        return ClassWebp;
    if (type == "image/avif")
        return ClassAvif;
    if (isPictureClass(addressClass) && !isHtmlType(type))
        return addressClass;
    return ClassPage;
}

} // namespace

SlotRequests::Limits SlotRequests::Limits::of(const Settings &settings, bool thumbnails)
{
    if (thumbnails)
        return {0, qint64(10) * 1024, 0, 0};
    return {qint64(settings.size) * 1024, qint64(settings.size1) * 1024, settings.width, settings.height};
}

SlotRequests::SlotRequests(Dispatcher &dispatcher, RetryQueue &retries, RunTally &tally, RunDisplay &display,
                           const Settings &settings, Owner &owner, QObject *parent)
    : QObject(parent), m_dispatcher(dispatcher), m_retries(retries), m_tally(tally), m_display(display),
      m_settings(settings), m_owner(owner)
{
}

SlotRequests::~SlotRequests()
{
    for (int slot = 1; slot <= Dispatcher::MaxSlots; ++slot)
        delete m_dispatcher.slot(slot).client.data();
}

void SlotRequests::setCookies(std::shared_ptr<const CookieFile> cookies)
{
    m_cookies = std::move(cookies);
    if (m_pool)
        m_pool->setCookies(m_cookies);
}

void SlotRequests::beginRun(const Limits &limits, const AdmissionRules &rules, const Login &login)
{
    m_limits = limits;
    m_rules = rules;
    m_login = login;
    // One request per connection until a server shows it carries several.
    m_multiplexed = false;
    if (m_pool) {
        m_pool->setConnectionsPerHost(m_settings.thread_num);
        m_pool->setStreamsPerConnection(StreamsPerConnection);
    }
    m_bytesThisSecond = 0;
}

void SlotRequests::start(const Dispatcher::Work &work, bool isStart)
{
    const int slot = work.slot;
    Slot &s = m_dispatcher.slot(slot);
    // Plain http runs on kept-alive connections in this thread: one idle
    // connection per slot is all the next requests need.
    if (!m_pool) {
        m_pool = new HttpPool(m_settings.thread_num, this);
        m_pool->setStreamsPerConnection(StreamsPerConnection);
        m_pool->setCookies(m_cookies);
    }
    auto *client = new HttpCli(m_pool, this);
    s.client = client;
    resetSlot(s, work, isStart);
    const HttpCli::Request request = requestFor(s.address, s.referrer);
    connectEvents(client, slot, isStart);
    client->getAsync(request);
}

void SlotRequests::resetSlot(Slot &s, const Dispatcher::Work &work, bool isStart)
{
    s.startRequest = isStart;
    s.fromPageQueue = work.page;
    s.body.clear();
    s.received = 0;
    s.contentLength = 0;
    s.contentKind = ClassJpeg;
    s.outcomeCounted = false;
    s.runningFinished = false;
    s.pageTruncated = false;

    const urlinfo record = urlinfo::fromText(work.text);
    if (record.addressClass == ClassPage || !record.hasLinkTarget) {
        s.linkTargetText.clear();
    } else {
        urlinfo link;
        link.referrer = record.referrer;
        link.address = record.linkAddress;
        link.width = record.linkWidth;
        link.height = record.linkHeight;
        link.reserved = record.linkReserved;
        link.addressClass = record.linkClass;
        s.linkTargetText = link.toText();
    }
    s.address = record.address;
    s.text = work.text;
    s.referrer = isStart ? QString() : record.referrer;
    // A picture by where its page used it keeps that class whatever its
    // address looks like (`/img/101?w=1600`); others go by the address.
    s.addressClass = isPictureClass(record.addressClass) ? record.addressClass : addressClass(record.address);
    s.level = work.level;
}

HttpCli::Request SlotRequests::requestFor(const QString &address, const QString &referrer) const
{
    const Settings &set = m_settings;
    HttpCli::Request request;
    request.url = address;
    request.agent = set.agent;
    // A start address typed with "user:password@" must not hand them to every
    // site it links to, and an https page is not named to plain http.
    request.referrer = refererFor(referrer, address);
    const bool typed = !set.login && !m_login.typedUser.isEmpty();
    request.login = set.login || typed;
    request.loginOrigin = m_login.origin;
    request.user = typed ? m_login.typedUser : set.loginUser;
    request.password = typed ? m_login.typedPassword : set.loginPassword;
    request.proxy = set.proxy;
    request.proxyHost = set.proxyAddress;
    request.proxyPort = quint16(set.proxyPort.toUInt());
    request.proxyUser = set.proxyUser;
    request.proxyPassword = set.proxyPassword;
    // Within both limits no body is cut or refused for its size as it
    // arrives, so it may come whole, read straight into its own bytes.
    request.wholeBodyUpTo = m_limits.maxBytes > 0 ? qMin(PageBodyLimit, m_limits.maxBytes) : 0;
    // Past what any page or picture of the run may take, the client stops by
    // itself, whatever has not yet been handed over.
    request.bodyLimit = qMax(PageBodyLimit, m_limits.maxBytes) + 64 * 1024;
    return request;
}

void SlotRequests::connectEvents(HttpCli *client, int slot, bool isStart)
{
    // Each event must still come from the slot's current client.
    const auto mine = [this, slot, client]() { return m_dispatcher.slot(slot).client == client; };
    connect(client, &HttpCli::headerBegin, this, [this, slot, mine]() {
        if (mine())
            onHeaderBegin(slot);
    });
    connect(client, &HttpCli::headerEnd, this, [this, slot, mine]() {
        if (mine())
            onHeaderEnd(slot);
    });
    connect(client, &HttpCli::bodyProgress, this, [this, slot, mine](qint64 bytes) {
        if (mine())
            onProgress(slot, bytes);
    });
    connect(client, &HttpCli::documentData, this, [this, slot, mine](const QByteArray &chunk) {
        if (mine())
            onData(slot, chunk);
    });
    if (!isStart) {
        connect(client, &HttpCli::documentEnd, this, [this, slot, mine]() {
            if (mine())
                onDocumentEnd(slot);
        });
    }
    connect(client, &HttpCli::requestDone, this, [this, slot, mine]() {
        if (mine())
            onRequestDone(slot);
    });
}

void SlotRequests::onHeaderBegin(int slot)
{
    if (m_owner.isStopping())
        return;
    m_display.showGauge(slot, GaugeColor::Grey, m_dispatcher.slot(slot).address);
    m_display.setSlotStatus(IconConnecting, slot, " connecting.. ");
}

void SlotRequests::onHeaderEnd(int slot)
{
    if (m_owner.isStopping())
        return;
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    if (!client)
        return;
    const int status = client->statusCode();
    noteHttpVersion(*client);
    if ((status == 429 || status == 503) && retryLater(slot, client->responseHeader("Retry-After")))
        return;
    const QByteArray type = client->mediaType();
    s.contentKind = contentKindOf(type, s.addressClass);
    s.contentLength = qMax<qint64>(0, client->contentLength());
    if (refusedAtHeader(s, type)) {
        s.outcomeCounted = true;
        m_tally.show();
        client->abort();
        return;
    }
    m_display.setSlotStatus(IconDownloading, slot, " downloading.. ");
}

void SlotRequests::noteHttpVersion(const HttpCli &client)
{
    if (!m_multiplexed && client.httpVersion() == 2) {
        // The server carries several requests on a connection: as many are
        // handed out as its connections may carry.
        m_multiplexed = true;
        m_dispatcher.grow(m_dispatcher.connections() * StreamsPerConnection);
    }
}

bool SlotRequests::refusedAtHeader(Slot &s, const QByteArray &type)
{
    const bool pictureAddress = isPictureClass(s.addressClass);
    if (!pictureAddress && s.contentKind == ClassPage && !type.isEmpty() && !isHtmlType(type)) {
        // A video, an archive, a document: neither a page to scan nor a
        // picture, so none of its bytes are wanted.
        if (s.startRequest)
            m_owner.startPageFailed(QStringLiteral("The start address is not a web page: it sends ") +
                                    QString::fromLatin1(type));
        else
            m_tally.pageDone(s.address);
        return true;
    }
    if (s.addressClass == ClassPicture && s.contentKind != ClassPicture &&
        !m_rules.takesKind(s.contentKind)) {
        // Its address did not say which kind it is; its answer names one the
        // search does not take (GIF switched off, say): passed over, as its
        // address would have been, not failed.
        m_tally.passedOverByKind(s.address);
        return true;
    }
    if (pictureAddress && (s.contentLength < m_limits.minBytes || s.contentLength > m_limits.maxBytes)) {
        m_tally.fetchFailed(s.address, Failure::Size);
        m_tally.pictureFailed();
        return true;
    }
    return false;
}

bool SlotRequests::takesKindOfBytes(const QByteArray &body) const
{
    const int kind = pictureFormatOf(body);
    return kind < 0 || m_rules.takesKind(kind);
}

void SlotRequests::onProgress(int slot, qint64 bytes)
{
    if (m_owner.isStopping())
        return;
    countReceived(slot, bytes);
    m_display.showReceived(slot);
}

void SlotRequests::countReceived(int slot, qint64 bytes)
{
    Slot &s = m_dispatcher.slot(slot);
    s.countdown = m_settings.timeout;
    s.received += bytes;
    m_bytesThisSecond += bytes;
}

void SlotRequests::onData(int slot, const QByteArray &chunk)
{
    if (m_owner.isStopping())
        return;
    Slot &s = m_dispatcher.slot(slot);
    // A whole body's bytes were counted as they arrived.
    if (!s.client || !s.client->deliversWholeBody())
        countReceived(slot, chunk.size());

    if (s.contentKind == ClassPage) {
        if (s.body.size() + chunk.size() > PageBodyLimit) {
            // Keep the first part of a page that will not end; scan what we have.
            s.body.append(chunk.left(PageBodyLimit - s.body.size()));
            s.pageTruncated = true;
            if (!s.startRequest)
                onDocumentEnd(slot);
            if (s.client)
                s.client->abort();
            return;
        }
    } else if (s.received > m_limits.maxBytes) {
        m_tally.fetchFailed(s.address, Failure::Size);
        m_tally.requestFailed(s.addressClass);
        s.outcomeCounted = true;
        m_tally.show();
        if (s.client)
            s.client->abort();
        return;
    }
    takeChunk(s, chunk);
    m_display.showReceived(slot);
}

void SlotRequests::takeChunk(Slot &s, const QByteArray &chunk)
{
    if (s.body.isEmpty() && chunk.size() == s.contentLength) {
        // The whole body in one piece: kept as it came, not copied.
        s.body = chunk;
        return;
    }
    // One allocation for the whole body, not a copy at every doubling.
    const qint64 limit = s.contentKind == ClassPage ? PageBodyLimit : m_limits.maxBytes;
    if (s.body.isEmpty() && s.contentLength > chunk.size() && s.contentLength <= limit)
        s.body.reserve(s.contentLength);
    s.body.append(chunk);
}

void SlotRequests::onDocumentEnd(int slot)
{
    if (m_owner.isStopping())
        return;
    Slot &s = m_dispatcher.slot(slot);
    if (s.outcomeCounted)
        return;
    s.outcomeCounted = true;
    const int status = s.client ? s.client->statusCode() : 0;
    if (s.contentKind != ClassPage && status >= 400) {
        // An error answer sent without a type, or as a picture: the status says why.
        m_tally.fetchFailed(s.address, Failure::Status, status);
        m_tally.requestFailed(s.addressClass);
    } else if (s.contentKind != ClassPage && s.addressClass == ClassPicture && !takesKindOfBytes(s.body)) {
        // Sent without a telling type, and its bytes are a kind the search
        // does not take.
        m_tally.passedOverByKind(s.address);
    } else if (s.contentKind != ClassPage) {
        m_owner.pictureFetched(slot);
    } else if (isPictureClass(s.addressClass)) {
        // An error page (or any page) where a picture was expected.
        if (status >= 400)
            m_tally.fetchFailed(s.address, Failure::Status, status);
        else
            m_tally.fetchFailed(s.address, Failure::NotAPicture);
        m_tally.pictureFailed();
    } else {
        if (status >= 400)
            m_tally.fetchFailed(s.address, Failure::Status, status);
        m_tally.pageDone(s.address);
    }
    if (!m_owner.isStopping())
        m_tally.show();
}

void SlotRequests::onRequestDone(int slot)
{
    if (m_owner.isStopping())
        return;
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    m_display.hideGauge(slot);
    const int cls = s.addressClass;
    const bool wasStart = s.startRequest;
    const int status = client ? client->statusCode() : 0;

    if (!s.outcomeCounted && !wasStart) {
        // Failed before its document ended: connection error, time-out, abort.
        s.outcomeCounted = true;
        m_tally.fetchEndedEarly(s.address, status);
        m_tally.requestFailed(cls);
        m_tally.show();
    }
    // A redirect still standing at the end was not followed (a loop, or to
    // something that is not a web page).
    if (wasStart && (status < 200 || status >= 300) && !s.pageTruncated && !s.outcomeCounted)
        m_owner.startPageFailed(QStringLiteral("The start page could not be fetched: ") +
                                startFailure(client, status));
    const bool scannable = cls == ClassPage && s.contentKind == ClassPage &&
                           ((status >= 200 && status < 300) || s.pageTruncated);
    if (scannable)
        m_owner.pageFetched(slot);
    // Stop (or a new run) may have come while the page's links were queued.
    if (m_owner.isStopping() || m_dispatcher.slot(slot).client != client)
        return;
    m_display.hideGauge(slot);
    m_owner.requestOver(slot);
}

QString SlotRequests::startFailure(HttpCli *client, int status)
{
    if (client && !client->errorText().isEmpty())
        return client->errorText();
    const QByteArray location = client ? client->responseHeader("Location") : QByteArray();
    if (status >= 300 && status < 400 && !location.isEmpty())
        return QStringLiteral("it redirects to %1, which is not followed")
            .arg(withoutUserInfo(QString::fromUtf8(location)));
    return QStringLiteral("status %1").arg(status);
}

void SlotRequests::release(int slot)
{
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    s.client = nullptr;
    s.body = QByteArray();
    if (!client)
        return;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void SlotRequests::releaseAll()
{
    for (int slot = 1; slot <= Dispatcher::MaxSlots; ++slot)
        release(slot);
}

// Its request keeps its running row, so Stop and a crash put it back into
// its queue.
bool SlotRequests::retryLater(int slot, const QByteArray &retryAfter)
{
    Slot &s = m_dispatcher.slot(slot);
    Dispatcher::Work work;
    work.page = s.fromPageQueue;
    work.text = s.text;
    work.address = s.address;
    work.level = s.level;
    if (!m_retries.add(work, s.startRequest, retryAfter))
        return false;
    s.outcomeCounted = true;
    s.runningFinished = true;
    m_display.setSlotStatus(IconIdle, slot, " waiting for the server..");
    s.client->abort();
    m_retries.wakeWhenDue();
    return true;
}

void SlotRequests::timeoutWalk()
{
    const int slot = m_dispatcher.timeoutWalk();
    if (slot == 0)
        return;
    Slot &s = m_dispatcher.slot(slot);
    if (!s.outcomeCounted && !s.startRequest) {
        s.outcomeCounted = true;
        m_tally.fetchFailed(s.address, Failure::Timeout);
        m_tally.requestFailed(s.addressClass);
    }
    m_tally.show();
    s.client->abort();
}
