#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// An HTTP proxy on 127.0.0.1 that wants a login ("Proxy-Authorization"):
// plain requests ("GET http://host/...") are passed on one per connection,
// and CONNECT opens a tunnel (what https goes through). It notes what it was
// asked and whether the login came with it.
class ProxyTestServer : public QObject
{
public:
    ProxyTestServer(const QByteArray &user, const QByteArray &password);
    bool start();
    quint16 port() const { return m_server.serverPort(); }

    struct Asked
    {
        QByteArray method;
        QByteArray target;
        bool withLogin = false;
    };
    QList<Asked> asked() const { return m_asked; }

private:
    void onConnection();
    void onHead(QTcpSocket *client, QByteArray &buffer);
    static void pipe(QTcpSocket *from, QTcpSocket *to);

    QTcpServer m_server;
    QByteArray m_expected; // "Basic <base64 of user:password>"
    QList<Asked> m_asked;
};
