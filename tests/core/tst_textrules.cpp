/*
 * Tests the text helpers behind stored settings and found records. The number and field readers
 * are checked for what they accept, what they turn into 0 or an empty field, and the position they
 * hand on. The storage complement is checked to undo itself, and file-name cleaning is checked for
 * what it replaces with a dash, drops or keeps. urlinfo's bar-separated text is read field by
 * field and written back exactly.
 */
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <QTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void integerReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("negative") << "-20" << -20;
        QTest::newRow("not a number") << "abc" << 0;
        // The whole text must be a number: a number followed by a unit gives 0, not 12.
        QTest::newRow("trailing garbage") << "12px" << 0;
        QTest::newRow("percent") << "100%" << 0;
        QTest::newRow("empty") << "" << 0;
        // 3000000000 is above 2147483647, the largest 32-bit int, so the result is 0 rather than a
        // wrapped value.
        QTest::newRow("too big for 32 bits") << "3000000000" << 0;
        // Blanks around the number are trimmed before it is read.
        QTest::newRow("blanks around") << " 7 " << 7;
    }
    void integerReader()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(readInteger(text), value);
    }

    void fieldReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("next");
        // Positions are 1-based, and next points one past the closing bar: in "ab|cd|" the bar
        // after ab is at 3, so next is 4.
        QTest::newRow("first") << "ab|cd|" << 1 << "ab" << 4;
        QTest::newRow("second") << "ab|cd|" << 4 << "cd" << 7;
        QTest::newRow("empty field") << "||x|" << 2 << "" << 3;
        QTest::newRow("no bar follows") << "ab|cd" << 4 << "cd" << 7;
        // With no bar left, next is the length plus 2, as if a bar stood just past the end:
        // "ab|cd" gives 5 + 2 = 7, and "ab|" gives 3 + 2 = 5 even when pos starts past the end.
        QTest::newRow("past the end") << "ab|" << 9 << "" << 5;
    }
    void fieldReader()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(QString, field);
        QFETCH(int, next);
        const substrinfo r = readField(text, pos);
        QCOMPARE(r.text, field);
        QCOMPARE(r.next, next);
    }

    void byteComplementIsAnInvolution()
    {
        // The expected bytes are 255 minus each input byte ('0' is 48, giving 207; '|' is 124,
        // giving 131), so applying the complement twice restores the input.
        const QByteArray c = byteComplement("0|");
        QCOMPARE(quint8(c.at(0)), quint8(207));
        QCOMPARE(quint8(c.at(1)), quint8(131));
        QCOMPARE(byteComplement(c), QByteArray("0|"));
        // Stored form round-trips texts outside ASCII too.
        const QString text = QStringLiteral("1|Jürgen|pässwörd|0|||||0|0|");
        // The stored form must also give back text outside ASCII unchanged.
        QCOMPARE(plainFromStorage(complementForStorage(text)), text);
    }

    void fileNameSafe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        // Each of the nine characters forbidden in file names becomes a dash, one for one.
        QTest::newRow("forbidden characters") << "a:b?c*d\"e<f>g|h\\i/j"
                                              << "a-b-c-d-e-f-g-h-i-j";
        // The literal is split so that c is not read as a further hex digit of the \x7f escape;
        // the tab and 0x7f each become a dash.
        QTest::newRow("control characters") << QString::fromUtf16(u"a\tb\x7f"
                                                                  "c")
                                            << "a-b-c";
        // Characters 0x81 and 0x93 are replaced with dashes as well.
        QTest::newRow("upper controls replaced") << QString(QChar(0x81)) + QChar(0x93) << "--";
        // The direction marks are removed outright, leaving no dash, so the hidden reversal cannot
        // survive into the name.
        QTest::newRow("direction marks dropped")
            << QString::fromUtf16(u"a\u202Egpj.exe\u200F\u2066b") << "agpj.exeb";
        // 0x80, 0x91, e-acute and the space are kept, so not every character from 0x80 to 0x9f is
        // replaced.
        QTest::newRow("kept") << QString(QChar(0x80)) + QChar(0x91) + QChar(0xe9) + QStringLiteral(" x.jpg")
                              << QString(QChar(0x80)) + QChar(0x91) + QChar(0xe9) + QStringLiteral(" x.jpg");
    }
    void fileNameSafe()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(::fileNameSafe(text), safe);
    }

    void urlinfoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("cls");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hasLink");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("linkClass");
        QTest::addColumn<QString>("referrer");
        // The text's fields are address, class, width and further numbers; ** opens the link part
        // and *# the referrer, each field ending in a bar.
        QTest::newRow("plain") << "http://h/a.jpg|0|80|60|0|*#http://h/|"
                               << "http://h/a.jpg" << 0 << 80 << false << "" << 0 << "http://h/";
        QTest::newRow("thumbnail") << "http://h/t.jpg|0|80|0|0|**http://h/big.jpg|0|0|0|0|*#http://h/p.htm|"
                                   << "http://h/t.jpg" << 0 << 80 << true << "http://h/big.jpg" << 0
                                   << "http://h/p.htm";
        // When *# appears inside the address field, the address keeps the whole field and the
        // referrer is the text after the marker.
        QTest::newRow("placeholder") << "http://h/d/*#bbb.html|"
                                     << "http://h/d/*#bbb.html" << 0 << 0 << false << "" << 0 << "bbb.html";
        // Fields that are not numbers read as 0, and an empty referrer after *# stays empty.
        QTest::newRow("bad numbers") << "x|page|w|h|r|*#|"
                                     << "x" << 0 << 0 << false << "" << 0 << "";
    }
    void urlinfoText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, cls);
        QFETCH(int, width);
        QFETCH(bool, hasLink);
        QFETCH(QString, link);
        QFETCH(int, linkClass);
        QFETCH(QString, referrer);
        const urlinfo info = urlinfo::fromText(text);
        QCOMPARE(info.address, address);
        QCOMPARE(info.addressClass, cls);
        QCOMPARE(info.width, width);
        QCOMPARE(info.hasLinkTarget, hasLink);
        QCOMPARE(info.linkAddress, link);
        QCOMPARE(info.linkClass, linkClass);
        QCOMPARE(info.referrer, referrer);
    }

    void urlinfoRoundTrip()
    {
        urlinfo info;
        info.referrer = QStringLiteral("http://h/gallery.htm");
        info.address = QStringLiteral("http://h/t/small1.jpg");
        info.width = 80;
        info.height = 60;
        info.addressClass = ClassJpeg;
        info.hasLinkTarget = true;
        info.linkAddress = QStringLiteral("big1.htm");
        info.linkClass = ClassPage;
        const QString text = info.toText();
        // The expected text fixes the field order and the ** and *# markers, with the link's
        // fields between them.
        QCOMPARE(text, QStringLiteral(
                           "http://h/t/small1.jpg|0|80|60|0|**big1.htm|2|0|0|0|*#http://h/gallery.htm|"));
        // Reading the text back must give a urlinfo that compares equal, field for field.
        QCOMPARE(urlinfo::fromText(text), info);

        urlinfo empty;
        empty.address = QStringLiteral("   ");
        // An address made only of blanks gives empty text, so no record is written for it.
        QVERIFY(empty.toText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
