#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step. The old file is
// replaced only once every byte of its successor is written and on the disk:
// a full disk, a crash or a kill leaves the old file whole. Returns an empty
// text on success, else why the file was kept.
QString replaceFile(const QString &path, const QByteArray &data);
