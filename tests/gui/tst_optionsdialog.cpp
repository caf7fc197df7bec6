// The Options dialog driven as a user would: values read from a private
// settings file, edited, applied with "&Ok" or the "Max" label, or dropped
// with "&Cancel"; and the main window's start that asks it first.

#include "app/mainwindow.h"
#include "crawl/crawlengine.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "platform/renderenvironment.h"
#include "platform/settingsstore.h"
#include "settings/gui/optionsdialog.h"
#include "settings/gui/optionstable.h"
#include "settings/settings.h"
#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/gui/searchhistorywindow.h"
#include "store/historyfile.h"
#include "store/searchdatabase.h"
#include "store/searchinformation.h"
#include "support/testenv.h"
#include "support/testimages.h"
#include "support/urlrecorder.h"
#include "views/picturelistmodel.h"
#include "views/picturelistwindow.h"
#include "views/thumbnailloader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using Values = QList<QPair<QString, QString>>;

// A private settings file holding `stored`, loaded as at start, and a dialog
// on it, shown but not modal so the test can drive it.
struct Fixture
{
    // Each fixture builds its own environment, so the settings file and working folder belong to
    // this test alone.
    TestEnv env;
    // The in-memory settings the dialog edits; tests compare it against the file to tell what OK
    // wrote and what only changed in memory.
    Settings settings;
    // Held by the fixture so a test can reopen the dialog; assigning a new one destroys the
    // previous dialog.
    std::unique_ptr<OptionsDialog> dialog;

    // With no values given, every key keeps whatever the loaders supply when the file lacks it.
    explicit Fixture(const Values &stored = {})
    {
        {
            // The inner scope ends the writing store before a new store reads the values back, as
            // a later start of the program would.
            SettingsStore store;
            for (const auto &[name, value] : stored)
                store.setValue(name, value);
        }
        SettingsStore store;
        // Both loaders run, because the dialog shows search and window settings together and OK
        // writes both.
        settings.loadSearchSettings(store, env.workingFolder());
        settings.loadWindowSettings(store);
    }
    OptionsDialog *open()
    {
        // The dialog gets the working folder as well as the settings, matching the folder passed
        // to loadSearchSettings.
        dialog = std::make_unique<OptionsDialog>(settings, env.workingFolder());
        // show() rather than exec(), so the call returns and the test can click and type into the
        // open dialog.
        dialog->show();
        return dialog.get();
    }
    // Looks a widget up by object name, so tests reach controls without accessors on the dialog.
    template <typename T> T *get(const char *name) const
    {
        T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        // qFatal stops the whole run, so a renamed control shows up at once instead of as a null
        // dereference later.
        if (!widget)
            qFatal("no %s in the dialog", name);
        return widget;
    }
    // Button1 is the "&Ok" button (the keyboard test checks its Alt+O shortcut) and Button2 is
    // "&Cancel".
    void ok() const { get<QPushButton>("Button1")->click(); }
    void cancel() const { get<QPushButton>("Button2")->click(); }
    // A fresh store each call, so the result is what reached the file and not what the fixture's
    // settings hold.
    static QString stored(const QString &name) { return SettingsStore().value(name); }
    // A second Settings loaded the same way as the constructor, so a test can check that memory
    // and file agree after OK.
    Settings reloaded() const
    {
        Settings fresh;
        SettingsStore store;
        fresh.loadSearchSettings(store, env.workingFolder());
        fresh.loadWindowSettings(store);
        return fresh;
    }
    // Raw bytes of the settings file, or empty when it cannot be opened; comparing two snapshots
    // proves a path wrote nothing.
    QByteArray file() const
    {
        QFile f(env.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// Each private slot is run by QTest as one test, with init() before every one and the *_data slots
// supplying rows for the slot of the same name.
class TestOptionsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No renderer can be loaded here, whatever is beside the test.
    void initTestCase() { qputenv("SNAPDREDGE_RENDER_MODULE", "/nonexistent/libsnapdredge-render.so"); }
    // okAnswer is static, so it is reset to 0 before each test and one test's OK cannot leak into
    // the next test's checks.
    void init() { OptionsDialog::setOkAnswer(0); }

    void window();
    void okStoresEveryValueShown();
    void okUsesTheNarrowerWriters();
    void unfinishedSpinBoxGivesMinimum();
    void pictureTypes_data();
    void pictureTypes();
    void subdirectory_data();
    void subdirectory();
    void blankLoginKeepsStoredNames();
    void loginAndProxyTyped();
    void cancelChangesNothing();
    void answers();
    void maxLabelStoresAndStaysOpen();
    void pageRemembered();
    void preview_data();
    void preview();
    void enabling();
    void rootDirectoryRefused();
    void barRefused_data();
    void barRefused();
    void port_data();
    void port();
    void agentList();
    void runPageScripts_data();
    void runPageScripts();
    void notificationsOnSystemPage();
    void buttonsSetValues();
    void helpOpensSubdirectoryPage();
    void keyboard();
    void startAsksFirst();
    void menuAndToolButtonOpenIt();
    void shareThumbnailsReachesTheGrid();
    void okRepagesTheOpenSearch();
};

// The dialog's frame: title, object name, close button only, fixed size, and placement centred on
// its screen.
void TestOptionsDialog::window()
{
    Fixture f;
    OptionsDialog *dialog = f.open();
    QCOMPARE(dialog->windowTitle(), u"Options");
    QCOMPARE(dialog->objectName(), u"TForm4");
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(dialog->width() >= 387 && dialog->height() >= 436);
    // Compares centres instead of positions so window-manager decorations do not matter; up to 19
    // pixels of Manhattan distance are allowed.
    const QPoint offset = dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center();
    QVERIFY2(offset.manhattanLength() < 20,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestOptionsDialog::okStoresEveryValueShown()
{
    // Every stored value is outside its control's range, so opening pulls each into range and OK
    // stores what was shown: 0 becomes 1, 100 becomes 200, 1000 becomes 500, 99 becomes 30.
    Fixture f(Values{{"max_level", "0"},
                     {"size1", "100"},
                     {"timeout", "5"},
                     {"a3", "1000"},
                     {"tw", "20"},
                     {"urlhisnum", "2"},
                     {"searchhisnum", "99"},
                     {"save_mode", "0"},
                     {"urllink", "0"}});
    f.open();
    f.ok();
    // OK alone, with no edits, still counts as an accepted dialog.
    QCOMPARE(OptionsDialog::okAnswer(), 1);
    QCOMPARE(Fixture::stored("max_level"), u"1");
    QCOMPARE(Fixture::stored("size1"), u"200");
    QCOMPARE(Fixture::stored("timeout"), u"10");
    QCOMPARE(Fixture::stored("a3"), u"500");
    QCOMPARE(Fixture::stored("tw"), u"40");
    QCOMPARE(Fixture::stored("urlhisnum"), u"6");
    QCOMPARE(Fixture::stored("searchhisnum"), u"30");
    QCOMPARE(Fixture::stored("save_mode"), u"0");
    QCOMPARE(Fixture::stored("urllink"), u"0");
    // What is in memory is what was stored.
    const Settings back = f.reloaded();
    // The base SearchSettings part is compared with its own operator==; the window-side fields are
    // then checked one by one.
    QVERIFY(static_cast<const SearchSettings &>(back) == static_cast<const SearchSettings &>(f.settings));
    QCOMPARE(back.urlhisnum, f.settings.urlhisnum);
    QCOMPARE(back.searchhisnum, f.settings.searchhisnum);
    QCOMPARE(back.sitehisnum, f.settings.sitehisnum);
    QCOMPARE(back.tw, f.settings.tw);
    QCOMPARE(back.th, f.settings.th);
    QCOMPARE(back.a2, f.settings.a2);
    QCOMPARE(back.a3, f.settings.a3);
    QCOMPARE(back.isshowoption, f.settings.isshowoption);
    QCOMPARE(back.clearallafterexit, f.settings.clearallafterexit);
    QCOMPARE(back.isdeletethumb, f.settings.isdeletethumb);
    QCOMPARE(back.isdeletepic, f.settings.isdeletepic);
    // Neither key was stored, so these two values come from the loaders and survive the round trip
    // through OK.
    QCOMPARE(f.settings.subdirectory, u"mypic");
    QCOMPARE(f.settings.urlIncludeText, QString());
}

void TestOptionsDialog::okUsesTheNarrowerWriters()
{
    // The file holds one value for each key, and memory is then made to disagree with it before
    // the dialog opens.
    Fixture f(Values{{"ispicfirst", "1"}, {"ismultithreaddb", "1"}, {"ttop", "0"}, {"bwindow", "1"}});
    f.settings.ttop = 55;
    f.settings.bwindow = false;
    f.open();
    // Unticking these two changes memory but, per the checks below, not the file, so OK's writers
    // leave these four keys alone.
    f.get<QCheckBox>("CheckBox13")->setChecked(false);
    f.get<QCheckBox>("CheckBox14")->setChecked(false);
    f.ok();
    QCOMPARE(f.settings.ispicfirst, false);
    QCOMPARE(f.settings.ismultithreaddb, false);
    QCOMPARE(Fixture::stored("ispicfirst"), u"1");
    QCOMPARE(Fixture::stored("ismultithreaddb"), u"1");
    // ttop and bwindow keep their file values even though memory held 55 and false when OK was
    // pressed.
    QCOMPARE(Fixture::stored("ttop"), u"0");
    QCOMPARE(Fixture::stored("bwindow"), u"1");
}

void TestOptionsDialog::unfinishedSpinBoxGivesMinimum()
{
    // Both stored values are valid, so the minimums seen after OK come from the cleared text and
    // not from clamping.
    Fixture f(Values{{"size1", "5000"}, {"max_level", "4"}});
    f.open();
    for (const char *name : {"SpinEdit6", "SpinEdit2"}) {
        auto *spin = f.get<QSpinBox>(name);
        // A spin box keeps its text in an inner QLineEdit, so the key press goes there to leave
        // the field empty.
        auto *edit = spin->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(spin->text().isEmpty());
    }
    f.ok();
    // An empty spin box stores its minimum on OK: 200 for SpinEdit6 and 1 for SpinEdit2, not the
    // 5000 and 4 it held before.
    QCOMPARE(Fixture::stored("size1"), u"200");
    QCOMPARE(Fixture::stored("max_level"), u"1");
}

void TestOptionsDialog::pictureTypes_data()
{
    // Stored jpg and gif values, the check boxes clicked in order, and the states expected
    // afterwards.
    QTest::addColumn<bool>("jpg");
    QTest::addColumn<bool>("gif");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("jpegAfter");
    QTest::addColumn<bool>("gifAfter");
    // Both on: unticking Jpeg leaves Gif the only one, so the Gif click that follows is refused
    // and Gif stays ticked.
    QTest::newRow("Jpeg then Gif") << true << true << QStringList{"CheckBox1", "CheckBox2"} << false << true;
    // The reverse order: Gif goes off, and then Jpeg cannot be cleared.
    QTest::newRow("Gif then Jpeg") << true << true << QStringList{"CheckBox2", "CheckBox1"} << true << false;
    // Both stored off; after CheckBox15 is clicked Gif is expected ticked, so the dialog does not
    // leave both unticked.
    QTest::newRow("Png with Jpeg off") << false << false << QStringList{"CheckBox15"} << false << true;
    QTest::newRow("Png with Jpeg on") << true << false << QStringList{"CheckBox15"} << true << false;
    // Jpeg as the only one ticked cannot be cleared.
    QTest::newRow("Jpeg alone") << true << false << QStringList{"CheckBox1"} << true << false;
    // Turning Gif back on is always allowed.
    QTest::newRow("Gif back on") << true << false << QStringList{"CheckBox2"} << true << true;
}

void TestOptionsDialog::pictureTypes()
{
    QFETCH(bool, jpg);
    QFETCH(bool, gif);
    QFETCH(QStringList, clicks);
    QFETCH(bool, jpegAfter);
    QFETCH(bool, gifAfter);
    Fixture f(Values{{"jpg", jpg ? "1" : "0"}, {"gif", gif ? "1" : "0"}});
    f.open();
    for (const QString &name : clicks)
        f.get<QCheckBox>(name.toLatin1().constData())->click();
    QCOMPARE(f.get<QCheckBox>("CheckBox1")->isChecked(), jpegAfter);
    QCOMPARE(f.get<QCheckBox>("CheckBox2")->isChecked(), gifAfter);
    f.ok();
    QCOMPARE(f.settings.jpg, jpegAfter);
    QCOMPARE(f.settings.gif, gifAfter);
    // png is expected on after OK in every row, whatever was clicked.
    QVERIFY(f.settings.png);
}

void TestOptionsDialog::subdirectory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The typed name is stored unchanged, leading and trailing blanks included.
    QTest::newRow("plain") << "holiday"
                           << "holiday";
    QTest::newRow("blanks kept") << " x "
                                 << " x ";
    // A colon, an empty name, blanks only, or any of the characters below gives "mypic", not the
    // previous "before".
    QTest::newRow("colon") << "a:b"
                           << "mypic";
    QTest::newRow("empty") << ""
                           << "mypic";
    QTest::newRow("blanks only") << "   "
                                 << "mypic";
    // One row per refused character, each written between "a" and "b", for example "a*b".
    for (const char *c : {"\"", "*", "/", "<", ">", "?", "\\", "|"})
        QTest::addRow("refused %s", c) << QStringLiteral("a%1b").arg(QLatin1String(c)) << "mypic";
}

void TestOptionsDialog::subdirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f(Values{{"subdirectory", "before"}});
    f.open();
    QCOMPARE(f.get<QLineEdit>("Edit9")->text(), u"before");
    f.get<QLineEdit>("Edit9")->setText(typed);
    f.ok();
    // A refused name does not hold the dialog open: OK closes it and stores the replacement.
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.settings.subdirectory, stored);
    QCOMPARE(Fixture::stored("subdirectory"), stored);
}

void TestOptionsDialog::blankLoginKeepsStoredNames()
{
    Fixture f;
    // Login data is set in memory and saved with the search writer, so the dialog opens on values
    // that are also in the file.
    f.settings.login = true;
    f.settings.loginUser = QStringLiteral("bob");
    f.settings.loginPassword = QStringLiteral("secret");
    {
        SettingsStore store;
        f.settings.saveSearchSettings(store);
    }
    f.open();
    QCOMPARE(f.get<QLineEdit>("Edit2")->text(), u"bob");
    // The password box masks its text.
    QCOMPARE(f.get<QLineEdit>("MaskEdit1")->echoMode(), QLineEdit::Password);
    // A user name of blanks turns login off but keeps the stored name and password, in memory and
    // in the file.
    f.get<QLineEdit>("Edit2")->setText(QStringLiteral("  "));
    f.get<QLineEdit>("MaskEdit1")->setText(QStringLiteral(" "));
    f.ok();
    QCOMPARE(f.settings.login, false);
    QCOMPARE(f.settings.loginUser, u"bob");
    QCOMPARE(f.settings.loginPassword, u"secret");
    const Settings back = f.reloaded();
    QCOMPARE(back.login, false);
    QCOMPARE(back.loginUser, u"bob");
    QCOMPARE(back.loginPassword, u"secret");
}

void TestOptionsDialog::loginAndProxyTyped()
{
    Fixture f;
    f.open();
    // A name that is not all blanks is stored with its blanks, and an empty password is accepted.
    f.get<QLineEdit>("Edit2")->setText(QStringLiteral(" ann "));
    f.get<QLineEdit>("MaskEdit1")->setText(QString());
    // CheckBox3 turns the proxy on, which also enables the proxy boxes, as the enabling test
    // shows.
    f.get<QCheckBox>("CheckBox3")->setChecked(true);
    f.get<QLineEdit>("Edit4")->setText(QStringLiteral("proxy.test"));
    f.get<QLineEdit>("Edit5")->setText(QStringLiteral("8080"));
    f.get<QLineEdit>("Edit6")->setText(QStringLiteral("pu"));
    f.get<QLineEdit>("MaskEdit2")->setText(QStringLiteral("pp"));
    f.ok();
    const Settings back = f.reloaded();
    QCOMPARE(back.login, true);
    QCOMPARE(back.loginUser, u" ann ");
    QCOMPARE(back.loginPassword, QString());
    QCOMPARE(back.proxy, true);
    QCOMPARE(back.proxyAddress, u"proxy.test");
    QCOMPARE(back.proxyPort, u"8080");
    QCOMPARE(back.proxyUser, u"pu");
    QCOMPARE(back.proxyPassword, u"pp");
}

void TestOptionsDialog::cancelChangesNothing()
{
    Fixture f(Values{{"max_level", "3"}});
    // A full copy taken before the dialog opens, together with the file's bytes, so Cancel can be
    // shown to change neither.
    const Settings before = f.settings;
    const QByteArray file = f.file();
    f.open();
    // One edit of each widget kind, across several pages, so Cancel is checked against every kind.
    f.get<QSpinBox>("SpinEdit2")->setValue(7);
    f.get<QLineEdit>("Edit9")->setText(QStringLiteral("other"));
    f.get<QCheckBox>("CheckBox6")->setChecked(true);
    f.get<QSlider>("TrackBar1")->setValue(150);
    f.get<QComboBox>("ComboBox1")->setEditText(QStringLiteral("Netscape 2.0"));
    f.cancel();
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(OptionsDialog::okAnswer(), 0);
    QVERIFY(static_cast<const SearchSettings &>(f.settings) == static_cast<const SearchSettings &>(before));
    QCOMPARE(f.settings.isshowoption, before.isshowoption);
    QCOMPARE(f.settings.tw, before.tw);
    // Byte equality means Cancel did not write the file at all, not merely that it wrote the same
    // values back.
    QCOMPARE(f.file(), file);
}

void TestOptionsDialog::answers()
{
    Fixture f;
    // The title-bar button leaves the answer as it was.
    OptionsDialog::setOkAnswer(1);
    f.open()->close();
    QCOMPARE(OptionsDialog::okAnswer(), 1);
    // Esc is Cancel.
    f.open();
    // Escape goes to the dialog, which treats it as Cancel: hidden, answer 0.
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(OptionsDialog::okAnswer(), 0);
}

void TestOptionsDialog::maxLabelStoresAndStaysOpen()
{
    Fixture f;
    f.open();
    // Changed in memory while the dialog is open, before the label is clicked.
    f.settings.optionsPage = 1;
    f.get<QSpinBox>("SpinEdit2")->setValue(5);
    // The label beside Size Max, not its unit.
    QLabel *max = nullptr;
    // The label is found through its buddy, since a nearby label shows the unit and must not be
    // clicked instead.
    const QList<QLabel *> labels = f.get<QSpinBox>("SpinEdit6")->parentWidget()->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->buddy() == f.get<QSpinBox>("SpinEdit6"))
            max = label;
    QVERIFY(max);
    QCOMPARE(max->text(), u"Max");
    // Clicking Max applies like OK, storing max_level 5 and setting the answer to 1, yet the
    // dialog stays open.
    QTest::mouseClick(max, Qt::LeftButton);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(OptionsDialog::okAnswer(), 1);
    QCOMPARE(Fixture::stored("max_level"), u"5");
    f.get<QSpinBox>("SpinEdit2")->setValue(8);
    // The later Cancel drops the 8 and sets the answer to 0, while the 5 already applied remains
    // in file and memory.
    f.cancel();
    QCOMPARE(OptionsDialog::okAnswer(), 0);
    QCOMPARE(Fixture::stored("max_level"), u"5");
    QCOMPARE(f.settings.max_level, 5);
}

void TestOptionsDialog::pageRemembered()
{
    Fixture f;
    auto *pages = f.open()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // Eight pages, in the order below; the starred captions mark the System, Thumbnails and
    // Advanced pages.
    QCOMPARE(pages->count(), 8);
    const QStringList captions{"Directory/Picture Names",
                               "Search",
                               "Connection",
                               "Log in",
                               "Contents",
                               "*System*",
                               "*Thumbnails*",
                               "*Advanced*"};
    for (int i = 0; i < pages->count(); ++i)
        QCOMPARE(pages->tabText(i), captions.at(i));
    // With nothing stored, the dialog opens on the Search page, index 1.
    QCOMPARE(pages->tabText(pages->currentIndex()), u"Search");
    pages->setCurrentIndex(6);
    // Even Cancel records the page shown, and it records it in the settings.
    f.cancel();
    // The old dialog is destroyed so the one opened next starts over from optionsPage.
    f.dialog.reset();
    QCOMPARE(f.settings.optionsPage, 6);
    pages = f.open()->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->tabText(pages->currentIndex()), u"*Thumbnails*");
}

void TestOptionsDialog::preview_data()
{
    // Stored thumbnail width and height, an optional slider value, the expected preview size, and
    // the group box title.
    QTest::addColumn<int>("tw");
    QTest::addColumn<int>("th");
    QTest::addColumn<int>("movedTo"); // 0: no slider move
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("caption");
    // For 40 x 40 the preview is 81 by 73, placed at ((201-81)/2, (153-73)/2) = (60, 40) inside
    // Panel1.
    QTest::newRow("40 x 40") << 40 << 40 << 0 << QSize(81, 73) << " Thumbnail Size:40*40";
    // The same 170 x 170 gives different sizes when loaded at creation and when reached by moving
    // the sliders, so both cases are pinned.
    QTest::newRow("170 x 170 at creation") << 170 << 170 << 0 << QSize(225, 153) << " Thumbnail Size:170*170";
    QTest::newRow("170 x 170 after a move")
        << 100 << 100 << 170 << QSize(191, 148) << " Thumbnail Size:170*170";
    QTest::newRow("100 x 100") << 100 << 100 << 0 << QSize(147, 109) << " Thumbnail Size:100*100";
}

void TestOptionsDialog::preview()
{
    QFETCH(int, tw);
    QFETCH(int, th);
    QFETCH(int, movedTo);
    QFETCH(QSize, size);
    QFETCH(QString, caption);
    Fixture f(Values{{"tw", QString::number(tw)}, {"th", QString::number(th)}});
    f.open();
    if (movedTo) {
        // Both sliders are moved to the same value, so the pair gives a square preview like the
        // stored rows.
        f.get<QSlider>("TrackBar1")->setValue(movedTo);
        f.get<QSlider>("TrackBar3")->setValue(movedTo);
    }
    auto *panel1 = f.get<QFrame>("Panel1");
    auto *panel2 = f.get<QFrame>("Panel2");
    // Panel1 keeps its 201 by 153 size, and Panel2 sits centred in it.
    QCOMPARE(panel1->size(), QSize(201, 153));
    QCOMPARE(panel2->size(), size);
    QCOMPARE(panel2->geometry().center().x(), panel1->rect().center().x());
    // Integer division: a preview wider than 201, such as 225, gives (201-225)/2 = -12 and spills
    // past both sides equally.
    QCOMPARE(panel2->x(), (201 - size.width()) / 2);
    QCOMPARE(panel2->y(), (153 - size.height()) / 2);
    // The title starts with a space and shows width*height.
    QCOMPARE(f.get<QGroupBox>("GroupBox12")->title(), caption);
}

void TestOptionsDialog::enabling()
{
    Fixture f;
    // Proxy off and selecttext on, so each click below flips one of two groups of controls.
    f.settings.proxy = false;
    f.settings.selecttext = true;
    f.open();
    // The proxy address, port, user and password boxes, which follow the proxy check box.
    const QList<const char *> proxyBoxes{"Edit4", "Edit5", "Edit6", "MaskEdit2"};
    for (const char *name : proxyBoxes)
        QVERIFY(!f.get<QLineEdit>(name)->isEnabled());
    QVERIFY(f.get<QLineEdit>("Edit3")->isEnabled());
    QVERIFY(f.get<QLineEdit>("Edit7")->isEnabled());
    // CheckBox3 enables the proxy boxes, while CheckBox10 disables Edit3, Edit7 and CheckBox12.
    f.get<QCheckBox>("CheckBox3")->click();
    f.get<QCheckBox>("CheckBox10")->click();
    for (const char *name : proxyBoxes)
        QVERIFY(f.get<QLineEdit>(name)->isEnabled());
    QVERIFY(!f.get<QLineEdit>("Edit3")->isEnabled());
    QVERIFY(!f.get<QLineEdit>("Edit7")->isEnabled());
    QVERIFY(!f.get<QCheckBox>("CheckBox12")->isEnabled());
    // These two controls exist but are never shown in the dialog.
    QVERIFY(!f.get<QCheckBox>("CheckBox4")->isVisibleTo(f.dialog.get()));
    QVERIFY(!f.get<QLineEdit>("Edit8")->isVisibleTo(f.dialog.get()));
}

void TestOptionsDialog::rootDirectoryRefused()
{
    // Catches message boxes the dialog raises, so the test neither blocks nor misses them.
    MessageBoxAnswerer answerer;
    Fixture f;
    f.open();
    auto *root = f.get<QLineEdit>("Edit1");
    QCOMPARE(root->text(), f.settings.picturesRoot);
    root->setFocus();
    // The cursor goes to the end so the key appends to the current root folder.
    root->end(false);
    QTest::keyClick(root, Qt::Key_X);
    // The typed key is refused and the text stays as loaded, with exactly one information box
    // saying why.
    QCOMPARE(root->text(), f.settings.picturesRoot);
    QCOMPARE(answerer.texts(), QStringList{OptionsDialog::rootDirectoryText()});
    QCOMPARE(answerer.last().icon, QMessageBox::Information);
}

void TestOptionsDialog::barRefused_data()
{
    QTest::addColumn<QString>("box");
    // Each box that refuses a "|" when OK is pressed; the proxy ones need the proxy on to be
    // enabled.
    for (const char *name : {"Edit2", "MaskEdit1", "Edit4", "Edit6", "MaskEdit2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestOptionsDialog::barRefused()
{
    QFETCH(QString, box);
    MessageBoxAnswerer answerer;
    Fixture f;
    f.settings.proxy = true;
    const QByteArray file = f.file();
    f.open();
    // Start on page 0 so the jump to the offending page can be seen.
    f.get<QTabWidget>("PageControl1")->setCurrentIndex(0);
    // A valid change elsewhere, which must not be applied when OK is refused.
    f.get<QSpinBox>("SpinEdit2")->setValue(9);
    auto *edit = f.get<QLineEdit>(box.toLatin1().constData());
    edit->setText(QStringLiteral("a|b"));
    // OK refuses: one message, dialog still open on page 3, answer 0, max_level still at its
    // loaded 2, file unchanged.
    f.ok();
    QCOMPARE(answerer.texts(), QStringList{OptionsDialog::barRefusedText()});
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.get<QTabWidget>("PageControl1")->currentIndex(), 3);
    QCOMPARE(OptionsDialog::okAnswer(), 0);
    QCOMPARE(f.settings.max_level, 2);
    QCOMPARE(f.file(), file);
    // Mended, the same OK goes through.
    edit->setText(QStringLiteral("ab"));
    f.ok();
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.reloaded().max_level, 9);
}

void TestOptionsDialog::port_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("taken");
    // An empty port is accepted, so the proxy can be on with no port.
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("1") << "1"
                       << "1" << true;
    QTest::newRow("65535") << "65535"
                           << "65535" << true;
    // 0 and 65536 can be typed but are refused at OK with a message, and no port is stored.
    QTest::newRow("0") << "0"
                       << "0" << false;
    QTest::newRow("65536") << "65536"
                           << "65536" << false;
    // keyClicks sends keys one by one so the box filters as the user types: letters and "|" are
    // dropped, and a sixth digit is not taken.
    QTest::newRow("letters dropped") << "8a0"
                                     << "80" << true;
    QTest::newRow("six digits") << "123456"
                                << "12345" << true;
    QTest::newRow("bar") << "8|0"
                         << "80" << true;
}

void TestOptionsDialog::port()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, taken);
    MessageBoxAnswerer answerer;
    Fixture f;
    f.settings.proxy = true;
    f.open();
    auto *port = f.get<QLineEdit>("Edit5");
    // Typed rather than set, so the box's input filtering acts on each key.
    QTest::keyClicks(port, typed);
    QCOMPARE(port->text(), shown);
    f.ok();
    // An accepted port closes the dialog; a refused one keeps it open.
    QCOMPARE(!f.dialog->isVisible(), taken);
    if (taken) {
        QVERIFY(answerer.texts().isEmpty());
        QCOMPARE(f.reloaded().proxyPort, shown);
    } else {
        QCOMPARE(answerer.texts(), QStringList{OptionsDialog::portRefusedText()});
        // The proxy port stays empty because nothing was stored when OK was refused.
        QCOMPARE(f.reloaded().proxyPort, QString());
    }
}

void TestOptionsDialog::agentList()
{
    // A stored agent missing from the list still shows, because the box is editable.
    Fixture f(Values{{"agent", "My own agent"}});
    f.open();
    auto *agents = f.get<QComboBox>("ComboBox1");
    QVERIFY(agents->isEditable());
    QCOMPARE(agents->currentText(), u"My own agent");
    // 18 entries: the default agent at index 0, then two entries this test does not check, then
    // the 15 below from index 3.
    QCOMPARE(agents->count(), 18);
    QCOMPARE(agents->itemText(0), SearchSettings::defaultAgent());
    const QStringList tail{"Mozilla/Mozilla/4.0 (compatible)",
                           "Mozilla/Mozilla/3.0 (compatible)",
                           "Mozilla/Mozilla/2.0 (compatible)",
                           "Mozilla/Mozilla/1.0 (compatible)",
                           "Internet Explorer 6.0",
                           "Internet Explorer 5.0",
                           "Internet Explorer 4.0",
                           "Internet Explorer 3.0",
                           "Internet Explorer 2.0",
                           "Netscape 7.0",
                           "Netscape 6.0",
                           "Netscape 5.0",
                           "Netscape 4.0",
                           "Netscape 3.0",
                           "Netscape 2.0"};
    for (int i = 0; i < tail.size(); ++i)
        QCOMPARE(agents->itemText(3 + i), tail.at(i));
    // Index 12 is tail entry 12 - 3 = 9, "Netscape 7.0", and selecting it sets the text that OK
    // stores.
    agents->setCurrentIndex(12);
    f.ok();
    QCOMPARE(Fixture::stored("agent"), u"Netscape 7.0");
}

void TestOptionsDialog::runPageScripts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    // Stored value, index shown at opening, and index chosen before OK.
    QTest::newRow("off to automatic") << "0" << 0 << 1;
    QTest::newRow("automatic to always") << "1" << 1 << 2;
    QTest::newRow("always to off") << "2" << 2 << 0;
    // A stored 9 is shown as index 2, the last entry, and choosing 1 then stores 1.
    QTest::newRow("a stored number out of range") << "9" << 2 << 1;
}

// Its own choice on the Advanced page, with a note saying what it costs;
// the index chosen is the number stored, which the search then keeps. Where
// the renderer cannot be loaded, a choice that needs it says why, and is
// still stored: the search says it again when it starts.
void TestOptionsDialog::runPageScripts()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    Fixture f(Values{{"renderpages", stored}});
    OptionsDialog *dialog = f.open();
    auto *choice = f.get<QComboBox>("RunPageScripts");
    QVERIFY(!choice->isEditable());
    QCOMPARE(choice->count(), 3);
    QCOMPARE(choice->itemText(0), u"Off");
    QCOMPARE(choice->itemText(1), u"Automatic");
    QCOMPARE(choice->itemText(2), u"Always");
    QCOMPARE(choice->currentIndex(), shown);
    auto *pages = dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // The combo box sits in a container on the page, so its grandparent is the page widget looked
    // up in the tab widget.
    QCOMPARE(pages->tabText(pages->indexOf(choice->parentWidget()->parentWidget())), u"*Advanced*");
    auto *note = f.get<QLabel>("RunPageScriptsNote");
    // The note shares the combo box's container, so it stays beside the choice.
    QCOMPARE(note->parentWidget(), choice->parentWidget());
    QVERIFY(note->text().contains(u"Automatic"));
    auto *unavailable = f.get<QLabel>("RunPageScriptsUnavailable");
    // The unavailable label shows only when the choice is above Off, both at opening and after a
    // change.
    QCOMPARE(!unavailable->isHidden(), shown > 0);

    choice->setCurrentIndex(chosen);
    QCOMPARE(!unavailable->isHidden(), chosen > 0);
    // The text names the module path set in initTestCase, which cannot be loaded.
    if (chosen > 0)
        QVERIFY2(unavailable->text().contains(u"/nonexistent/libsnapdredge-render.so"),
                 qPrintable(unavailable->text()));
    // The choice is stored even though the renderer is unavailable.
    f.ok();
    QCOMPARE(f.settings.renderpages, chosen);
    QCOMPARE(Fixture::stored("renderpages"), QString::number(chosen));
}

// The desktop's notifications are a window setting of the System page.
void TestOptionsDialog::notificationsOnSystemPage()
{
    Fixture f(Values{{"notifications", "1"}});
    f.open();
    auto *box = f.get<QCheckBox>("CheckNotifications");
    auto *pages = f.dialog->findChild<QTabWidget *>();
    // OptionsTable::System is used as the tab index of the System page, which must contain the
    // box.
    QVERIFY(pages && pages->widget(OptionsTable::System)->isAncestorOf(box));
    QVERIFY(box->isChecked());
    box->setChecked(false);
    f.ok();
    QVERIFY(!f.settings.notifications);
    QCOMPARE(Fixture::stored("notifications"), u"0");
    // Turning it off reaches memory, the file, and a fresh reload.
    QVERIFY(!f.reloaded().notifications);
}

void TestOptionsDialog::buttonsSetValues()
{
    // Stored values the buttons below act on: extendedlevel 0, thread_num 8, timeout 120.
    Fixture f(Values{{"extendedlevel", "0"}, {"thread_num", "8"}, {"timeout", "120"}});
    f.open();
    // BitBtn1 raises SpinEdit10 from 0 to 1 but leaves 2 at 2, and SpinEdit10's value is what OK
    // stores as extendedlevel.
    f.get<QPushButton>("BitBtn1")->click();
    QCOMPARE(f.get<QSpinBox>("SpinEdit10")->value(), 1);
    f.get<QSpinBox>("SpinEdit10")->setValue(2);
    f.get<QPushButton>("BitBtn1")->click();
    QCOMPARE(f.get<QSpinBox>("SpinEdit10")->value(), 2);
    // SpeedButton3 sets SpinEdit5 to 3, replacing the stored 8 for thread_num.
    f.get<QPushButton>("SpeedButton3")->click();
    QCOMPARE(f.get<QSpinBox>("SpinEdit5")->value(), 3);
    // Label16 shows TrackBar2's value, starting from the stored timeout, and the slider's value is
    // what OK stores as timeout.
    QCOMPARE(f.get<QLabel>("Label16")->text(), u"120");
    f.get<QSlider>("TrackBar2")->setValue(45);
    QCOMPARE(f.get<QLabel>("Label16")->text(), u"45");
    QVERIFY(f.get<QLabel>("Label8")->text().endsWith(u" MB"));
    f.ok();
    QCOMPARE(Fixture::stored("thread_num"), u"3");
    QCOMPARE(Fixture::stored("timeout"), u"45");
    QCOMPARE(Fixture::stored("extendedlevel"), u"2");
}

void TestOptionsDialog::helpOpensSubdirectoryPage()
{
    // Records file URLs the dialog asks to open instead of opening them.
    const UrlRecorder catcher({QStringLiteral("file")});
    Fixture f;
    f.open();
    f.get<QPushButton>("HelpButton")->click();
    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls.at(0).toLocalFile().endsWith(u"/help/subdirectory.html"));
    // Exactly one URL, the dialog's help page, and Help does not close the dialog.
    QCOMPARE(catcher.urls.at(0).toLocalFile(), OptionsDialog::helpPage());
    QVERIFY(f.dialog->isVisible());
}

void TestOptionsDialog::keyboard()
{
    Fixture f;
    f.open();
    // Tab moves and Alt shortcuts need the dialog to be the active window, so the test waits for
    // that first.
    f.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
    f.get<QSpinBox>("SpinEdit2")->setFocus();
    // The expected Tab order through the page shown and then the three buttons.
    const QStringList order{"SpinEdit2", "SpinEdit10", "CheckBox11", "BitBtn1",   "CheckBox13", "CheckBox1",
                            "CheckBox2", "CheckBox15", "SpinEdit1",  "SpinEdit6", "SpinEdit3",  "SpinEdit4",
                            "CheckBox6", "HelpButton", "Button1",    "Button2"};
    // A spin box's focus sits in its inner line edit.
    auto focused = [] {
        QWidget *w = QApplication::focusWidget();
        // Inner widgets have names starting with "qt_", so the walk goes up to the named control
        // that owns them.
        while (w && w->objectName().startsWith(u"qt_"))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    QCOMPARE(focused(), order.at(0));
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), order.at(i));
    }
    // A change made so that the Alt+O below can be checked for storing it.
    f.get<QSpinBox>("SpinEdit2")->setValue(4);
    QCOMPARE(f.get<QPushButton>("Button1")->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    // A mnemonic clicks its button after a short press animation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    // QTRY_VERIFY polls until the animated click lands and the dialog hides.
    QTRY_VERIFY(!f.dialog->isVisible());
    QCOMPARE(Fixture::stored("max_level"), u"4");
    f.open();
    f.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
    // Set to 1 so that hiding after Alt+C is checked to come with the Cancel answer of 0.
    OptionsDialog::setOkAnswer(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!f.dialog->isVisible());
    QCOMPARE(OptionsDialog::okAnswer(), 0);
}

void TestOptionsDialog::startAsksFirst()
{
    TestEnv env;
    std::unique_ptr<MainWindow> form;
    QVERIFY(openMainWindow(form));
    // With isshowoption on, the start commands ask through the Options dialog before searching.
    form->settings().isshowoption = true;
    // The address is only recorded here; the search is refused before it starts.
    form->mainLayout().addressBox()->setEditText(QStringLiteral("http://127.0.0.1:9/"));
    int asked = 0;
    // The dialog runs modally, so runCommand does not return until it closes; the timer, served by
    // the modal loop, finds it and presses Cancel.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&asked] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++asked;
        dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    timer.start();
    // Starting at 1 means a refused start comes from the dialog's Cancel and not from a leftover
    // 0.
    OptionsDialog::setOkAnswer(1);
    runCommand(*form, "Getanypicture1");
    // The dialog was shown once, and Cancel leaves no engine running and no search named.
    QCOMPARE(asked, 1);
    QVERIFY(!form->engine()->isRunning());
    QVERIFY(form->search()->state().name.isEmpty());
    // Get any picture remembers the address before it asks; Get thumbnails only once started.
    const QStringList remembered{QStringLiteral("http://127.0.0.1:9/")};
    // Get any picture added the address to the history even though Cancel stopped it.
    QCOMPARE(form->addressHistory().addresses(), remembered);
    form->mainLayout().addressBox()->setEditText(QStringLiteral("http://127.0.0.1:9/thumbs/"));
    runCommand(*form, "Getthumbnails1");
    QCOMPARE(asked, 2);
    QVERIFY(!form->engine()->isRunning());
    QVERIFY(form->search()->state().name.isEmpty());
    // Get thumbnails asked too, but its address is not added, so the history still holds one
    // entry.
    QCOMPARE(form->addressHistory().addresses(), remembered);
    timer.stop();
    // Lets the window close without a prompt that would block the test.
    form->setExitWithoutAsking(true);
    form->close();
}

void TestOptionsDialog::menuAndToolButtonOpenIt()
{
    TestEnv env;
    std::unique_ptr<MainWindow> form;
    QVERIFY(openMainWindow(form));
    // Captured by reference, so changing it before the second opening sets the slider to the new
    // width.
    int width = 60;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&width] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QSlider *>(QStringLiteral("TrackBar1"))->setValue(width);
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    timer.start();
    // The menu action opens the dialog; the slider value OK applies reaches memory and the file.
    form->findChild<QAction *>(QStringLiteral("Options1"))->trigger();
    QCOMPARE(form->settings().tw, 60);
    QCOMPARE(SettingsStore().value(QStringLiteral("tw")), u"60");
    width = 150;
    // The tool button opens the same dialog and applies 150 through the same OK.
    form->findChild<QToolButton *>(QStringLiteral("ToolButton1"))->click();
    QCOMPARE(form->settings().tw, 150);
    QCOMPARE(OptionsDialog::okAnswer(), 1);
    timer.stop();
    form->setExitWithoutAsking(true);
    form->close();
}

// The box on the Thumbnails page, stored off, and what the grid's loader
// does with it once the dialog is closed with OK.
void TestOptionsDialog::shareThumbnailsReachesTheGrid()
{
    TestEnv env;
    // Stored before the main window opens, so the loader starts with its loaded value.
    SettingsStore().setValue(QStringLiteral("sharethumbnails"), QStringLiteral("0"));
    std::unique_ptr<MainWindow> form;
    QVERIFY(openMainWindow(form));
    ThumbnailLoader *loader = form->pictureListWindow()->loader();
    QVERIFY(!loader->writesShared());
    bool wasTicked = true;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&wasTicked] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("ShareThumbnails"));
        auto *page = dialog->findChild<QWidget *>(QStringLiteral("TabSheet7"));
        // The box must be on TabSheet7, the Thumbnails page; QVERIFY in the lambda ends only this
        // lambda on failure.
        QVERIFY(box && page && page->isAncestorOf(box));
        // The state seen when the dialog opened, checked by the test after each run.
        wasTicked = box->isChecked();
        box->click();
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    timer.start();
    runCommand(*form, "Options1");
    QVERIFY(!wasTicked);
    QVERIFY(form->settings().sharethumbnails);
    QCOMPARE(SettingsStore().value(QStringLiteral("sharethumbnails")), u"1");
    // OK passes the new value to the grid's loader, not only to the settings.
    QVERIFY(loader->writesShared());
    // A second run sees the box ticked, unticks it, and the loader stops writing shared.
    runCommand(*form, "Options1");
    QVERIFY(wasTicked);
    QCOMPARE(SettingsStore().value(QStringLiteral("sharethumbnails")), u"0");
    QVERIFY(!loader->writesShared());
    timer.stop();
    form->setExitWithoutAsking(true);
    form->close();
}

// A finished search of `rows` small pictures, on disk and in the history.
static bool writeSearch(const TestEnv &env, int rows)
{
    // Pictures go under the working folder, and the database and history under the search folder.
    const QString folder = env.workingFolder() + QStringLiteral("/Pictures/pics/");
    if (!QDir().mkpath(folder) || !QDir().mkpath(env.searchFolder()))
        return false;
    // Each step's failure returns false, so the caller's QVERIFY reports setup failures rather
    // than later mismatches.
    SearchDatabase db;
    if (!db.create(env.searchFolder() + QStringLiteral("Pics.dat")))
        return false;
    SearchInformation info;
    info.startAddress = QStringLiteral("http://s.test/");
    info.name = QStringLiteral("Pics");
    // picturesSaved matches the rows written below.
    info.picturesSaved = rows;
    if (!db.writeSearchInformation(info.toText()))
        return false;
    const QByteArray jpeg = TestImages::jpeg(40, 30, 1);
    for (int i = 0; i < rows; ++i) {
        PictureRow row;
        // Two-digit names, pic00 to pic24 for 25 rows, so they sort in the order written.
        row.PictureName = QStringLiteral("pic%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        row.OriginalName = row.PictureName;
        row.WebDirectory = QStringLiteral("http://s.test/a/");
        row.DiskDirectory = folder;
        // Sizes differ per row, so no two rows are alike.
        row.Size = 1000 + i;
        row.Width = 40;
        row.Height = 30;
        // The same small JPEG bytes are written to each row's path; a short write counts as
        // failure.
        QFile file(row.path());
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return false;
        if (!db.appendPicture(row, QStringLiteral("link-%1").arg(i)))
            return false;
    }
    // Closed before the history file is written and the main window opens it.
    db.close();
    // A single finished history entry named "Pics", the name given to the database file.
    return saveHistoryFile(env.searchFolder() + QStringLiteral("his.dat"),
                           {HistoryEntry{stateIcon(0, StateFinished), QStringLiteral("Pics")}})
        .ok;
}

void TestOptionsDialog::okRepagesTheOpenSearch()
{
    TestEnv env;
    // 25 rows, so that a page size of 10 splits them into 3 pages.
    QVERIFY(writeSearch(env, 25));
    std::unique_ptr<MainWindow> form;
    QVERIFY(openMainWindow(form));
    auto *tree = form->findChild<HistoryTreeView *>(QStringLiteral("TreeView1"));
    // Clicking the first history node opens that search in the picture list.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(form->historyWindow()->searchNode(0)).center());
    QVERIFY(form->search()->database().isOpen());
    PictureListWindow *list = form->pictureListWindow();
    auto *pages = list->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QTRY_COMPARE(list->model()->rowCount(), 25);
    // All 25 rows fit on one page with the loaded settings.
    QCOMPARE(pages->count(), 1);
    pages->setCurrentIndex(0);

    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [] {
        auto *dialog = qobject_cast<OptionsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // SpinEdit11 sets a3, which the list uses as rows per page.
        dialog->findChild<QSpinBox *>(QStringLiteral("SpinEdit11"))->setValue(10);
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    timer.start();
    runCommand(*form, "Options1");
    timer.stop();
    QCOMPARE(form->settings().a3, 10);
    // After OK the open list is repaged at once: 25 rows at 10 a page give 3 pages, on page 0 with
    // 10 rows.
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->currentIndex(), 0);
    QTRY_COMPARE(list->model()->rowCount(), 10);
    form->setExitWithoutAsking(true);
    form->close();
}

int main(int argc, char **argv)
{
    // As the desktop program starts: "Run page scripts" then says why the
    // renderer cannot be had here, not that the application cannot take it.
    prepareRenderEnvironment();
    // Made by hand instead of by QTEST_MAIN so prepareRenderEnvironment can run before the
    // QApplication exists.
    QApplication app(argc, argv);
    // What QTEST_MAIN does otherwise.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // A Q_OBJECT class defined in this .cpp, so the .moc include at the end is needed to build its
    // slots.
    TestOptionsDialog test;
    // Records the source path for QTest, then qExec runs each slot with argc and argv as test
    // options.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_optionsdialog.moc"
