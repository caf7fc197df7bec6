/*
 * Runs a real nginx as a child process whose configuration, password file, logs and temporary
 * folders all sit in one temporary folder, with certificates made by TestCertificates. start()
 * writes these files, launches nginx in the foreground and polls until both ports accept
 * connections; stop(), also run by the destructor, ends the process. The access log uses a
 * tab-separated format that requests() parses back into Logged records, so the format in start()
 * and the field order in requests() must stay in step.
 */
#include "nginxserver.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

// Listens on port 0 to get a free loopback port; the probe closes on return so nginx can bind it,
// and 0 means listening failed.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// A connection accepted within 200 ms counts as the port being served.
bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// True only when the file opened and every byte was written.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

NginxServer::NginxServer() = default;

NginxServer::~NginxServer()
{
    stop();
}

bool NginxServer::available()
{
    // Since paths are given, only /usr/sbin and /usr/bin are searched, not PATH.
    return !QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty();
}

bool NginxServer::start(const QString &root, int bytesPerSecond)
{
    if (!m_dir.isValid() || !m_certificates.make()) {
        m_error =
            m_certificates.error().isEmpty() ? QStringLiteral("no temporary folder") : m_certificates.error();
        return false;
    }
    // openssl passwd -apr1 hashes "secret" into a form nginx's auth_basic accepts; the users file
    // gets the single line "ann:" plus that hash.
    QProcess passwd;
    passwd.start(QStringLiteral("openssl"),
                 {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("secret")});
    if (!passwd.waitForFinished(10000) || passwd.exitCode() != 0) {
        m_error = QStringLiteral("openssl passwd failed");
        return false;
    }
    const QString users = m_dir.filePath(QStringLiteral("users"));
    writeText(users, "ann:" + passwd.readAllStandardOutput().trimmed() + '\n');
    m_tlsPort = freePort();
    m_plainPort = freePort();
    // A rate of zero or less leaves the limit_rate line empty, so answers go at full speed.
    const QByteArray rate =
        bytesPerSecond > 0 ? "limit_rate " + QByteArray::number(bytesPerSecond) + ";" : "";
    const QByteArray dir = m_dir.path().toUtf8();
    // The eight log fields are tab-separated in the order requests() reads them. daemon off keeps
    // nginx in the foreground as this QProcess's child, so stop() can end it. Both ports share one
    // server block, so the same root and /private/ login answer over HTTPS with HTTP/2 and over
    // plain HTTP.
    const QByteArray conf =
        QByteArray(::geteuid() == 0 ? "user root;\n" : "") + "worker_processes 1;\ndaemon off;\npid " + dir +
        "/nginx.pid;\nerror_log " + dir +
        "/error.log;\nevents { worker_connections 256; }\nhttp {\n"
        "  log_format t "
        "'$connection\\t$status\\t$request_uri\\t$server_protocol\\t$https\\t$http_authorization\\t"
        "$http_cookie\\t$http_referer';\n  access_log " +
        dir +
        "/access.log t;\n"
        "  types { text/html html; image/jpeg jpg; image/png png; }\n"
        "  client_body_temp_path " +
        dir + "/body; proxy_temp_path " + dir +
        "/proxy;\n"
        "  fastcgi_temp_path " +
        dir + "/fastcgi; uwsgi_temp_path " + dir + "/uwsgi; scgi_temp_path " + dir +
        "/scgi;\n"
        "  server {\n    listen 127.0.0.1:" +
        QByteArray::number(m_tlsPort) +
        " ssl http2;\n    listen 127.0.0.1:" + QByteArray::number(m_plainPort) + ";\n    ssl_certificate " +
        m_certificates.certificatePath().toUtf8() + ";\n    ssl_certificate_key " +
        m_certificates.keyPath().toUtf8() + ";\n    root " + root.toUtf8() + ";\n    " + rate +
        "\n    location /private/ { auth_basic \"private\"; auth_basic_user_file " + users.toUtf8() +
        "; }\n  }\n}\n";
    const QString confPath = m_dir.filePath(QStringLiteral("nginx.conf"));
    writeText(confPath, conf);
    // Merged channels let the failure message below include what nginx printed to stderr.
    m_nginx.setProcessChannelMode(QProcess::MergedChannels);
    m_nginx.start(QStringLiteral("nginx"),
                  {QStringLiteral("-c"), confPath, QStringLiteral("-p"), m_dir.path()});
    if (!m_nginx.waitForStarted(10000)) {
        m_error = QStringLiteral("nginx did not start: ") + m_nginx.errorString();
        return false;
    }
    // Polls up to 100 times, 50 ms apart plus the connect timeouts, and gives up early once nginx
    // has exited, for instance over a rejected configuration.
    for (int i = 0; i < 100; ++i) {
        if (listening(m_tlsPort) && listening(m_plainPort))
            return true;
        if (m_nginx.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("nginx is not listening: ") + QString::fromLocal8Bit(m_nginx.readAll());
    return false;
}

void NginxServer::stop()
{
    if (m_nginx.state() == QProcess::NotRunning)
        return;
    // Asks nginx to exit first and kills it only when it has not finished within 5 seconds.
    m_nginx.terminate();
    if (!m_nginx.waitForFinished(5000)) {
        m_nginx.kill();
        m_nginx.waitForFinished(5000);
    }
}

QString NginxServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path);
}

QString NginxServer::plainUrl(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_plainPort).arg(path);
}

QList<NginxServer::Logged> NginxServer::requests() const
{
    QList<Logged> out;
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return out;
    // Lines with fewer than eight fields, such as the empty one after the final newline, are
    // skipped.
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 8)
            continue;
        // nginx logs "-" for an empty variable; it is turned back into an empty value.
        const auto value = [](const QByteArray &v) { return v == "-" ? QByteArray() : v; };
        Logged r;
        r.connection = f.at(0).toInt();
        r.status = f.at(1).toInt();
        r.path = QString::fromUtf8(f.at(2));
        r.protocol = f.at(3);
        r.tls = f.at(4) == "on";
        r.authorization = value(f.at(5));
        r.cookie = value(f.at(6));
        r.referer = value(f.at(7));
        out << r;
    }
    return out;
}

void NginxServer::clearLog()
{
    // Truncates instead of deleting, so the file nginx keeps open stays the one requests() reads.
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    if (log.open(QIODevice::ReadWrite))
        log.resize(0);
}
