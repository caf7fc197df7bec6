#include "crawl/crawlengine.h"

#include "crawl/picturecheck.h"

#include "crawl/bigpicturepass.h"
#include "crawl/crawltexts.h"
#include "crawl/failurelog.h"
#include "crawl/retryqueue.h"
#include "crawl/runlookups.h"
#include "crawl/savepipeline.h"
#include "crawl/startchecks.h"
#include "html/addressresolution.h"
#include "html/addressrules.h"
#include "html/pagescanner.h"
#include "html/urlinfo.h"
#include "platform/cookiefile.h"
#include "platform/httpcli.h"
#include "platform/httppool.h"
#include "platform/origin.h"
#include "platform/settingsstore.h"
#include "platform/trustedcertificates.h"
#include "settings/settings.h"
#include "settings/textrules.h"
#include "sites/addresshistory.h"
#include "store/currentsearch.h"
#include "store/searchhistory.h"
#include "store/searchtransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// A page body beyond this is not kept: its first part is scanned.
constexpr qint64 PageBodyLimit = 16 * 1024 * 1024;

const QString SubstringQuestion =
    QStringLiteral("The substring may be not belong to current URL, do you want to clear it ?");

QString slotText(const char *before, int slot, const char *after)
{
    return QString::fromLatin1(before) + QString::number(slot) + QString::fromLatin1(after);
}

int floored(int value)
{
    return value < 0 ? 0 : value;
}

bool isHtmlType(const QByteArray &type)
{
    return type == "text/html" || type == "application/xhtml+xml";
}

} // namespace

CrawlEngine::CrawlEngine(CurrentSearch &search, CrawlHost &host, QObject *parent)
    : QObject(parent), m_search(search), m_host(host)
{
    m_lookups = std::make_unique<RunLookups>(database());
    m_speedTimer.setInterval(1000);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CrawlEngine::retryTick);
    connect(&m_speedTimer, &QTimer::timeout, this, &CrawlEngine::speedTick);
}

CrawlEngine::~CrawlEngine()
{
    for (int slot = 1; slot <= MaxSlots; ++slot)
        delete m_dispatcher.slot(slot).client.data();
}

OpenSearchState &CrawlEngine::state()
{
    return m_search.state();
}

Settings &CrawlEngine::settings()
{
    return m_search.settings();
}

SearchDatabase &CrawlEngine::database()
{
    return m_search.database();
}

int CrawlEngine::mode() const
{
    return m_search.state().mode;
}

const RunCounters &CrawlEngine::counters() const
{
    return m_search.state().counters;
}

QString CrawlEngine::searchName() const
{
    return m_search.state().name;
}

QString CrawlEngine::startAddress() const
{
    return m_search.state().startAddress;
}

void CrawlEngine::showCounters()
{
    m_search.showCounters();
}

void CrawlEngine::showTimes()
{
    m_search.showTimes();
}

void CrawlEngine::setStatus(int icon, const QString &text)
{
    m_host.setStatus(icon, text);
}

void CrawlEngine::setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint)
{
    // A connection's gauge shows its newest request; it hides only when
    // none of the requests it stands for is left.
    const int gauge = m_dispatcher.gaugeOf(slot);
    if (!visible) {
        for (const int other : m_dispatcher.active()) {
            if (other != slot && m_dispatcher.gaugeOf(other) == gauge && m_dispatcher.slot(other).client)
                return;
        }
    }
    m_host.setSlotGauge(gauge, color, visible, hint);
}

void CrawlEngine::setSlotProgress(int slot, GaugeColor color, int percent)
{
    m_host.setSlotProgress(m_dispatcher.gaugeOf(slot), color, percent);
}

void CrawlEngine::setProgressOnStatusBar(bool on)
{
    m_progressOnStatusBar = on;
    // Gauges shown before stay on screen otherwise, frozen, until their requests end.
    if (!on) {
        for (int gauge = 1; gauge <= Dispatcher::MaxConnections; ++gauge)
            m_host.setSlotGauge(gauge, GaugeColor::Green, false, QString());
    }
}

void CrawlEngine::yieldToEventLoop()
{
    // Often enough that other connections and Stop are never kept waiting
    // (a millisecond), not at every link: each turn of the loop polls every
    // socket.
    if (m_sinceYield.isValid() && m_sinceYield.nsecsElapsed() < YieldIntervalNs)
        return;
    QCoreApplication::processEvents();
    m_sinceYield.start();
}

void CrawlEngine::failStart(const QString &message)
{
    m_lastRunError = message;
    m_host.showError(message);
}

// ---------------------------------------------------------------------------
// Start commands and checks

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
    if (m_running)
        return false;
    SearchDatabase &db = database();
    const SearchHistory &history = m_search.history();
    bool ticked = false;
    if (db.isOpen() && history.selected() >= 0 && history.selected() == m_search.node())
        ticked = db.hasTickedPicture();
    if (!ticked) {
        m_host.showWarning(StartText::MustSelectThumbnails);
        return false;
    }
    if (m_keywordSearch && settings().extendedlevel == 0)
        settings().extendedlevel = 1;
    const BigPicturePlan plan = planBigPictures(db);
    if (plan.fetchesNothing(settings().extendedlevel != 0)) {
        // Nothing may change for a pass that could fetch nothing.
        if (!plan.needsDepth(settings().extendedlevel != 0)) {
            m_host.showWarning(StartText::TickedLinkNowhere);
            return false;
        }
        if (!m_host.askYesNo(StartText::BigPassNeedsDepth)) {
            m_host.showWarning(StartText::BigPassNotStarted);
            return false;
        }
        settings().extendedlevel = 1;
        if (m_search.persistSettings()) {
            SettingsStore store;
            settings().saveSearchSettings(store);
        }
    }
    return startCommand(ModeBig, address);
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
    if (!checkStart(mode, address))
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

void CrawlEngine::takeLoginFromAddress(QString &address)
{
    // "user:password@" typed into the address is a login for this run only:
    // it is kept in memory and nowhere else, not in the address history, the
    // record, the settings or any address found from it. A login to keep
    // belongs in the login settings.
    const QUrl url(address, QUrl::TolerantMode);
    m_typedLogin = {};
    if (url.userName().isEmpty())
        return;
    address = withoutUserInfo(address);
    m_typedLogin = {address, url.userName(), url.password()};
}

bool CrawlEngine::checkStart(int mode, QString &address)
{
    Settings &s = settings();
    s.buildKeywordLists();
    address = address.trimmed();
    const QString problem = subdirectoryProblem(s.subdirectory);
    if (!problem.isEmpty()) {
        m_host.showWarning(problem);
        return false;
    }
    if (address.isEmpty()) {
        m_host.showWarning(StartText::MustInputUrl);
        return false;
    }
    address = normaliseStartAddress(address);
    takeLoginFromAddress(address);
    if (const QString certificates = trustedCertificatesProblem(); !certificates.isEmpty()) {
        m_host.showWarning(certificates);
        return false;
    }
    if (!loadCookies())
        return false;
    if (!makePictureFolder(s.subdirectory))
        return false;
    // Substrings mark links of the start page: they need a second level.
    if (mode != ModeBig && !s.substringsText.isEmpty() && s.max_level == 1) {
        s.max_level = 2;
        if (m_search.persistSettings()) {
            SettingsStore store;
            s.saveSearchSettings(store);
        }
    }
    return true;
}

bool CrawlEngine::loadCookies()
{
    const QString path = settings().cookiefile.trimmed();
    if (path.isEmpty()) {
        m_cookies.reset();
    } else {
        auto cookies = std::make_shared<CookieFile>();
        if (const Result read = cookies->load(path); !read) {
            m_host.showWarning(
                QStringLiteral("The cookie file %1 can not be read: %2").arg(path, read.message));
            return false;
        }
        m_cookies = std::move(cookies);
    }
    if (m_pool)
        m_pool->setCookies(m_cookies);
    return true;
}

bool CrawlEngine::makePictureFolder(const QString &subdirectory)
{
    QString root = settings().picturesRoot;
    if (!root.endsWith(u'/'))
        root += u'/';
    for (const QString &folder : {root, root + subdirectory}) {
        // Made meanwhile by another program is made all the same.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder) && !QFileInfo(folder).isDir()) {
            m_host.showError(QStringLiteral("Cannot create ") + folder);
            return false;
        }
    }
    m_pictureFolder = root + subdirectory + u'/';
    return true;
}

bool CrawlEngine::freshStart()
{
    m_continueRun = false;
    m_renameDue = false;
    m_pendingName.clear();
    const Settings &s = settings();
    state().wholePageScan = state().mode == ModeBig || s.substringsText.isEmpty();
    state().counters = RunCounters();
    m_siteRoot = siteRoot(state().startAddress);

    if (state().mode == ModeBig) {
        if (const Result held = m_search.holdForRun(); !held) {
            m_host.showWarning(held.message);
            return false;
        }
        m_host.clearPictureViewer();
        // The queues and the record that says so go in together: a pass
        // killed at any moment continues as a pass.
        SearchDatabase &db = database();
        SearchTransaction transaction(db);
        state().counters.picturesPending = queueBigPictures(db, s.extendedlevel != 0);
        state().replacing = db.hasPictures();
        const bool recorded = m_search.writeRecord();
        if (!transaction.commit() || !recorded) {
            failStart(QStringLiteral("The search could not be written: ") + db.lastError());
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

    m_host.clearViews();
    if (const Result made = m_search.create(state().mode); !made) {
        failStart(made.message);
        return false;
    }
    m_host.clearPictureViewer();
    m_search.showCaption();
    m_dispatcher.reset(s.thread_num, true);
    beginRun(false);
    setStatus(IconConnecting, QStringLiteral("Thread1 connecting... "));
    m_namingPending = true;

    urlinfo start;
    start.address = state().startAddress;
    start.addressClass = addressClass(start.address);
    Dispatcher::Work work;
    work.slot = 1;
    work.page = true;
    work.text = start.toText();
    work.address = start.address;
    work.level = 1;
    m_dispatcher.slot(1).countdown = s.timeout;
    m_dispatcher.setStartAddress(work.address);
    database().rememberRunning(work.address, work.text, 1, true);
    // In the file at once: a search killed before its first page is done
    // can still be continued.
    m_pipeline->commit();
    startRequest(work, true);
    if (m_progressOnStatusBar)
        setSlotGauge(1, GaugeColor::Grey, true, work.address);
    m_speedTimer.start();
    return true;
}

// What a fresh start and a continued run share once their work is ready.
void CrawlEngine::beginRun(bool continued)
{
    const Settings &s = settings();
    if (state().mode == ModeThumbnails)
        m_limits = {0, qint64(10) * 1024, 0, 0};
    else
        m_limits = {qint64(s.size) * 1024, qint64(s.size1) * 1024, s.width, s.height};
    m_rules = AdmissionRules::from(s, m_siteRoot);
    m_loginOrigin = originOf(QUrl(state().startAddress, QUrl::TolerantMode));
    // One request per connection until a server shows it carries several.
    m_multiplexed = false;
    if (m_pool) {
        m_pool->setConnectionsPerHost(s.thread_num);
        m_pool->setStreamsPerConnection(StreamsPerConnection);
    }
    m_failures = std::make_unique<FailureLog>(database());
    // The queues may have been rebuilt (big pictures) or filled back (Continue).
    m_lookups->forget();
    startSavePipeline(continued);
    m_bytesThisSecond = 0;
    showCounters();
    m_stopping = false;
    m_running = true;
    m_search.setRunning(true);
    setRunningCommands(continued);
    m_host.setCommandGroup(CommandGroup::DisplayAllInformation, false);
}

void CrawlEngine::setRunningCommands(bool continued)
{
    m_host.setCommandGroup(CommandGroup::Run, false);
    m_host.setCommandGroup(CommandGroup::Stop, true);
    m_host.setCommandGroup(CommandGroup::Continue, false);
    m_host.setCommandGroup(CommandGroup::Options, false);
    m_host.setCommandGroup(CommandGroup::CompanionSearch, false);
    m_host.setCommandGroup(CommandGroup::SiteCommands, false);
    if (!continued)
        m_host.setCommandGroup(CommandGroup::AddFavourite, false);
}

void CrawlEngine::renameSearchFromTitle(const QString &title)
{
    m_namingPending = false;
    // Renaming closes and reopens the database (a few syncs): done at the
    // next turn of the event loop, once the first page's links are out, so
    // that the connections do not wait for it.
    m_renameDue = true;
    m_pendingName = title;
    QTimer::singleShot(0, this, [this]() { applyPendingRename(); });
}

void CrawlEngine::applyPendingRename()
{
    if (!m_renameDue)
        return;
    m_renameDue = false;
    if (const Result renamed = m_search.rename(m_pendingName); !renamed)
        m_host.showError(renamed.message);
    m_search.showCaption();
    m_host.setCommandGroup(CommandGroup::AddFavourite, true);
}

// ---------------------------------------------------------------------------
// Requests

void CrawlEngine::startRequest(const Dispatcher::Work &work, bool isStart)
{
    const int slot = work.slot;
    Slot &s = m_dispatcher.slot(slot);
    // Plain http runs on kept-alive connections in this thread: one idle
    // connection per slot is all the next requests need.
    if (!m_pool) {
        m_pool = new HttpPool(settings().thread_num, this);
        m_pool->setStreamsPerConnection(StreamsPerConnection);
        m_pool->setCookies(m_cookies);
    }
    auto *client = new HttpCli(m_pool, this);
    s.client = client;
    s.startRequest = isStart;
    s.fromPageQueue = work.page;
    s.body.clear();
    s.received = 0;
    s.contentLength = 0;
    s.contentKind = ClassJpeg;
    s.outcomeCounted = false;
    s.runningFinished = false;
    s.pageTruncated = false;
    s.found.clear();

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

    const Settings &set = settings();
    HttpCli::Request request;
    request.url = record.address;
    request.agent = set.agent;
    // A start address typed with "user:password@" must not hand them to every
    // site it links to, and an https page is not named to plain http.
    request.referrer = refererFor(s.referrer, record.address);
    const bool typed = !set.login && !m_typedLogin.user.isEmpty();
    request.login = set.login || typed;
    request.loginOrigin = m_loginOrigin;
    request.user = typed ? m_typedLogin.user : set.loginUser;
    request.password = typed ? m_typedLogin.password : set.loginPassword;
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
    client->getAsync(request);
}

void CrawlEngine::onHeaderBegin(int slot)
{
    if (m_stopping)
        return;
    if (m_progressOnStatusBar)
        setSlotGauge(slot, GaugeColor::Grey, true, m_dispatcher.slot(slot).address);
    setStatus(IconConnecting, slotText("Thread", slot, " connecting.. "));
}

void CrawlEngine::onHeaderEnd(int slot)
{
    if (m_stopping)
        return;
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    if (!client)
        return;
    const int status = client->statusCode();
    if (!m_multiplexed && client->httpVersion() == 2) {
        // The server carries several requests on a connection: as many are
        // handed out as its connections may carry.
        m_multiplexed = true;
        m_dispatcher.grow(m_dispatcher.connections() * StreamsPerConnection);
    }
    if ((status == 429 || status == 503) && retryLater(slot, client->responseHeader("Retry-After")))
        return;
    const QByteArray type = client->mediaType();
    const bool pictureAddress = isPictureClass(s.addressClass);
    if (type == "image/jpeg")
        s.contentKind = ClassJpeg;
    else if (type == "image/gif")
        s.contentKind = ClassGif;
    else if (type == "image/png")
        s.contentKind = ClassPng;
    else if (type == "image/webp")
        s.contentKind = ClassWebp;
    else if (type == "image/avif")
        s.contentKind = ClassAvif;
    else if (pictureAddress && !isHtmlType(type))
        s.contentKind = s.addressClass; // no type, or a vague one: the bytes decide
    else
        s.contentKind = ClassPage;
    s.contentLength = qMax<qint64>(0, client->contentLength());

    if (!pictureAddress && s.contentKind == ClassPage && !type.isEmpty() && !isHtmlType(type)) {
        // A video, an archive, a document: neither a page to scan nor a
        // picture, so none of its bytes are wanted.
        if (s.startRequest)
            m_lastRunError =
                QStringLiteral("The start address is not a web page: it sends ") + QString::fromLatin1(type);
        else
            pageDone(s.address);
        s.outcomeCounted = true;
        showCounters();
        client->abort();
        return;
    }
    if (s.addressClass == ClassPicture && s.contentKind != ClassPicture &&
        !m_rules.takesKind(s.contentKind)) {
        // Its address did not say which kind it is; its answer names one the
        // search does not take (GIF switched off, say): passed over, as its
        // address would have been, not failed.
        passOverByKind(s);
        s.outcomeCounted = true;
        showCounters();
        client->abort();
        return;
    }
    if (pictureAddress) {
        const bool refused = s.contentLength < m_limits.minBytes || s.contentLength > m_limits.maxBytes;
        if (refused) {
            fetchFailed(s.address, Failure::Size);
            pictureFailed();
            s.outcomeCounted = true;
            showCounters();
            client->abort();
            return;
        }
    }
    setStatus(IconDownloading, slotText("Thread", slot, " downloading.. "));
}

bool CrawlEngine::takesKindOfBytes(const QByteArray &body) const
{
    const int kind = pictureFormatOf(body);
    return kind < 0 || m_rules.takesKind(kind);
}

void CrawlEngine::passOverByKind(const Slot &s)
{
    m_failures->refused(s.address, Failure::Type);
    state().counters.picturesPending = floored(state().counters.picturesPending - 1);
}

void CrawlEngine::pictureFailed()
{
    RunCounters &c = state().counters;
    c.picturesPending = floored(c.picturesPending - 1);
    ++c.picturesFailed;
}

void CrawlEngine::requestFailed(int addressClassOfRequest)
{
    // A page that fails only leaves the pages pending; a picture counts as failed.
    if (isPictureClass(addressClassOfRequest))
        pictureFailed();
    else
        state().counters.pagesPending = floored(state().counters.pagesPending - 1);
}

void CrawlEngine::pageDone(const QString &address)
{
    if (database().visitPage(address))
        m_lookups->visited(address);
    state().counters.pagesPending = floored(state().counters.pagesPending - 1);
}

void CrawlEngine::onProgress(int slot, qint64 bytes)
{
    if (m_stopping)
        return;
    countReceived(slot, bytes);
    if (m_progressOnStatusBar)
        showSlotProgress(slot);
}

void CrawlEngine::countReceived(int slot, qint64 bytes)
{
    Slot &s = m_dispatcher.slot(slot);
    s.countdown = settings().timeout;
    s.received += bytes;
    m_bytesThisSecond += bytes;
}

void CrawlEngine::showSlotProgress(int slot)
{
    const Slot &s = m_dispatcher.slot(slot);
    const int progress =
        s.contentLength == 0 ? 90 : int(qMin<qint64>(100, s.received * 100 / s.contentLength));
    setSlotProgress(slot, GaugeColor::Blue, progress);
}

void CrawlEngine::onData(int slot, const QByteArray &chunk)
{
    if (m_stopping)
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
        fetchFailed(s.address, Failure::Size);
        requestFailed(s.addressClass);
        s.outcomeCounted = true;
        showCounters();
        if (s.client)
            s.client->abort();
        return;
    }
    if (s.body.isEmpty() && chunk.size() == s.contentLength) {
        // The whole body in one piece: kept as it came, not copied.
        s.body = chunk;
    } else {
        // One allocation for the whole body, not a copy at every doubling.
        const qint64 limit = s.contentKind == ClassPage ? PageBodyLimit : m_limits.maxBytes;
        if (s.body.isEmpty() && s.contentLength > chunk.size() && s.contentLength <= limit)
            s.body.reserve(s.contentLength);
        s.body.append(chunk);
    }
    if (m_progressOnStatusBar)
        showSlotProgress(slot);
}

void CrawlEngine::onDocumentEnd(int slot)
{
    if (m_stopping)
        return;
    Slot &s = m_dispatcher.slot(slot);
    if (s.outcomeCounted)
        return;
    s.outcomeCounted = true;
    const int status = s.client ? s.client->statusCode() : 0;
    if (s.contentKind != ClassPage && status >= 400) {
        // An error answer sent without a type, or as a picture: the status says why.
        fetchFailed(s.address, Failure::Status, status);
        requestFailed(s.addressClass);
    } else if (s.contentKind != ClassPage && s.addressClass == ClassPicture && !takesKindOfBytes(s.body)) {
        // Sent without a telling type, and its bytes are a kind the search
        // does not take.
        passOverByKind(s);
    } else if (s.contentKind != ClassPage) {
        savePicture(slot);
    } else if (isPictureClass(s.addressClass)) {
        // An error page (or any page) where a picture was expected.
        if (status >= 400)
            fetchFailed(s.address, Failure::Status, status);
        else
            fetchFailed(s.address, Failure::NotAPicture);
        pictureFailed();
    } else {
        if (status >= 400)
            fetchFailed(s.address, Failure::Status, status);
        pageDone(s.address);
    }
    if (!m_stopping)
        showCounters();
}

void CrawlEngine::onRequestDone(int slot)
{
    if (m_stopping)
        return;
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    setSlotGauge(slot, GaugeColor::Green, false, QString());
    const int cls = s.addressClass;
    const bool wasStart = s.startRequest;
    const int status = client ? client->statusCode() : 0;

    if (!s.outcomeCounted && !wasStart) {
        // Failed before its document ended: connection error, time-out, abort.
        s.outcomeCounted = true;
        recordFetchFailure(s, status);
        requestFailed(cls);
        showCounters();
    }
    // A redirect still standing at the end was not followed (a loop, or to
    // something that is not a web page).
    if (wasStart && (status < 200 || status >= 300) && !s.pageTruncated && !s.outcomeCounted)
        m_lastRunError =
            QStringLiteral("The start page could not be fetched: ") + startFailure(client, status);
    const bool scannable = cls == ClassPage && s.contentKind == ClassPage &&
                           ((status >= 200 && status < 300) || s.pageTruncated);
    if (scannable)
        handleFinishedPage(slot);
    // Stop (or a new run) may have come while the page's links were queued.
    if (m_stopping || m_dispatcher.slot(slot).client != client)
        return;
    setSlotGauge(slot, GaugeColor::Green, false, QString());
    if (!s.runningFinished)
        database().finishRunning(s.address);
    const bool page = s.fromPageQueue;
    releaseClient(slot);
    dispatch(slot, page);
}

QString CrawlEngine::startFailure(HttpCli *client, int status)
{
    if (client && !client->errorText().isEmpty())
        return client->errorText();
    const QByteArray location = client ? client->responseHeader("Location") : QByteArray();
    if (status >= 300 && status < 400 && !location.isEmpty())
        return QStringLiteral("it redirects to %1, which is not followed")
            .arg(withoutUserInfo(QString::fromUtf8(location)));
    return QStringLiteral("status %1").arg(status);
}

void CrawlEngine::releaseClient(int slot)
{
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *client = s.client;
    s.client = nullptr;
    s.body = QByteArray();
    s.found.clear();
    if (!client)
        return;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void CrawlEngine::handleFinishedPage(int slot)
{
    Slot &s = m_dispatcher.slot(slot);
    HttpCli *const client = s.client;
    const Settings &set = settings();
    // Relative links of a page that was redirected are relative to where it ended up.
    const QString pageAddress = client ? client->finalUrl() : s.address;
    PageScanner scanner;
    ScanOptions options;
    options.level = s.level;
    options.maxLevel = set.max_level;
    options.minWidth = m_limits.minWidth;
    options.minHeight = m_limits.minHeight;
    options.thumbnailLinks = state().thumbnailLink;
    options.textLimitation = set.selecttext;
    options.includeList = set.includelist;
    options.excludeList = set.excludelist;
    options.namingPending = m_namingPending;
    options.maxFound = FoundLinkLimit;

    const auto takeTitle = [this](const ScanResult &result) {
        if (m_namingPending && result.searchName)
            m_pendingName = *result.searchName;
    };
    const auto queueAll = [&](const ScanResult &result) {
        takeTitle(result);
        if (m_namingPending)
            renameSearchFromTitle(m_pendingName);
        if (m_progressOnStatusBar)
            setSlotGauge(slot, GaugeColor::Grey, true, s.address);
        recordRefusedBySize(result);
        s.found = result.found;
        queueFoundLinks(slot, s.level + 1);
    };

    if (state().wholePageScan) {
        ScanResult result;
        scanner.scanPage(s.body, pageAddress, options, result);
        queueAll(result);
        return;
    }

    ScanResult titleResult;
    const PageScanner::Range range =
        scanner.findSubstringRange(s.body, set.substringsText, options, titleResult);
    takeTitle(titleResult);
    ScanResult result;
    if (range.start > 0 && range.end > range.start)
        scanner.scanPage(QByteArrayView(s.body).sliced(range.start - 1, range.end - range.start), pageAddress,
                         options, result);
    takeTitle(result);
    if (m_namingPending) {
        m_host.setCaption(m_search.captionFor(fileNameSafe(m_pendingName)));
        m_host.setCommandGroup(CommandGroup::AddFavourite, true);
    }
    recordRefusedBySize(result);
    if (!result.found.isEmpty()) {
        if (m_namingPending)
            renameSearchFromTitle(m_pendingName);
        s.found = result.found;
        queueFoundLinks(slot, s.level + 1);
    } else if (!m_host.askYesNo(SubstringQuestion)) {
        // The run ends here; this page's request is the only one running.
        database().finishRunning(s.address);
        releaseClient(slot);
        m_dispatcher.release(slot, true);
        m_speedTimer.stop();
        finishSequence();
        return;
    } else {
        m_namingPending = true;
        Settings &writable = settings();
        writable.clearSubstrings();
        m_host.substringsChanged();
        options.namingPending = true;
        ScanResult whole;
        scanner.scanPage(s.body, pageAddress, options, whole);
        queueAll(whole);
    }
    if (m_dispatcher.slot(slot).client == client)
        state().wholePageScan = true;
}

// ---------------------------------------------------------------------------
// Admission

bool CrawlEngine::isVisitedPage(const QString &address)
{
    return m_lookups->isVisited(address);
}

bool CrawlEngine::isRunning(const QString &address)
{
    // An address that failed in this run counts as dealt with: every page
    // that links it would fetch it again.
    return m_dispatcher.isRunning(address) || (m_pipeline && m_pipeline->isWriting(address)) ||
           m_retries.contains(address) || m_lookups->hasFailed(address);
}

void CrawlEngine::fetchFailed(const QString &address, Failure failure, int status)
{
    m_failures->failed(address, failure, status);
    m_lookups->failed(address);
}

bool CrawlEngine::isQueued(const QString &address)
{
    return m_lookups->isQueued(address);
}

bool CrawlEngine::isSavedPicture(const QString &address)
{
    return m_lookups->isSaved(address);
}

void CrawlEngine::queueFoundLinks(int slot, int level)
{
    HttpCli *const client = m_dispatcher.slot(slot).client;
    setStatus(IconAnalysing, slotText("Thread", slot, " Analysing.."));
    const QStringList found = m_dispatcher.slot(slot).found;
    const int n = int(found.size());
    SearchDatabase &db = database();
    RunCounters &c = state().counters;
    for (int i = 0; i < n; ++i) {
        // Other slots' events (and Stop) run during the yield below.
        if (m_stopping || m_dispatcher.slot(slot).client != client)
            return;
        if (m_progressOnStatusBar && i % 5 == 0) {
            setSlotGauge(slot, GaugeColor::Grey, true, m_dispatcher.slot(slot).address);
            setSlotProgress(slot, GaugeColor::Grey, i * 100 / n);
        }
        const QString &text = found.at(i);
        const urlinfo info = urlinfo::fromText(text);
        // The lookups and the append share one transaction, ended before the
        // yield: one lock round per link instead of one per statement.
        SearchTransaction transaction(db);
        Refusal refusal = Refusal::None;
        switch (admitLink(info, m_rules, *this, &refusal)) {
        case Admission::QueuePicture:
            if (db.queuePicture(info.address, text))
                m_lookups->queued(info.address);
            ++c.picturesPending;
            break;
        case Admission::CountPicture:
            m_failures->refused(info.address, Failure::TooLong);
            ++c.picturesPending;
            break;
        case Admission::QueuePage:
            if (db.queuePage(info.address, text, level))
                m_lookups->queued(info.address);
            ++c.pagesPending;
            break;
        case Admission::CountPage:
            m_failures->refused(info.address, Failure::TooLong);
            ++c.pagesPending;
            break;
        case Admission::Ignore:
            recordRefusal(info, refusal);
            break;
        }
        transaction.commit();
        yieldToEventLoop();
    }
    if (m_stopping || m_dispatcher.slot(slot).client != client)
        return;
    if (n > 0)
        showCounters();
    setStatus(IconIdle, slotText("Thread", slot, " Start to connect.."));
}

void CrawlEngine::recordRefusal(const urlinfo &info, Refusal refusal)
{
    switch (refusal) {
    case Refusal::Type:
        m_failures->refused(info.address, Failure::Type);
        break;
    case Refusal::AddressText:
        m_failures->refused(info.address, Failure::AddressText);
        break;
    case Refusal::OutsideSite:
        m_failures->refused(info.address, Failure::OutsideSite);
        break;
    case Refusal::Duplicate:
        // A page linked from many pages is no news; a picture found again is
        // listed when it ends up not saved.
        if (isPictureClass(info.addressClass))
            m_failures->refused(info.address, Failure::Duplicate);
        break;
    case Refusal::None:
    case Refusal::NotWeb:
        break;
    }
}

void CrawlEngine::recordRefusedBySize(const ScanResult &result)
{
    for (const QString &address : result.refusedBySize) {
        // Saved or on its way from another page, where it was declared larger.
        if (!isSavedPicture(address) && !isRunning(address) && !isQueued(address))
            m_failures->refused(address, Failure::DeclaredSize);
    }
}

// A request that ended without its outcome counted: what it ended with.
void CrawlEngine::recordFetchFailure(const Slot &s, int status)
{
    if (status >= 400)
        fetchFailed(s.address, Failure::Status, status);
    else
        fetchFailed(s.address, Failure::Connection);
}

// ---------------------------------------------------------------------------
// Saving

void CrawlEngine::savePicture(int slot)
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
        SavePipeline::recover(db, m_pictureFolder, token);
    SavePipeline::Listener listener;
    listener.written = [this](const SavePipeline::Picture &picture, PictureFiles::Outcome outcome,
                              const QString &message) {
        if (outcome == PictureFiles::Outcome::DiskFull) {
            // Not failed: it goes back into its queue with the stop.
            stopForWriteError(message);
        } else if (outcome != PictureFiles::Outcome::Written) {
            fetchFailed(picture.address, outcome == PictureFiles::Outcome::NotAPicture ? Failure::NotAPicture
                                                                                       : Failure::WriteError);
            requestFailed(picture.addressClass);
        } else {
            m_lookups->saved(picture.address);
            RunCounters &c = state().counters;
            if (isPictureClass(picture.addressClass))
                c.picturesPending = floored(c.picturesPending - 1);
            else
                c.pagesPending = floored(c.pagesPending - 1);
            ++c.picturesSaved;
        }
        if (!m_stopping)
            showCounters();
    };
    listener.saved = [this](const PictureRow &row) { m_host.pictureSaved(row, ++state().pictureRows); };
    listener.failed = [this](const QString &message) { stopForWriteError(message); };
    listener.caughtUp = [this]() {
        if (!m_running || m_stopping)
            return;
        handOut(!settings().ispicfirst && m_dispatcher.pagesInFlight() == 0);
        endIfComplete();
    };
    listener.replacing = [this](bool stillToReplace) {
        state().replacing = stillToReplace;
        // In the batch that empties the picture rows.
        m_search.writeRecord();
    };
    m_pipeline = std::make_unique<SavePipeline>(db, m_pictureFolder, token, std::move(listener));
    if (state().replacing) {
        const bool removeFiles = settings().isdeletethumb;
        m_pipeline->replaceOnFirstPicture([this, removeFiles](const QString &file) {
            // A file the pass saved again under the same name is no thumbnail now.
            if (removeFiles && !database().namesPictureFile(file))
                m_search.removePicture(file);
        });
    }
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
// Dispatcher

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
        if (m_progressOnStatusBar)
            setSlotGauge(retry.slot, GaugeColor::Grey, true, retry.address);
        startRequest(retry, start);
    }
    m_dispatcher.fill(
        database(), pageFirst, settings().timeout,
        [this](const Dispatcher::Work &work) {
            m_lookups->taken(work.address);
            if (m_progressOnStatusBar)
                setSlotGauge(work.slot, GaugeColor::Grey, true, work.address);
            startRequest(work);
        },
        [this]() { return m_stopping; },
        [this](const QString &address) { return m_retries.skipPast(address); });
}

void CrawlEngine::dispatch(int slot, bool page)
{
    m_dispatcher.release(slot, page);
    setSlotGauge(slot, GaugeColor::Green, false, QString());
    if (m_stopping)
        return;
    handOut(!settings().ispicfirst && m_dispatcher.pagesInFlight() == 0);
    endIfComplete();
}

void CrawlEngine::endIfComplete()
{
    // Held back, the queues may still hold work that no slot took.
    if (!m_dispatcher.active().isEmpty() || (m_pipeline && m_pipeline->isBackedUp()))
        return;
    if (m_retries.isEmpty()) {
        endOfCompleteRun();
        return;
    }
    wakeForWaitingHosts();
}

// A host that answered 429 or 503 is left alone for a while; its request
// keeps its running row, so Stop and a crash put it back into its queue.
bool CrawlEngine::retryLater(int slot, const QByteArray &retryAfter)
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
    setStatus(IconIdle, slotText("Thread", slot, " waiting for the server.."));
    s.client->abort();
    wakeForWaitingHosts();
    return true;
}

void CrawlEngine::wakeForWaitingHosts()
{
    const qint64 ms = m_retries.msUntilDue();
    if (ms < 0)
        return;
    if (!m_retryTimer.isActive() || m_retryTimer.remainingTime() > ms)
        m_retryTimer.start(int(ms) + 1);
}

void CrawlEngine::retryTick()
{
    if (!m_running || m_stopping)
        return;
    handOut(!settings().ispicfirst && m_dispatcher.pagesInFlight() == 0);
    endIfComplete();
}

// ---------------------------------------------------------------------------
// Timer

void CrawlEngine::speedTick()
{
    m_speedTimer.stop();
    ++state().counters.elapsedSeconds;
    showTimes();
    if (m_stopping)
        return;
    m_host.showSpeed(speedText(m_bytesThisSecond));
    m_bytesThisSecond = 0;
    timeoutWalk();
    // Keeps the counters on disk in case the program dies; a file another
    // program holds just now is not waited for, the next second tries again.
    m_search.writeRecord(false);
    if (m_running)
        m_speedTimer.start();
}

void CrawlEngine::timeoutWalk()
{
    const int slot = m_dispatcher.timeoutWalk();
    if (slot == 0)
        return;
    Slot &s = m_dispatcher.slot(slot);
    if (!s.outcomeCounted && !s.startRequest) {
        s.outcomeCounted = true;
        fetchFailed(s.address, Failure::Timeout);
        requestFailed(s.addressClass);
    }
    showCounters();
    s.client->abort();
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
    RunCounters &c = state().counters;
    c.pagesPending = 0;
    c.picturesFailed += c.picturesPending;
    c.picturesPending = 0;
    finishSequence();
}

void CrawlEngine::finishSequence()
{
    applyPendingRename();
    for (int slot = 1; slot <= MaxSlots; ++slot)
        releaseClient(slot);
    m_dispatcher.clear();
    m_retryTimer.stop();
    m_retries.clear();
    settleSaving();
    SearchDatabase &db = database();
    // The running work goes back into its queue, whole (a picture keeps its
    // link target), so that Continue fetches it again.
    if (m_stopping)
        db.requeueRunning();
    m_lookups->forget();

    m_host.setCommandGroup(CommandGroup::Run, true);
    m_host.setCommandGroup(CommandGroup::Stop, false);
    m_host.setCommandGroup(CommandGroup::Options, true);
    m_host.setCommandGroup(CommandGroup::CompanionSearch, true);
    m_host.setCommandGroup(CommandGroup::SiteCommands, true);
    m_host.setCommandGroup(CommandGroup::DisplayAllInformation, true);
    for (int gauge = 1; gauge <= Dispatcher::MaxConnections; ++gauge)
        m_host.setSlotGauge(gauge, GaugeColor::Green, false, QString());
    // A stop is no finish, and a start that failed says why where the state shows.
    if (m_stopping)
        setStatus(IconStopped, QStringLiteral("Stopped"));
    else if (!m_lastRunError.isEmpty())
        setStatus(IconStopped, m_lastRunError);
    else
        setStatus(IconIdle, QStringLiteral("Finished"));

    const int node = m_search.node();
    if (node >= 0)
        m_search.history().setSelected(node);
    if (!m_search.writeRecord() && m_continueRun)
        m_host.showError(QStringLiteral("err2"));
    m_search.setModified(false);

    m_running = false;
    m_search.setRunning(false);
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
    if (m_search.node() != selected)
        return false;
    if (m_typedLogin.startAddress != state().startAddress)
        m_typedLogin = {};
    // The record's sub-folder gets the checks a typed one gets.
    const QString problem = subdirectoryProblem(settings().subdirectory);
    if (!problem.isEmpty()) {
        m_host.showWarning(problem);
        return false;
    }
    if (const QString certificates = trustedCertificatesProblem(); !certificates.isEmpty()) {
        m_host.showWarning(certificates);
        return false;
    }
    if (!loadCookies() || !makePictureFolder(settings().subdirectory))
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
    m_namingPending = false;
    m_dispatcher.reset(s.thread_num, false);
    beginRun(true);
    const int node = m_search.node();
    m_search.history().setIcon(node, stateIcon(state().mode, StateRunning));
    m_search.history().setSelected(node);

    SearchDatabase &db = database();
    db.requeueRunning();
    m_lookups->forget();
    // The counters are those of the tables, whatever the record kept: a run
    // stopped by a full disk or killed counted work that never made it in.
    RunCounters &c = state().counters;
    c.pagesPending = db.pagesPending();
    c.picturesPending = db.picturesPending();
    c.picturesSaved = state().replacing ? 0 : db.pictureCount();
    c.picturesFailed = failedPictureCount(db);
    showCounters();
    handOut(true);
    if (m_dispatcher.active().isEmpty()) {
        // Nothing left to fetch: the search is complete.
        endOfCompleteRun();
        return;
    }
    m_speedTimer.start();
}
