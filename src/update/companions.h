#pragma once

#include <QString>

// The maker's two companion programs: Sightfinder (picture search), kept in
// "sightfinder/" beside the program's folder, and Newsreaper (newsgroup
// pictures), wherever its `run_path` setting says. Both are started with the
// argument "homepagea".
class Companions
{
public:
    enum class Launch {
        Started,
        // Nothing to start: no file there, or no path set.
        Missing,
        // The file is there but did not start (not a program, no permission).
        Failed,
        // The program sits in the root folder; there is no folder beside it.
        NoPlace,
    };

    static QString argument() { return QStringLiteral("homepagea"); }

    // Empty when the program folder has no parent.
    static QString sightfinderPath(const QString &programFolder);
    static Launch startSightfinder(const QString &programFolder);

    // The `run_path` value of the settings group "Newsreaper".
    static QString newsreaperPath();
    static Launch startNewsreaper();

    // Starts the file detached from us, in its own folder.
    static Launch start(const QString &path);
};
