#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step. The old file is
// replaced only once every byte of its successor is written and on the disk:
// a full disk, a crash or a kill leaves the old file whole. A failure says
// why the file was kept.
Result replaceFile(const QString &path, const QByteArray &data);
