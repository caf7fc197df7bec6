#include "render/renderinterceptor.h"

#include <QUrl>

RenderInterceptor::RenderInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent)
{
    m_lastRequest.start();
}

void RenderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    m_lastRequest.restart();
    ++m_requests;
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeImage: {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme != u"http" && scheme != u"https")
            return;
        const QString text = url.toString(QUrl::FullyEncoded);
        if (!m_seen.contains(text)) {
            m_seen.insert(text);
            m_pictures.append(text);
        }
        return;
    }
    // A video or a plugin's stream can go on for minutes and never holds a
    // picture address the scanner would not find in the document.
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        info.block(true);
        return;
    default:
        return;
    }
}

void RenderInterceptor::reset()
{
    m_lastRequest.restart();
    m_requests = 0;
    m_pictures.clear();
    m_seen.clear();
}

qint64 RenderInterceptor::msSinceLastRequest() const
{
    return m_lastRequest.elapsed();
}
