#pragma once

#include "crawl/pagerendering.h"
#include "platform/result.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebEngineProfile;
class QWebEngineView;
class RenderInterceptor;
class RenderPage;

// How far one render may go. A render costs a web engine process of about a
// hundred megabytes and a core while it runs, and a search may render many
// pages, so every bound is there to cut pages that never end, not to judge
// ordinary ones:
// - maxScrolls 20: galleries add 20 to 100 pictures a scroll, so 20 scrolls
//   reach 400 to 2000 pictures, as many as one page of a search is worth;
//   a page still growing after that is a feed that never ends.
// - maxPictures 2000: what 20 generous scrolls bring; the addresses join the
//   page's own found links, which the scan keeps up to 10000 of, so a
//   render's share stays a fraction of that.
// - quietMs 500: scripts that load more on a scroll wait 100 to 300 ms before
//   asking (they bunch scroll events together) and a server answers a small
//   JSON request well within the rest; a longer wait is paid on every scroll
//   of every page, including the last one that brings nothing.
// - maxMs 20000: a gallery of 20 scrolls at about half a second each fits with
//   room for a slow server; a page that keeps the network busy (a ticker, a
//   poll, a video) is cut there and read as it stands.
struct RenderBounds
{
    int maxScrolls = 20;
    int maxPictures = 2000;
    int quietMs = 500;
    int maxMs = 20000;
};

// Loads one page in a web engine view nobody sees, lets its scripts run,
// scrolls it to the end until a scroll brings nothing new or a bound is
// reached, and hands back the document as it then stood with the pictures the
// page asked for (RenderedPage). The pictures are only found here; the
// engine fetches them like any other link.
//
// The profile is its own and off the record (nothing on disk, no cache,
// cookies forgotten at each render but those of the search's cookies file);
// plugins, pop-ups, dialogs and downloads are refused. Each render gets a fresh view and page, deleted after
// it, so memory does not grow with the pages rendered; a render process that dies costs only its page. One
// render at a time; needs a QApplication, made after prepareRenderEnvironment().
class PageRenderer : public QObject, public PageRendering
{
    Q_OBJECT

public:
    explicit PageRenderer(QObject *parent = nullptr);
    ~PageRenderer() override;

    void setBounds(const RenderBounds &bounds) { m_bounds = bounds; }
    const RenderBounds &bounds() const { return m_bounds; }
    bool isBusy() const { return m_phase != Phase::Idle; }

    // Starts a render that ends with finished(). An empty agent leaves the web
    // engine's own.
    Result start(const QString &url, const QString &agent = {});
    void render(const QString &url, const QString &agent,
                std::function<void(const RenderedPage &)> done) override;
    void setCookies(std::shared_ptr<const CookieFile> cookies) override { m_cookies = std::move(cookies); }

    // The process running the page's scripts, 0 when none runs.
    qint64 renderProcessPid() const;

Q_SIGNALS:
    void finished(const RenderedPage &page);

private:
    enum class Phase {
        Idle,
        Loading,   // until the page's load ends
        Settling,  // until the network is quiet after the load
        Scrolled,  // until the network is quiet after a scroll
        Measuring, // waiting for the page to tell its size
        Reading    // waiting for the document
    };

    void tick();
    void measure();
    void measured(qint64 height, int images);
    void scroll();
    void stop(RenderStop reason);
    void fail(const QString &error);
    void finish(const RenderedPage &page);
    void retireView();
    void putCookies();

    RenderBounds m_bounds;
    QWebEngineProfile *m_profile = nullptr;
    RenderInterceptor *m_interceptor = nullptr;
    QString m_engineAgent;
    std::shared_ptr<const CookieFile> m_cookies;
    QPointer<QWebEngineView> m_view;
    QPointer<RenderPage> m_page;
    // Views whose render ended, deleted from the event loop; the destructor
    // deletes those still waiting, before the profile they use.
    QList<QPointer<QWebEngineView>> m_retired;
    QTimer m_tick;
    QElapsedTimer m_clock;     // since the render started
    QElapsedTimer m_sinceStep; // since the last scroll, or since reading began
    Phase m_phase = Phase::Idle;
    bool m_loadFailed = false;
    bool m_measuredOnce = false;
    int m_scrolls = 0;
    qint64 m_height = 0;
    int m_images = 0;
    RenderStop m_stopping = RenderStop::Quiet;
    // Callbacks of an earlier render, or of one torn down, carry an older
    // number and are ignored.
    quint64 m_generation = 0;
    std::function<void(const RenderedPage &)> m_done;
};
