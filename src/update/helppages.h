#pragma once

#include <QString>

// The help pages: "help/" beside the program in the build tree, or the data
// folder `cmake --install` puts them in (share/snapdredge/help beside bin/).

// The folder (ending in "/") for a program kept in programFolder: the first
// of the two that holds the contents page, otherwise the one beside it.
QString helpFolderFor(const QString &programFolder);
// The running program's help folder + name ("index.html" is the contents).
QString helpPage(const QString &name);
