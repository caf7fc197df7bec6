/*
 * Checks how Settings reads, holds and writes its values through SettingsStore, each case starting
 * from a fresh TestEnv. Most cases seed a store through loadWith, run the two loaders a start
 * runs, and then look at the loaded members or at what the store holds afterwards. Round-trip
 * cases change members, call one of the save methods on a store of their own, and load again to
 * see what survived. The last cases walk SettingTable, whose rows tie each stored key to a member
 * of Settings, its range and whether a search keeps it.
 */
#include "platform/settingsstore.h"
#include "settings/settings.h"
#include "settings/settingtable.h"
#include "settings/textrules.h"
#include "support/testenv.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <sys/stat.h>

namespace {

// Working folder passed to loadSearchSettings; the expected pictures root is this path plus
// "/Pictures", whatever the store holds.
const QString kWork = QStringLiteral("/w/Brelmark/Snapdredge");

// Loads both groups from a store that holds exactly `values`.
Settings loadWith(const QList<QPair<QString, QString>> &values)
{
    {
        // The writing store lives only in this inner scope, so it is gone before the reading store
        // below is opened; with an empty list nothing is seeded and the loaders see a first start.
        SettingsStore store;
        for (const auto &v : values)
            store.setValue(v.first, v.second);
    }
    Settings s;
    SettingsStore store;
    // Search settings load first, then window settings, the order every case here uses; the
    // loaders also write missing defaults back to the store, which firstStartWritesEveryDefault
    // checks.
    s.loadSearchSettings(store, kWork);
    s.loadWindowSettings(store);
    return s;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function and each data row, and cleanup after it, so
    // every case gets its own TestEnv and starts from an empty store.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void firstStartWritesEveryDefault()
    {
        // An empty store is a first start: the members take their defaults, here six threads, the
        // pictures root under the working folder, and login and proxy off.
        Settings s = loadWith({});
        QCOMPARE(s.subdirectory, QStringLiteral("mypic"));
        QCOMPARE(s.thread_num, 6);
        QCOMPARE(s.picturesRoot, kWork + QStringLiteral("/Pictures"));
        QVERIFY(!s.login && !s.proxy);

        SettingsStore store;
        // Every key a first start must write with a non-empty value; the three keys checked after
        // the loop stay empty in the store even though subdirectory loads as "mypic".
        const QStringList written = {"root_directory",
                                     "save_mode",
                                     "max_level",
                                     "thread_num",
                                     "size",
                                     "size1",
                                     "width",
                                     "height",
                                     "url_number",
                                     "timeout",
                                     "gif",
                                     "jpg",
                                     "more",
                                     "urllink",
                                     "selecttext",
                                     "extendedlevel",
                                     "renderpages",
                                     "ispicfirst",
                                     "ismultithreaddb",
                                     "urlhisnum",
                                     "searchhisnum",
                                     "sitehisnum",
                                     "clearallafterexit",
                                     "isdeletethumb",
                                     "isdeletepic",
                                     "isshowoption",
                                     "notifications",
                                     "ttop",
                                     "tleft",
                                     "theight",
                                     "twidth",
                                     "ltop",
                                     "lleft",
                                     "lheight",
                                     "lwidth",
                                     "ptop",
                                     "pleft",
                                     "pheight",
                                     "pwidth",
                                     "bwindow",
                                     "tw",
                                     "th",
                                     "a1",
                                     "a2",
                                     "a3",
                                     "sharethumbnails",
                                     "agent",
                                     "searchservice"};
        for (const QString &name : written)
            QVERIFY2(!store.value(name).isEmpty(), qPrintable(name));
        for (const char *name : {"includestext", "notincludestext", "subdirectory"})
            QVERIFY2(store.value(QString::fromLatin1(name)).isEmpty(), name);
        // Read back through plainFromStorage, the default packed value splits on "|" into eleven
        // fields; the first and fourth are the login and proxy flags, both "0".
        QCOMPARE(plainFromStorage(store.value(QStringLiteral("more"))), QStringLiteral("0|||0|||||0|0|"));
        QCOMPARE(store.value(QStringLiteral("root_directory")), kWork + QStringLiteral("/Pictures"));
        QCOMPARE(store.value(QStringLiteral("thread_num")), QStringLiteral("6"));

        // After a first start the settings file must exist with no read permission for group or
        // others, since the packed login and proxy details are kept in it.
        QFile file(m_env->settingsFile());
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // Each row seeds one raw value under name and names the loaded member whose value is compared.
    void readingRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        // Zero, text, one and negative all read as 2, the lowest thread count, not as the
        // first-start default of 6.
        QTest::newRow("thread_num 0") << "thread_num"
                                      << "0"
                                      << "thread_num" << 2;
        QTest::newRow("thread_num text") << "thread_num"
                                         << "abc"
                                         << "thread_num" << 2;
        QTest::newRow("thread_num 1") << "thread_num"
                                      << "1"
                                      << "thread_num" << 2;
        QTest::newRow("thread_num negative") << "thread_num"
                                             << "-3"
                                             << "thread_num" << 2;
        // Above the range 12 reads as 8, while 5 inside the range is kept as stored.
        QTest::newRow("thread_num 12") << "thread_num"
                                       << "12"
                                       << "thread_num" << 8;
        QTest::newRow("thread_num 5") << "thread_num"
                                      << "5"
                                      << "thread_num" << 5;
        // Unreadable text for max_level reads as 0.
        QTest::newRow("max_level text") << "max_level"
                                        << "x"
                                        << "max_level" << 0;
        QTest::newRow("save_mode 0") << "save_mode"
                                     << "0"
                                     << "save_mode" << 0;
        // save_mode and the flag rows that follow read any text other than "0" as on.
        QTest::newRow("save_mode other") << "save_mode"
                                         << "yes"
                                         << "save_mode" << 1;
        QTest::newRow("ispicfirst 0") << "ispicfirst"
                                      << "0"
                                      << "ispicfirst" << 0;
        QTest::newRow("ispicfirst other") << "ispicfirst"
                                          << "x"
                                          << "ispicfirst" << 1;
        QTest::newRow("notifications 0") << "notifications"
                                         << "0"
                                         << "notifications" << 0;
        QTest::newRow("notifications other") << "notifications"
                                             << "no"
                                             << "notifications" << 1;
        // gif works the other way round: only "1" turns it on, so "yes" reads as off.
        QTest::newRow("gif only 1 is on") << "gif"
                                          << "yes"
                                          << "gif" << 0;
        // Window geometry may be negative: -20 is read as stored.
        QTest::newRow("ttop negative") << "ttop"
                                       << "-20"
                                       << "ttop" << -20;
        QTest::newRow("sharethumbnails 0") << "sharethumbnails"
                                           << "0"
                                           << "sharethumbnails" << 0;
        QTest::newRow("sharethumbnails other") << "sharethumbnails"
                                               << "no"
                                               << "sharethumbnails" << 1;
        QTest::newRow("a3") << "a3"
                            << "50"
                            << "a3" << 50;
        // searchhisnum: 0 and text read as 10, 100 reads as 30, and 25 is kept.
        QTest::newRow("searchhisnum 0") << "searchhisnum"
                                        << "0"
                                        << "searchhisnum" << 10;
        QTest::newRow("searchhisnum text") << "searchhisnum"
                                           << "many"
                                           << "searchhisnum" << 10;
        QTest::newRow("searchhisnum 100") << "searchhisnum"
                                          << "100"
                                          << "searchhisnum" << 30;
        QTest::newRow("searchhisnum 25") << "searchhisnum"
                                         << "25"
                                         << "searchhisnum" << 25;
        // urlhisnum tops out at 30 and sitehisnum at 10; values below their floor, 0 or -1 here,
        // read as 6.
        QTest::newRow("urlhisnum 0") << "urlhisnum"
                                     << "0"
                                     << "urlhisnum" << 6;
        QTest::newRow("urlhisnum 31") << "urlhisnum"
                                      << "31"
                                      << "urlhisnum" << 30;
        QTest::newRow("sitehisnum -1") << "sitehisnum"
                                       << "-1"
                                       << "sitehisnum" << 6;
        QTest::newRow("sitehisnum 11") << "sitehisnum"
                                       << "11"
                                       << "sitehisnum" << 10;
    }
    void readingRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, value);
        const Settings s = loadWith({{name, stored}});
        // Only the members the rows name are listed; QHash::value gives 0 for a missing field, so
        // a row that names a new member needs it added here.
        const QHash<QString, int> fields = {{QStringLiteral("thread_num"), s.thread_num},
                                            {QStringLiteral("max_level"), s.max_level},
                                            {QStringLiteral("save_mode"), s.save_mode},
                                            {QStringLiteral("ispicfirst"), s.ispicfirst},
                                            {QStringLiteral("notifications"), s.notifications},
                                            {QStringLiteral("gif"), s.gif},
                                            {QStringLiteral("ttop"), s.ttop},
                                            {QStringLiteral("a3"), s.a3},
                                            {QStringLiteral("sharethumbnails"), s.sharethumbnails},
                                            {QStringLiteral("searchhisnum"), s.searchhisnum},
                                            {QStringLiteral("urlhisnum"), s.urlhisnum},
                                            {QStringLiteral("sitehisnum"), s.sitehisnum}};
        QCOMPARE(fields.value(field), value);
    }

    void geometryZeroIsRewritten()
    {
        // A zero for ltop is still "0" in the store after a start, so zero geometry stays zero and
        // is not swapped for a default.
        loadWith({{QStringLiteral("ltop"), QStringLiteral("0")}});
        SettingsStore store;
        QCOMPARE(store.value(QStringLiteral("ltop")), QStringLiteral("0"));
    }

    void picturesRootIgnoresStoredRoot()
    {
        // The pictures root comes from the working folder alone; a stored root_directory such as
        // "/elsewhere" does not move it.
        const Settings s = loadWith({{QStringLiteral("root_directory"), QStringLiteral("/elsewhere")}});
        QCOMPARE(s.picturesRoot, kWork + QStringLiteral("/Pictures"));
    }

    // The picture search service is the user's choice and outlives the start.
    void searchServiceRoundTrip()
    {
        Settings s = loadWith({});
        // On a first start both the member and the store hold the default search service.
        QCOMPARE(s.searchservice, Settings::defaultSearchService());
        {
            SettingsStore store;
            QCOMPARE(store.value(QStringLiteral("searchservice")), Settings::defaultSearchService());
        }
        s.searchservice = QStringLiteral("https://pictures.example.net/find?q=");
        {
            SettingsStore store;
            // saveWindowSettingsFromOptions stores searchservice; the loadWith({}) below seeds
            // nothing, so the value it reads comes only from this write.
            s.saveWindowSettingsFromOptions(store);
        }
        QCOMPARE(loadWith({}).searchservice, QStringLiteral("https://pictures.example.net/find?q="));
    }

    void moreRoundTripAndSplit()
    {
        Settings s = loadWith({});
        // Every packed field gets a non-default value so that each one can be seen to survive the
        // round trip.
        s.login = true;
        s.loginUser = QStringLiteral("ann");
        s.loginPassword = QStringLiteral("secret");
        s.proxy = true;
        s.proxyAddress = QStringLiteral("proxy.local");
        s.proxyPort = QStringLiteral("8080");
        s.reservedNumber = 7;
        {
            SettingsStore store;
            s.saveSearchSettings(store);
            // The stored packed value must not contain the password as plain text, yet the load
            // below gets it back.
            QVERIFY(!store.value(QStringLiteral("more")).contains(QStringLiteral("secret")));
        }
        Settings back = loadWith({});
        QCOMPARE(back.moreText(), s.moreText());
        QCOMPARE(back.loginPassword, QStringLiteral("secret"));
        QCOMPARE(back.reservedNumber, 7);

        // A "|" inside the user name splits it at the next start.
        s.loginUser = QStringLiteral("a|b");
        {
            SettingsStore store;
            s.saveSearchSettings(store);
        }
        // Fields are split on "|" with no escaping: user "a|b" becomes user "a" and password "b",
        // and every later field shifts by one, so the password lands in the proxy flag and the old
        // proxy flag "1" in the proxy address.
        back = loadWith({});
        QCOMPARE(back.loginUser, QStringLiteral("a"));
        QCOMPARE(back.loginPassword, QStringLiteral("b"));
        QVERIFY(back.proxy); // "secret" is now the proxy flag: not "0", so on
        QCOMPARE(back.proxyAddress, QStringLiteral("1"));
    }

    void shortMoreReadsMissingFieldsAsEmpty()
    {
        // The seeded packed value holds only three fields: "0", "u" and an empty one.
        const Settings s = loadWith({{QStringLiteral("more"), complementForStorage(QStringLiteral("0|u|"))}});
        QVERIFY(!s.login);
        QCOMPARE(s.loginUser, QStringLiteral("u"));
        QVERIFY(s.proxy); // an empty proxy flag reads as on
        // Missing trailing fields read as empty, which for reservedFlag and reservedNumber means
        // off and 0, unlike the proxy flag.
        QVERIFY(!s.reservedFlag);
        QCOMPARE(s.reservedNumber, 0);
    }

    void flagsRoundTrip()
    {
        Settings s = loadWith({});
        s.ispicfirst = false;
        s.ismultithreaddb = false;
        s.save_mode = 0;
        s.a1 = false;
        s.ttop = 33;
        {
            // Used together, the two full writers store both the search flags and the window
            // geometry.
            SettingsStore store;
            s.saveSearchSettings(store);
            s.saveWindowSettings(store);
        }
        const Settings back = loadWith({});
        QVERIFY(!back.ispicfirst);
        QVERIFY(!back.ismultithreaddb);
        QCOMPARE(back.save_mode, 0);
        QVERIFY(!back.a1);
        QCOMPARE(back.ttop, 33);
    }

    void narrowWritersLeaveTheirExceptions()
    {
        Settings s = loadWith({});
        s.ispicfirst = false;
        s.ttop = 99;
        s.bwindow = false;
        s.size = 5;
        s.tw = 120;
        {
            SettingsStore store;
            s.saveSearchSettingsFromOptions(store);
            s.saveWindowSettingsFromOptions(store);
        }
        // The FromOptions writers store only part of each group: ispicfirst, ttop and bwindow come
        // back with their first-start values true, 0 and true, while size and tw read back as set.
        const Settings back = loadWith({});
        QVERIFY(back.ispicfirst);
        QCOMPARE(back.ttop, 0);
        QVERIFY(back.bwindow);
        QCOMPARE(back.size, 5);
        QCOMPARE(back.tw, 120);
    }

    // A start that changes nothing leaves the file as it is, empty values
    // and all: it is not written again.
    void anUnchangedStartWritesNothing()
    {
        // Runs the same two loaders as loadWith without seeding anything, so the first call is a
        // first start and the second sees only what the first wrote.
        const auto load = [] {
            Settings s;
            SettingsStore store;
            s.loadSearchSettings(store, kWork);
            s.loadWindowSettings(store);
        };
        load();
        const QString file = m_env->settingsFile();
        QVERIFY(QFile::exists(file));
        // Returns the file's inode, or 0 when stat fails; a file replaced by a new one gets a new
        // inode, so an equal number shows the second start did not replace the file.
        const auto inode = [&file] {
            struct stat st;
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t before = inode();
        load();
        QCOMPARE(inode(), before);
    }

    // The table is the one place that says how a setting is stored and what
    // it may hold: its rows must agree with the members they name.
    void tableAgreesWithItsMembers()
    {
        // A default-constructed Settings holds the first-start values that each row's range is
        // checked against.
        const Settings defaults;
        QSet<QByteArray> keys;
        for (const SettingRow &row : SettingTable::rows()) {
            const QByteArray key(row.key);
            // Each key may appear in one row only.
            QVERIFY2(!keys.contains(key), row.key);
            keys.insert(key);
            // A Packed row points at no member, and every other row points at exactly one of
            // number, flag or text.
            QCOMPARE(int(row.number != nullptr) + int(row.flag != nullptr) + int(row.text != nullptr),
                     row.kind == SettingRow::Kind::Packed ? 0 : 1);
            // A row whose min differs from max has a range, so it must point at a number whose
            // default lies inside that range.
            if (row.min != row.max) {
                QVERIFY2(row.number, row.key);
                const int value = defaults.*row.number;
                QVERIFY2(value >= row.min && value <= row.max, row.key);
                // The command line may take more than Options offers, never less.
                QVERIFY2(row.commandLineMin <= row.min && row.commandLineMax >= row.max, row.key);
            }
            if (row.kind == SettingRow::Kind::Packed)
                continue;
            // Kept by a search exactly when the member is one of the fields a
            // search's record holds.
            Settings changed;
            // A fresh Settings with only this member changed: a number plus one, a flag flipped,
            // or text with an x added.
            if (row.number)
                changed.*row.number += 1;
            else if (row.flag)
                changed.*row.flag = !(changed.*row.flag);
            else
                changed.*row.text += u'x';
            // Only the SearchSettings parts are compared, so they differ exactly when the member
            // belongs to that base; the result must match the row's keptBySearch.
            const bool inRecord =
                static_cast<const SearchSettings &>(changed) != static_cast<const SearchSettings &>(defaults);
            QVERIFY2(inRecord == row.keptBySearch, row.key);
        }
    }

    // Out-of-range numbers from a hand-edited file are held to what Options
    // offers only where the row says so; the rest are read as they stand.
    void heldNumbers_data()
    {
        // Each row seeds one stored number and gives the value the member must read; the member is
        // reached through the table, so the key must have a numeric row.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("threads above") << "thread_num"
                                       << "40" << 8;
        QTest::newRow("url history below") << "urlhisnum"
                                           << "0" << 6;
        QTest::newRow("search history above") << "searchhisnum"
                                              << "99" << 30;
        QTest::newRow("site history below") << "sitehisnum"
                                            << "1" << 6;
        // renderpages is held to the range 0 to 2.
        QTest::newRow("run page scripts above") << "renderpages"
                                                << "3" << 2;
        QTest::newRow("run page scripts below") << "renderpages"
                                                << "-1" << 0;
        // timeout and size1 are read as stored, even at large values.
        QTest::newRow("time-out not held") << "timeout"
                                           << "5000" << 5000;
        QTest::newRow("maximum size not held") << "size1"
                                               << "50000" << 50000;
    }
    void heldNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, read);
        const Settings s = loadWith({{key, stored}});
        // find takes the key as Latin-1 text; a null row fails the check below before it is
        // dereferenced.
        const SettingRow *row = SettingTable::find(key.toLatin1().constData());
        QVERIFY(row && row->number);
        QCOMPARE(s.*row->number, read);
    }

private:
    // Set in init and reset in cleanup, so no environment outlives its case; settingsFile gives
    // the file the first-start checks look at.
    std::unique_ptr<TestEnv> m_env;
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
