// The favourites dialogs and the hidden site commands, driven through the
// main window's commands with the mouse, over a favourites tree in a
// temporary home.

#include "app/mainwindow.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "sites/favouritestore.h"
#include "sites/gui/addtofavouritesdialog.h"
#include "sites/gui/favouritelist.h"
#include "sites/gui/favouritetree.h"
#include "sites/gui/getfromfavouritesdialog.h"
#include "sites/gui/newfolderdialog.h"
#include "sites/gui/organizefavouritesdialog.h"
#include "sites/gui/sitecommands.h"
#include "sites/sitehistory.h"
#include "store/currentsearch.h"
#include "support/testenv.h"
#include "support/testfiles.h"
#include "whilemodal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Looks a push button up by object name among all of the dialog's descendants. The callers use the
// result without a null check, so every name passed must exist in the dialog.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Sends the click to the viewport, where the view takes its mouse events, at the centre of the
// item's rectangle in viewport coordinates. The item must be visible in the view for the click to
// land on it.
void clickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
}

// Collects the texts of the item's direct children only, not of grandchildren.
QStringList childNames(const QTreeWidgetItem *item)
{
    QStringList names;
    // The loop condition tests item before touching it, so a null item, such as a folder missing
    // from the tree, gives an empty list instead of a crash.
    for (int i = 0; item && i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    // Sorted, so the comparisons do not depend on the order in which the tree was filled.
    names.sort();
    return names;
}

// Reads only the top-level rows of a list view and sorts their captions, like childNames, so the
// order of filling does not matter.
QStringList rows(const QTreeWidget *list)
{
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        captions << list->topLevelItem(i)->text(0);
    captions.sort();
    return captions;
}

// Answers New Path with each name in turn: a refused name must leave it open
// for the next, and the last one closes it. Records whether it stayed open.
void answerNewPath(QDialog *dialog, const QStringList &names, QList<bool> *stayedOpen)
{
    // The field and OK are found by object name. The loop reuses the same dialog for every name,
    // so the dialog must not be rebuilt after a refusal.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    for (const QString &name : names) {
        edit->setText(name);
        // OK runs the dialog's own check. A refusal shows a message box that the caller's
        // MessageBoxAnswerer answers, so the click returns and visibility can be read.
        button(dialog, "Button1")->click();
        *stayedOpen << dialog->isVisible();
    }
}

} // namespace

// Each test runs between init and cleanup. Every test therefore starts from a fresh window and the
// same favourites tree on disk.
class TestFavouriteDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The environment is made before the window, and cleanup destroys it after the window. The
        // window thus works only inside the test's own home.
        m_env = std::make_unique<TestEnv>();
        QVERIFY(openMainWindow(m_form));
        // The favourites folder as the window reports it. Every path below is built from it.
        m_root = m_form->folders().favourites;
        QDir dir(m_root);
        // mkpath makes "A" and "A/B" in one call. "AB" is a sibling whose name begins with "A".
        // "v2.0" is a dotted folder name. "x.url" is a folder carrying the favourite extension,
        // which must still show as a folder.
        for (const char *folder : {"A/B", "AB", "v2.0", "x.url"})
            QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
        // Written in the store's own format, so reading it back tests the round trip through
        // FavouriteStore.
        QVERIFY(writeAll(m_root + QStringLiteral("/cats.url"), FavouriteStore::favouriteContents(cats())));
        // Written by hand with a lower-case "url" key. Get from favourites expects this file to
        // give an empty address.
        QVERIFY(writeAll(m_root + QStringLiteral("/broken.url"),
                         "[InternetShortcut]\r\nurl=http://lower.example/\r\n"));
        QVERIFY(writeAll(m_root + QStringLiteral("/A/dogs.url"), FavouriteStore::favouriteContents(dogs())));
        // A plain file without the .url ending. The tests expect it in neither the folder tree nor
        // the favourite list.
        QVERIFY(writeAll(m_root + QStringLiteral("/notes"), "a plain file"));
    }
    void cleanup()
    {
        // The window goes before the environment, the reverse of the order in which init made
        // them.
        m_form.reset();
        m_env.reset();
    }

    void addToFavouritesCleansTheName();
    void newFolderRefusals();
    void organizeKeepsTheRootAndRefusesBadMoves();
    void organizeMovesAndDeletes();
    void organizeDragsAFavouriteOntoAFolder();
    void getFromFavouritesSetsTheAddress();
    void siteSaveAs();
    void siteHistoryListedAtStart();

private:
    // The address stored in cats.url. Read-backs and the address box are compared against it.
    static QString cats() { return QStringLiteral("http://cats.example/gallery/"); }
    static QString dogs() { return QStringLiteral("http://dogs.example/"); }
    // Finds a main-window action by object name. Callers trigger it unchecked, so the name must
    // exist.
    QAction *action(const char *name) const
    {
        return m_form->findChild<QAction *>(QString::fromLatin1(name));
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<MainWindow> m_form;
    QString m_root;
};

// The name typed is cleaned, an existing favourite of that name is replaced
// without a question, the search takes the cleaned name, and with no folder
// picked the favourite goes into the root.
void TestFavouriteDialogs::addToFavouritesCleansTheName()
{
    // Records the text of each message box shown while it lives. The empty check after the first
    // save proves the old file was replaced without a question.
    MessageBoxAnswerer answerer;
    // A reference into the live search state. The Add command proposes this name, and the later
    // checks read the cleaned name back through the same reference.
    OpenSearchState &state = m_form->search()->state();
    state.name = QStringLiteral("Cats: what?");
    state.startAddress = QStringLiteral("http://new.example/cats/");
    // The cleaned name: "Cats: what?" becomes "Cats- what-", with ':' and '?' each replaced by
    // '-'.
    const QString file = m_root + QStringLiteral("/Cats- what-.url");
    // An older favourite under the cleaned name. Its address must give way to the new one.
    QVERIFY(writeAll(file, FavouriteStore::favouriteContents(QStringLiteral("http://old.example/"))));

    // Set inside the modal callback and checked after the dialog closes. A QVERIFY inside the
    // lambda would only leave the lambda.
    bool noneSelected = false;
    QString proposed;
    // whileModal runs the first lambda, which opens the modal dialog, and hands the open dialog to
    // the second. The outer QVERIFY fails the test when it returns false.
    QVERIFY(whileModal([&] { runCommand(*m_form, "Add1"); },
                       [&](QDialog *d) {
                           auto *dialog = qobject_cast<AddToFavouritesDialog *>(d);
                           QVERIFY(dialog);
                           proposed = dialog->nameEdit()->text();
                           noneSelected = dialog->tree()->currentItem() == nullptr;
                           // Folders only: the files cats.url, broken.url and notes are absent,
                           // while the folder named x.url is listed.
                           QCOMPARE(childNames(dialog->tree()->root()),
                                    (QStringList{QStringLiteral("A"), QStringLiteral("AB"),
                                                 QStringLiteral("v2.0"), QStringLiteral("x.url")}));
                           // Button1 is the dialog's OK; no folder was clicked, so the favourite
                           // goes into the root.
                           button(dialog, "Button1")->click();
                       }));
    QCOMPARE(proposed, QStringLiteral("Cats: what?"));
    QVERIFY(noneSelected);
    QVERIFY(answerer.texts().isEmpty());
    // Compared byte for byte: a section header, an upper-case URL key and CRLF line ends, with the
    // old address gone.
    QCOMPARE(readAll(file), QByteArray("[InternetShortcut]\r\nURL=http://new.example/cats/\r\n"));
    QCOMPARE(state.name, QStringLiteral("Cats- what-"));

    // Into a folder picked in the tree.
    QVERIFY(whileModal([&] { runCommand(*m_form, "Add1"); },
                       [&](QDialog *d) {
                           auto *dialog = qobject_cast<AddToFavouritesDialog *>(d);
                           // Clicking "A" makes it the current item, so the favourite is written
                           // into A/ rather than the root.
                           clickItem(dialog->tree(),
                                     dialog->tree()->child(dialog->tree()->root(), QStringLiteral("A")));
                           dialog->nameEdit()->setText(QStringLiteral("Kittens"));
                           button(dialog, "Button1")->click();
                       }));
    // The value of the read result is the stored address.
    QCOMPARE(FavouriteStore::readFavouriteFile(m_root + QStringLiteral("/A/Kittens.url")).value,
             QStringLiteral("http://new.example/cats/"));

    // Cancel saves nothing and leaves the name.
    QVERIFY(
        whileModal([&] { runCommand(*m_form, "Add1"); }, [&](QDialog *d) { button(d, "Button2")->click(); }));
    // Still "Kittens" from the save before, so Cancel neither cleaned nor replaced the name.
    QCOMPARE(state.name, QStringLiteral("Kittens"));
}

// "&New": a name taken by a sub-folder, names a folder cannot have and ".."
// are refused with the dialog kept open; a good name makes the folder.
void TestFavouriteDialogs::newFolderRefusals()
{
    MessageBoxAnswerer answerer;
    m_form->search()->state().startAddress = cats();
    // One entry per name typed: true when the New Path dialog was still visible after OK.
    QList<bool> stayedOpen;
    QStringList childrenAfter;
    QVERIFY(whileModal(
        [&] { runCommand(*m_form, "Add1"); },
        [&](QDialog *dialog) {
            // Kept so the tree can be read after both nested dialogs have closed, while this
            // dialog is still open.
            auto *tree = qobject_cast<AddToFavouritesDialog *>(dialog)->tree();
            // Button3 opens a nested New Path dialog. The inner whileModal runs while the outer
            // dialog stays open.
            QVERIFY(whileModal([&] { button(dialog, "Button3")->click(); },
                               [&](QDialog *newPath) {
                                   QVERIFY(qobject_cast<NewFolderDialog *>(newPath));
                                   // In turn: "a/b" holds a separator, ".." is refused by itself,
                                   // "what?" holds a character a folder name cannot have, and "A"
                                   // names an existing sub-folder. The expected warnings follow
                                   // the same order.
                                   answerNewPath(newPath,
                                                 {QStringLiteral("a/b"), QStringLiteral(".."),
                                                  QStringLiteral("what?"), QStringLiteral("A")},
                                                 &stayedOpen);
                               }));
            // A second New Path dialog with an acceptable dotted name.
            QVERIFY(whileModal(
                [&] { button(dialog, "Button3")->click(); },
                [&](QDialog *newPath) { answerNewPath(newPath, {QStringLiteral("Fresh.d")}, &stayedOpen); }));
            // Read while the dialog is still open, to show that the tree gained the folder without
            // being reopened.
            childrenAfter = childNames(tree->root());
            button(dialog, "Button2")->click();
        }));
    // The first three refusals left the dialog open. After "A" and its warning it was closed, and
    // the good name in the second dialog closed that one too.
    QCOMPARE(stayedOpen, (QList<bool>{true, true, true, false, false}));
    QCOMPARE(
        answerer.texts(),
        (QStringList{FavouriteStore::folderNameWarning(), QStringLiteral("A folder can not be named \"..\"."),
                     FavouriteStore::folderNameWarning(), QStringLiteral("A has existed!")}));
    QVERIFY(QFileInfo(m_root + QStringLiteral("/Fresh.d")).isDir());
    QVERIFY(childrenAfter.contains(QStringLiteral("Fresh.d")));
    // The root held four folders (A, AB, v2.0, x.url). Five now means Fresh.d was made and no
    // refused name left a folder behind.
    QCOMPARE(QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 5);
}

// The root can neither be moved nor deleted; a folder cannot go into its own
// sub-folder or a sibling that starts with its name; into its own parent
// nothing happens.
void TestFavouriteDialogs::organizeKeepsTheRootAndRefusesBadMoves()
{
    MessageBoxAnswerer answerer;
    // Both flags are set inside the callback and checked outside it, like noneSelected above.
    bool rootLocked = false;
    bool folderUnlocked = false;
    QVERIFY(whileModal(
        [&] { action("Organize1")->trigger(); },
        [&](QDialog *d) {
            auto *dialog = qobject_cast<OrganizeFavouritesDialog *>(d);
            FavouriteTree *tree = dialog->tree();
            // The dialog opens with the root current, so the list shows the root's favourites
            // without a click.
            QCOMPARE(tree->currentItem(), tree->root());
            // Rows are favourite names without ".url". The plain file notes and the folder x.url
            // are not rows.
            QCOMPARE(rows(dialog->list()), (QStringList{QStringLiteral("broken"), QStringLiteral("cats")}));
            clickItem(tree, tree->root());
            // Both buttons must be off for the root.
            rootLocked = !dialog->moveButton()->isEnabled() && !dialog->deleteButton()->isEnabled();
            QTreeWidgetItem *a = tree->child(tree->root(), QStringLiteral("A"));
            clickItem(tree, a);
            folderUnlocked = dialog->moveButton()->isEnabled() && dialog->deleteButton()->isEnabled();
            // Selecting "A" refills the list with A's own favourite.
            QCOMPARE(rows(dialog->list()), QStringList{QStringLiteral("dogs")});
            // Three destinations for "A". "A/B" is its own sub-folder and "AB" a sibling starting
            // with "A"; both are refused with the sub-folder warning, hence two texts. "" is the
            // root, A's own parent, where nothing happens and no box shows.
            for (const QString &to : {QStringLiteral("A/B"), QStringLiteral("AB"), QStringLiteral("")}) {
                // Replaces the folder-picking dialog. It writes a destination relative to the root
                // and returns true as if one was chosen; to is captured by copy.
                dialog->setDestinationChooser([to](QString *folder) {
                    *folder = to;
                    return true;
                });
                dialog->moveButton()->click();
            }
            // "A" is still a child of the root after all three attempts.
            QVERIFY(tree->child(tree->root(), QStringLiteral("A")));
        }));
    QVERIFY(rootLocked);
    QVERIFY(folderUnlocked);
    QCOMPARE(answerer.texts(), QStringList(2, FavouriteStore::subFolderWarning()));
    // The refused moves left A's contents in place on disk.
    QVERIFY(QFileInfo(m_root + QStringLiteral("/A/B")).isDir());
    QVERIFY(QFileInfo(m_root + QStringLiteral("/A/dogs.url")).isFile());
}

void TestFavouriteDialogs::organizeMovesAndDeletes()
{
    MessageBoxAnswerer answerer;
    QVERIFY(whileModal([&] { action("Organize1")->trigger(); },
                       [&](QDialog *d) {
                           auto *dialog = qobject_cast<OrganizeFavouritesDialog *>(d);
                           FavouriteTree *tree = dialog->tree();
                           // AB into A: it leaves the root and shows under A.
                           clickItem(tree, tree->child(tree->root(), QStringLiteral("AB")));
                           // Moves "AB" into "A", which holds only B, so no name clash arises.
                           dialog->setDestinationChooser([](QString *folder) {
                               *folder = QStringLiteral("A");
                               return true;
                           });
                           dialog->moveButton()->click();
                           QVERIFY(!tree->child(tree->root(), QStringLiteral("AB")));
                           // "A" now holds its own "B" and the moved "AB".
                           QCOMPARE(childNames(tree->child(tree->root(), QStringLiteral("A"))),
                                    (QStringList{QStringLiteral("AB"), QStringLiteral("B")}));
                           // A folder goes with everything in it.
                           clickItem(tree, tree->child(tree->root(), QStringLiteral("v2.0")));
                           // Deleting asks no question: the answerer's list stays empty to the
                           // end.
                           dialog->deleteButton()->click();
                           QVERIFY(!tree->child(tree->root(), QStringLiteral("v2.0")));
                           // A favourite goes from the list side.
                           clickItem(tree, tree->root());
                           QTreeWidgetItem *row =
                               dialog->list()->findItems(QStringLiteral("cats"), Qt::MatchExactly)[0];
                           clickItem(dialog->list(), row);
                           // A favourite row allows Delete but not Move in this dialog.
                           QVERIFY(!dialog->moveButton()->isEnabled());
                           QVERIFY(dialog->deleteButton()->isEnabled());
                           dialog->deleteButton()->click();
                           QCOMPARE(rows(dialog->list()), QStringList{QStringLiteral("broken")});
                       }));
    QVERIFY(answerer.texts().isEmpty());
    QVERIFY(QFileInfo(m_root + QStringLiteral("/A/AB")).isDir());
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/AB")));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/v2.0")));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/cats.url")));
    // The side clicked last outlives the dialog.
    QCOMPARE(OrganizeFavouritesDialog::lastSide(), OrganizeFavouritesDialog::Side::List);
}

// A favourite row dropped on a folder moves there; on its own folder it is
// refused.
void TestFavouriteDialogs::organizeDragsAFavouriteOntoAFolder()
{
    MessageBoxAnswerer answerer;
    QVERIFY(whileModal(
        [&] { action("Organize1")->trigger(); },
        [&](QDialog *d) {
            auto *dialog = qobject_cast<OrganizeFavouritesDialog *>(d);
            FavouriteTree *tree = dialog->tree();
            // The list must let rows be dragged, or no user drag could start the move simulated
            // below.
            QVERIFY(dialog->list()->dragEnabled());
            // Imitates a drag of "cats" from the root: the mime data names the root, as an empty
            // folder, and the favourite. The enter event precedes the drop, as in a real drag.
            const auto drop = [&](QTreeWidgetItem *target) {
                std::unique_ptr<QMimeData> data(favouriteMimeData(QString(), QStringLiteral("cats")));
                const QPointF at = tree->visualItemRect(target).center();
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
                QApplication::sendEvent(tree->viewport(), &enter);
                QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
                QApplication::sendEvent(tree->viewport(), &dropped);
            };
            // Dropped on its own folder, the root, it is refused and the list keeps both rows.
            drop(tree->root());
            QCOMPARE(rows(dialog->list()), (QStringList{QStringLiteral("broken"), QStringLiteral("cats")}));
            // Dropped on "A", the favourite leaves the root list.
            drop(tree->child(tree->root(), QStringLiteral("A")));
            QCOMPARE(rows(dialog->list()), QStringList{QStringLiteral("broken")});
        }));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("You can not move URL to itself!")});
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/cats.url")));
    // The moved file keeps its address.
    QCOMPARE(FavouriteStore::readFavouriteFile(m_root + QStringLiteral("/A/cats.url")).value, cats());
}

// A double click or OK puts the favourite's address into the address box; a
// file without a "URL" line gives an empty address. Folders are what the
// file system says: dotted ones show, plain files and "x.url" folders are no
// favourites.
void TestFavouriteDialogs::getFromFavouritesSetsTheAddress()
{
    // A typed address that OK or a double click must replace.
    m_form->mainLayout().addressBox()->setEditText(QStringLiteral("http://typed.example/"));
    QVERIFY(whileModal(
        [&] { action("Getfromfavorites1")->trigger(); },
        [&](QDialog *d) {
            auto *dialog = qobject_cast<GetFromFavouritesDialog *>(d);
            QPushButton *ok = button(dialog, "Button1");
            // OK stays off until a favourite row is picked.
            QVERIFY(!ok->isEnabled());
            // The same folder set as the Add dialog, "x.url" included.
            QCOMPARE(childNames(dialog->tree()->root()),
                     (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("v2.0"),
                                  QStringLiteral("x.url")}));
            QCOMPARE(rows(dialog->list()), (QStringList{QStringLiteral("broken"), QStringLiteral("cats")}));
            QTreeWidgetItem *row = dialog->list()->findItems(QStringLiteral("cats"), Qt::MatchExactly)[0];
            clickItem(dialog->list(), row);
            QVERIFY(ok->isEnabled());
            // Picking a folder drops the favourite choice, so OK goes off again.
            clickItem(dialog->tree(), dialog->tree()->root());
            QVERIFY(!ok->isEnabled());
            // A double click on the row accepts the dialog without OK.
            QTest::mouseDClick(dialog->list()->viewport(), Qt::LeftButton, {},
                               dialog->list()->visualItemRect(row).center());
        }));
    // The address is cats.example, read from cats.url.
    QCOMPARE(m_form->mainLayout().addressBox()->currentText(), cats());

    QVERIFY(whileModal([&] { action("Getfromfavorites1")->trigger(); },
                       [&](QDialog *d) {
                           auto *dialog = qobject_cast<GetFromFavouritesDialog *>(d);
                           QTreeWidgetItem *row =
                               dialog->list()->findItems(QStringLiteral("broken"), Qt::MatchExactly)[0];
                           clickItem(dialog->list(), row);
                           button(dialog, "Button1")->click();
                       }));
    // broken.url has only a lower-case "url" key, so the box is left empty.
    QCOMPARE(m_form->mainLayout().addressBox()->currentText(), QString());

    // Cancel leaves the box alone.
    m_form->mainLayout().addressBox()->setEditText(dogs());
    QVERIFY(whileModal([&] { action("Getfromfavorites1")->trigger(); },
                       [&](QDialog *d) { button(d, "Button2")->click(); }));
    QCOMPARE(m_form->mainLayout().addressBox()->currentText(), dogs());
}

// Save as writes the site file, records it in the site history file of the
// sites folder, rebuilds the Reload submenu and names the caption; an
// existing file is overwritten only after a yes, and a place that cannot be
// written says so.
void TestFavouriteDialogs::siteSaveAs()
{
    MessageBoxAnswerer answerer;
    SiteCommands *site = m_form->siteCommands();
    // The chooser's offers and answers are full paths built from this folder.
    const QString sites = m_env->workingFolder() + QStringLiteral("/sites/");
    QStringList offered;
    QStringList answers{sites + QStringLiteral("mine.sit"), sites + QStringLiteral("other.sit")};
    // Replaces the file dialog. It records the folder and name offered, and answers with the next
    // queued path, or an empty string once the queue is spent.
    site->setPathChooser([&](const QString &folder, const QString &name) {
        offered << folder + name;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    // The first save is offered default.sit and answered mine.sit. The second is offered the
    // current mine.sit and answered other.sit.
    QVERIFY(site->saveAs());
    QVERIFY(site->saveAs());
    QCOMPARE(offered,
             (QStringList{sites + QStringLiteral("default.sit"), sites + QStringLiteral("mine.sit")}));
    QVERIFY(QFile::exists(sites + QStringLiteral("mine.sit")));
    // Both saves, in save order, one per CRLF line.
    QCOMPARE(readAll(sites + SiteHistory::fileName()),
             (sites + QStringLiteral("mine.sit\r\n") + sites + QStringLiteral("other.sit\r\n")).toUtf8());
    // The caption names other.sit, the last file saved.
    QVERIFY(m_form->windowTitle().endsWith(QStringLiteral("-other.sit")));
    auto *reload = action("Reload1");
    QVERIFY(site->isReloadEnabled());
    QStringList entries;
    for (QAction *entry : reload->menu()->actions())
        entries << entry->text();
    // Only mine.sit is listed, numbered 0. other.sit, the current site, is not in the Reload menu.
    QCOMPARE(entries, QStringList{QStringLiteral("0 ") + sites + QStringLiteral("mine.sit")});

    // An existing file: No asks again, Yes overwrites.
    answerer.setAnswer(QMessageBox::No);
    // After No the chooser is asked again and returns empty, so saveAs gives false and the site
    // stays other.sit.
    answers = QStringList{sites + QStringLiteral("mine.sit"), QString()};
    QVERIFY(!site->saveAs());
    QCOMPARE(answerer.texts(),
             QStringList{sites + QStringLiteral("mine.sit has existed. Do you want to overwrite it?")});
    QCOMPARE(site->siteName(), QStringLiteral("other.sit"));
    answerer.clear();
    answerer.setAnswer(QMessageBox::Yes);
    // With Yes, one answer suffices: mine.sit is overwritten and becomes current.
    answers = QStringList{sites + QStringLiteral("mine.sit")};
    QVERIFY(site->saveAs());
    QCOMPARE(site->siteName(), QStringLiteral("mine.sit"));

    answerer.clear();
    // A path under folders that do not exist, so the site file cannot be written.
    answers = QStringList{m_env->root() + QStringLiteral("/missing/folder/x.sit")};
    QVERIFY(!site->saveAs());
    QCOMPARE(answerer.texts(), QStringList{SiteCommands::failureText()});
    // A failed save keeps the current site name.
    QCOMPARE(site->siteName(), QStringLiteral("mine.sit"));
}

// The sites saved in earlier sessions are under Reload from the start.
void TestFavouriteDialogs::siteHistoryListedAtStart()
{
    // A SiteCommands built alone, with no window, over its own temporary folder.
    QTemporaryDir sites;
    const QString folder = sites.path() + u'/';
    // History in file order: a.sit, then b.sit.
    QVERIFY(writeAll(folder + SiteHistory::fileName(),
                     (folder + QStringLiteral("a.sit\r\n") + folder + QStringLiteral("b.sit\r\n")).toUtf8()));
    QAction reload(QStringLiteral("Reload"));
    QMenu menu;
    SiteCommands site(folder, nullptr);
    // The action and menu are given before loading, so loadHistory has a menu to fill.
    site.setReloadMenu(&reload, &menu);
    site.loadHistory();
    QVERIFY(site.isReloadEnabled());
    QStringList entries;
    for (QAction *entry : menu.actions())
        entries << entry->text();
    // Newest first: b.sit, the last line, is numbered 0 and a.sit 1.
    QCOMPARE(entries, (QStringList{QStringLiteral("0 ") + folder + QStringLiteral("b.sit"),
                                   QStringLiteral("1 ") + folder + QStringLiteral("a.sit")}));
}

QTEST_MAIN(TestFavouriteDialogs)
#include "tst_favouritedialogs.moc"
