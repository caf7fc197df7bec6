#pragma once

#include <QDateTime>
#include <QString>

// The ending a picture of that format is saved with (".jpg", ".gif", ".png",
// ".webp", ".avif").
QString pictureEnding(int type);

// The name a picture is saved under. The stem is the address's last path
// segment (its query and fragment never become part of a name); the ending
// is always that of the picture's real format `type`, decided by its bytes:
// a name without an ending gets one, a wrong one (a PNG at "x.jpg", an image
// served by "show.php") is replaced, and any other dotted part of the name is
// kept ("v1.2" becomes "v1.2.jpg"). Save mode 1 puts a time stamp before the
// ending. The name is made file-name-safe and short enough for any file
// system; "picture.<ending>" when nothing usable is left.
QString pictureFileName(const QString &address, int type, int saveMode, const QDateTime &now);
