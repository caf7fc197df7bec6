#include "platform/trustedcertificates.h"

#include <QFile>

QString trustedCertificatesProblem()
{
    const QString path = qEnvironmentVariable("SNAPDREDGE_CA_CERTIFICATES");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral(
                   "The certificate authority file %1 (SNAPDREDGE_CA_CERTIFICATES) cannot be read: %2")
            .arg(path, file.errorString());
    // A look for the PEM form's mark, not a parse: the TLS library reads it
    // at the first connection, and loading Qt's TLS back end here cost every
    // start tens of milliseconds.
    if (!file.readAll().contains("-----BEGIN CERTIFICATE-----"))
        return QStringLiteral("The certificate authority file %1 (SNAPDREDGE_CA_CERTIFICATES) holds no "
                              "certificate in PEM form.")
            .arg(path);
    return {};
}
