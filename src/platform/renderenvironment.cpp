/*
 * Sets shared OpenGL contexts and appends each wanted Chromium flag to the environment variable
 * unless it is already there.
 */
#include "platform/renderenvironment.h"

#include <QCoreApplication>
#include <QList>
#include <QtGlobal>

#include <unistd.h>

void prepareRenderEnvironment()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Splitting on single spaces matches whole flags only: with "--disable-gpu-compositing" set,
    // --disable-gpu is still appended.
    const QList<QByteArray> present = flags.split(' ');
    QList<QByteArray> wanted{"--disable-gpu"};
    if (geteuid() == 0)
        wanted.append("--no-sandbox");
    for (const QByteArray &flag : wanted) {
        if (present.contains(flag))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
