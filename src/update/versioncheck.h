#pragma once

#include "update/versionanswer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class HttpCli;
class HttpPool;

// One request for the version document and its answer. The steps are
// signalled as they happen, so a window can show them; `finished` comes once,
// also after cancel() and after a failure.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    // The answer arrives within this many milliseconds of silence or not at all.
    static constexpr int DefaultTimeoutMs = 30000;

    explicit VersionCheck(QObject *parent = nullptr);
    ~VersionCheck() override;

    // The version document on a version server ("https://host/" or with a path).
    static QString documentAddress(const QString &server);

    void start(const QString &address);
    // Ends the request; the check then counts as failed.
    void cancel();
    void setTimeoutMs(int ms) { m_timeout.setInterval(ms); }
    bool isRunning() const { return !m_client.isNull(); }

    // The last check's answer; its download address is empty after a failure.
    const VersionAnswer &answer() const { return m_answer; }
    // The user cancelled the last check: nothing is to be said about it.
    bool wasCancelled() const { return m_cancelled && !m_timedOut; }
    // Why the last check brought no version information, for the user:
    // the server could not be reached, gave no answer in time, answered
    // with an error, or answered with something else. Empty after a good
    // check and after a cancel.
    QString failureText() const { return m_failure; }

Q_SIGNALS:
    // The server answered and its document starts coming.
    void receiving();
    // Percent of the announced length received so far; -1 when the answer
    // announced no length, so there is no percentage to show.
    void progressChanged(int percent);
    void finished(bool ok);

private:
    void onHeaderEnd();
    void onData(const QByteArray &chunk);
    void onDone();

    HttpPool *m_pool = nullptr;
    QPointer<HttpCli> m_client;
    QTimer m_timeout;
    QByteArray m_received;
    qint64 m_expected = -1;
    bool m_complete = false;
    bool m_cancelled = false;
    bool m_timedOut = false;
    QString m_address;
    QString m_failure;
    VersionAnswer m_answer;
};
