#pragma once

#include <QString>
#include <QStringView>

// Two pieces of an address as one string, allocated once: the address rules
// build one per found link.
inline QString concat(QStringView a, QStringView b)
{
    QString out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}
