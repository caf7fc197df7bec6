#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority and a certificate for 127.0.0.1 it
// signs, made with the `openssl` command in a temporary folder, for test
// servers that speak TLS.
class TestCertificates
{
public:
    bool make();
    QString error() const { return m_error; }
    QString caPath() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    QTemporaryDir m_dir;
    QString m_error;
};
