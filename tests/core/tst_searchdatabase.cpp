/*
 * Exercises SearchDatabase and its tables directly, without the program: the schema a new file
 * gets, how each table orders and stores rows, the text form of a search's information record, and
 * the operations the commands build on, namely listing, ticking, removing, replacing queues and
 * transactions. Most tests create a file in a QTemporaryDir, and several close it and reopen it to
 * check what reached disk. SearchTables gives raw access to the tables behind a SearchDatabase, so
 * a test can write through one and read through the other. The SearchInformation tests work on
 * text only and touch no file.
 */
#include "settings/settings.h"
#include "store/searchdatabase.h"
#include "store/searchinformation.h"
#include "store/searchtransaction.h"
#include "support/searchtables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Four picture rows in saving order c, a, b, d, each with its link row
// "link-<name>"; b and d have the same size, so saving order decides.
bool addFourPictures(SearchDatabase &db)
{
    // Sizes 30, 10, 20 and 20: sorted by size, a comes first and c last, with b and d tied.
    const QList<QPair<const char *, int>> rows = {{"c.jpg", 30}, {"a.jpg", 10}, {"b.jpg", 20}, {"d.jpg", 20}};
    for (const auto &[name, size] : rows) {
        PictureRow row;
        row.OriginalName = QString::fromLatin1(name);
        row.WebDirectory = QStringLiteral("http://h/");
        row.PictureName = row.OriginalName;
        row.Size = size;
        // Stops at the first refused append, so false means some rows are missing.
        if (!db.appendPicture(row, QStringLiteral("link-") + row.OriginalName))
            return false;
    }
    return true;
}

// Keeps the rows' order, which is what the order checks compare.
QStringList namesOf(const QList<PictureRow> &rows)
{
    QStringList names;
    for (const PictureRow &row : rows)
        names << row.OriginalName;
    return names;
}

} // namespace

class TestSearchDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks the schema a created file gets, read back after closing and reopening it.
    void createdThenReopened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Gallery.dat"));
        {
            // Scoped so the created file is closed before it is opened again below.
            SearchDatabase db;
            QVERIFY(db.create(path));
        }
        SearchDatabase db;
        QVERIFY(db.open(path));
        SearchTables tables(db);
        TinyDatabase &t = tables.database();
        // The six tables of a search, the work handed out but not yet done,
        // and why addresses were not saved.
        QCOMPARE(t.tableNames(), (QStringList{"T_Listboxs", "T_Listbox1", "T_Listbox7", "T_Listbox9",
                                              "T_Listbox2", "T_Listview1", "T_Running", "T_Failed"}));
        const auto describe = [&](const QString &table) {
            QStringList out;
            for (const FieldDef &f : t.fields(table)) {
                const QString type = f.type == FieldType::String    ? QStringLiteral("S%1").arg(f.size)
                                     : f.type == FieldType::Integer ? QStringLiteral("I")
                                                                    : QStringLiteral("M");
                out << f.name + u':' + type;
            }
            return out.join(u' ');
        };
        QCOMPARE(describe("T_Listboxs"), QStringLiteral("infos:M"));
        QCOMPARE(describe("T_Listbox1"), QStringLiteral("Url:S200 Str:S200 Level:I"));
        QCOMPARE(describe("T_Listbox7"), QStringLiteral("Url:S200 Str:S400"));
        QCOMPARE(describe("T_Listbox9"), QStringLiteral("Url:S200"));
        QCOMPARE(describe("T_Listbox2"), QStringLiteral("UrlRef:S200"));
        QCOMPARE(describe("T_Failed"), QStringLiteral("Url:S200 Reason:S60"));
        QCOMPARE(
            describe("T_Listview1"),
            QStringLiteral("OriginalName:S100 WebDirectory:S200 PictureName:S70 DiskDirectory:S100 Size:I "
                           "Width:I Height:I Type:I Checked:I"));
        QList<QPair<QString, QString>> indexes;
        // T_Listbox2 adds no index, nor do Type and Checked of T_Listview1; within a table the
        // expected indexes come in name order.
        for (const char *table : {"T_Listbox1", "T_Listbox7", "T_Listbox9", "T_Listbox2", "T_Listview1"})
            indexes += t.indexes(QString::fromLatin1(table));
        const QList<QPair<QString, QString>> expected = {
            {"Listbox1_UrlIndex", "Url"},
            {"Listbox7_UrlIndex", "Url"},
            {"Listbox9_UrlIndex", "Url"},
            {"Listview1_DiskDirectoryIndex", "DiskDirectory"},
            {"Listview1_HeightIndex", "Height"},
            {"Listview1_OriginalNameIndex", "OriginalName"},
            {"Listview1_PictureNameIndex", "PictureName"},
            {"Listview1_SizeIndex", "Size"},
            {"Listview1_WebDirectoryIndex", "WebDirectory"},
            {"Listview1_WidthIndex", "Width"},
        };
        QCOMPARE(indexes, expected);
        // A new file holds no rows in any of the six tables.
        for (TinyTable *table : {&tables.searchInformation(), &tables.pageQueue(), &tables.pictureQueue(),
                                 &tables.visitedPages(), &tables.linkRows(), &tables.pictureRows()})
            QCOMPARE(table->recordCount(), 0);
        QFile file(path);
        // The file must not be readable by group or others.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void indexOrderAndStoredOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.dat"));
        {
            SearchDatabase db;
            QVERIFY(db.create(path));
            SearchTables tables(db);
            // Appended in the order c, a, b to both the picture queue and the picture rows.
            for (const char *url : {"http://h/c.jpg", "http://h/a.jpg", "http://h/b.jpg"}) {
                QVERIFY(tables.pictureQueue().append({QString::fromLatin1(url), QStringLiteral("x")}));
                PictureRow row;
                row.OriginalName = QString::fromLatin1(url).mid(9);
                QVERIFY(db.appendPicture(row, QString::fromLatin1(url)));
            }
            // A text longer than its nominal size is kept whole.
            const QString longUrl =
                QStringLiteral("http://h/") + QString(1000, u'x') + QStringLiteral(".jpg");
            // 9 + 1000 + 4 = 1013 characters, far past Url's declared 200.
            QVERIFY(tables.pageQueue().append({longUrl, longUrl, 3}));
        }
        SearchDatabase db;
        QVERIFY(db.open(path));
        SearchTables tables(db);
        QStringList byIndex;
        // first and next on the picture queue walk its Url index, so a, b, c come back whatever
        // order they were appended in.
        for (bool ok = tables.pictureQueue().first(); ok; ok = tables.pictureQueue().next())
            byIndex << tables.pictureQueue().fieldText(QStringLiteral("Url"));
        QCOMPARE(byIndex, (QStringList{"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"}));
        QStringList stored;
        QStringList links;
        // Link rows are walked in step with the picture rows; each picture must have a link row at
        // the same place.
        bool link = tables.linkRows().first();
        for (bool ok = tables.pictureRows().first(); ok; ok = tables.pictureRows().next()) {
            stored << tables.pictureRows().fieldText(QStringLiteral("OriginalName"));
            QVERIFY(link);
            links << tables.linkRows().fieldText(QStringLiteral("UrlRef"));
            link = tables.linkRows().next();
        }
        QCOMPARE(stored, (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
        QCOMPARE(links, (QStringList{"http://h/c.jpg", "http://h/a.jpg", "http://h/b.jpg"}));
        QVERIFY(tables.pageQueue().first());
        QCOMPARE(tables.pageQueue().fieldText(QStringLiteral("Url")).size(), 1013);
        QCOMPARE(tables.pageQueue().fieldInt(QStringLiteral("Level")), 3);

        // Deleting the current row moves on to the next in order; lookups bind their value.
        QVERIFY(tables.pictureQueue().first());
        // Deleting a leaves b current, the next one in index order.
        QVERIFY(tables.pictureQueue().deleteCurrent());
        QCOMPARE(tables.pictureQueue().fieldText(QStringLiteral("Url")), QStringLiteral("http://h/b.jpg"));
        // Quotes and a comma in the value: contains and findFirst must still match it exactly.
        QVERIFY(
            tables.pictureQueue().append({QStringLiteral("http://h/it's,odd'.jpg"), QStringLiteral("y")}));
        QVERIFY(
            tables.pictureQueue().contains(QStringLiteral("Url"), QStringLiteral("http://h/it's,odd'.jpg")));
        QVERIFY(tables.pictureQueue().findFirst(QStringLiteral("Url"), QStringLiteral("http://h/c.jpg")));
        // b, c and the odd address remain after a was deleted.
        QCOMPARE(db.picturesPending(), 3);
        QVERIFY(tables.pictureRows().findFirst(QStringLiteral("OriginalName"), QStringLiteral("a.jpg")));
        // setField changes the current row, the one findFirst just found.
        QVERIFY(tables.pictureRows().setField(QStringLiteral("Checked"), 1));
        QVERIFY(tables.pictureRows().findFirst(QStringLiteral("Checked"), 1));
        QCOMPARE(tables.pictureRows().fieldText(QStringLiteral("OriginalName")), QStringLiteral("a.jpg"));
        // empty() clears the queue, and the pending count falls to zero with it.
        QVERIFY(tables.pictureQueue().empty());
        QCOMPARE(db.picturesPending(), 0);
        QVERIFY(!tables.pictureQueue().first());
    }

    // Texts of any script go through the queues, the running rows and the
    // picture rows as they came, and are found again by the same text.
    void textsKeepEveryCharacter()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        SearchTables tables(db);
        const QString url = QStringLiteral("http://例え.test/Ärger/фото 1.jpg");
        const QString text = QStringLiteral("«Bild» — 写真 😀");
        QVERIFY(db.queuePicture(url, text));
        SearchDatabase::Taken taken;
        // false takes from the picture queue; true, used in queuesReplacedForThePass, takes a
        // page.
        QVERIFY(db.takeFirst(false, {}, &taken));
        QCOMPARE(taken.url, url);
        QCOMPARE(taken.text, text);
        // Taking an address also records it in the running table with its text.
        QVERIFY(tables.running().first());
        QCOMPARE(tables.running().fieldText(QStringLiteral("Str")), text);
        // finishRunning removes that record again.
        db.finishRunning(url);
        QVERIFY(!tables.running().first());
        PictureRow row;
        row.OriginalName = QStringLiteral("фото 1.jpg");
        row.WebDirectory = QStringLiteral("http://例え.test/Ärger/");
        // The link row keeps the text exactly as given.
        QVERIFY(db.appendPicture(row, text));
        QVERIFY(tables.pictureRows().findFirst(QStringLiteral("OriginalName"), row.OriginalName));
        QCOMPARE(tables.pictureRows().fieldText(QStringLiteral("WebDirectory")), row.WebDirectory);
        QVERIFY(tables.linkRows().first());
        QCOMPARE(tables.linkRows().fieldText(QStringLiteral("UrlRef")), text);
    }

    // Sets every field, writes it as text and reads it back.
    void searchInformationRoundTrip()
    {
        SearchInformation info;
        info.startAddress = QStringLiteral("http://h/gallery/");
        info.subdirectory = QStringLiteral("cats");
        info.substrings = QStringList{"Next Page", "More"};
        info.urlIncludeText = QStringLiteral("photo");
        info.wholePageScan = 0;
        info.pagesPending = 3;
        info.picturesPending = 12;
        info.picturesSaved = 5;
        info.picturesFailed = 2;
        info.elapsedSeconds = 125;
        info.searchMode = 1;
        info.thumbnailLink = true;
        info.name = QStringLiteral("Gallery");
        info.rootDirectory = QStringLiteral("/w/Pictures");
        info.save_mode = 0;
        info.extendedlevel = 2;
        info.max_level = 3;
        info.size = 4;
        info.width = 50;
        info.height = 60;
        info.timeout = 120;
        info.gif = false;
        info.login = true;
        info.loginUser = QStringLiteral("ann");
        info.loginPassword = QStringLiteral("pw");
        info.urllink = false;
        info.selecttext = true;
        info.includestext = QStringLiteral("sun sea");
        info.notincludestext = QStringLiteral("rain");
        info.renderpages = SearchSettings::RenderAlways;
        const QString text = info.toText();
        const QStringList lines = text.split(u'\n');
        // Index 2 holds the number of substrings: 2 here, and 0 below once they are cleared.
        QCOMPARE(lines.at(2), QStringLiteral("2"));
        // urlIncludeText is written after a dash.
        QCOMPARE(lines.at(5), QStringLiteral("-photo"));
        // extendedlevel 2 is written as -2 at index 17.
        QCOMPARE(lines.at(17), QStringLiteral("-2"));
        QVERIFY(text.endsWith(u'\n'));
        // The login user name is not written into the text.
        QVERIFY(!text.contains(QStringLiteral("ann")));
        const SearchInformation back = SearchInformation::fromText(text);
        // Reading back and writing again gives the same text, and every field compares equal.
        QCOMPARE(back.toText(), text);
        QCOMPARE(back, info);

        info.substrings.clear();
        info.urlIncludeText.clear();
        const QStringList none = info.toText().split(u'\n');
        QCOMPARE(none.at(2), QStringLiteral("0"));
        // With no substrings, index 3 holds a lone dash.
        QCOMPARE(none.at(3), QStringLiteral("-"));
        QCOMPARE(SearchInformation::fromText(info.toText()), info);
    }

    void olderLayoutWithoutPrefixes()
    {
        SearchInformation info;
        info.wholePageScan = 0;
        info.max_level = 4;
        info.extendedlevel = 2;
        QStringList lines = info.toText().split(u'\n');
        lines.removeAt(3);                   // no keyword line
        lines.removeAt(lines.indexOf("-2")); // no extended-level line
        // Read with 1 as the second argument; the fields around the removed lines must still reach
        // their own members.
        const SearchInformation back = SearchInformation::fromText(lines.join(u'\n'), 1);
        QCOMPARE(back.wholePageScan, 0);
        QVERIFY(back.urlIncludeText.isEmpty());
        QCOMPARE(back.max_level, 4);
        QCOMPARE(back.extendedlevel, 1); // left as it was
        // size and includestext still match what was written.
        QCOMPARE(back.size, info.size);
        QCOMPARE(back.includestext, info.includestext);
    }

    // "Run page scripts" is the last line: a record written before it, or
    // one with a number no version writes, continues without rendering.
    void renderLine_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("read");
        QTest::newRow("automatic") << "1" << false << int(SearchSettings::RenderAutomatic);
        QTest::newRow("always") << "2" << false << int(SearchSettings::RenderAlways);
        QTest::newRow("older record") << "" << true << int(SearchSettings::RenderOff);
        QTest::newRow("unknown number") << "7" << false << int(SearchSettings::RenderOff);
    }
    void renderLine()
    {
        QFETCH(QString, last);
        QFETCH(bool, dropped);
        QFETCH(int, read);
        SearchInformation info;
        info.cookieFile = QStringLiteral("/home/ann/cookies.txt");
        info.replacing = true;
        info.renderpages = SearchSettings::RenderAlways;
        QStringList lines = info.toText().split(u'\n');
        // Dropped first, so lines.last() is the render line itself.
        QCOMPARE(lines.takeLast(), QString()); // after the last line feed
        QCOMPARE(lines.last(), QStringLiteral("2"));
        if (dropped)
            lines.removeLast();
        else
            lines.last() = last;
        // The line feed is put back so the record ends as toText writes it.
        const SearchInformation back = SearchInformation::fromText(lines.join(u'\n') + u'\n');
        QCOMPARE(back.renderpages, read);
        // The lines before it are read as they were.
        QCOMPARE(back.cookieFile, info.cookieFile);
        QVERIFY(back.replacing);
        // readable stays true in every case, the unknown number included.
        QVERIFY(back.readable);
    }

    void informationRecordReplaced()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("x.dat"))));
        // A second write replaces the record instead of adding one.
        QVERIFY(db.writeSearchInformation(QStringLiteral("one\n")));
        QVERIFY(db.writeSearchInformation(QStringLiteral("two\n")));
        QCOMPARE(SearchTables(db).searchInformation().recordCount(), 1);
        QCOMPARE(db.readSearchInformation(), QStringLiteral("two\n"));
    }

    // Making a database never replaces a file that is there: it may be another search's.
    void createNeverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dat"));
        {
            SearchDatabase first;
            QVERIFY(first.create(path));
            QVERIFY(first.writeSearchInformation(QStringLiteral("mine\n")));
        }
        SearchDatabase second;
        // create refuses the existing path and leaves the object closed.
        QVERIFY(!second.create(path));
        QVERIFY(!second.isOpen());
        QVERIFY(second.open(path));
        // The first search's record survived the refused create.
        QCOMPARE(second.readSearchInformation(), QStringLiteral("mine\n"));
    }

    // Only a file being made, or one just moved whose log starts new, runs
    // unsynced, and only until its first commit; every other open is synced
    // from the start (an unsynced connection would checkpoint unsynced).
    void syncLevelOfEachOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dat"));
        const auto level = [](SearchDatabase &db) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(SearchTables(db).database().handle(), "PRAGMA synchronous", -1, &st, nullptr);
            const int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
            sqlite3_finalize(st);
            return value;
        };
        // SQLite's values for NORMAL and OFF.
        const int normal = 1;
        const int off = 0;
        {
            SearchDatabase db;
            QVERIFY(db.create(path));
            // create already reports normal by the time it returns.
            QCOMPARE(level(db), normal);
        }
        {
            SearchDatabase db;
            QVERIFY(db.open(path));
            QCOMPARE(level(db), normal);
        }
        SearchDatabase db;
        // Log::New opens unsynced.
        QVERIFY(db.open(path, TinyDatabase::Log::New));
        QCOMPARE(level(db), off);
        // The first commit raises it to normal.
        QVERIFY(db.writeSearchInformation(QStringLiteral("after the move\n")));
        QCOMPARE(level(db), normal);
    }
    void listOrders_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        // PictureOrder::SavingOrder as the column means rows in the order they were appended.
        QTest::newRow("saving order")
            << int(PictureOrder::SavingOrder) << false << QStringList{"c.jpg", "a.jpg", "b.jpg", "d.jpg"};
        // Column 0 is OriginalName and 4 is Size, their places in T_Listview1.
        QTest::newRow("name") << 0 << false << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
        QTest::newRow("name, descending") << 0 << true << QStringList{"d.jpg", "c.jpg", "b.jpg", "a.jpg"};
        // Equal sizes keep saving order, read backwards when descending.
        QTest::newRow("size") << 4 << false << QStringList{"a.jpg", "b.jpg", "d.jpg", "c.jpg"};
        // Descending reverses the whole ascending list, so the tied d comes before b.
        QTest::newRow("size, descending") << 4 << true << QStringList{"c.jpg", "d.jpg", "b.jpg", "a.jpg"};
    }

    // The list's pages, its ticks and its deletions find a row by its place
    // in the list's order; a deleted row takes its own link row with it.
    void listOrders()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        QVERIFY(addFourPictures(db));
        const PictureOrder list = PictureOrder::of(column, descending);

        // rows takes an order, a start place and a count; start 1 with count 2 gives the second
        // and third rows.
        QCOMPARE(namesOf(db.pictureList().rows(list, 0, 10)), order);
        QCOMPARE(namesOf(db.pictureList().rows(list, 1, 2)), order.mid(1, 2));
        // From place 3 only one row is left, so asking for 5 gives 1.
        QCOMPARE(namesOf(db.pictureList().rows(list, 3, 5)), order.mid(3));
        // Starting at 4, past the last place 3, gives nothing.
        QVERIFY(db.pictureList().rows(list, 4, 5).isEmpty());

        QVERIFY(!db.hasTickedPicture());
        // Ticks whichever row is at place 2 in this order, e.g. b.jpg when sorted by name.
        QVERIFY(db.pictureList().setTicked(list, 2, true));
        QVERIFY(db.hasTickedPicture());
        QStringList ticked;
        db.forEachPicture([&ticked](const PictureRow &row) {
            if (row.Checked == 1)
                ticked << row.OriginalName;
        });
        QCOMPARE(ticked, QStringList{order.at(2)});
        // Place 4 does not exist, so setTicked returns false.
        QVERIFY(!db.pictureList().setTicked(list, 4, true));

        // Removes the row at place 1 in this order; the others keep their order.
        QVERIFY(db.pictureList().removeAt(list, 1));
        QCOMPARE(db.pictureCount(), 3);
        QStringList left = order;
        left.removeAt(1);
        QCOMPARE(namesOf(db.pictureList().rows(list, 0, 10)), left);
        // Each remaining row must still be paired with its own link- row, so removeAt took the
        // matching link row.
        const QList<QPair<PictureRow, QString>> pairs = picturesWithLinksOf(db);
        QCOMPARE(pairs.size(), 3);
        for (const auto &[row, link] : pairs)
            QCOMPARE(link, QStringLiteral("link-") + row.OriginalName);
        QCOMPARE(SearchTables(db).linkRows().recordCount(), 3);
    }

    // Ticking by what a row holds: every row, the rows of one folder, or
    // clearing; rows the choice leaves alone keep their tick.
    void ticksByChoice()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        QVERIFY(addFourPictures(db));
        const auto tickedNames = [&db] {
            QStringList names;
            db.forEachPicture([&names](const PictureRow &row) {
                if (row.Checked == 1)
                    names << row.OriginalName;
            });
            return names;
        };
        // Returning nullopt leaves a row's tick as it is; here only the two size-20 rows, b and d,
        // get ticked.
        QVERIFY(db.setTicks([](const PictureRow &row) -> std::optional<bool> {
            if (row.Size == 20)
                return true;
            return std::nullopt;
        }));
        QCOMPARE(tickedNames(), (QStringList{"b.jpg", "d.jpg"}));
        QVERIFY(db.setTicks([](const PictureRow &row) -> std::optional<bool> {
            if (row.OriginalName == u"d.jpg")
                return false;
            if (row.OriginalName == u"c.jpg")
                return true;
            return std::nullopt;
        }));
        // d cleared, c ticked, b kept: saving order puts c before b.
        QCOMPARE(tickedNames(), (QStringList{"c.jpg", "b.jpg"}));
        QVERIFY(db.hasTickedPicture());
        QVERIFY(db.setTicks([](const PictureRow &) { return std::optional<bool>(false); }));
        QVERIFY(tickedNames().isEmpty());
        QVERIFY(!db.hasTickedPicture());
        // After close, setTicks fails instead of changing anything.
        db.close();
        QVERIFY(!db.setTicks([](const PictureRow &) { return std::optional<bool>(true); }));
    }

    // A big-picture pass starts from its own queues alone: what the search
    // queued, visited, had running or did not save goes; its pictures stay.
    void queuesReplacedForThePass()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        QVERIFY(addFourPictures(db));
        // Fills everything the pass must discard: a queued page and picture, a visited page, a
        // running record and a failure.
        QVERIFY(db.queuePage(QStringLiteral("http://h/old.html"), QStringLiteral("o"), 3));
        QVERIFY(db.queuePicture(QStringLiteral("http://h/old.jpg"), QStringLiteral("o")));
        QVERIFY(db.visitPage(QStringLiteral("http://h/seen.html")));
        QVERIFY(db.rememberRunning(QStringLiteral("http://h/busy.jpg"), QStringLiteral("o"), 0, false));
        db.recordFailure(QStringLiteral("http://h/bad.jpg"), QStringLiteral("404"), false);

        // Two picture addresses and one page at level 1 become the whole queue.
        QVERIFY(db.replaceQueues({{QStringLiteral("http://h/big1.jpg"), QStringLiteral("p1")},
                                  {QStringLiteral("http://h/big2.jpg"), QStringLiteral("p2")}},
                                 {{QStringLiteral("http://h/show.html"), QStringLiteral("s"), 1}}));
        QCOMPARE(db.pagesPending(), 1);
        QCOMPARE(db.picturesPending(), 2);
        QVERIFY(!db.hasVisitedPages());
        QVERIFY(!db.isVisitedUrl(QStringLiteral("http://h/seen.html")));
        QVERIFY(db.failures().isEmpty());
        // requeueRunning finds nothing to put back, so busy.jpg's record is gone.
        QCOMPARE(db.requeueRunning(), 0);
        // The four picture rows and their link rows stay.
        QCOMPARE(db.pictureCount(), 4);
        QVERIFY(db.hasLinkRows());

        SearchDatabase::Taken taken;
        // true takes from the page queue.
        QVERIFY(db.takeFirst(true, {}, &taken));
        QCOMPARE(taken.url, QStringLiteral("http://h/show.html"));
        QCOMPARE(taken.text, QStringLiteral("s"));
        QCOMPARE(taken.level, 1);
        QStringList queued;
        db.forEachQueuedUrl([&queued](const QString &url) { queued << url; });
        // The picture queue holds the two new addresses in the order given, and old.jpg is gone.
        QCOMPARE(queued, (QStringList{"http://h/big1.jpg", "http://h/big2.jpg"}));
    }

    // Operations grouped by a transaction reach the file together, when it
    // commits or goes; another connection sees none of them before.
    void transactionGroupsOperations()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.dat"));
        SearchDatabase db;
        QVERIFY(db.create(path));
        SearchDatabase other;
        QVERIFY(other.open(path));
        {
            // An outer transaction on db, while other is a second connection to the same file.
            SearchTransaction transaction(db);
            QVERIFY(db.queuePicture(QStringLiteral("http://h/1.jpg"), QStringLiteral("x")));
            {
                SearchTransaction inner(db);
                QVERIFY(db.queuePage(QStringLiteral("http://h/2.html"), QStringLiteral("x"), 1));
                // Committing the inner one publishes nothing while the outer one is open.
                QVERIFY(inner.commit());
            }
            QCOMPARE(other.picturesPending() + other.pagesPending(), 0);
            QVERIFY(transaction.commit());
            // A second commit also succeeds.
            QVERIFY(transaction.commit());
            QCOMPARE(other.picturesPending() + other.pagesPending(), 2);
        }
        {
            SearchTransaction transaction(db);
            QVERIFY(db.visitPage(QStringLiteral("http://h/3.html")));
            // Inside the uncommitted block, other sees no visit.
            QVERIFY(!other.hasVisitedPages());
        }
        // The block ended without a commit, and the visit still reached the file.
        QVERIFY(other.hasVisitedPages());
    }
};

QTEST_GUILESS_MAIN(TestSearchDatabase)
#include "tst_searchdatabase.moc"
