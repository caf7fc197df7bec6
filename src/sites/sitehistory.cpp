/*
 * Holds the saved site paths in memory, reads and writes them as a text file and turns them into
 * Reload captions. writeSiteFile writes a site file through replaceFile with no data.
 */
#include "sites/sitehistory.h"

#include "platform/replacefile.h"
#include "settings/textrules.h"

#include <QFile>

#include <algorithm>

void SiteHistory::load(const QString &path)
{
    // Cleared first, so a file that cannot be read leaves the history empty.
    m_paths.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile fresh(path);
        if (fresh.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fresh.close();
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = trimControls(QString::fromUtf8(raw));
        if (!line.isEmpty())
            m_paths.append(line);
    }
}

void SiteHistory::record(const QString &path, int limit)
{
    // With limit 3, adding d to [a, b, c] drops a and gives [b, c, d], while adding b gives [a, c,
    // b]. The default site still trims the list even though it is not added.
    m_paths.removeOne(path);
    // The program this follows removed the oldest only above the limit, so
    // the list grew to one more than it; it holds at most `limit` here.
    while (!m_paths.isEmpty() && m_paths.size() >= std::max(1, limit))
        m_paths.removeFirst();
    if (path != defaultSiteName())
        m_paths.append(path);
}

bool SiteHistory::save(const QString &path) const
{
    QByteArray data;
    for (const QString &p : m_paths)
        data += p.toUtf8() + "\r\n";
    return replaceFile(path, data).ok;
}

QStringList SiteHistory::reloadEntries(const QString &currentSitePath) const
{
    QStringList entries;
    for (auto it = m_paths.crbegin(); it != m_paths.crend(); ++it) {
        if (*it != currentSitePath)
            entries << QString::number(entries.size()) + u' ' + *it;
    }
    return entries;
}

bool writeSiteFile(const QString &path)
{
    return replaceFile(path, {}).ok;
}
