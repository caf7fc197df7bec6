#include "crawl/dispatcher.h"
#include "crawl/pagescan.h"
#include "crawl/rundisplay.h"
#include "html/urlinfo.h"
#include "platform/httpcli.h"
#include "settings/settings.h"
#include "support/recordinghost.h"

#include <QTest>

// The parts of a run that can be looked at without one: the gauges a grown
// run shares between its requests, and the scan of the part of a start page
// its substrings mark.
class TestCrawlParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A run grown to two requests per connection shows both of a
    // connection's requests on its one gauge: the newest shows, and the gauge
    // goes only with the last of them.
    void aGaugeGoesWithTheLastRequestOfItsConnection()
    {
        Dispatcher dispatcher;
        dispatcher.reset(2, false);
        dispatcher.grow(4);
        Dispatcher::Work work;
        for (int n = 0; n < 4; ++n)
            QVERIFY(dispatcher.takeSlot(30, work));
        QCOMPARE(dispatcher.gaugeOf(3), 1);
        RecordingHost host;
        RunDisplay display(host, dispatcher);
        HttpCli first(nullptr);
        HttpCli third(nullptr);
        dispatcher.slot(1).client = &first;
        dispatcher.slot(3).client = &third;
        display.showGauge(1, GaugeColor::Grey, QStringLiteral("a"));
        display.showGauge(3, GaugeColor::Grey, QStringLiteral("c"));
        QCOMPARE(host.handedOut, (QStringList{QStringLiteral("1 a"), QStringLiteral("1 c")}));

        dispatcher.slot(1).client = nullptr;
        display.hideGauge(1);
        QVERIFY(host.gaugeVisible[1]);
        dispatcher.slot(3).client = nullptr;
        display.hideGauge(3);
        QVERIFY(!host.gaugeVisible[1]);
    }

    void markedPartKeepsTheTitleOnTheWay_data()
    {
        QTest::addColumn<QString>("substrings");
        QTest::addColumn<bool>("awaitsTitle");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("title"); // empty: none
        const QStringList holiday{QStringLiteral("http://site.test/holiday.html")};
        QTest::newRow("marked") << "Holiday pictures" << true << holiday << "Mixed";
        QTest::newRow("nothing marked") << "Nothing like this" << true << QStringList() << "Mixed";
        QTest::newRow("named already") << "Holiday pictures" << false << holiday << "";
    }
    // The title before the marked part names the search as the whole page's
    // would, whether or not the substrings mark anything.
    void markedPartKeepsTheTitleOnTheWay()
    {
        QFETCH(QString, substrings);
        QFETCH(bool, awaitsTitle);
        QFETCH(QStringList, found);
        QFETCH(QString, title);
        const QByteArray page = "<title>Mixed</title><p><img src=\"ads/banner.jpg\"></p>"
                                "<div><a href=\"holiday.html\">Holiday pictures</a></div>";
        Settings settings;
        settings.max_level = 2;
        PageScan scan(settings, 1, 0, 0, false, awaitsTitle);
        const ScanResult result =
            scan.markedPart(page, QStringLiteral("http://site.test/index.html"), u' ' + substrings);
        QStringList addresses;
        for (const QString &text : result.found)
            addresses << urlinfo::fromText(text).address;
        QCOMPARE(addresses, found);
        QCOMPARE(result.searchName.value_or(QString()), title);
    }
};

QTEST_GUILESS_MAIN(TestCrawlParts)
#include "tst_crawlparts.moc"
