#include "platform/httppool.h"

#include "platform/filecookiejar.h"

#include <QNetworkAccessManager>
#include <QTcpSocket>

HttpPool::HttpPool(int maxIdle, QObject *parent) : QObject(parent), m_maxIdle(qMax(0, maxIdle)) {}

HttpPool::~HttpPool()
{
    // A socket closing in its destructor would call back into clients and
    // into this half-destroyed pool; a client still using one hears of it
    // through destroyed(), which Qt sends regardless.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
        socket->blockSignals(true);
}

QTcpSocket *HttpPool::takeIdle(const QString &host, quint16 port)
{
    // The newest first: it is the least likely to have been timed out by the server.
    for (qsizetype i = m_idle.size() - 1; i >= 0; --i) {
        if (m_idle[i].port != port || m_idle[i].host.compare(host, Qt::CaseInsensitive) != 0)
            continue;
        QTcpSocket *socket = m_idle.takeAt(i).socket;
        socket->disconnect(this);
        // Bytes or a close that came while it lay idle have discarded it
        // already (putIdle): asking the kernel again cost a system call per
        // request. A close that comes after the event loop's last look shows
        // when the request goes out or is read, and a reused connection then
        // sends it again.
        if (socket->state() == QAbstractSocket::ConnectedState)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

QTcpSocket *HttpPool::newSocket()
{
    auto *socket = new QTcpSocket(this);
    return socket;
}

void HttpPool::putIdle(QTcpSocket *socket, const QString &host, quint16 port)
{
    if (m_maxIdle == 0 || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A server that closes an idle connection, or talks on it unasked, has
    // ended it for us: either makes an unbuffered socket readable. A wake-up
    // with nothing behind it (one its last owner posted, say) ends nothing;
    // taken for a close, it cost a new connection every hundred requests.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() {
        char byte;
        if (socket->read(&byte, 1) == 0 && socket->state() == QAbstractSocket::ConnectedState)
            return;
        discard(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() { discard(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket]() { discard(socket); });
    m_idle.append({socket, host, port});
    while (m_idle.size() > m_maxIdle)
        discard(m_idle.first().socket);
}

void HttpPool::discard(QTcpSocket *socket)
{
    for (qsizetype i = 0; i < m_idle.size(); ++i) {
        if (m_idle[i].socket == socket) {
            m_idle.removeAt(i);
            break;
        }
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

QNetworkAccessManager *HttpPool::networkManager()
{
    QNetworkAccessManager *&manager = m_managers[m_nextManager];
    m_nextManager = (m_nextManager + 1) % int(m_managers.size());
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        if (m_cookies)
            manager->setCookieJar(new FileCookieJar(m_cookies));
    }
    return manager;
}

void HttpPool::setCookies(std::shared_ptr<const CookieFile> cookies)
{
    m_cookies = std::move(cookies);
    for (QNetworkAccessManager *manager : m_managers) {
        if (manager)
            manager->setCookieJar(m_cookies ? new FileCookieJar(m_cookies) : new QNetworkCookieJar);
    }
}
