#pragma once

#include "platform/result.h"

#include <memory>

class PageRendering;
class QCoreApplication;

// The page renderer is a module of its own, libsnapdredge-render.so (src/render
// with Qt WebEngine): the web engine's libraries are the largest the program
// has, so the desktop program starts without them and a command line loads
// them only when asked to render. The module is loaded once per process, on
// first need, and stays.
//
// It is looked for beside the program (a build), then in the installed
// library folder; SNAPDREDGE_RENDER_MODULE names the one file to load instead
// (tests, unusual installs).
namespace RenderModule {

// Loads the module; every later call gives the first answer, with the reason
// when it could not (no such file, a library of the web engine missing).
Result load();

// Before any application exists, for a command line that will render: the
// application a renderer needs (a QApplication on the offscreen platform,
// made after the web engine's environment is set). Null when the module
// cannot be loaded; load() then says why, and the caller makes its own.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv);

// Whether this process can render pages: the module loads and the
// application is one the web engine can run in, made after
// prepareRenderEnvironment (a command line started without asking for
// rendering has none).
Result available();

// A new renderer, to be deleted before the application; null unless available().
std::unique_ptr<PageRendering> makeRenderer();

} // namespace RenderModule
