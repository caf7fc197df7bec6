#pragma once

#include "testcertificates.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// nginx serving a folder over HTTPS with HTTP/2, and over plain HTTP on a
// second port, for what only a real HTTP/2 server shows (several requests on
// one connection). Paths under /private/ want the user "ann" with the
// password "secret". Every request is logged with the headers tests look at.
// Tests skip where nginx is missing (scripts/deps installs it).
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    static bool available();

    // Serves `root`; with `bytesPerSecond` every answer is sent that slowly.
    bool start(const QString &root, int bytesPerSecond = 0);
    void stop();
    QString error() const { return m_error; }
    QString caCertificatePath() const { return m_certificates.caPath(); }
    QString url(const QString &path) const;      // https://127.0.0.1:PORT + path
    QString plainUrl(const QString &path) const; // http://127.0.0.1:PORT + path
    quint16 tlsPort() const { return m_tlsPort; }

    struct Logged
    {
        int connection = 0;
        int status = 0;
        QString path;
        QByteArray protocol; // "HTTP/2.0", "HTTP/1.1"
        QByteArray authorization;
        QByteArray cookie;
        QByteArray referer;
        bool tls = false;
    };
    QList<Logged> requests() const;
    void clearLog();

private:
    QTemporaryDir m_dir;
    TestCertificates m_certificates;
    QProcess m_nginx;
    quint16 m_tlsPort = 0;
    quint16 m_plainPort = 0;
    QString m_error;
};
