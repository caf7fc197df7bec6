#pragma once

#include "platform/result.h"

#include <QString>

// The desktop wallpaper commands. The picture is kept as Wallpaper.bmp in the
// working folder and its path and style are recorded in the settings group
// "desktop"; desktops that take a wallpaper through gsettings are told too.
class Wallpaper
{
public:
    // style: "0" centred, "1" tiled, "2" stretched. The file's bytes say what
    // it holds (any format the views show, AVIF included), never its name; it
    // is written as a bitmap, which every desktop reads. A picture that does
    // not read leaves the wallpaper as it was and says why.
    static Result apply(const QString &picturePath, const QString &style, const QString &workingFolder);
    static bool clear();
    static QString bitmapPath(const QString &workingFolder);
    // Hands the recorded values to the desktop where it has a way to take them.
    static void refreshDesktop();
};
