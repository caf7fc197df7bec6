#pragma once

#include <QString>

// Removes a picture file of a search, but only one inside `picturesRoot`: the
// rows of a search name their files by full path, and a search copied from
// another profile (or whose rows were made elsewhere) names files that are
// not this profile's to remove. Returns true when the file is gone; the
// desktop's shared thumbnails of it go with it.
bool removePictureFile(const QString &path, const QString &picturesRoot);

// The file lies inside the folder (both resolved, links followed).
bool isInsideFolder(const QString &path, const QString &folder);
