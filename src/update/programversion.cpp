#include "update/programversion.h"

#include <QStringList>

QString ownVersionString()
{
    return QStringLiteral("snapdredge " SNAPDREDGE_VERSION);
}

AboutVersion aboutVersion(const QString &dottedVersion)
{
    // The third number counts the service releases of a version.
    const QStringList parts = dottedVersion.split(u'.');
    AboutVersion about;
    about.version = QStringLiteral("Version ") + parts.mid(0, 2).join(u'.');
    if (parts.size() > 2)
        about.serviceRelease = QStringLiteral("(SR ") + parts.mid(2).join(u'.') + u')';
    return about;
}
