/*
 * Runs one HTTP GET through HttpCli on its own HttpPool, gathering the body and reporting progress
 * by signals. A single-shot timer restarts at the start, at the header end and on each chunk, so
 * it measures silence rather than total time; when it fires, the request is cancelled. onDone
 * decides the outcome once, sets the failure text for the user, lets the client go and emits
 * finished.
 */
#include "update/versioncheck.h"

#include "platform/httpcli.h"
#include "platform/httppool.h"

#include <cmath>

namespace {

// The version document's name on the server, kept from the first servers.
const QString DocumentName = QStringLiteral("ver2003.txt");

} // namespace

VersionCheck::VersionCheck(QObject *parent) : QObject(parent), m_pool(new HttpPool(2, this))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(DefaultTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        cancel();
    });
}

// A client still running is disconnected, so none of its signals reach this object while it is
// being destroyed.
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
    // A second start while one runs is ignored; every result field is reset before a new request.
    if (m_client)
        return;
    m_received.clear();
    m_expected = -1;
    m_complete = false;
    m_cancelled = false;
    m_timedOut = false;
    m_address = address;
    m_failure.clear();
    m_answer = VersionAnswer();

    HttpCli::Request request;
    request.url = address;
    request.agent = QStringLiteral("Mozilla/3.0 (compatible)");
    request.maxRedirects = 5;
    m_client = new HttpCli(m_pool, this);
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
    // The body is cleared at each header end, so only data after the last header is kept; a length
    // of zero or less means none was announced, and progress reports -1.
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
        // For example, 150 of 300 announced bytes gives 50; more than was announced is capped at
        // 100.
        const double share = double(m_received.size()) * 100.0 / double(m_expected);
        Q_EMIT progressChanged(int(std::lround(std::min(share, 100.0))));
    }
}

void VersionCheck::onDone()
{
    m_timeout.stop();
    const int status = m_client->statusCode();
    const QString error = m_client->errorText();
    // An error page is no answer, whatever text it holds.
    const bool ok = !m_cancelled && m_complete && status >= 200 && status < 300;
    // The client is let go before the outcome is set, so isRunning() is already false when
    // finished reaches a listener.
    m_client->disconnect(this);
    m_client->deleteLater();
    m_client = nullptr;
    if (ok)
        m_answer = VersionAnswer::parse(QString::fromUtf8(m_received));
    // A timeout sets m_cancelled as well, so it is tested first; a cancel alone leaves the text
    // empty.
    if (m_timedOut)
        m_failure = QStringLiteral("The version server gave no answer within %1 seconds (%2).")
                        .arg(m_timeout.interval() / 1000)
                        .arg(m_address);
    else if (m_cancelled)
        m_failure.clear();
    else if (status == 0)
        m_failure = QStringLiteral("The version server could not be reached (%1): %2.").arg(m_address, error);
    else if (status < 200 || status >= 300)
        m_failure = QStringLiteral("The version server gave no answer: %1 said HTTP status %2.")
                        .arg(m_address)
                        .arg(status);
    else if (!m_complete || !m_answer.hasDownload())
        m_failure =
            QStringLiteral("The version server's answer (%1) holds no version information.").arg(m_address);
    Q_EMIT finished(ok && m_answer.hasDownload());
}
