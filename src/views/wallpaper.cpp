/*
 * Sets the desktop wallpaper by decoding a picture, saving it as a BMP in the working folder, and
 * recording that file and a style under the "desktop" settings; clear empties both values.
 * refreshDesktop then copies those settings into GNOME's background schema through the gsettings
 * tool, when the tool is found and the picture-uri key is writable. It reads only what apply or
 * clear last stored.
 */
#include "views/wallpaper.h"

#include "platform/settingsstore.h"
#include "views/picturereader.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString BackgroundSchema = QStringLiteral("org.gnome.desktop.background");

// Waits up to three seconds; a program still running then is killed and counts as a failure.
// Success needs a normal exit with code 0, and standard output is captured only when `out` is
// given.
bool runGsettings(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

QString Wallpaper::bitmapPath(const QString &workingFolder)
{
    return workingFolder + QStringLiteral("/Wallpaper.bmp");
}

Result Wallpaper::apply(const QString &picturePath, const QString &style, const QString &workingFolder)
{
    // The bytes say what the picture is: a PNG or a WebP is no GIF, whatever
    // its name, and a PNG saved under a .jpg name is still a PNG. It is read
    // as the views show it, turned by its EXIF orientation, and AVIF too.
    const PictureReader::Picture picture = PictureReader::read(picturePath);
    if (!picture.ok())
        return Result::failure(picture.problem);
    const QImage &image = picture.image;
    const QString target = bitmapPath(workingFolder);
    // Converted to RGB32 first, so the bitmap is written without an alpha channel.
    if (!image.convertToFormat(QImage::Format_RGB32).save(target, "BMP"))
        return Result::failure(QStringLiteral("Cannot create ") + target);
    SettingsStore desktop(QStringLiteral("desktop"));
    desktop.setValue(QStringLiteral("Wallpaper"), target);
    desktop.setValue(QStringLiteral("TileWallpaper"), style);
    desktop.sync();
    return Result::success();
}

bool Wallpaper::clear()
{
    SettingsStore desktop(QStringLiteral("desktop"));
    desktop.setValue(QStringLiteral("Wallpaper"), QString());
    desktop.setValue(QStringLiteral("TileWallpaper"), QString());
    return desktop.sync();
}

void Wallpaper::refreshDesktop()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    QByteArray writable;
    // The answer of "gsettings writable" is judged as text: only output that starts with "true"
    // after trimming lets the background be changed.
    if (!runGsettings(gsettings,
                      {QStringLiteral("writable"), BackgroundSchema, QStringLiteral("picture-uri")},
                      &writable) ||
        !writable.trimmed().startsWith("true"))
        return;
    const SettingsStore desktop(QStringLiteral("desktop"));
    const QString file = desktop.value(QStringLiteral("Wallpaper"));
    const QString style = desktop.value(QStringLiteral("TileWallpaper"));
    // An empty Wallpaper setting, as clear leaves it, gives an empty URI with the options "none".
    const QString uri = file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
    QString options = QStringLiteral("none");
    // Style "1" gives "wallpaper" and "2" gives "stretched"; any other value, empty included,
    // gives "centered".
    if (!file.isEmpty())
        options = style == u"1"   ? QStringLiteral("wallpaper")
                  : style == u"2" ? QStringLiteral("stretched")
                                  : QStringLiteral("centered");
    runGsettings(gsettings, {QStringLiteral("set"), BackgroundSchema, QStringLiteral("picture-uri"), uri});
    runGsettings(gsettings,
                 {QStringLiteral("set"), BackgroundSchema, QStringLiteral("picture-options"), options});
}
