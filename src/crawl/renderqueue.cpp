/*
 * Queues pages for rendering one at a time and hands each result to the `done` callback. add()
 * appends a page and, when the queue was idle, schedules startNext() on the event loop.
 * startNext() makes the renderer on first need and starts one render; that render's callback
 * clears the busy flag, calls finish() if the run is still the same, and moves on to the next
 * page. The shared m_self pointer, nulled in the destructor, lets late callbacks find the queue
 * gone. The m_run counter, raised by clear(), lets them tell an earlier run's answer from the
 * current one.
 */
#include "crawl/renderqueue.h"

#include "crawl/rendermodule.h"
#include "html/pagescanner.h"
#include "html/urlinfo.h"
#include "settings/searchsettings.h"

#include <QTimer>

RendererSource RendererSource::module()
{
    // The render module's own functions are the default; setSource can put others in their place.
    return {&RenderModule::available, &RenderModule::makeRenderer};
}

RenderQueue::RenderQueue(Done done, Started started)
    : m_done(std::move(done)), m_started(std::move(started)), m_source(RendererSource::module()),
      m_self(std::make_shared<RenderQueue *>(this))
{
}

RenderQueue::~RenderQueue()
{
    *m_self = nullptr;
}

Result RenderQueue::available() const
{
    // Once a renderer exists, the source is not asked again.
    if (m_renderer)
        return Result::success();
    return m_source.available ? m_source.available() : Result::failure(QStringLiteral("No page renderer."));
}

namespace {

// A SCRIPT tag anywhere: `<script` ending its name (not `<scripts>`), in any case.
bool hasScript(QByteArrayView page)
{
    static constexpr char Tag[] = "<script";
    // The tag's length without its terminating zero, 7.
    constexpr qsizetype length = sizeof Tag - 1;
    // at + length < size keeps the character after the tag name readable; a page ending in
    // "<script" (7 bytes at 0: 0 + 7 < 7 fails) is no match.
    for (qsizetype at = page.indexOf('<'); at >= 0 && at + length < page.size();
         at = page.indexOf('<', at + 1)) {
        // qstrnicmp ignores case, so "<SCRIPT" and "<Script" match too.
        if (qstrnicmp(page.data() + at, Tag, length) != 0)
            continue;
        const char after = page.at(at + length);
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r' ||
            after == '\f')
            return true;
    }
    return false;
}

} // namespace

// Only automatic mode looks at the page. Size-refused pictures count first, then each found
// address of a picture class adds one, stopping at FewPictures. For example, two refused and one
// found picture make 3, and the page is not rendered even with scripts.
bool RenderQueue::wanted(int renderPages, const ScanResult &plainScan, QByteArrayView page)
{
    if (renderPages == SearchSettings::RenderAlways)
        return true;
    if (renderPages != SearchSettings::RenderAutomatic)
        return false;
    // Pictures its filters refused were still shown by the page as sent.
    qsizetype pictures = plainScan.refusedBySize.size();
    for (const QString &text : plainScan.found) {
        if (pictures >= FewPictures)
            break;
        pictures += isPictureClass(urlinfo::fromText(text).addressClass);
    }
    return pictures < FewPictures && hasScript(page);
}

void RenderQueue::add(const Page &page, const QString &agent, std::shared_ptr<const CookieFile> cookies)
{
    m_waiting.append({page, agent, std::move(cookies)});
    // Held while waiting and while rendering, so contains() sees the page until finish() lets it
    // go.
    m_held.insert(page.address);
    // Started from the event loop, so that `done` never runs inside add().
    if (m_waiting.size() == 1 && !m_rendering && !m_rendererBusy) {
        const std::weak_ptr<RenderQueue *> self = m_self;
        QTimer::singleShot(0, [self] {
            if (const auto queue = self.lock(); queue && *queue)
                (*queue)->startNext();
        });
    }
}

bool RenderQueue::contains(const QString &address) const
{
    return m_held.contains(address);
}

void RenderQueue::clear()
{
    m_waiting.clear();
    m_held.clear();
    // m_rendererBusy is left as it is. A render still going keeps the next run's first page
    // waiting until its answer arrives, and the raised m_run makes that answer ignored.
    m_rendering = false;
    ++m_run;
}

void RenderQueue::startNext()
{
    // Nothing starts while a page renders or while the renderer still owes an answer, even one
    // from an earlier run.
    if (m_rendering || m_rendererBusy || m_waiting.isEmpty())
        return;
    const Waiting next = m_waiting.takeFirst();
    m_rendering = true;
    if (!m_renderer) {
        const Result can = available();
        if (can && m_source.make)
            m_renderer = m_source.make();
        // A renderer that cannot be had fails this page with the availability reason, or a general
        // message. The next page then tries again.
        if (!m_renderer) {
            RenderedPage failed;
            failed.stopReason = RenderStop::Failed;
            failed.error = can ? QStringLiteral("The page renderer could not be made.") : can.message;
            finish(next.page, failed);
            startNext();
            return;
        }
    }
    m_rendererBusy = true;
    m_renderer->setCookies(next.cookies);
    if (m_started)
        m_started(next.page);
    // Captured so that an answer arriving after clear() skips finish() but still frees the
    // renderer for the new run.
    const quint64 run = m_run;
    const std::weak_ptr<RenderQueue *> self = m_self;
    m_renderer->render(next.page.pageAddress, next.agent,
                       [self, run, page = next.page](const RenderedPage &rendered) {
                           // The lock keeps the shared pointer alive; the destructor nulls what it
                           // points to, which is checked here and again after finish().
                           const auto alive = self.lock();
                           if (!alive || !*alive)
                               return;
                           RenderQueue *queue = *alive;
                           queue->m_rendererBusy = false;
                           if (run == queue->m_run)
                               queue->finish(page, rendered);
                           // The engine may have gone while the page's links were taken.
                           if (*alive)
                               queue->startNext();
                       });
}

// The page counts as rendering until `done` has taken its links, which may
// let the event loop run: a Stop meanwhile starts a new run of the queue.
void RenderQueue::finish(const Page &page, const RenderedPage &rendered)
{
    const quint64 run = m_run;
    m_done(page, rendered);
    // When `done` led to clear(), m_rendering and m_held already belong to the new run and are
    // left alone.
    if (run != m_run)
        return;
    m_rendering = false;
    m_held.remove(page.address);
}
