/*
 * Registers this object's open slot as the desktop URL handler for each given scheme, and
 * unregisters them on destruction.
 */
#include "support/urlrecorder.h"

#include <QDesktopServices>

UrlRecorder::UrlRecorder(const QStringList &schemes) : m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}
