#include "update/versioncheck.h"

#include "platform/httpcli.h"

#include <QNetworkAccessManager>
#include <cmath>

namespace {

// The version document's name on the server, kept from the first servers.
const QString DocumentName = QStringLiteral("ver2003.txt");

} // namespace

VersionCheck::VersionCheck(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(DefaultTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &VersionCheck::cancel);
}

VersionCheck::~VersionCheck()
{
    if (m_client)
        m_client->disconnect(this);
}

QString VersionCheck::documentAddress(const QString &server)
{
    QString address = server.trimmed();
    if (!address.endsWith(u'/'))
        address += u'/';
    return address + DocumentName;
}

void VersionCheck::start(const QString &address)
{
    if (m_client)
        return;
    m_received.clear();
    m_expected = -1;
    m_complete = false;
    m_cancelled = false;
    m_answer = VersionAnswer();

    HttpCli::Request request;
    request.url = address;
    request.agent = QStringLiteral("Mozilla/3.0 (compatible)");
    request.maxRedirects = 5;
    m_client = new HttpCli(m_manager, this);
    connect(m_client, &HttpCli::headerEnd, this, &VersionCheck::onHeaderEnd);
    connect(m_client, &HttpCli::documentData, this, &VersionCheck::onData);
    connect(m_client, &HttpCli::documentEnd, this, [this] { m_complete = true; });
    connect(m_client, &HttpCli::requestDone, this, &VersionCheck::onDone);
    m_timeout.start();
    m_client->getAsync(request);
}

void VersionCheck::cancel()
{
    if (!m_client)
        return;
    m_cancelled = true;
    m_client->abort();
}

void VersionCheck::onHeaderEnd()
{
    m_timeout.start();
    m_expected = m_client->contentLength();
    m_received.clear();
    Q_EMIT receiving();
    Q_EMIT progressChanged(m_expected > 0 ? 0 : -1);
}

void VersionCheck::onData(const QByteArray &chunk)
{
    m_timeout.start();
    m_received += chunk;
    if (m_expected > 0) {
        const double share = double(m_received.size()) * 100.0 / double(m_expected);
        Q_EMIT progressChanged(int(std::lround(std::min(share, 100.0))));
    }
}

void VersionCheck::onDone()
{
    m_timeout.stop();
    const int status = m_client->statusCode();
    // An error page is no answer, whatever text it holds.
    const bool ok = !m_cancelled && m_complete && status >= 200 && status < 300;
    m_client->disconnect(this);
    m_client->deleteLater();
    m_client = nullptr;
    if (ok)
        m_answer = VersionAnswer::parse(QString::fromUtf8(m_received));
    Q_EMIT finished(ok && m_answer.hasDownload());
}
