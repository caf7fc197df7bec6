#pragma once

#include <QString>

// The program's own version, in the two forms it is shown in.

// The version string `snapdredge --version` prints, and the one the version
// check compares with the version server's answer, as a whole.
QString ownVersionString();

// The About box's form: "Version 3.0" and "(SR 100)" for version 3.0.100.
struct AboutVersion
{
    QString version;
    QString serviceRelease;
};
AboutVersion aboutVersion(const QString &dottedVersion = QStringLiteral(SNAPDREDGE_VERSION));
