#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// While it lives, takes the addresses of these schemes that the program hands
// to the desktop, instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList &schemes = {QStringLiteral("file"), QStringLiteral("http"),
                                                       QStringLiteral("https")});
    ~UrlRecorder() override;

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};
