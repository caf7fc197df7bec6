/*
 * Finds and starts the two companion programs. startSightfinder uses a fixed path under the
 * program folder's parent, and startNewsreaper uses a path read from settings. Both go through
 * start(), which checks that a file exists before starting it detached. The Launch result
 * therefore tells apart three cases: there is no file, there is no place to look, or a start was
 * tried and failed.
 */
#include "update/companions.h"

#include "platform/settingsstore.h"
#include "platform/workingfolders.h"

#include <QFileInfo>
#include <QProcess>

QString Companions::sightfinderPath(const QString &programFolder)
{
    const QString parent = parentFolder(programFolder);
    if (parent.isEmpty())
        return {};
    return parent + QStringLiteral("sightfinder/lumicrawlsf");
}

Companions::Launch Companions::startSightfinder(const QString &programFolder)
{
    const QString path = sightfinderPath(programFolder);
    return path.isEmpty() ? Launch::NoPlace : start(path);
}

QString Companions::newsreaperPath()
{
    SettingsStore store(QStringLiteral("Newsreaper"));
    return store.value(QStringLiteral("run_path"));
}

Companions::Launch Companions::startNewsreaper()
{
    const QString path = newsreaperPath();
    return path.isEmpty() ? Launch::Missing : start(path);
}

Companions::Launch Companions::start(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return Launch::Missing;
    const bool started = QProcess::startDetached(file.absoluteFilePath(), {argument()}, file.absolutePath());
    return started ? Launch::Started : Launch::Failed;
}
