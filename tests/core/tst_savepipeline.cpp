#include "crawl/savepipeline.h"
#include "html/urlinfo.h"
#include "store/searchdatabase.h"
#include "support/testimages.h"

#include <QTemporaryDir>
#include <QTest>

class TestSavePipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Bodies waiting for the writer beyond the limit hold the run back
    // until the writer has them down to half of it; the pictures are all
    // written all the same.
    void aBacklogHoldsTheRunBackUntilTheWriterCatchesUp()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        int written = 0;
        int caughtUp = 0;
        SavePipeline::Listener listener;
        listener.written = [&](const SavePipeline::Picture &, PictureFiles::Outcome, const QString &) {
            ++written;
        };
        listener.caughtUp = [&]() { ++caughtUp; };
        SavePipeline pipeline(db, dir.path() + u'/', db.runToken(), listener);

        const QByteArray small = TestImages::jpeg(40, 30, 1);
        pipeline.save({QStringLiteral("http://s.test/a.jpg"), ClassJpeg, {}}, small, 0);
        QVERIFY(!pipeline.isBackedUp());
        // A picture bigger than the limit on its own.
        QByteArray big = TestImages::jpeg(40, 30, 2);
        big.append(SavePipeline::BacklogLimit, '\0');
        pipeline.save({QStringLiteral("http://s.test/b.jpg"), ClassJpeg, {}}, big, 0);
        QVERIFY(pipeline.isBackedUp());
        QTRY_COMPARE(written, 2);
        QVERIFY(!pipeline.isBackedUp());
        QCOMPARE(caughtUp, 1);
        QVERIFY(pipeline.settle());
    }
};

QTEST_GUILESS_MAIN(TestSavePipeline)
#include "tst_savepipeline.moc"
