#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CookieFile;

// Why a render ended. Every reason but Failed still hands back the page as it
// stood: a page cut at a bound is scanned like any other.
enum class RenderStop {
    Quiet,        // a scroll to the end brought no new content
    ScrollBound,  // it still grew after the last allowed scroll
    PictureBound, // it asked for as many pictures as a render may find
    TimeBound,    // it was still busy when its time was up
    Failed        // it could not be loaded, or its render process died
};

// Words for a stop reason, for logs and "Why not saved".
inline QString renderStopText(RenderStop stop)
{
    switch (stop) {
    case RenderStop::Quiet:
        return QStringLiteral("quiet");
    case RenderStop::ScrollBound:
        return QStringLiteral("scroll bound");
    case RenderStop::PictureBound:
        return QStringLiteral("picture bound");
    case RenderStop::TimeBound:
        return QStringLiteral("time bound");
    case RenderStop::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// A page after its scripts ran and it was scrolled: the document as it stood
// and the pictures it asked for, which the scanner cannot see in the page as
// sent. The addresses go through admission like any found link; the renderer
// never saves a picture itself.
struct RenderedPage
{
    QString html;
    QStringList pictureUrls; // in the order the page asked for them, each once
    int scrolls = 0;
    RenderStop stopReason = RenderStop::Quiet;
    QString error; // empty unless stopReason is Failed
};

// What the engine may ask of a renderer without knowing the web engine, which
// only the Widgets layer links: the command line must run without it.
class PageRendering
{
public:
    virtual ~PageRendering() = default;
    // `done` is called once, later, from the event loop, never from within
    // render(); a renderer that is busy answers with an error.
    virtual void render(const QString &url, const QString &agent,
                        std::function<void(const RenderedPage &)> done) = 0;
    // The search's cookies file, whose cookies each render from now on starts
    // with (and no others); none clears them.
    virtual void setCookies(std::shared_ptr<const CookieFile> cookies) = 0;
};
