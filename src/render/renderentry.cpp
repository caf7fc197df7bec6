// The render module's entries, which the core finds by name
// (crawl/rendermodule.*): the module is loaded only when a search first
// renders a page, or when a command line asks for rendering before its
// application is made.
#include "platform/renderenvironment.h"
#include "render/pagerenderer.h"

#include <QApplication>

// Before any application exists: the one a command line that renders pages
// runs in. It never shows a window, so it takes the offscreen platform, which
// starts with or without a display server.
extern "C" Q_DECL_EXPORT QCoreApplication *snapdredgeRenderApplication(int *argc, char **argv)
{
    prepareRenderEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(*argc, argv);
}

// A renderer for a process whose application is a QApplication; the caller
// owns it and deletes it before the application goes.
extern "C" Q_DECL_EXPORT PageRendering *snapdredgeCreatePageRenderer()
{
    return new PageRenderer;
}
