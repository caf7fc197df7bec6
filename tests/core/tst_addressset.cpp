// The bounded set of addresses a run keeps for admission.

#include "crawl/addressset.h"
#include "crawl/runlookups.h"
#include "store/searchdatabase.h"
#include "store/searchtransaction.h"

#include <QTemporaryDir>
#include <QTest>

class TestAddressSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Past its limit the set stops growing and says what it does not know.
    void boundedAndHonest()
    {
        AddressSet set;
        const auto address = [](int i) { return QStringLiteral("http://trap.test/p/%1.html").arg(i); };
        for (int i = 0; i < AddressSet::Limit + 1000; ++i)
            set.insert(address(i));
        QCOMPARE(set.size(), AddressSet::Limit);
        QVERIFY(set.isFull());
        QCOMPARE(set.contains(address(5)), AddressSet::Answer::Yes);
        QCOMPARE(set.contains(address(AddressSet::Limit + 10)), AddressSet::Answer::Unknown);
        set.clear();
        QCOMPARE(set.contains(address(5)), AddressSet::Answer::No);
    }

    // Beyond the limit the lookups ask the tables, so a queued address is
    // never queued twice however many a run has met.
    void lookupsFallBackToTheTables()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        RunLookups lookups(db);
        QVERIFY(!lookups.isQueued(QStringLiteral("http://a.test/0")));
        SearchTransaction transaction(db);
        for (int i = 0; i < AddressSet::Limit + 50; ++i) {
            const QString url = QStringLiteral("http://a.test/%1").arg(i);
            QVERIFY(db.queuePage(url, url, 2));
            lookups.queued(url);
        }
        QVERIFY(db.queuePicture(QStringLiteral("http://a.test/pic.jpg"), QStringLiteral("x")));
        lookups.queued(QStringLiteral("http://a.test/pic.jpg"));
        QVERIFY(transaction.commit());
        QVERIFY(lookups.isQueued(QStringLiteral("http://a.test/3")));
        QVERIFY(lookups.isQueued(QStringLiteral("http://a.test/%1").arg(AddressSet::Limit + 20)));
        QVERIFY(lookups.isQueued(QStringLiteral("http://a.test/pic.jpg")));
        QVERIFY(!lookups.isQueued(QStringLiteral("http://a.test/never")));
        // Read again from the tables, as at a continue.
        lookups.forget();
        QVERIFY(lookups.isQueued(QStringLiteral("http://a.test/%1").arg(AddressSet::Limit + 40)));
        QVERIFY(!lookups.isQueued(QStringLiteral("http://a.test/never")));
    }
};

QTEST_GUILESS_MAIN(TestAddressSet)
#include "tst_addressset.moc"
