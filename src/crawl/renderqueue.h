#pragma once

#include "crawl/pagerendering.h"
#include "platform/result.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class CookieFile;
struct ScanResult;

// Where a run's renderer comes from: the render module (RenderModule), or
// whatever a test puts in its place.
struct RendererSource
{
    // Whether a renderer can be had, and why not.
    std::function<Result()> available;
    // Called once, on the first page to render, after available() said yes.
    std::function<std::unique_ptr<PageRendering>()> make;

    static RendererSource module();
};

// The pages of a run whose scripts are run before their links are taken:
// one render at a time, the others waiting in the order they came. A page
// waiting or rendering keeps its running row (the engine removes it when the
// render is done), so Stop or a crash puts it back into the page queue and
// Continue fetches and renders it again.
//
// The renderer is made on the first page to render and kept for the life of
// the queue: making it starts the web engine, a second's work.
class RenderQueue
{
public:
    // A plain scan that found fewer pictures than this leaves an automatic
    // search to render the page (when it has scripts). A gallery built by
    // scripts shows none, or only its logo and an icon or two, in the page
    // as sent; a page showing three pictures of its own is read as it is, so
    // that ordinary pages cost no render.
    static constexpr int FewPictures = 3;

    struct Page
    {
        QString address;     // as queued: its running row's
        QString pageAddress; // where it was fetched from in the end, for its relative links
        int level = 0;
    };
    using Done = std::function<void(const Page &page, const RenderedPage &rendered)>;
    // A render begins: it takes seconds, in which nothing else may show.
    using Started = std::function<void(const Page &page)>;

    RenderQueue(Done done, Started started);
    ~RenderQueue();

    void setSource(RendererSource source) { m_source = std::move(source); }
    Result available() const;

    // Whether a page is to be rendered, by the setting (SearchSettings::
    // RenderPages), what its plain scan found and the page as sent.
    static bool wanted(int renderPages, const ScanResult &plainScan, QByteArrayView page);

    // The page is rendered after those before it, with the search's agent and
    // cookies file; `done` is called from the event loop when its render has
    // ended, never from within add().
    void add(const Page &page, const QString &agent, std::shared_ptr<const CookieFile> cookies);
    // Pages of this run waiting or rendering.
    bool isEmpty() const { return m_waiting.isEmpty() && !m_rendering; }
    // A page of this run, by its queued address, waits or renders.
    bool contains(const QString &address) const;
    // The run ended: the pages waiting are dropped and the render going on
    // is not waited for; its answer is ignored, and the next run's first page
    // waits for it to come.
    void clear();

private:
    struct Waiting
    {
        Page page;
        QString agent;
        std::shared_ptr<const CookieFile> cookies;
    };

    void startNext();
    void finish(const Page &page, const RenderedPage &rendered);

    Done m_done;
    Started m_started;
    RendererSource m_source;
    std::unique_ptr<PageRendering> m_renderer;
    QList<Waiting> m_waiting;
    // A page of this run renders.
    bool m_rendering = false;
    // The queued addresses of the pages waiting and of the one rendering.
    QSet<QString> m_held;
    // The renderer has not yet answered its last page, of this run or of one cut short.
    bool m_rendererBusy = false;
    quint64 m_run = 0;
    // An answer that comes after the queue is gone finds it gone.
    std::shared_ptr<RenderQueue *> m_self;
};
