// What the program makes of a drop from a web browser: the text or address it
// reads from the drop's formats, whether that is a web address, and the
// keyword substrings a dropped text sets.

#include "settings/droppedtext.h"
#include "settings/settings.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// Copies the raw UTF-16 code units of the text, two bytes each in the host's byte order and with
// no byte order mark, which is the form the x-moz-url row below needs.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

class TestDroppedText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // As the rows fix it, the text must start with http: or https: in any letter case and be
    // longer than six characters. It must also hold no space or line break anywhere, including
    // before the scheme.
    void webAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        QTest::newRow("http") << "http://a.example/x" << true;
        QTest::newRow("upper case") << "HTTP://A.EXAMPLE/" << true;
        QTest::newRow("mixed case") << "hTtP:x.example" << true;
        // This is the boundary pair: the seven characters of "http:/x" pass and the six of
        // "http:/" do not.
        QTest::newRow("seven characters") << "http:/x" << true;
        QTest::newRow("exactly six") << "http:/" << false;
        QTest::newRow("https") << "https://a.example/gallery" << true;
        QTest::newRow("HTTPS") << "HTTPS://A.EXAMPLE/" << true;
        QTest::newRow("blank inside") << "http://a.example/x y" << false;
        QTest::newRow("line break inside") << "http://a.example/\r\nhttp://b.example/" << false;
        QTest::newRow("blank before") << " http://a.example/" << false;
        QTest::newRow("other scheme") << "ftp://a.example/" << false;
        QTest::newRow("words") << "cats and dogs" << false;
        QTest::newRow("http in the middle") << "see:http://a.example/" << false;
    }
    void webAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(isDroppedWebAddress(text), address);
    }

    // Each row gives the dropped text, the lines it splits into at CR LF, and the substrings text
    // built from them. In the first row the pieces are "cat", "dog" and a final empty piece after
    // the last CR LF. The text is one blank, then the pieces joined by blanks ("cat dog "), then
    // two more blanks, giving " cat dog   ".
    void substrings_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("cat and dog, each with CR LF") << "cat\r\ndog\r\n"
                                                      << QStringList{"cat", "dog", ""} << " cat dog   ";
        QTest::newRow("cat between two blanks") << "  cat  " << QStringList{"cat"} << "   cat    ";
        QTest::newRow("one word") << "cat" << QStringList{"cat"} << " cat  ";
        // The empty and blank-only pieces ("", two spaces, a tab) drop out of both values while
        // the last piece "dog" stays; in the first row the empty last piece is kept.
        QTest::newRow("empty pieces are left out")
            << "\r\n  \r\ncat\r\n\t\r\ndog" << QStringList{"cat", "dog"} << " cat dog  ";
        // Lines are trimmed, but the text keeps each piece as dropped: " " + " big cat " + " " +
        // "dog" + "  ".
        QTest::newRow("untrimmed pieces in the text")
            << " big cat \r\ndog" << QStringList{"big cat", "dog"} << "  big cat  dog  ";
        // Only the CR LF pair splits, so a lone CR and a lone LF stay inside the first piece.
        QTest::newRow("lone CR and LF stay in the piece")
            << "a\rb\nc\r\nd" << QStringList{"a\rb\nc", "d"} << " a\rb\nc d  ";
        // An empty drop still gives one empty line and a text of three blanks, the leading one and
        // the closing two.
        QTest::newRow("nothing") << "" << QStringList{""} << "   ";
    }
    void substrings()
    {
        QFETCH(QString, dropped);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        const DroppedSubstrings s = substringsFromDrop(dropped);
        QCOMPARE(s.lines, lines);
        QCOMPARE(s.text, text);

        // The settings take all three values at once, the flag set whatever the text.
        Settings settings;
        settings.setDroppedSubstrings(dropped);
        QCOMPARE(settings.substrListbox, lines);
        QCOMPARE(settings.substringsText, text);
        QVERIFY(settings.substringsFlag);
    }

    // Each row sets MIME formats with matching payloads; an empty address means the drop is no
    // link to fetch.
    void formats_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        const QString link = QStringLiteral("https://a.example/gallery/");
        // Chrome drags a link as a URI list and plain text.
        QTest::newRow("uri-list and text")
            << QStringList{"text/uri-list", "text/plain"}
            << QList<QByteArray>{"# comment\r\nhttps://a.example/gallery/\r\n", "Gallery"} << link << link;
        // Firefox adds its own UTF-16 form, address and title on two lines.
        QTest::newRow("x-moz-url") << QStringList{"text/x-moz-url"}
                                   << QList<QByteArray>{utf16(link + QStringLiteral("\nGallery"))} << link
                                   << link;
        // Plain text alone gives text only; even the http address in the next row is not read as
        // an address.
        QTest::newRow("selected text")
            << QStringList{"text/plain"} << QList<QByteArray>{"cat\r\ndog"} << "cat\r\ndog"
            << "";
        QTest::newRow("address typed in text")
            << QStringList{"text/plain"} << QList<QByteArray>{"http://b.example/"} << "http://b.example/"
            << "";
        // A file from a file manager is no link to fetch.
        QTest::newRow("local file") << QStringList{"text/uri-list"}
                                    << QList<QByteArray>{"file:///tmp/x.jpg\r\n"} << ""
                                    << "";
        // With plain text beside the file: URI, the file's name becomes the text while the address
        // stays empty.
        QTest::newRow("local file with its name")
            << QStringList{"text/uri-list", "text/plain"}
            << QList<QByteArray>{"file:///tmp/x.jpg\r\n", "/tmp/x.jpg"} << "/tmp/x.jpg"
            << "";
    }
    void formats()
    {
        QFETCH(QStringList, formats);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QString, text);
        QFETCH(QString, address);
        QMimeData data;
        // Formats and payloads pair up by index, so each row lists them in the same order.
        for (qsizetype i = 0; i < formats.size(); ++i)
            data.setData(formats.at(i), payloads.at(i));
        QVERIFY(carriesDroppedText(data));
        QCOMPARE(droppedText(data), text);
        QCOMPARE(droppedAddress(data), address);
    }
};

QTEST_GUILESS_MAIN(TestDroppedText)
#include "tst_droppedtext.moc"
