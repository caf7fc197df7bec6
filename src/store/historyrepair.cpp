#include "store/historyrepair.h"

#include "platform/tinydatabase.h"
#include "store/historyfile.h"
#include "store/searchdatabase.h"
#include "store/searchhistory.h"
#include "store/searchinformation.h"
#include "store/searchlock.h"
#include "store/searchnaming.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>

namespace {

QString databasePath(const QString &folder, const QString &name)
{
    return folder + name + QStringLiteral(".dat");
}

// The names a new search has before it is named after its page.
bool isProvisionalName(const QString &name)
{
    static const QRegularExpression provisional(QStringLiteral("^None(\\(\\d+\\))?$"));
    return provisional.match(name).hasMatch();
}

void removeSearchFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

// A file that opens as a database but lacks the picture table: one whose
// program died while making it.
bool isUnfinishedDatabase(const QString &path)
{
    TinyDatabase db;
    return db.open(path) && !db.tableNames().contains(QStringLiteral("T_Listview1"));
}

// The temporaries of history writes whose programs died before renaming them.
void removeDeadWritersTemporaries(const QString &folder)
{
    const QString prefix = QStringLiteral(".his.dat.new-");
    for (const QString &file : QDir(folder).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = file.mid(prefix.size()).toLongLong(&ok);
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder + file);
    }
}

} // namespace

int repairHistory(SearchHistory &history, const QString &searchFolder)
{
    QSet<QString> listed;
    for (const HistoryEntry &e : loadHistoryFile(history.path(), 0))
        listed.insert(e.name);
    for (const HistoryEntry &e : history.entries())
        listed.insert(e.name);
    QSet<QString> missing;
    for (const HistoryEntry &e : history.entries()) {
        if (!QFile::exists(databasePath(searchFolder, e.name)) &&
            !SearchLock::isRunElsewhere(searchFolder, e.name))
            missing.insert(e.name);
    }

    removeDeadWritersTemporaries(searchFolder);
    int mended = 0;
    const QStringList files = QDir(searchFolder).entryList({QStringLiteral("*.dat")}, QDir::Files);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        if (listed.contains(name) || isProgramFileName(name) ||
            SearchLock::isRunElsewhere(searchFolder, name))
            continue;
        const QString path = databasePath(searchFolder, name);
        SearchInformation info;
        bool gathered = true;
        {
            SearchDatabase db;
            if (!db.open(path)) {
                // Killed while its tables were being made: nothing is in it.
                if (isProvisionalName(name) && isUnfinishedDatabase(path)) {
                    removeSearchFiles(path);
                    ++mended;
                }
                continue;
            }
            info = SearchInformation::fromText(db.readSearchInformation());
            gathered = db.hasPictures() || db.hasVisitedPages();
            if (info.readable && missing.contains(info.name)) {
                // Renamed on the disk, killed before the history followed.
                const QString oldName = info.name;
                info.name = name;
                db.writeSearchInformation(info.toText());
                db.close();
                history.rename(history.indexOf(oldName), name);
                missing.remove(oldName);
                listed.insert(name);
                ++mended;
                continue;
            }
        }
        if (isProvisionalName(name) && !gathered) {
            // Made, and killed before it reached the history.
            removeSearchFiles(path);
            ++mended;
        }
    }
    return mended;
}
