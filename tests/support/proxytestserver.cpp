/*
 * Serves an HTTP proxy on the loopback address, driven by Qt signals. onConnection() buffers each
 * client's bytes until a blank line ends the request head; onHead() records it, answers 407 when
 * Proxy-Authorization differs from m_expected, and otherwise connects upstream and hands the
 * sockets to pipe(). A socket's "tunnel" property marks that its reads now belong to the pipe.
 */
#include "proxytestserver.h"

#include <QTcpSocket>
#include <QUrl>

ProxyTestServer::ProxyTestServer(const QByteArray &user, const QByteArray &password)
    : m_expected("Basic " + (user + ':' + password).toBase64())
{
    connect(&m_server, &QTcpServer::newConnection, this, &ProxyTestServer::onConnection);
}

bool ProxyTestServer::start()
{
    return m_server.listen(QHostAddress::LocalHost);
}

void ProxyTestServer::onConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *buffer = new QByteArray;
        connect(client, &QObject::destroyed, this, [buffer]() { delete buffer; });
        connect(client, &QTcpSocket::readyRead, this, [this, client, buffer]() {
            // After a 407 the buffer is cleared and the socket stays open, so the next request on
            // the connection is parsed the same way.
            if (client->property("tunnel").toBool())
                return;
            *buffer += client->readAll();
            if (buffer->contains("\r\n\r\n"))
                onHead(client, *buffer);
        });
        // Deleting the client also deletes its upstream socket, created as its child.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ProxyTestServer::onHead(QTcpSocket *client, QByteArray &buffer)
{
    // rest holds bytes that arrived after the head, such as the start of a TLS handshake after
    // CONNECT, and is passed on.
    const qsizetype end = buffer.indexOf("\r\n\r\n") + 4;
    const QByteArray head = buffer.left(end);
    const QByteArray rest = buffer.mid(end);
    buffer.clear();
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() < 3)
        return client->disconnectFromHost();
    bool withLogin = false;
    QByteArray forwarded = request.at(0);
    for (const QByteArray &raw : lines.mid(1)) {
        // 20 is the length of "proxy-authorization:"; when the header repeats, the last one
        // decides.
        const QByteArray line = raw.trimmed();
        if (line.toLower().startsWith("proxy-authorization:"))
            withLogin = line.mid(20).trimmed() == m_expected;
    }
    // Every request is noted, with or without a valid login.
    m_asked.append({request.at(0), request.at(1), withLogin});
    if (!withLogin) {
        client->write(
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"
            "Content-Length: 0\r\n\r\n");
        return;
    }
    auto *upstream = new QTcpSocket(client);
    if (request.at(0) == "CONNECT") {
        const QList<QByteArray> hostPort = request.at(1).split(':');
        upstream->connectToHost(QString::fromLatin1(hostPort.value(0)), quint16(hostPort.value(1).toUInt()));
        // Waits up to 5 seconds, blocking the proxy's thread.
        if (!upstream->waitForConnected(5000))
            return client->disconnectFromHost();
        client->setProperty("tunnel", true);
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        pipe(client, upstream);
        pipe(upstream, client);
        if (!rest.isEmpty())
            upstream->write(rest);
        return;
    }
    // A plain request: to its server with the path alone, one per connection.
    const QUrl target(QString::fromLatin1(request.at(1)));
    upstream->connectToHost(target.host(), quint16(target.port(80)));
    if (!upstream->waitForConnected(5000))
        return client->disconnectFromHost();
    QByteArray out = request.at(0) + ' ' + target.path(QUrl::FullyEncoded).toLatin1();
    if (target.hasQuery())
        out += '?' + target.query(QUrl::FullyEncoded).toLatin1();
    out += ' ' + request.at(2) + "\r\n";
    for (const QByteArray &raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        const QByteArray lower = line.toLower();
        // Proxy headers and the client's Connection header are dropped and Connection: close
        // added, so the server closes after one answer, and that close then closes the client.
        if (line.isEmpty() || lower.startsWith("proxy-") || lower.startsWith("connection:"))
            continue;
        out += line + "\r\n";
    }
    out += "Connection: close\r\n\r\n" + rest;
    // Only upstream data is piped back; later client bytes are ignored.
    client->setProperty("tunnel", true);
    pipe(upstream, client);
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    upstream->write(out);
}

void ProxyTestServer::pipe(QTcpSocket *from, QTcpSocket *to)
{
    // The receiving socket is the context, so both connections end when it is destroyed.
    connect(from, &QTcpSocket::readyRead, to, [from, to]() { to->write(from->readAll()); });
    connect(from, &QTcpSocket::disconnected, to, [to]() { to->disconnectFromHost(); });
}
