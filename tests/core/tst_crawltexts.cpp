/*
 * Checks text helpers that a run's display and its picture saver rely on, using fixed inputs and
 * no run, network or files. It covers the counter and time texts and the progress share built from
 * RunCounters, the speed text, unique search names chosen against a list of taken names,
 * time-stamped and stored picture names for one fixed moment, and shortened display names. Each
 * `_data` table feeds the slot of the same name, which fetches the columns in the order they were
 * added.
 */
#include "crawl/crawltexts.h"
#include "crawl/picturecheck.h"
#include "crawl/picturenames.h"
#include "html/urlinfo.h"
#include "store/runcounters.h"
#include "store/searchnaming.h"

#include <QDateTime>
#include <QTest>

class TestCrawlTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void counters()
    {
        RunCounters c;
        c.pagesPending = 3;
        c.picturesPending = 12;
        c.picturesSaved = 5;
        c.picturesFailed = 2;
        // The counters read as pages pending, pictures pending, then saved and failed after the
        // arrow, giving 3:12->5:2.
        QCOMPARE(countersText(c), QStringLiteral("3:12->5:2"));
    }

    void times_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<QString>("text");
        // The task bar's share done: elapsed against elapsed and remaining.
        QTest::addColumn<double>("progress");
        // With nothing saved there is no rate to project from, so the text is empty and progress
        // is 0, even though three pictures failed.
        QTest::newRow("nothing saved yet") << 0 << 10 << 0 << 3 << 60 << "" << 0.0;
        QTest::newRow("elapsed") << 0 << 0 << 1 << 0 << 125 << "00:02:05|00:00:00" << 1.0;
        QTest::newRow("hundred hours") << 0 << 0 << 1 << 0 << 360000 << "100:00:00|00:00:00" << 1.0;
        // Five saved in 60 s is 12 s each, so the 10 pending take 120 s, and progress is 60 out of
        // 60 + 120, a third.
        QTest::newRow("estimate") << 0 << 10 << 5 << 0 << 60 << "00:01:00|00:02:00" << 1.0 / 3;
        // Ten failures weigh as one save, so 5 are done in 50 s at 10 s each. The 2 pages count
        // alongside the 8 pictures, leaving 10 at 100 s.
        QTest::newRow("failures count a tenth") << 2 << 8 << 4 << 10 << 50 << "00:00:50|00:01:40" << 1.0 / 3;
        // Ten saved in 20 s is 2 s each, so 30 pending pages take 60 s, and progress is 20 out of
        // 80.
        QTest::newRow("pages still to read") << 30 << 0 << 10 << 0 << 20 << "00:00:20|00:01:00" << 0.25;
    }
    void times()
    {
        QFETCH(int, pages);
        QFETCH(int, pictures);
        QFETCH(int, saved);
        QFETCH(int, failed);
        QFETCH(int, elapsed);
        QFETCH(QString, text);
        QFETCH(double, progress);
        RunCounters c;
        c.pagesPending = pages;
        c.picturesPending = pictures;
        c.picturesSaved = saved;
        c.picturesFailed = failed;
        c.elapsedSeconds = elapsed;
        QCOMPARE(timesText(c), text);
        // The progress is compared within a tolerance because thirds are inexact in double, and a
        // failure prints the actual value.
        QVERIFY2(qAbs(runProgress(c) - progress) < 1e-9, qPrintable(QString::number(runProgress(c))));
    }

    void speed()
    {
        // 2047 shows as 1, so the fraction is dropped rather than rounded.
        QCOMPARE(speedText(2047), QStringLiteral("1 k/s"));
        QCOMPARE(speedText(0), QStringLiteral("0 k/s"));
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("unique");
        QTest::newRow("free") << "Gallery" << QStringList{} << "Gallery";
        // Suffixes start at (2) and climb past every taken name.
        QTest::newRow("second") << "Gallery" << QStringList{"Gallery"} << "Gallery(2)";
        QTest::newRow("third") << "Gallery" << QStringList{"Gallery", "Gallery(2)"} << "Gallery(3)";
        // A name that is blank after trimming falls back to NoneTitle.
        QTest::newRow("empty") << "  " << QStringList{} << "NoneTitle";
        QTest::newRow("unsafe characters") << "a: b?" << QStringList{} << "a- b-";
        // A name's own parentheses are not read as a suffix.
        QTest::newRow("own parentheses") << "Pics (old)" << QStringList{"Pics (old)"} << "Pics (old)(2)";
        // Names are compared case-sensitively.
        QTest::newRow("case matters") << "gallery" << QStringList{"Gallery"} << "gallery";
        // Never the history's own files, nor a hidden file.
        QTest::newRow("history file") << "his.dat" << QStringList{} << "his.dat(2)";
        // The history file and its base name count as taken even when the list is empty.
        QTest::newRow("history base") << "HIS" << QStringList{} << "HIS(2)";
        // Leading dots and spaces are stripped, so no hidden name results; when nothing remains,
        // as with "..", NoneTitle is used.
        QTest::newRow("hidden") << ". .hidden" << QStringList{} << "hidden";
        QTest::newRow("dots only") << ".." << QStringList{} << "NoneTitle";
    }
    void uniqueNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, unique);
        QCOMPARE(uniqueSearchName(name, taken), unique);
    }

    // stamped: the name as the stamp leaves it; stored: the file name the
    // saver gives the picture in the default naming mode.
    void stampedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stamped");
        QTest::addColumn<QString>("stored");
        QTest::newRow("jpg") << "rose.jpg"
                             << "rose_09/12/2026_20-11-05.jpg"
                             << "rose_09-12-2026_20-11-05.jpg";
        QTest::newRow("jpeg keeps its extension") << "picture.jpeg"
                                                  << "picture_09/12/2026_20-11-05.jpeg"
                                                  << "picture_09-12-2026_20-11-05.jpeg";
        QTest::newRow("short") << "a.jpg"
                               << "a_09/12/2026_20-11-05.jpg"
                               << "a_09-12-2026_20-11-05.jpg";
        // The saver keeps no query text, and gives the bytes' ending (JPEG here).
        QTest::newRow("query string") << "show?id=7.gif"
                                      << "show?id=7_09/12/2026_20-11-05.gif"
                                      << "show_09-12-2026_20-11-05.jpg";
        QTest::newRow("webp") << "w1.webp"
                              << "w1_09/12/2026_20-11-05.webp"
                              << "w1_09-12-2026_20-11-05.jpg";
    }
    void stampedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, stamped);
        QFETCH(QString, stored);
        // One fixed moment serves every row, so the stamp is the same throughout. It writes the
        // date with slashes in the stamped name but with dashes in the stored file name.
        const QDateTime when(QDate(2026, 12, 9), QTime(20, 11, 5));
        QCOMPARE(timeStampedName(name, when), stamped);
        // What the saver names the file of a picture at that address.
        QCOMPARE(pictureFileName(QStringLiteral("http://s.test/pics/") + name, ClassJpeg, 1, when), stored);
    }

    void shortDisplayNames()
    {
        // Thirty characters become the first six, three dots and the last ten, 19 in all; a
        // 19-character name stays whole.
        QCOMPARE(shortDisplayName(QStringLiteral("a_very_long_file_name_here.jpg")),
                 QStringLiteral("a_very...e_here.jpg"));
        QCOMPARE(shortDisplayName(QStringLiteral("short_name_19_c.jpg")),
                 QStringLiteral("short_name_19_c.jpg"));
    }
};

QTEST_GUILESS_MAIN(TestCrawlTexts)
#include "tst_crawltexts.moc"
