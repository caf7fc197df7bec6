#pragma once

#include <QString>
#include <QStringView>

// How a reference found on a page becomes the address a browser would fetch.
// Most references of most pages are plain (a file name, "../x/y.htm", an
// address QUrl would give back as written) and are joined here as text; any
// other is left to QUrl. This runs once per found link.

// What a browser does to an address before it parses it: tabs and line breaks
// vanish, leading and trailing control characters and blanks are cut.
QString cleanAddress(QStringView s);

// Resolves `reference` the way a browser would before fetching it: relative to
// `base` (the address of the page the reference was found on, or a folder),
// with "..", ".", protocol-relative and query-only references, fragments
// dropped. The reference may be a whole urlinfo text: only its leading address
// (up to the first "|") is resolved, the rest is kept as it is. A leading
// address that begins with "*#" (the placeholder link of a picture that has no
// link of its own) is put after the folder of `base` unchanged.
// The result stays readable (a blank stays a blank); it is percent-encoded only
// when it is fetched. A reference that cannot form an address gives "".
QString resolveAddress(QStringView base, QStringView reference);

// The same resolution done by QUrl for every input, without the shortcuts
// resolveAddress takes for plain file names and plain absolute addresses.
// resolveAddress must always agree with it; tests and the fuzz target check that.
QString resolveAddressGeneral(QStringView base, QStringView reference);
