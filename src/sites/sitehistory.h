#pragma once

#include <QString>
#include <QStringList>

// The paths of the site files saved lately, oldest first, and their file
// "sitehistory.txt" in the sites folder (one path a line, no count line).
class SiteHistory
{
public:
    static QString fileName() { return QStringLiteral("sitehistory.txt"); }
    // The site every start begins with; it is never kept in the history.
    static QString defaultSiteName() { return QStringLiteral("default.sit"); }

    // Drops blank lines. A file that is missing or cannot be read is made
    // anew, empty, so the next start finds one.
    void load(const QString &path);
    // Makes `path` the newest entry: an equal one (letter case counts) moves
    // to the end; the oldest goes when `limit` entries are kept already.
    void record(const QString &path, int limit);
    // Replaces the file with one path a line, CR LF.
    bool save(const QString &path) const;

    // The Reload submenu's captions, newest first: a counter from 0, a blank
    // and the path, leaving out the site on show.
    QStringList reloadEntries(const QString &currentSitePath) const;

    QStringList paths() const { return m_paths; }

private:
    QStringList m_paths;
};

// Writes a site file. A site holds nothing yet: the file records only that
// the site was saved under that name.
bool writeSiteFile(const QString &path);
