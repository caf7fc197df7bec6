#include "platform/trustedcertificates.h"

#include <QFile>
#include <QSslCertificate>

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
    if (QSslCertificate::fromData(file.readAll(), QSsl::Pem).isEmpty())
        return QStringLiteral("The certificate authority file %1 (SNAPDREDGE_CA_CERTIFICATES) holds no "
                              "certificate in PEM form.")
            .arg(path);
    return {};
}
