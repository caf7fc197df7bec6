#pragma once

// Chromium reads its flags once, when the first web engine object is made,
// and Qt WebEngine wants shared OpenGL contexts set before the application
// exists; so a program that may render pages calls this first thing in main,
// before its QApplication.
//
// It adds to QTWEBENGINE_CHROMIUM_FLAGS (keeping what the user put there):
// --disable-gpu always, since nothing rendered is ever shown and a missing or
// broken GPU driver must not cost the page; --no-sandbox only when running as
// root, where Chromium refuses to start its sandbox at all.
void prepareRenderEnvironment();
