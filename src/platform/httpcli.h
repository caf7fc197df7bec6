#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class HttpPool;
typedef void CURL;

// One HTTP(S) GET, on libcurl through its HttpPool. Reports, in this order
// and always from the event loop (never from inside a call into it):
// headerBegin, headerEnd, documentData for each chunk (or bodyProgress for
// each read and one documentData), documentEnd when a response body has been
// received whole, and requestDone last in every case, also after abort() and
// after errors.
//
// Redirects are followed here, not by libcurl, so that each address gets its
// own cookies, and a login or a Referer never follows the request elsewhere.
class HttpCli : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString url;
        QString agent;
        QString referrer; // not sent when empty
        QByteArray accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
        int maxRedirects = 5;
        // A body of announced length up to this many bytes comes whole: read
        // into one allocation, reported by bodyProgress as it arrives and
        // then by one documentData. Others come in chunks as they are read.
        qint64 wholeBodyUpTo = 0;
        // A body past this many bytes ends the request ("Body too large");
        // 0 for no bound. Its receiver decides before then, as a rule.
        qint64 bodyLimit = 0;
        // Sent only to `loginOrigin` (originOf the start address: scheme,
        // host and port), and only when it asks for them.
        bool login = false;
        QString loginOrigin;
        QString user;
        QString password;
        bool proxy = false;
        QString proxyHost;
        quint16 proxyPort = 0;
        QString proxyUser;
        QString proxyPassword;
    };

    explicit HttpCli(HttpPool *pool, QObject *parent = nullptr);
    ~HttpCli() override;

    void getAsync(const Request &request);
    // Ends the request early; requestDone follows with status 404 and
    // "Connection aborted on request".
    void abort();

    QString url() const { return m_request.url; }
    // Where the answer came from after redirects (the requested address when none).
    QString finalUrl() const { return m_finalUrl.isEmpty() ? m_request.url : m_finalUrl; }
    QString referrer() const { return m_request.referrer; }

    // Known once headerEnd has been reported.
    int statusCode() const { return m_status; }
    // The media type of the Content-Type header, lower-cased, without
    // parameters; empty when the response had none.
    QByteArray mediaType() const { return m_mediaType; }
    // -1 when the response did not announce its length.
    qint64 contentLength() const { return m_contentLength; }
    // The first header of that name (any letter case), without surrounding
    // blanks; empty when there is none.
    QByteArray responseHeader(const QByteArray &name) const;
    QString errorText() const { return m_errorText; }
    bool isDone() const { return m_done; }
    // This response's body comes whole (see Request::wholeBodyUpTo).
    bool deliversWholeBody() const { return m_wholeBody; }
    // 2 once the answer came over HTTP/2, else 1.
    int httpVersion() const { return m_httpVersion; }

    // Adds the certificates of a PEM file to the trusted ones of every request
    // (for sites with a private certificate authority).
    static void addTrustedCertificates(const QString &pemFile);

    // For HttpPool: libcurl ended the transfer; the events it left.
    void transferDone(CURL *easy, int result);
    void deliver();
    void poolGone();

Q_SIGNALS:
    void headerBegin();
    void headerEnd(const QList<QByteArray> &headerLines);
    void bodyProgress(qint64 bytes);
    void documentData(const QByteArray &chunk);
    void documentEnd();
    void requestDone(int status, const QString &reason);

private:
    enum class Event { Header, Progress, Data, DocumentEnd, Done };
    struct Pending
    {
        Event kind;
        QByteArray data;
        qint64 bytes = 0;
        int status = 0;
        QString reason;
    };

    static size_t onHeader(char *buffer, size_t size, size_t count, void *self);
    static size_t onBody(char *buffer, size_t size, size_t count, void *self);
    bool startTransfer();
    // Every trace of the last transfer (a redirect's, a login's first try) goes.
    void resetTransfer();
    void setTransferOptions(CURL *e);
    // Agent, Referer, Accept and the cookies of the address asked now.
    void setRequestHeaders(CURL *e);
    void setProxyAndLogin(CURL *e);
    void releaseTransfer();
    void headerLine(QByteArrayView line);
    void endOfHeaders();
    void reportHeaders();
    bool takeBody(const char *data, qint64 size);
    void queue(Pending &&event);
    void finishLater(int status, const QString &reason);
    QString failureText(int result) const;

    QPointer<HttpPool> m_pool;
    CURL *m_easy = nullptr;
    Request m_request;
    QUrl m_current;
    QUrl m_nextUrl;
    int m_redirectsLeft = 0;
    bool m_sendLogin = false;
    bool m_digest = false;
    bool m_freshRetried = false;

    // The response being read: its header lines (the status line left out).
    QList<QByteArray> m_headerLines;
    qint64 m_headerBytes = 0;
    bool m_redirecting = false;
    bool m_loginRetry = false;
    // A 401/407 to a request sent with a login may be libcurl's own first
    // try: reported only once the body or the end shows it is the answer.
    bool m_headerDeferred = false;
    bool m_headersReported = false;
    // The receiver has seen the header; until then a body that does not come
    // whole holds (paused).
    bool m_headerDelivered = false;
    bool m_paused = false;
    qint64 m_received = 0;
    bool m_wholeBody = false;
    QByteArray m_body;
    QString m_ownError;
    char m_curlError[256] = {};

    QList<Pending> m_events;
    bool m_inDeliver = false;
    bool m_deferDelivery = false;
    bool m_done = false;
    bool m_aborted = false;
    int m_status = 0;
    int m_httpVersion = 1;
    QByteArray m_mediaType;
    qint64 m_contentLength = -1;
    QString m_errorText;
    QString m_reason;
    QString m_finalUrl;
};
