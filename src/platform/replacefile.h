#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step: a crash or a full disk
// leaves the old file as it was, never a part of the new one.
bool replaceFile(const QString &path, const QByteArray &data);
