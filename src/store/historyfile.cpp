/*
 * Reads and writes his.dat as pairs of lines giving an icon number and a name. Loading can trim
 * the list to the newest entries, and saving replaces the file as a whole.
 */
#include "store/historyfile.h"

#include "platform/replacefile.h"
#include "settings/textrules.h"

#include <QFile>

QList<HistoryEntry> loadHistoryFile(const QString &path, int limit, bool *found)
{
    QList<HistoryEntry> entries;
    QFile file(path);
    if (found)
        *found = false;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    if (found)
        *found = true;
    const auto readLine = [&file]() {
        QByteArray line = file.readLine();
        // Both CR and LF are stripped, so CR LF and LF-only files read alike.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    };
    while (!file.atEnd()) {
        HistoryEntry e;
        e.icon = readInteger(readLine());
        e.name = readLine();
        entries << e;
        // For example, with limit 2 and entries A, B, C, reading C makes three, so A is dropped,
        // leaving B, C; a limit of 0 or less keeps every entry.
        if (limit > 0 && entries.size() > limit)
            entries.removeFirst();
    }
    return entries;
}

Result saveHistoryFile(const QString &path, const QList<HistoryEntry> &entries)
{
    QByteArray data;
    for (const HistoryEntry &e : entries) {
        data += QByteArray::number(e.icon) + "\r\n";
        data += e.name.toUtf8() + "\r\n";
    }
    return replaceFile(path, data);
}
