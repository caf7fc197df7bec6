// The main window as built, against the tables of its commands: every entry
// of the main menu, the pop-up menus and the tool bar in its place, with its
// text, its state at start and the command group that switches it.

#include "app/mainwindow.h"
#include "app/menutable.h"
#include "openmainwindow.h"
#include "support/testenv.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

using Group = std::optional<CommandGroup>;
// Registers the optional group type with Qt's meta-type system, so it can be a QTest data column
// and be read back with QFETCH.
Q_DECLARE_METATYPE(Group)

namespace {

using G = CommandGroup;
// An empty optional is the default group of a row: no command group is expected to switch that
// control, and groupList turns it into an empty list.
const Group None;

// A main window of its own, set up as at start: each case switches groups.
struct Window
{
    TestEnv env;
    // Filled through the reference passed to openMainWindow in open(). Each data row builds a
    // fresh Window, so every row gets its own window.
    std::unique_ptr<MainWindow> form;

    // Callers QVERIFY the result before touching form, which is only dereferenced after this
    // returns true.
    bool open() { return openMainWindow(form); }
};

// The groups that turn the control off, each switched off in turn with all
// the others on.
QList<int> switchedBy(CommandStates &commands, const std::function<bool()> &enabled)
{
    // The count is one past DisplayAllInformation. It only covers every group while that
    // enumerator is the last of CommandGroup and the values run from zero without gaps.
    constexpr int Groups = int(CommandGroup::DisplayAllInformation) + 1;
    QList<int> found;
    for (int g = 0; g < Groups; ++g) {
        // Every group is set back on before each probe, so a group switched off in the round
        // before cannot mask the one under test.
        for (int other = 0; other < Groups; ++other)
            commands.set(CommandGroup(other), true);
        // A group counts only when the control was on before and off after. A control that is off
        // even with all groups on yields an empty list. Example: if only Stop switches Stop1, the
        // result is {int(Stop)}.
        const bool before = enabled();
        commands.set(CommandGroup(g), false);
        if (before && !enabled())
            found << g;
    }
    // Groups come out in ascending enum order, and the last one probed is left switched off on
    // return. The list is compared directly with groupList's result of one element or none.
    return found;
}

QList<int> groupList(Group group)
{
    // Each row names at most one group, so the expected list has one element or is empty.
    return group ? QList<int>{int(*group)} : QList<int>{};
}

// The words of a state as the tables write it: hidden, disabled (off at
// start), ticked, checkable (not ticked), grouped (one of an exclusive set),
// menu (opens a submenu), dropdown (drops down PopupMenu1).
QStringList stateWords(const QString &state)
{
    static const QStringList known = {QStringLiteral("hidden"),  QStringLiteral("disabled"),
                                      QStringLiteral("ticked"),  QStringLiteral("checkable"),
                                      QStringLiteral("grouped"), QStringLiteral("menu"),
                                      QStringLiteral("dropdown")};
    // Splitting on spaces with empty parts dropped turns "menu hidden" into two words. An empty
    // state gives no words, which means shown, enabled, not checkable and without a submenu.
    const QStringList words = state.split(u' ', Qt::SkipEmptyParts);
    for (const QString &w : words) {
        // An unknown word aborts the whole run through qFatal rather than failing one row, so a
        // misspelt word cannot quietly count as absent.
        if (!known.contains(w))
            qFatal("unknown state word %s", qPrintable(w));
    }
    return words;
}

// Adds one row to menuEntries' table; the values are streamed in the column order declared in
// menuEntries_data.
void entry(const char *place, int position, const char *name, const char *text, const char *state = "",
           Group group = None)
{
    // The tag joins place, position and name, for example "Edit1 2 Delete1". This keeps tags
    // distinct even for separators, which all share the name "-".
    QTest::addRow("%s %d %s", place, position, name)
        << QString::fromLatin1(place) << position << QString::fromLatin1(name) << QString::fromLatin1(text)
        << QString::fromLatin1(state) << group;
}

void separator(const char *place, int position, const char *state = "")
{
    // A separator has "-" as both name and text. menuEntries recognises it by the text and stops
    // after the visibility check, so its name is never compared.
    entry(place, position, "-", "-", state);
}

void button(int position, const char *name, const char *hint, const char *state = "", Group group = None,
            const char *caption = "")
{
    // The parameters put state and group before caption, but the streaming order here follows the
    // column order of toolButtons_data, where caption comes before state.
    QTest::addRow("%d %s", position, name)
        << position << QString::fromLatin1(name) << QString::fromLatin1(hint) << QString::fromLatin1(caption)
        << QString::fromLatin1(state) << group;
}

} // namespace

// Data rows check the built window against the tables, each in its own Window.
// bindingFaultsAreCaught instead uses a standalone MenuCommands with no window.
class TestMenuTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuEntries_data();
    void menuEntries();
    void toolButtons_data();
    void toolButtons();
    void nothingElse_data();
    void nothingElse();
    void acceleratorsAreUnique();
    void everyCommandRowIsBound();
    void bindingFaultsAreCaught();
};

void TestMenuTable::menuEntries_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Group>("group");

    // Trailing spaces, as in "&Web " and "&Edit ", are part of the expected text, since QCOMPARE
    // compares strings exactly.
    entry("MainMenu1", 0, "Web1Entry", "&Web ", "menu");
    entry("MainMenu1", 1, "Edit1Entry", "&Edit ", "menu");
    entry("MainMenu1", 2, "Download1Entry", "&Download", "menu");
    entry("MainMenu1", 3, "View1Entry", "&View", "menu");
    entry("MainMenu1", 4, "Tools1Entry", "&Tools", "menu");
    entry("MainMenu1", 5, "Favorites1Entry", "&Favorites", "menu");
    entry("MainMenu1", 6, "Window1Entry", "&Window", "menu hidden");
    entry("MainMenu1", 7, "Help1Entry", "&Help", "menu");

    // Hidden entries still name a group: menuEntries shows each action before probing, so their
    // switching is checked like any other.
    entry("Web1", 0, "Load1", "&Load", "hidden", G::SiteCommands);
    entry("Web1", 1, "ok1", "ok", "hidden");
    entry("Web1", 2, "Reload1", "&Reload", "menu hidden disabled", G::SiteCommands);
    entry("Web1", 3, "Save1", "&Save", "hidden", G::SiteCommands);
    entry("Web1", 4, "Saveas1", "Save &as", "hidden", G::SiteCommands);
    separator("Web1", 5, "hidden");
    entry("Web1", 6, "Exit1", "&Exit");

    entry("Edit1", 0, "Undo1", "Undo", "hidden");
    separator("Edit1", 1, "hidden");
    entry("Edit1", 2, "Delete1", "&Delete", "", G::Delete);
    separator("Edit1", 3);
    entry("Edit1", 4, "Select1", "&Select", "", G::Select);
    entry("Edit1", 5, "Unselect1", "&Unselect", "", G::Unselect);
    separator("Edit1", 6);
    entry("Edit1", 7, "Selectallthumbnailsatsamewebdirectory1",
          "Select all thumbnails at same &web directory", "", G::SelectByFolder);
    entry("Edit1", 8, "Unselectallthumbnailsatsamewebdirectory1",
          "Unselect all thumbnails at sa&me web directory", "", G::UnselectByFolder);
    separator("Edit1", 9);
    entry("Edit1", 10, "Selectallthumbnails1", "Select &all thumbnails ", "", G::SelectAll);
    entry("Edit1", 11, "Unselectallthumbnails1", "U&nselect all thumbnails ", "", G::UnselectAll);

    // Run1's submenu is looked up by its own name, Run1Menu. Run switches Run1, while the
    // big-pictures entry inside it has a group of its own.
    entry("Download1", 0, "Run1", "&Run", "menu", G::Run);
    entry("Run1Menu", 0, "Getanypicture1", "Get &any picture");
    entry("Run1Menu", 1, "Getthumbnails1", "Get &thumbnails");
    entry("Run1Menu", 2, "Getbigsizepictures1", "Get &big size pictures", "disabled", G::BigPictures);
    entry("Download1", 1, "Continue1", "&Continue", "disabled", G::Continue);
    entry("Download1", 2, "Stop1", "S&top", "disabled", G::Stop);
    separator("Download1", 3, "hidden");
    entry("Download1", 4, "Searchintheworld1", "&Search in the world", "", G::CompanionSearch);
    entry("Download1", 5, "Downloadpicturesfromnewsgroups1", "&Download pictures from newsgroups");

    entry("View1", 0, "Standardbuttons1", "&Standard buttons", "ticked");
    entry("View1", 1, "URLbar1", "&URL bar", "ticked");
    entry("View1", 2, "Statusbar2", "St&atus bar", "ticked");
    separator("View1", 3);
    entry("View1", 4, "Progressonstatusbar1", "Pr&ogress on status bar", "ticked");
    separator("View1", 5);
    entry("View1", 6, "Picture1", "&Picture", "ticked");
    entry("View1", 7, "Mysearchhistory1", "&My search history", "ticked");
    entry("View1", 8, "Thumbnail1", "&Thumbnail", "ticked hidden");
    // Off while a search runs, on when it ends.
    entry("View1", 9, "Displayallinformation1", "Display all &information", "ticked hidden",
          G::DisplayAllInformation);
    entry("View1", 10, "Whendownloading1", "When &downloading", "ticked hidden");
    separator("View1", 11);
    entry("View1", 12, "Bestfit1", "&Best fit");
    entry("View1", 13, "Trackthelatestpicture1", "&Track the latest picture", "ticked");
    entry("View1", 14, "Fullscreen1", "&Full screen", "hidden");
    separator("View1", 15);
    entry("View1", 16, "Displaybasket1", "&Display basket", "ticked");
    entry("View1", 17, "Folder1", "Fo&lder");
    entry("View1", 18, "WebTree1", "&Web Tree", "hidden");
    separator("View1", 19);
    // The view-style group ticks one of the two.
    entry("View1", 20, "Thumbs1", "Thumbs", "ticked");
    // "checkable" means the entry is checkable but starts unticked, the other half of the
    // view-style pair.
    entry("View1", 21, "List1", "List", "checkable");

    entry("Tools1", 0, "Substringseditor1", "&Substrings editor");
    entry("Tools1", 1, "SearchOption1", "Search O&ption", "", G::Options);
    entry("Tools1", 2, "GetURL1", "&Get URL", "hidden");
    entry("Tools1", 3, "SetWaterpall1", "Set &Waterpall", "menu");
    entry("SetWaterpall1Menu", 0, "Centered1", "&Centered");
    entry("SetWaterpall1Menu", 1, "Titled1", "&Titled");
    entry("SetWaterpall1Menu", 2, "Arrange1", "Arrang&e");
    separator("SetWaterpall1Menu", 3);
    entry("SetWaterpall1Menu", 4, "Clear1", "Clea&r");
    entry("Tools1", 4, "DownloadReport1", "Download &Report", "hidden disabled");
    separator("Tools1", 5);
    entry("Tools1", 6, "Options1", "&Options", "", G::Options);

    entry("Favorites1", 0, "Add1", "&Add", "disabled", G::AddFavourite);
    entry("Favorites1", 1, "Organize1", "&Organize");
    separator("Favorites1", 2);
    entry("Favorites1", 3, "Getfromfavorites1", "&Get from favorites");

    // Ticking one unticks the other; the start ticks "&Horizontal".
    entry("Window1", 0, "Horizontal1", "&Horizontal", "ticked grouped");
    entry("Window1", 1, "Vertical1", "&Vertical", "checkable grouped");

    entry("Help1", 0, "Contents1", "&Contents");
    separator("Help1", 1, "hidden");
    entry("Help1", 2, "Homepage1", "&Homepage");
    // Our own entry: the version check is offered nowhere else.
    entry("Help1", 3, "Checklatestversion1", "Check the latest &version");
    entry("Help1", 4, "About1", "&About");

    // This is the same menu that ToolButton5 drops down and opens on right click in toolButtons.
    entry("PopupMenu1", 0, "GetAnyPictures1", "Get &Any Pictures");
    entry("PopupMenu1", 1, "GetThumbnails2", "Get &Thumbnails");
    entry("PopupMenu1", 2, "GetBigSizePictures2", "Get &Big Size Pictures", "disabled", G::BigPictures);

    entry("PopupMenu2", 0, "Delete2", "&Delete", "", G::Delete);
    separator("PopupMenu2", 1);
    entry("PopupMenu2", 2, "Select2", "&Select", "", G::Select);
    entry("PopupMenu2", 3, "Unselect2", "&Unselect", "", G::Unselect);
    separator("PopupMenu2", 4);
    entry("PopupMenu2", 5, "Selectallthumbnailsatsamewebdirectory2",
          "S&elect all thumbnails at same web directory", "", G::SelectByFolder);
    entry("PopupMenu2", 6, "Unselectallthumbnailsatsamewebdirectory2",
          "Unselect all thumbnails at sa&me web directory", "", G::UnselectByFolder);
    separator("PopupMenu2", 7);
    entry("PopupMenu2", 8, "Selectall1", "Select &all", "", G::SelectAll);
    entry("PopupMenu2", 9, "Unselectall1", "U&nselect all", "", G::UnselectAll);
    separator("PopupMenu2", 10);
    entry("PopupMenu2", 11, "Notsaved1", "&Why not saved...");

    entry("BasketMenu1", 0, "BasketRun1", "&Run", "menu", G::Run);
    entry("BasketRun1Menu", 0, "BasketGetanypicture1", "Get &any picture");
    entry("BasketRun1Menu", 1, "BasketGetthumbnails1", "Get &thumbnails");
    entry("BasketRun1Menu", 2, "BasketGetbigsizepictures1", "Get &big size pictures", "disabled",
          G::BigPictures);
    entry("BasketMenu1", 1, "BasketContinue1", "&Continue", "disabled", G::Continue);
    entry("BasketMenu1", 2, "BasketStop1", "&Stop", "disabled", G::Stop);
    separator("BasketMenu1", 3);
    entry("BasketMenu1", 4, "BasketClearsubstrings1", "C&lear substrings");
    entry("BasketMenu1", 5, "BasketDisplaybasketwindow1", "&Display basket window", "ticked");
    separator("BasketMenu1", 6);
    entry("BasketMenu1", 7, "BasketExit1", "&Exit");
}

void TestMenuTable::menuEntries()
{
    QFETCH(QString, place);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, state);
    QFETCH(Group, group);
    // The state is parsed before the window opens, so an unknown word aborts without building one.
    const QStringList words = stateWords(state);

    Window w;
    QVERIFY(w.open());
    // Any QWidget with that object name matches, so a place can be the menu bar or a QMenu alike.
    auto *holder = w.form->findChild<QWidget *>(place);
    QVERIFY(holder);
    const QList<QAction *> actions = holder->actions();
    // Guards the at() call below; nothingElse checks the exact counts separately.
    QVERIFY(position < actions.size());
    QAction *action = actions.at(position);
    // Visibility is compared before the separator test, so a separator's hidden state is checked
    // too.
    QCOMPARE(action->isVisible(), !words.contains(u"hidden"));
    QCOMPARE(action->isSeparator(), text == u"-");
    if (action->isSeparator())
        return;

    QCOMPARE(action->objectName(), name);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->isCheckable(), words.contains(u"ticked") || words.contains(u"checkable"));
    QCOMPARE(action->isChecked(), words.contains(u"ticked"));
    QCOMPARE(action->menu() != nullptr, words.contains(u"menu"));
    // Only an exclusive QActionGroup counts as "grouped"; an action in a non-exclusive group must
    // be listed without the word.
    QCOMPARE(action->actionGroup() && action->actionGroup()->isExclusive(), words.contains(u"grouped"));
    // A hidden action reports itself off whatever its group says; shown,
    // it tells.
    action->setVisible(true);
    // Only the off state at start is asserted directly. An entry with a group that stays off with
    // every group on gives switchedBy an empty list and fails against the named group.
    if (words.contains(u"disabled"))
        QVERIFY(!action->isEnabled());
    // The lambda reads the action after each set call. For example, Delete1 must yield
    // {int(G::Delete)} and Exit1 an empty list.
    QCOMPARE(switchedBy(w.form->commands(), [action] { return action->isEnabled(); }), groupList(group));
}

void TestMenuTable::toolButtons_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Group>("group");

    button(0, "ToolButton5", "Start to download", "dropdown", G::Run);
    button(1, "ToolButton10", "Continue downloading", "disabled", G::Continue);
    button(2, "ToolButton7", "Stop downloading", "disabled", G::Stop);
    // Toolbar separators are rows named "-", with "-" as the hint.
    button(3, "-", "-");
    button(4, "ToolButton1", "Set the option", "", G::Options);
    button(5, "-", "-");
    button(6, "ToolButton9", "View the picture in full screen");
    button(7, "ToolButton2", "Best fit");
    button(8, "-", "-");
    button(9, "ToolButton16", "View as the thumbnails", "ticked grouped");
    button(10, "ToolButton17", "View in the detail", "checkable grouped");
    button(11, "-", "-");
    button(12, "ToolButton12", "Sightfinder", "hidden", G::CompanionSearch);
    // Only the two site buttons expect a caption; every other row expects empty text.
    button(13, "ToolButton3", "Open a web site", "hidden", G::SiteCommands, "Load");
    button(14, "ToolButton4", "Save a web site", "hidden", G::SiteCommands, "Save");
}

void TestMenuTable::toolButtons()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(QString, caption);
    QFETCH(QString, state);
    QFETCH(Group, group);
    const QStringList words = stateWords(state);

    Window w;
    QVERIFY(w.open());
    auto *bar = w.form->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    const QList<QAction *> actions = bar->actions();
    QVERIFY(position < actions.size());
    QAction *action = actions.at(position);
    // Button rows have no text column, so separators are recognised by their name.
    QCOMPARE(action->isSeparator(), name == u"-");
    if (action->isSeparator())
        return;

    // widgetForAction returns the widget the toolbar made for the action. qobject_cast yields null
    // for anything but a QToolButton, which the next QVERIFY catches.
    auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    QVERIFY(tool);
    QCOMPARE(tool->objectName(), name);
    QCOMPARE(tool->toolTip(), hint);
    QCOMPARE(tool->text(), caption);
    // For a widget, isVisible also depends on its parents being shown, so this checks the button
    // as it appears in the open window.
    QCOMPARE(tool->isVisible(), !words.contains(u"hidden"));
    QCOMPARE(tool->isCheckable(), words.contains(u"ticked") || words.contains(u"checkable"));
    QCOMPARE(tool->isChecked(), words.contains(u"ticked"));
    // Exclusivity here is the button's autoExclusive flag, not an action group as in menuEntries.
    QCOMPARE(tool->autoExclusive(), words.contains(u"grouped"));
    if (words.contains(u"disabled"))
        QVERIFY(!tool->isEnabled());
    if (words.contains(u"dropdown")) {
        auto *popup = w.form->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        QCOMPARE(tool->menu(), popup);
        QCOMPARE(tool->popupMode(), QToolButton::MenuButtonPopup);
        // A right click on the button opens the same menu.
        const QPoint at(8, tool->height() / 2);
        // sendEvent delivers the event synchronously, so whatever popup the handler opened is the
        // active one right after.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tool->mapToGlobal(at));
        QCoreApplication::sendEvent(tool, &click);
        QWidget *shown = QApplication::activePopupWidget();
        // The popup is closed before comparing, so a failing QCOMPARE does not leave it open.
        if (shown)
            shown->close();
        QCOMPARE(shown, popup);
    } else {
        QVERIFY(!tool->menu());
    }
    // Probes the button widget's enabled state rather than the action's, with the same expected
    // list as a menu entry.
    QCOMPARE(switchedBy(w.form->commands(), [tool] { return tool->isEnabled(); }), groupList(group));
}

void TestMenuTable::nothingElse_data()
{
    // What the rows above do not name must not be there either.
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("count");
    // Each count is the highest table position plus one, separators included. For example, Edit1
    // runs from 0 to 11, giving 12, and ToolBar1 from 0 to 14, giving 15.
    const struct
    {
        const char *place;
        int count;
    } places[] = {{"MainMenu1", 8},   {"Web1", 7},      {"Edit1", 12},      {"Download1", 6},
                  {"Run1Menu", 3},    {"View1", 22},    {"Tools1", 7},      {"SetWaterpall1Menu", 5},
                  {"Favorites1", 4},  {"Window1", 2},   {"Help1", 5},       {"PopupMenu1", 3},
                  {"PopupMenu2", 12}, {"ToolBar1", 15}, {"BasketMenu1", 8}, {"BasketRun1Menu", 3}};
    for (const auto &p : places)
        QTest::newRow(p.place) << QString::fromLatin1(p.place) << p.count;
}

void TestMenuTable::nothingElse()
{
    QFETCH(QString, place);
    QFETCH(int, count);
    Window w;
    QVERIFY(w.open());
    auto *holder = w.form->findChild<QWidget *>(place);
    QVERIFY(holder);
    // actions() includes separators and hidden entries, so the count must match every table row of
    // that place.
    QCOMPARE(holder->actions().size(), count);
}

// Alt and a letter must run an entry: two shown entries of one menu with the
// same letter only move between them, and a second "&" in a text makes a
// letter that does nothing.
void TestMenuTable::acceleratorsAreUnique()
{
    Window w;
    QVERIFY(w.open());
    QList<QWidget *> menus;
    // MainMenu1 is fetched as a plain QWidget and added on its own, since findChildren<QMenu *>
    // collects only QMenu children.
    menus << w.form->findChild<QWidget *>(QStringLiteral("MainMenu1"));
    for (QMenu *menu : w.form->findChildren<QMenu *>())
        menus << menu;
    for (QWidget *menu : std::as_const(menus)) {
        // Letters are tracked per menu, so the same letter in two different menus is allowed.
        QHash<QChar, QString> taken;
        for (QAction *action : menu->actions()) {
            // Hidden entries are skipped, so "&Window", which starts hidden, does not clash with
            // "&Web " in MainMenu1.
            if (action->isSeparator() || !action->isVisible())
                continue;
            // "&&" stands for a literal ampersand. It is removed first so it is neither counted
            // nor taken as a marker.
            const QString text = QString(action->text()).replace(QStringLiteral("&&"), QString());
            QVERIFY2(text.count(u'&') <= 1, qPrintable(action->text()));
            const qsizetype at = text.indexOf(u'&');
            // Text with no marker, or with a "&" as its last character, has no letter to check.
            if (at < 0 || at + 1 >= text.size())
                continue;
            // Letters are lowercased, so "&Standard buttons" (s) and "St&atus bar" (a) are
            // compared without regard to case.
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!taken.contains(letter),
                     qPrintable(QStringLiteral("%1: \"%2\" and \"%3\"")
                                    .arg(menu->objectName(), taken.value(letter), action->text())));
            // The text is kept so a later clash can name both entries in its message.
            taken.insert(letter, action->text());
        }
    }
}

// Each window binds its own rows by name: a row left unbound would be an
// entry that does nothing, a misspelt name a command nobody can reach.
void TestMenuTable::everyCommandRowIsBound()
{
    // Ticks read elsewhere and entries of windows not made yet.
    const QStringList runNothing = {QStringLiteral("Load1"),
                                    QStringLiteral("ok1"),
                                    QStringLiteral("Undo1"),
                                    QStringLiteral("Thumbnail1"),
                                    QStringLiteral("Displayallinformation1"),
                                    QStringLiteral("Whendownloading1"),
                                    QStringLiteral("Trackthelatestpicture1"),
                                    QStringLiteral("WebTree1"),
                                    QStringLiteral("GetURL1"),
                                    QStringLiteral("DownloadReport1"),
                                    QStringLiteral("Horizontal1"),
                                    QStringLiteral("Vertical1"),
                                    QStringLiteral("ToolButton3")};
    Window w;
    QVERIFY(w.open());
    MenuCommands &commands = w.form->menuCommands();
    // Binding faults recorded while the window was built must be empty before any row is examined.
    QCOMPARE(commands.faults(), QStringList());
    for (const MenuTable::Row &row : MenuTable::rows()) {
        // Only entry and button rows are expected to run something; rows of any other kind are
        // skipped.
        if (row.kind != MenuTable::Kind::Entry && row.kind != MenuTable::Kind::Button)
            continue;
        const QString name = QString::fromLatin1(row.name);
        // The != acts as exclusive or: a row must be bound exactly when it is not in runNothing. A
        // listed name that gains a binding fails too.
        QVERIFY2(commands.isBound(name) != runNothing.contains(name), qPrintable(name));
    }
}

void TestMenuTable::bindingFaultsAreCaught()
{
    // A MenuCommands with no window, so its rows are exactly the two added here.
    MenuCommands commands;
    commands.addRow(QStringLiteral("Go1"));
    commands.addRow(QStringLiteral("Go2"));
    int first = 0;
    int second = 0;
    // One callback is bound to both names.
    commands.bind({"Go1", "Go2"}, [&first] { ++first; });
    // ignoreMessage must come before the call that warns, and it matches the warning text exactly.
    QTest::ignoreMessage(QtWarningMsg, "MenuCommands: row Go2 bound twice");
    commands.bind("Go2", [&second] { ++second; });
    QTest::ignoreMessage(QtWarningMsg, "MenuCommands: no row named Go3");
    commands.bind("Go3", [&second] { ++second; });
    // Faults are listed in the order they happened, without the "MenuCommands: " prefix the
    // warnings carry.
    QCOMPARE(commands.faults(),
             (QStringList{QStringLiteral("row Go2 bound twice"), QStringLiteral("no row named Go3")}));
    // The first binding stands; a name without a row runs nothing.
    QVERIFY(commands.run(QStringLiteral("Go2")));
    QVERIFY(!commands.run(QStringLiteral("Go3")));
    // first is 1 because running Go2 reached the first binding. second stays 0 because neither the
    // duplicate binding nor the one for Go3 ever runs.
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
}

QTEST_MAIN(TestMenuTable)
#include "tst_menutable.moc"
