#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

// Sees every request of the pages of one profile: it tells when the network
// last moved (a page is settled when nothing new was asked for a while) and
// which pictures the page asked for, since a picture a script put in and
// took out again, or one set only from a style, may be nowhere in the
// document by the time it is read.
//
// Qt 6 calls it on the main thread, so it needs no lock.
class RenderInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit RenderInterceptor(QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Forgets the last page's requests: a new render starts.
    void reset();
    // Milliseconds since the last request, or since reset() when none came.
    qint64 msSinceLastRequest() const;
    int requestCount() const { return m_requests; }
    const QStringList &pictureUrls() const { return m_pictures; }

private:
    QElapsedTimer m_lastRequest;
    int m_requests = 0;
    QStringList m_pictures;
    QSet<QString> m_seen;
};
