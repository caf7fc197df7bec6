// Our own HTTP/1.1 client for plain http: what the crawl tests would only show
// as a slow or puzzling crawl (a connection opened per request, a chunked
// body saved with its framing, a login sent where it must not go).

#include "platform/httpcli.h"
#include "platform/httppool.h"
#include "support/httptestserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sys/socket.h>

namespace {

// Collects what one request's signals delivered, in the order they came, with the status, media
// type and length read when headerEnd fired and the final status, reason and address read at
// requestDone; fetch fills one per request and the tests judge the client from it.
struct Outcome
{
    QStringList events; // "begin", "headers", "data", "end", "done"
    QByteArray body;
    int doneStatus = -1;
    QString doneReason;
    int doneCount = 0;
    bool synchronous = false; // an event came from inside a call into HttpCli
    int statusCode = 0;
    QByteArray mediaType;
    // Starts at -2 so that a value never set differs from the -1 the tests expect when no length
    // was declared.
    qint64 contentLength = -2;
    QString finalUrl;
    QList<QByteArray> headerLines;

    // Only documentEnd makes a document: a body that stopped early may have passed data on and
    // still never reach it.
    bool gotDocument() const { return events.contains(QStringLiteral("end")); }
    // headerBegin, headerEnd, data..., documentEnd, requestDone: each part
    // may be missing, but never out of order, and requestDone comes once, last.
    bool wellOrdered() const
    {
        // Each event's place in this list is its rank; a well-ordered run never goes down in rank.
        static const QStringList order = {QStringLiteral("begin"), QStringLiteral("headers"),
                                          QStringLiteral("data"), QStringLiteral("end"),
                                          QStringLiteral("done")};
        // Starting below every rank lets any known event come first.
        qsizetype last = -1;
        for (const QString &e : events) {
            const qsizetype at = order.indexOf(e);
            // Only "data" may repeat its rank. For begin, headers, data, data, end, done the ranks
            // 0, 1, 2, 2, 3, 4 pass; begin, headers, headers fails at the second 1; data then end
            // then data fails at 3 then 2. An unknown name gets -1 and fails.
            if (at < last || (at == last && e != u"data"))
                return false;
            last = at;
        }
        // doneCount is checked first, so events.last() is only reached when "done" was recorded
        // and the list is not empty.
        return doneCount == 1 && events.last() == u"done";
    }
};

// The fixed agent is what connectionReuse looks for in each request's User-Agent header.
HttpCli::Request requestFor(const QString &url)
{
    HttpCli::Request r;
    r.url = url;
    r.agent = QStringLiteral("snapdredge-test");
    return r;
}

// Runs one request to its requestDone. onData runs for each chunk, with the
// client, inside the documentData signal.
Outcome fetch(HttpPool *pool, const HttpCli::Request &request,
              const std::function<void(HttpCli &, Outcome &)> &onData = {})
{
    Outcome o;
    // The client works on the caller's pool, so fetches that share a pool can share its kept
    // connections.
    HttpCli cli(pool);
    // True only while test code is itself inside a call into the client; any signal that arrives
    // then marks the outcome synchronous.
    bool inCall = false;
    QEventLoop loop;
    const auto note = [&](const QString &event) {
        o.events << event;
        if (inCall)
            o.synchronous = true;
    };
    // Every connection has the loop as its context, so none outlives this call once the loop is
    // destroyed.
    QObject::connect(&cli, &HttpCli::headerBegin, &loop, [&]() { note(QStringLiteral("begin")); });
    QObject::connect(&cli, &HttpCli::headerEnd, &loop, [&](const QList<QByteArray> &lines) {
        note(QStringLiteral("headers"));
        o.headerLines = lines;
        // These getters are read at each headerEnd, so after redirects the values of the last
        // answer remain.
        o.statusCode = cli.statusCode();
        o.mediaType = cli.mediaType();
        o.contentLength = cli.contentLength();
    });
    QObject::connect(&cli, &HttpCli::documentData, &loop, [&](const QByteArray &chunk) {
        note(QStringLiteral("data"));
        o.body += chunk;
        // onData runs with inCall set, so a signal the client emits from inside a call onData
        // makes (such as abort) is caught.
        if (onData) {
            inCall = true;
            onData(cli, o);
            inCall = false;
        }
    });
    QObject::connect(&cli, &HttpCli::documentEnd, &loop, [&]() { note(QStringLiteral("end")); });
    // requestDone does not quit at once: it gives 50 ms to anything that still arrives, which
    // would then show in doneCount or in the last event.
    QObject::connect(&cli, &HttpCli::requestDone, &loop, [&](int status, const QString &reason) {
        note(QStringLiteral("done"));
        ++o.doneCount;
        o.doneStatus = status;
        o.doneReason = reason;
        o.finalUrl = cli.finalUrl();
        // Anything that still comes would be a fault: give it a moment to show.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a hung client fails below, not the run
    // A client that emitted from inside getAsync would set synchronous here, and most tests
    // require that it stays false.
    inCall = true;
    cli.getAsync(request);
    inCall = false;
    loop.exec();
    return o;
}

// One connection number per logged request, in request order; tests compare neighbours to tell
// whether a connection was reused.
QList<int> connectionsOf(const HttpTestServer &server)
{
    QList<int> numbers;
    for (const HttpTestServer::Request &r : server.requests())
        numbers << r.connection;
    return numbers;
}

// Builds a response from a header block and body given byte for byte, for answers whose exact
// wording the test chooses.
HttpTestServer::Response raw(const QByteArray &head, const QByteArray &body = QByteArray())
{
    HttpTestServer::Response r;
    r.rawHeaderBlock = head;
    r.body = body;
    return r;
}

// Answers every request on every connection "ok" and keeps it open; its
// connections are at hand for a test to reset or talk on.
struct OkServer
{
    QTcpServer server;
    // Sockets from nextPendingConnection have the server as parent, so they go with it.
    QList<QTcpSocket *> accepted;

    bool start()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this]() {
            QTcpSocket *socket = server.nextPendingConnection();
            accepted << socket;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
                // Answers whenever a read holds the blank line that ends a request head; the
                // declared length of 2 lets the client keep the connection for another request.
                if (socket->readAll().contains("\r\n\r\n"))
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            });
        });
        return true;
    }
    // The same address serves every request, since this server answers any path alike.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/ok").arg(server.serverPort()); }
};

} // namespace

class TestHttpCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chunkedBodies_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("trickle");
        QTest::addColumn<QByteArray>("expected");
        // The payload holds bytes that look like chunk framing, so the body comes out right only
        // if the client counts each chunk's declared size.
        const QByteArray payload = "GIF89a the picture's bytes\r\n0\r\n\r\n (look like framing)";
        QByteArray framed;
        // Cuts the payload into 7-byte pieces, each led by its size in hex: the 53-byte payload
        // gives seven pieces of "7" and a last one of "4".
        for (qsizetype at = 0; at < payload.size(); at += 7) {
            const QByteArray piece = payload.mid(at, 7);
            framed += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        // A chunk of size zero with an empty trailer ends the body.
        framed += "0\r\n\r\n";
        QTest::newRow("many chunks") << framed << 0 << payload;
        // Three bytes at a time splits sizes, data and line ends across reads.
        QTest::newRow("many chunks, a few bytes at a time") << framed << 3 << payload;
        // 0x1A is 26, the alphabet's length; the ";name=x" extension and the X-Sum trailer must
        // not enter the body.
        QTest::newRow("extensions, upper-case hex, trailer")
            << QByteArray("1A;name=x\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Sum: 1\r\n\r\n") << 0
            << QByteArray("abcdefghijklmnopqrstuvwxyz");
        // Line feeds without carriage returns are still taken as line ends.
        QTest::newRow("bare line feeds") << QByteArray("3\nabc\n2\nde\n0\n\n") << 2 << QByteArray("abcde");
        // Whatever follows the ending chunk is not part of this body.
        QTest::newRow("bytes after the last chunk are not the body")
            << QByteArray("3\r\nabc\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n") << 0 << QByteArray("abc");
    }

    void chunkedBodies()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, trickle);
        QFETCH(QByteArray, expected);
        HttpTestServer server;
        QVERIFY(server.start());
        // The media type is expected in lower case and without its parameters: "Image/GIF;
        // charset=x" gives "image/gif".
        HttpTestServer::Response r = raw("HTTP/1.1 200 OK\r\nContent-Type: Image/GIF; charset=x\r\n"
                                         "Transfer-Encoding: chunked\r\n\r\n",
                                         wire);
        r.trickleBytes = trickle;
        // The interval matters only when trickling; with 0 the whole answer goes at once.
        r.trickleIntervalMs = trickle ? 1 : 0;
        server.setRoute(QStringLiteral("/c.gif"), r);
        HttpPool pool;
        const Outcome o = fetch(&pool, requestFor(server.url(QStringLiteral("/c.gif"))));
        QVERIFY(o.wellOrdered());
        QVERIFY(!o.synchronous);
        QCOMPARE(o.doneStatus, 200);
        QVERIFY(o.gotDocument());
        QCOMPARE(o.body, expected);
        QCOMPARE(o.mediaType, QByteArray("image/gif"));
        // A chunked body declares no length, which the client reports as -1.
        QCOMPARE(o.contentLength, qint64(-1));
    }

    // /c promises 5 bytes, sends 3 and ends; /d gives "zz", which is no hex size. Both have a
    // status but end with a reason and no documentEnd.
    void brokenChunkedBodyIsNoDocument()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/c"),
                        raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\nabc"));
        server.setRoute(QStringLiteral("/d"), raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                                  "zz\r\nabc\r\n0\r\n\r\n"));
        HttpPool pool;
        for (const QString &path : {QStringLiteral("/c"), QStringLiteral("/d")}) {
            const Outcome o = fetch(&pool, requestFor(server.url(path)));
            QVERIFY2(o.wellOrdered(), qPrintable(path));
            QVERIFY2(!o.gotDocument(), qPrintable(path));
            QCOMPARE(o.doneStatus, 200);
            QVERIFY(!o.doneReason.isEmpty());
        }
    }

    // reused: the second request went out on the first's connection; steady: the third went out on
    // the second's.
    void connectionReuse_data()
    {
        QTest::addColumn<HttpTestServer::Response>("first");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<QByteArray>("firstBody");
        // The later requests share one connection.
        QTest::addColumn<bool>("steady");
        HttpTestServer::Response plain;
        plain.body = "hello";
        QTest::newRow("HTTP/1.1 with a length") << plain << true << QByteArray("hello") << true;
        // The chunked framing wins over Content-Length 9: the body is "hello", and the connection
        // stays usable because the framing was read to its end.
        QTest::newRow("chunked")
            << raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 9\r\n\r\n",
                   "5\r\nhello\r\n0\r\n\r\n")
            << true << QByteArray("hello") << true;
        // An error status with a length still leaves the connection reusable.
        QTest::newRow("an error page") << raw("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\n", "gone")
                                       << true << QByteArray("gone") << true;
        // Header name and value differ in case and carry extra space, yet still close the
        // connection.
        QTest::newRow("server says close")
            << raw("HTTP/1.1 200 OK\r\nconnection:  Close\r\nContent-Length: 5\r\n\r\n", "hello") << false
            << QByteArray("hello") << true;
        // A plain HTTP/1.0 answer without keep-alive leaves nothing to reuse.
        QTest::newRow("HTTP/1.0") << raw("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", "hello") << false
                                  << QByteArray("hello") << true;
        // Kept for the next answer, an HTTP/1.1 one that libcurl takes for
        // one more of the HTTP/1.0 server's: it ends that connection.
        QTest::newRow("HTTP/1.0 keep-alive")
            << raw("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 5\r\n\r\n", "hello") << true
            << QByteArray("hello") << false;
        // Bytes past the declared 3 put the connection out of step, so the body is cut at 3 and
        // the connection is not reused.
        QTest::newRow("body longer than declared")
            << raw("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", "helHTTP/1.1 200 OK\r\n\r\n") << false
            << QByteArray("hel") << true;
    }

    void connectionReuse()
    {
        QFETCH(HttpTestServer::Response, first);
        QFETCH(bool, reused);
        QFETCH(QByteArray, firstBody);
        QFETCH(bool, steady);
        HttpTestServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/first"), first);
        HttpTestServer::Response next;
        next.body = "next";
        server.setRoute(QStringLiteral("/next"), next);
        HttpPool pool;
        const Outcome a = fetch(&pool, requestFor(server.url(QStringLiteral("/first"))));
        QVERIFY(a.wellOrdered());
        QVERIFY(a.gotDocument());
        QCOMPARE(a.body, firstBody);
        // Two more requests make three log entries, enough to judge both reuse and steadiness.
        for (int i = 0; i < 2; ++i) {
            const Outcome b = fetch(&pool, requestFor(server.url(QStringLiteral("/next"))));
            QVERIFY(b.gotDocument());
            QCOMPARE(b.body, QByteArray("next"));
        }
        const QList<int> numbers = connectionsOf(server);
        QCOMPARE(numbers.size(), 3);
        QCOMPARE(numbers[1] == numbers[0], reused);
        QCOMPARE(numbers[2] == numbers[1], steady);
        // What the client sends, on every connection.
        for (const HttpTestServer::Request &r : server.requests()) {
            QCOMPARE(r.method, QByteArray("GET"));
            // A connection to an HTTP/1.0 server goes on speaking its version.
            QCOMPARE(r.version,
                     r.connection == numbers[0] && QByteArray(QTest::currentDataTag()).startsWith("HTTP/1.0")
                         ? r.version
                         : QByteArray("HTTP/1.1"));
            QCOMPARE(r.header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8());
            QCOMPARE(r.header("User-Agent"), QByteArray("snapdredge-test"));
            QVERIFY(!r.header("Accept").isEmpty());
            // No Accept-Encoding is sent, so the server has no cue to compress a body.
            QVERIFY(r.header("Accept-Encoding").isEmpty());
            QVERIFY(r.header("Authorization").isEmpty());
        }
    }

    void requestLine()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // A space, a non-ASCII letter, a percent sign not followed by hex, a space in the query
        // and a fragment, all in one address.
        HttpCli::Request request = requestFor(server.url(QStringLiteral("/a b/ü%zz.jpg?q=x y#frag")));
        request.referrer = server.url(QStringLiteral("/the page.html"));
        HttpPool pool;
        const Outcome o = fetch(&pool, request);
        // No route serves this path, so the server answers 404.
        QCOMPARE(o.doneStatus, 404);
        QVERIFY(o.gotDocument()); // an error status with a body is still a document
        QVERIFY(o.doneReason.contains(QStringLiteral("Not Found")));
        const QList<HttpTestServer::Request> seen = server.requests();
        QCOMPARE(seen.size(), 1);
        // The expected target is Qt's tolerant encoding of the same address without scheme, host
        // and fragment: the fragment must never go on the wire.
        const QString expected = QString::fromLatin1(
            QUrl(request.url, QUrl::TolerantMode)
                .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
        QCOMPARE(seen[0].pathAndQuery, expected);
        QCOMPARE(seen[0].header("Referer"), QUrl(request.referrer, QUrl::TolerantMode).toEncoded());
    }

    // The engine runs the event loop inside our signals (it yields while it
    // queues a page's links): neither this request's later bytes nor the next
    // request on the same connection may get stuck behind it.
    void receiversThatRunAnEventLoop()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response big;
        big.body = QByteArray(256 * 1024, 'x');
        // A letter every 1000 bytes means lost, doubled or swapped chunks change the content, not
        // only its length.
        for (qsizetype i = 0; i < big.body.size(); i += 1000)
            big.body[i] = char('a' + (i / 1000) % 26);
        // 16 KB each millisecond gives many documentData signals, each of which spins a nested
        // loop below.
        big.trickleBytes = 16 * 1024;
        big.trickleIntervalMs = 1;
        HttpTestServer::Response small;
        small.body = "small";
        server.setRoute(QStringLiteral("/small"), small);
        HttpPool pool;

        // With a length, and ended by the server closing (which it then does
        // while the receiver is still in its loop).
        for (const bool withLength : {true, false}) {
            // false leaves the length out, so the body ends only when the server closes.
            big.contentLength = withLength;
            server.setRoute(QStringLiteral("/big"), big);
            const Outcome spun =
                fetch(&pool, requestFor(server.url(QStringLiteral("/big"))), [](HttpCli &, Outcome &) {
                    QEventLoop wait;
                    QTimer::singleShot(3, &wait, &QEventLoop::quit);
                    wait.exec();
                });
            QVERIFY(spun.wellOrdered());
            QVERIFY(spun.gotDocument());
            QVERIFY(spun.body == big.body);
        }

        HttpCli first(&pool);
        Outcome inner;
        // The inner fetch runs its own event loop inside the outer request's requestDone.
        connect(&first, &HttpCli::requestDone, this,
                [&]() { inner = fetch(&pool, requestFor(server.url(QStringLiteral("/small")))); });
        first.getAsync(requestFor(server.url(QStringLiteral("/small"))));
        QTRY_VERIFY(first.isDone());
        QVERIFY(inner.wellOrdered());
        QCOMPARE(inner.body, QByteArray("small"));
        const QList<int> numbers = connectionsOf(server);
        // The inner request went out on the outer one's connection, so that connection was free
        // again by the time requestDone was emitted.
        QCOMPARE(numbers.last(), numbers[numbers.size() - 2]);
    }

    // A kept-alive connection the server dropped while it lay idle: the request
    // is sent again once, on a new connection, and never more than once.
    void droppedIdleConnectionIsRetriedOnce()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response ok;
        ok.body = "ok";
        server.setRoute(QStringLiteral("/ok"), ok);
        HttpTestServer::Response drop;
        // The server closes this connection instead of answering.
        drop.dropConnection = true;
        server.setRoute(QStringLiteral("/drop"), drop);
        HttpPool pool;
        // This first request leaves a kept connection for the dropped one to try first.
        QVERIFY(fetch(&pool, requestFor(server.url(QStringLiteral("/ok")))).gotDocument());
        const Outcome dropped = fetch(&pool, requestFor(server.url(QStringLiteral("/drop"))));
        QVERIFY(dropped.wellOrdered());
        // Status 0: no answer came on either attempt.
        QCOMPARE(dropped.doneStatus, 0);
        QVERIFY(!dropped.doneReason.isEmpty());
        // Once on the kept connection, once on a fresh one.
        QCOMPARE(server.requestCount(QStringLiteral("/drop")), 2);
        QList<int> numbers = connectionsOf(server);
        QCOMPARE(numbers[1], numbers[0]);
        // The retry went out on a fresh connection.
        QVERIFY(numbers[2] != numbers[1]);
        // The pool is left usable.
        QVERIFY(fetch(&pool, requestFor(server.url(QStringLiteral("/ok")))).gotDocument());
    }

    // A kept-alive connection the server reset before the event loop could
    // tell: the request's write fails, and it goes out again on a fresh
    // connection instead of waiting for an answer that cannot come.
    void resetIdleConnectionIsRetried()
    {
        OkServer server;
        QVERIFY(server.start());
        QList<QTcpSocket *> &accepted = server.accepted;
        const QString url = server.url();
        HttpPool pool;
        // Leaves one idle connection in the pool for the server to reset.
        QVERIFY(fetch(&pool, requestFor(url)).gotDocument());
        QCOMPARE(accepted.size(), 1);
        // An abortive close: the client's end hears a reset, not an end.
        const linger abortive{1, 0};
        QVERIFY(::setsockopt(int(accepted.first()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                             sizeof abortive) == 0);
        // With a linger time of zero the close sends a reset.
        accepted.first()->abort();
        QElapsedTimer timer;
        timer.start();
        const Outcome again = fetch(&pool, requestFor(url));
        QVERIFY(again.gotDocument());
        QVERIFY(again.wellOrdered());
        // A second accepted socket shows the retry used a new connection.
        QCOMPARE(accepted.size(), 2);
        QVERIFY2(timer.elapsed() < 5000, "the request waited for an answer on the reset connection");
    }

    // The next request to the same server goes out on the connection the
    // last one left open.
    void idleConnectionIsReused()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response ok;
        ok.body = "ok";
        server.setRoute(QStringLiteral("/ok"), ok);
        HttpPool pool;
        QVERIFY(fetch(&pool, requestFor(server.url(QStringLiteral("/ok")))).gotDocument());
        // Lets events queued between the two requests run before the second starts.
        QCoreApplication::processEvents();
        QVERIFY(fetch(&pool, requestFor(server.url(QStringLiteral("/ok")))).gotDocument());
        const QList<int> numbers = connectionsOf(server);
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers[1], numbers[0]);
        // The pool opened one connection for both requests.
        QCOMPARE(pool.connectionsOpened(), 1);
    }

    // Bytes a server sends on a connection lying idle put it out of step:
    // it is dropped, and the next request goes out on a new one.
    void idleConnectionThatTalksIsDropped()
    {
        OkServer server;
        QVERIFY(server.start());
        QList<QTcpSocket *> &accepted = server.accepted;
        const QString url = server.url();
        HttpPool pool;
        QVERIFY(fetch(&pool, requestFor(url)).gotDocument());
        QCOMPARE(accepted.size(), 1);
        // An unasked-for status line, sent while the connection lies idle in the pool.
        accepted.first()->write("HTTP/1.1 200 OK\r\n");
        accepted.first()->flush();
        // Gives the stray bytes time to reach the client before the next request.
        QTest::qWait(50);
        const Outcome again = fetch(&pool, requestFor(url));
        QVERIFY(again.gotDocument());
        QCOMPARE(again.body, QByteArray("ok"));
        // A second accepted socket: the talking connection was not used again.
        QCOMPARE(accepted.size(), 2);
    }

    void idleConnectionClosedByServerIsNotUsed()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // Complete to us (chunked), but the server closes after it, as one
        // does when its keep-alive time runs out.
        server.setRoute(QStringLiteral("/last"), raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                                     "4\r\nlast\r\n0\r\n\r\n"));
        HttpTestServer::Response ok;
        ok.body = "ok";
        server.setRoute(QStringLiteral("/ok"), ok);
        HttpPool pool;
        QCOMPARE(fetch(&pool, requestFor(server.url(QStringLiteral("/last")))).body, QByteArray("last"));
        // Waits until the server has really closed before the next request is made.
        QTRY_COMPARE(server.openConnections(), 0);
        const Outcome o = fetch(&pool, requestFor(server.url(QStringLiteral("/ok"))));
        QVERIFY(o.wellOrdered());
        QCOMPARE(o.body, QByteArray("ok"));
        const QList<int> numbers = connectionsOf(server);
        QCOMPARE(numbers.size(), 2);
        // Different numbers: the closed connection was not reused.
        QVERIFY(numbers[0] != numbers[1]);
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<HttpTestServer::Response>("answer");
        QTest::addColumn<QString>("reason");
        // A 70 KB header line pushes the header block over 64 KB.
        QTest::newRow("header block over 64 KB")
            << raw("HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'x') +
                       "\r\nContent-Length: 2\r\n\r\n",
                   "ok")
            << QStringLiteral("Header too large");
        // The header value keeps coming and never ends its line.
        HttpTestServer::Response endless = raw("HTTP/1.1 200 OK\r\nX-Endless: ");
        endless.endless = true;
        QTest::newRow("header that never ends") << endless << QStringLiteral("Header too large");
        QTest::newRow("no status line")
            << raw("<html>hello</html>\r\n\r\n") << QStringLiteral("Invalid HTTP response");
        QTest::newRow("status not a number")
            << raw("HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n") << QStringLiteral("Invalid HTTP response");
        // A status line with a version and no code.
        QTest::newRow("status line cut short")
            << raw("HTTP/1.1\r\n\r\n") << QStringLiteral("Invalid HTTP response");
    }

    void hostileAnswers()
    {
        QFETCH(HttpTestServer::Response, answer);
        QFETCH(QString, reason);
        HttpTestServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/x"), answer);
        HttpPool pool;
        const Outcome o = fetch(&pool, requestFor(server.url(QStringLiteral("/x"))));
        QVERIFY(o.wellOrdered());
        // Only "done": each of these fails before headerBegin, so no headers, data or end are
        // reported.
        QCOMPARE(o.events, QStringList{QStringLiteral("done")});
        QCOMPARE(o.doneStatus, 0);
        QCOMPARE(o.doneReason, reason);
        // A connection that carried a broken answer is closed, not kept.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void abortMidBody()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response endless;
        endless.contentType = "image/jpeg";
        endless.endless = true;
        server.setRoute(QStringLiteral("/endless.jpg"), endless);
        HttpTestServer::Response sized;
        sized.body = QByteArray(512 * 1024, 'p');
        sized.trickleBytes = 64 * 1024;
        sized.trickleIntervalMs = 1;
        server.setRoute(QStringLiteral("/sized.jpg"), sized);
        HttpPool pool;
        // One body with no end and one with a length; both are aborted part way.
        for (const QString &path : {QStringLiteral("/endless.jpg"), QStringLiteral("/sized.jpg")}) {
            int doneAtAbort = -1;
            const Outcome o = fetch(&pool, requestFor(server.url(path)), [&](HttpCli &cli, Outcome &seen) {
                // Aborts once past 100 KB; the isDone check keeps a later chunk from aborting a
                // second time.
                if (seen.body.size() < 100 * 1024 || cli.isDone())
                    return;
                cli.abort();
                // Records doneCount at abort time; 0 means requestDone was not emitted from inside
                // abort().
                doneAtAbort = seen.doneCount;
            });
            QCOMPARE(doneAtAbort, 0);
            QVERIFY(!o.synchronous);
            QVERIFY(o.wellOrdered());
            QVERIFY(!o.gotDocument());
            // An aborted request reports 404 with this reason, without reaching documentEnd.
            QCOMPARE(o.doneStatus, 404);
            QCOMPARE(o.doneReason, QStringLiteral("Connection aborted on request"));
            // Its connection is closed, not kept for the next request.
            QTRY_COMPARE(server.openConnections(), 0);
        }
    }

    void redirects()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        QVERIFY(server.startTls());
        HttpCli::addTrustedCertificates(server.caCertificatePath());
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = "picture";
        server.setRoute(QStringLiteral("/pic.jpg"), pic);
        // /hop1 goes by 307 to /hop2, by 302 to /to-tls, and by 301 to the picture over https:
        // three redirects.
        server.setRedirect(QStringLiteral("/to-tls"), server.tlsUrl(QStringLiteral("/pic.jpg")), 301);
        server.setRedirect(QStringLiteral("/hop1"), QStringLiteral("/hop2"), 307);
        server.setRedirect(QStringLiteral("/hop2"), QStringLiteral("/to-tls"), 302);
        HttpTestServer::Response relative =
            raw("HTTP/1.1 303 See Other\r\nLocation: ../pic.jpg\r\nContent-Length: 5\r\n\r\n", "moved");
        server.setRoute(QStringLiteral("/dir/rel"), relative);
        HttpPool pool;

        const Outcome tls = fetch(&pool, requestFor(server.url(QStringLiteral("/hop1"))));
        QVERIFY(tls.wellOrdered());
        QCOMPARE(tls.doneStatus, 200);
        QCOMPARE(tls.body, QByteArray("picture"));
        QCOMPARE(tls.finalUrl, server.tlsUrl(QStringLiteral("/pic.jpg")));
        // The last logged request came over TLS, after the redirect to https.
        QCOMPARE(server.requests().last().tls, true);

        // Clearing the log lets the next check count only this request's connections.
        server.clearLog();
        const Outcome rel = fetch(&pool, requestFor(server.url(QStringLiteral("/dir/rel"))));
        QCOMPARE(rel.body, QByteArray("picture"));
        QCOMPARE(rel.finalUrl, server.url(QStringLiteral("/pic.jpg")));
        // The redirect's own body was read off, so the connection carried on.
        const QList<int> numbers = connectionsOf(server);
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers[0], numbers[1]);

        HttpCli::Request limited = requestFor(server.url(QStringLiteral("/hop1")));
        // One redirect is followed, /hop1 to /hop2; the 302 from /hop2 is then the answer, with no
        // document.
        limited.maxRedirects = 1;
        const Outcome tooMany = fetch(&pool, limited);
        QVERIFY(tooMany.wellOrdered());
        QVERIFY(!tooMany.gotDocument());
        // statusCode was read at the last headerEnd, which was the 302 left unfollowed.
        QCOMPARE(tooMany.statusCode, 302);
        QCOMPARE(tooMany.doneStatus, 302);
    }

    void loginGoesOnlyToTheLoginHost_data()
    {
        QTest::addColumn<QString>("path");
        // The request goes to host, the login is meant for loginHost, both with the server's port.
        QTest::addColumn<QString>("host");      // where the request goes
        QTest::addColumn<QString>("loginHost"); // with the server's port, over http
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("withLogin"); // requests that carried it
        const QString ip = QStringLiteral("127.0.0.1");
        const QString name = QStringLiteral("localhost");
        const QString good = QStringLiteral("secret");
        QTest::newRow("the login host asks") << "/private/a" << ip << ip << good << 200 << 1;
        // The wrong password is still sent once and the answer stays 401.
        QTest::newRow("the login host, wrong password") << "/private/a" << ip << ip << "nope" << 401 << 1;
        QTest::newRow("another host asks") << "/private/a" << ip << name << good << 401 << 0;
        // /elsewhere redirects to localhost, which is not the login's host, so no login follows
        // the redirect.
        QTest::newRow("redirected to another host") << "/elsewhere" << ip << ip << good << 401 << 0;
        // No challenge, so no login is sent at all.
        QTest::newRow("the login host does not ask") << "/open" << ip << ip << good << 200 << 0;
    }

    void loginGoesOnlyToTheLoginHost()
    {
        QFETCH(QString, path);
        QFETCH(QString, host);
        QFETCH(QString, loginHost);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(int, withLogin);
        HttpTestServer server;
        QVERIFY(server.start());
        server.setBasicAuth(QStringLiteral("/private"), QStringLiteral("ann"), QStringLiteral("secret"));
        HttpTestServer::Response ok;
        ok.body = "ok";
        server.setRoute(QStringLiteral("/private/a"), ok);
        server.setRoute(QStringLiteral("/open"), ok);
        server.setRedirect(QStringLiteral("/elsewhere"),
                           QStringLiteral("http://localhost:%1/private/a").arg(server.port()));
        HttpCli::Request request =
            requestFor(QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(path));
        request.login = true;
        // The login origin is scheme, host and port; a login may go only where all three match.
        request.loginOrigin = QStringLiteral("http://%1:%2").arg(loginHost).arg(server.port());
        request.user = QStringLiteral("ann");
        request.password = password;
        HttpPool pool;
        const Outcome o = fetch(&pool, request);
        QVERIFY(o.wellOrdered());
        QCOMPARE(o.doneStatus, status);
        // A 401 page with a body still counts as a document.
        QVERIFY(o.gotDocument());
        int carried = 0;
        bool askedFirst = true;
        const QList<HttpTestServer::Request> seen = server.requests();
        for (qsizetype i = 0; i < seen.size(); ++i) {
            if (seen[i].header("Authorization").isEmpty())
                continue;
            ++carried;
            // Every request that carried the login went to the login host.
            QVERIFY(seen[i].header("Host").startsWith(loginHost.toUtf8()));
            // Only ever in answer to the same address's challenge.
            askedFirst = askedFirst && i > 0 && seen[i - 1].pathAndQuery == seen[i].pathAndQuery &&
                         seen[i - 1].header("Authorization").isEmpty();
        }
        QCOMPARE(carried, withLogin);
        QVERIFY(askedFirst);
    }

    // A challenge our client does not answer itself goes to Qt's.
    void otherLoginSchemesAreHandedOver()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/digest"),
                        raw("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", "
                            "nonce=\"abc123\", qop=\"auth\"\r\nContent-Length: 6\r\n\r\n",
                            "denied"));
        HttpCli::Request request = requestFor(server.url(QStringLiteral("/digest")));
        request.login = true;
        request.loginOrigin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        request.user = QStringLiteral("ann");
        request.password = QStringLiteral("secret");
        HttpPool pool;
        const Outcome o = fetch(&pool, request);
        QVERIFY(o.wellOrdered());
        QCOMPARE(o.doneStatus, 401);
        QVERIFY(o.gotDocument());
        bool digest = false;
        for (const HttpTestServer::Request &r : server.requests()) {
            // Basic login is never sent to a Digest challenge.
            QVERIFY(!r.header("Authorization").startsWith("Basic"));
            digest = digest || r.header("Authorization").startsWith("Digest");
        }
        // At least one request answered the Digest challenge, through Qt's handling.
        QVERIFY(digest);
    }

    void bodyEndedByClose()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response r;
        // No length: the body ends when the server closes, 300 KB later in 50 KB steps.
        r.contentLength = false;
        r.body = QByteArray(300 * 1024, 'b');
        r.trickleBytes = 50 * 1024;
        r.trickleIntervalMs = 1;
        server.setRoute(QStringLiteral("/nolength"), r);
        HttpPool pool;
        const Outcome o = fetch(&pool, requestFor(server.url(QStringLiteral("/nolength"))));
        QVERIFY(o.wellOrdered());
        QVERIFY(o.gotDocument());
        QCOMPARE(o.body, r.body);
        // -1 when no length was declared.
        QCOMPARE(o.contentLength, qint64(-1));
        // Ended by its close: that connection is not kept.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // Truncated bodies: what came is passed on, but it is no document.
    void truncatedBodyIsNoDocument()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // The length sits in the body so that the server closes after it.
        server.setRoute(QStringLiteral("/short"),
                        raw("HTTP/1.1 200 OK\r\n", "Content-Length: 10\r\n\r\nabc"));
        HttpPool pool;
        const Outcome o = fetch(&pool, requestFor(server.url(QStringLiteral("/short"))));
        QVERIFY(o.wellOrdered());
        // Ten bytes were promised and three came: they are passed on as data, with no documentEnd.
        QVERIFY(!o.gotDocument());
        QCOMPARE(o.body, QByteArray("abc"));
        QCOMPARE(o.doneStatus, 200);
        QCOMPARE(o.contentLength, qint64(10));
    }

    void poolClosesItsConnections()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response ok;
        ok.body = "ok";
        server.setRoute(QStringLiteral("/ok"), ok);
        // Made with new so it can be deleted below while a request still uses it.
        auto *pool = new HttpPool(1);
        // Two at once over the one connection a host may have.
        HttpCli a(pool), b(pool);
        int done = 0;
        for (HttpCli *cli : {&a, &b})
            connect(cli, &HttpCli::requestDone, this, [&]() { ++done; });
        a.getAsync(requestFor(server.url(QStringLiteral("/ok"))));
        b.getAsync(requestFor(server.url(QStringLiteral("/ok"))));
        QTRY_COMPARE(done, 2);
        // After both requests one connection stays open, kept idle.
        QTRY_COMPARE(server.openConnections(), 1);
        QCOMPARE(pool->connectionsOpened(), 1);
        // One still waiting for its body when the pool goes: it is told.
        HttpTestServer::Response silent;
        // The server sends headers and then never the body.
        silent.silentAfterHeaders = true;
        silent.body = "never sent";
        server.setRoute(QStringLiteral("/silent"), silent);
        HttpCli waiting(pool);
        int waitingDone = -1;
        bool headers = false;
        connect(&waiting, &HttpCli::requestDone, this, [&](int status) { waitingDone = status; });
        connect(&waiting, &HttpCli::headerEnd, this, [&]() { headers = true; });
        waiting.getAsync(requestFor(server.url(QStringLiteral("/silent"))));
        // Its headers are in; its body never comes.
        QTRY_VERIFY(headers);
        // Deleting the pool while a body is awaited must still end that request with requestDone,
        // carrying the status from its headers, and close its connection.
        delete pool;
        QTRY_COMPARE(waitingDone, 200);
        QTRY_COMPARE(server.openConnections(), 0);
    }
};

// A test main with a QCoreApplication, no GUI.
QTEST_GUILESS_MAIN(TestHttpCli)
#include "tst_httpcli.moc"
