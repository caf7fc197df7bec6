#include "render/pagerenderer.h"

#include "platform/cookiefile.h"
#include "render/renderinterceptor.h"
#include "render/renderpage.h"

#include <QApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>
#include <QVariantList>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Often enough that a quiet period is noticed within a tenth of its length.
constexpr int TickMs = 50;
// A document is handed back within milliseconds; a page whose scripts hang
// never hands it back, and must not hold the renderer.
constexpr int ReadMs = 5000;
// The size of a common laptop window: pages lay out their galleries for it
// and load what falls into it.
constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 1000;

// Our scripts run in a world of their own, so a page that redefines
// window.scrollTo or document.images cannot mislead them.
const QString MeasureScript =
    QStringLiteral("[Math.max(document.documentElement ? document.documentElement.scrollHeight : 0,"
                   " document.body ? document.body.scrollHeight : 0), document.images.length]");
const QString ScrollScript = QStringLiteral(
    "window.scrollTo(0, Math.max(document.documentElement ? document.documentElement.scrollHeight : 0,"
    " document.body ? document.body.scrollHeight : 0))");

// The live document, not QWebEnginePage::toHtml: that hands back an empty
// document while the page is still loading, which is exactly when a page cut
// at the time bound is read.
const QString DocumentScript =
    QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''");

} // namespace

PageRenderer::PageRenderer(QObject *parent) : QObject(parent)
{
    m_interceptor = new RenderInterceptor(this);
    // A profile made without a storage name is off the record: cookies and
    // everything else live in memory only, and die with it.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_engineAgent = m_profile->httpUserAgent();
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // A failed load must read as failed, not as Chromium's error page.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The bottom must be reached at once, not by an animation.
    settings->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &PageRenderer::tick);
}

PageRenderer::~PageRenderer()
{
    ++m_generation;
    m_phase = Phase::Idle;
    m_tick.stop();
    delete m_view;
    for (const QPointer<QWebEngineView> &view : std::as_const(m_retired))
        delete view;
    // Pages first, then their profile, then what the profile points to.
    delete m_profile;
    delete m_interceptor;
}

Result PageRenderer::start(const QString &url, const QString &agent)
{
    if (isBusy())
        return Result::failure(tr("Another page is being rendered."));
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return Result::failure(tr("Rendering pages needs the desktop application."));
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return Result::failure(tr("Only web addresses can be rendered: %1").arg(url));

    ++m_generation;
    m_loadFailed = false;
    m_measuredOnce = false;
    m_scrolls = 0;
    m_height = 0;
    m_images = 0;
    m_stopping = RenderStop::Quiet;
    m_profile->setHttpUserAgent(agent.isEmpty() ? m_engineAgent : agent);
    m_profile->cookieStore()->deleteAllCookies();
    putCookies();
    m_interceptor->reset();

    auto *view = new QWebEngineView;
    view->setAttribute(Qt::WA_DontShowOnScreen);
    // Without a shown view the page has no viewport: nothing is "in view",
    // so scripts that load more when the end comes into view never do.
    view->resize(ViewWidth, ViewHeight);
    auto *page = new RenderPage(m_profile, view);
    view->setPage(page);
    m_view = view;
    m_page = page;

    const quint64 generation = m_generation;
    connect(page, &QWebEnginePage::loadFinished, this, [this, generation](bool ok) {
        if (generation != m_generation || m_phase != Phase::Loading)
            return;
        // A script may leave the page before its load ends; only the load
        // that ends last counts, judged when the network is quiet.
        m_loadFailed = !ok;
        if (ok)
            m_phase = Phase::Settling;
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, generation](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (generation != m_generation || !isBusy())
                    return;
                QString how;
                switch (status) {
                case QWebEnginePage::NormalTerminationStatus:
                    how = tr("ended");
                    break;
                case QWebEnginePage::AbnormalTerminationStatus:
                    how = tr("failed");
                    break;
                case QWebEnginePage::CrashedTerminationStatus:
                    how = tr("crashed");
                    break;
                case QWebEnginePage::KilledTerminationStatus:
                    how = tr("was killed");
                    break;
                }
                fail(tr("The web engine's render process %1 (exit code %2).").arg(how).arg(exitCode));
            });

    m_phase = Phase::Loading;
    m_clock.start();
    m_sinceStep.start();
    m_tick.start();
    view->show();
    page->load(address);
    return Result::success();
}

void PageRenderer::render(const QString &url, const QString &agent,
                          std::function<void(const RenderedPage &)> done)
{
    const Result started = start(url, agent);
    if (started) {
        m_done = std::move(done);
        return;
    }
    QTimer::singleShot(0, this, [done = std::move(done), message = started.message] {
        RenderedPage page;
        page.stopReason = RenderStop::Failed;
        page.error = message;
        done(page);
    });
}

qint64 PageRenderer::renderProcessPid() const
{
    return isBusy() && m_page ? m_page->renderProcessPid() : 0;
}

void PageRenderer::tick()
{
    switch (m_phase) {
    case Phase::Idle:
        return;
    case Phase::Reading:
        if (m_sinceStep.elapsed() >= ReadMs)
            fail(tr("The page did not hand back its document."));
        return;
    default:
        break;
    }
    if (m_interceptor->pictureUrls().size() >= m_bounds.maxPictures) {
        stop(RenderStop::PictureBound);
        return;
    }
    if (m_clock.elapsed() >= m_bounds.maxMs) {
        stop(RenderStop::TimeBound);
        return;
    }
    const bool quiet = m_interceptor->msSinceLastRequest() >= m_bounds.quietMs;
    switch (m_phase) {
    case Phase::Loading:
        if (m_loadFailed && quiet)
            fail(tr("The page could not be loaded."));
        return;
    case Phase::Settling:
        if (quiet)
            measure();
        return;
    case Phase::Scrolled:
        if (quiet && m_sinceStep.elapsed() >= m_bounds.quietMs)
            measure();
        return;
    default:
        return;
    }
}

void PageRenderer::measure()
{
    m_phase = Phase::Measuring;
    const quint64 generation = m_generation;
    m_page->runJavaScript(MeasureScript, QWebEngineScript::ApplicationWorld,
                          [this, generation](const QVariant &answer) {
                              if (generation != m_generation || m_phase != Phase::Measuring)
                                  return;
                              const QVariantList sizes = answer.toList();
                              measured(sizes.value(0).toLongLong(), sizes.value(1).toInt());
                          });
}

void PageRenderer::measured(qint64 height, int images)
{
    const bool grew = !m_measuredOnce || height != m_height || images != m_images;
    m_measuredOnce = true;
    m_height = height;
    m_images = images;
    if (!grew) {
        stop(RenderStop::Quiet);
        return;
    }
    if (m_scrolls >= m_bounds.maxScrolls) {
        stop(RenderStop::ScrollBound);
        return;
    }
    scroll();
}

void PageRenderer::scroll()
{
    ++m_scrolls;
    m_phase = Phase::Scrolled;
    m_sinceStep.restart();
    m_page->runJavaScript(ScrollScript, QWebEngineScript::ApplicationWorld);
}

void PageRenderer::stop(RenderStop reason)
{
    m_phase = Phase::Reading;
    m_stopping = reason;
    m_sinceStep.restart();
    const quint64 generation = m_generation;
    m_page->runJavaScript(DocumentScript, QWebEngineScript::ApplicationWorld,
                          [this, generation](const QVariant &html) {
                              if (generation != m_generation || m_phase != Phase::Reading)
                                  return;
                              RenderedPage page;
                              page.html = html.toString();
                              page.pictureUrls = m_interceptor->pictureUrls().mid(0, m_bounds.maxPictures);
                              page.scrolls = m_scrolls;
                              page.stopReason = m_stopping;
                              finish(page);
                          });
}

void PageRenderer::fail(const QString &error)
{
    RenderedPage page;
    page.pictureUrls = m_interceptor->pictureUrls().mid(0, m_bounds.maxPictures);
    page.scrolls = m_scrolls;
    page.stopReason = RenderStop::Failed;
    page.error = error;
    finish(page);
}

void PageRenderer::finish(const RenderedPage &page)
{
    ++m_generation;
    m_phase = Phase::Idle;
    m_tick.stop();
    retireView();
    std::function<void(const RenderedPage &)> done = std::move(m_done);
    m_done = nullptr;
    Q_EMIT finished(page);
    if (done)
        done(page);
}

// As the engine sends them: a cookie for its domain alone unless it says
// its sub-domains share it, never one past its expiry. The store takes them
// in order, before the page's first request.
void PageRenderer::putCookies()
{
    if (!m_cookies)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const CookieFile::Cookie &c : m_cookies->cookies()) {
        if (c.expires != 0 && c.expires <= now)
            continue;
        QNetworkCookie cookie(c.name, c.value);
        cookie.setPath(c.path.isEmpty() ? QStringLiteral("/") : c.path);
        cookie.setSecure(c.secure);
        if (c.expires != 0)
            cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(c.expires));
        QUrl origin;
        origin.setScheme(c.secure ? QStringLiteral("https") : QStringLiteral("http"));
        origin.setHost(c.domain);
        origin.setPath(QStringLiteral("/"));
        // Without a domain the cookie is the origin host's alone.
        if (c.subdomains)
            cookie.setDomain(u'.' + c.domain);
        m_profile->cookieStore()->setCookie(cookie, origin);
    }
}

void PageRenderer::retireView()
{
    m_retired.removeAll(QPointer<QWebEngineView>());
    if (!m_view)
        return;
    // The view may be the sender of the signal being handled: it goes from
    // the event loop, and the page stops asking for anything meanwhile.
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
    m_view->hide();
    m_view->deleteLater();
    m_retired.append(m_view);
    m_view = nullptr;
    m_page = nullptr;
}
