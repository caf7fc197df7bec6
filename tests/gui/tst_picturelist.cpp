// The "List of Pictures" window driven as a user would: a search written to
// a private working folder, opened from the history, paged, ordered, ticked
// and thinned out; and a live search filling it.

#include "app/form1.h"
#include "crawl/crawlengine.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/gui/treeform.h"
#include "store/historyfile.h"
#include "store/searchinformation.h"
#include "support/httptestserver.h"
#include "support/picturefixtures.h"
#include "support/searchtables.h"
#include "support/testenv.h"
#include "support/testimages.h"
#include "support/testsite.h"
#include "views/form2.h"
#include "views/listviewform.h"
#include "views/picturedetailview.h"
#include "views/picturegridview.h"
#include "views/picturelistmodel.h"
#include "views/thumbnaildelegate.h"
#include "views/thumbnailloader.h"
#include "whilemodal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Bound in milliseconds on the wait for a live search to stop in liveSearchFillsGrid; qWaitFor
// gives up after it and the test fails.
constexpr int RunTimeout = 60000;
// Web directory of every even row a fixture writes; sameWebDirectory and namesIn compare ticked
// names against these exact strings, so the text must match what the fixture stores.
const QString FolderA = QStringLiteral("http://s.test/a/");
// Web directory of every odd row: in a 40-row fixture rows 1, 3, …, 39, which is the 20 names
// sameWebDirectory expects to tick.
const QString FolderB = QStringLiteral("http://s.test/b/");

// One search of `rows` pictures on disk and in the history. Picture i is
// "pic<i>.jpg" in web folder a (even i) or b (odd i); its size is a
// permutation of the row numbers, so that ordering by size moves rows; its
// link row is "link-<i>".
struct SearchFixture
{
    // Number of picture rows written, and also the modulus of sizeOf.
    int rows = 0;
    // Stored as the search mode and passed to the history icon. The tests use 1 for a search whose
    // list shows tick squares (checkBoxMode, the Select commands, no Delete) and 0 for one that
    // offers Delete instead.
    int mode = 0;
    // Row i takes names[i] while the list lasts; past its end it falls back to nameOf(i).
    QStringList names;          // picture names, any length
    // Each entry is written to its row's file as it is, and a short write makes write() fail.
    QList<QByteArray> contents; // the files' bytes, a 40 x 30 JPEG past the list's end
    // When set, the last row gets its database and link rows but no file on disk; cellTexts relies
    // on this for the "file missing" placeholder.
    bool missingLast = false;

    // Starts a fixture with no names, no contents and no missing file, so every row gets nameOf(i)
    // and the shared 40 x 30 JPEG.
    static SearchFixture of(int rows, int mode = 0)
    {
        SearchFixture f;
        f.rows = rows;
        f.mode = mode;
        return f;
    }
    // Zero-padded to two digits: nameOf(2) is "pic02.jpg" and nameOf(30) is "pic30.jpg". Below 100
    // rows the padding makes a by-name file listing match row order, which filesLeft comparisons
    // depend on.
    static QString nameOf(int i) { return QStringLiteral("pic%1.jpg").arg(i, 2, 10, QLatin1Char('0')); }
    // 1000 plus 7i mod rows. This is a permutation of 1000 to 999 + rows only when rows is not a
    // multiple of 7. For 31 rows, row 0 gives 1000 and row 22 gives 1030, because 154 mod 31 = 30.
    static int sizeOf(int i, int rows) { return 1000 + (i * 7) % rows; }

    // Writes the search's folders, database, picture files and one-entry history, stopping at the
    // first failure with false. `folder` is set before anything can fail, so the caller always
    // learns the pictures path.
    bool write(const TestEnv &env, QString *folder) const
    {
        *folder = env.workingFolder() + QStringLiteral("/Pictures/pics/");
        // Both the pictures folder and the search folder must exist before the database and the
        // files are created in them.
        if (!QDir().mkpath(*folder) || !QDir().mkpath(env.searchFolder()))
            return false;
        // Pics.dat is the file deletingASearchAsks later expects to vanish or stay.
        SearchDatabase db;
        if (!db.create(env.searchFolder() + QStringLiteral("Pics.dat")))
            return false;
        // picturesSaved is set to the row count, so the search's own counters start equal to the
        // rows written; deleteKeepsRowsPaired checks them after a deletion.
        SearchInformation info;
        info.startAddress = QStringLiteral("http://s.test/");
        info.searchMode = mode;
        info.name = QStringLiteral("Pics");
        info.picturesSaved = rows;
        if (!db.writeSearchInformation(info.toText()))
            return false;
        // One JPEG shared by every row without its own contents; its 40 x 30 picture gives the
        // "40x30x24b" that cellTexts expects.
        const QByteArray jpeg = TestImages::jpeg(40, 30, 1);
        for (int i = 0; i < rows; ++i) {
            PictureRow row;
            // OriginalName repeats the picture name, so ordering by the original name (column 0)
            // gives pic00 first.
            row.PictureName = i < names.size() ? names.at(i) : nameOf(i);
            row.OriginalName = row.PictureName;
            // i % 2 sends odd rows to folder b and even rows to folder a.
            row.WebDirectory = i % 2 ? FolderB : FolderA;
            row.DiskDirectory = *folder;
            row.Size = sizeOf(i, rows);
            // Width and height are stored as 40 x 30 even when contents holds another picture;
            // picturesShowByTheirBytes expects the info text to follow the file's bytes instead.
            row.Width = 40;
            row.Height = 30;
            // The missing last row is skipped only for its file; its database row below is still
            // appended.
            if (!(missingLast && i == rows - 1)) {
                // A reference, not a copy: both the list entry and the shared JPEG outlive the
                // write.
                const QByteArray &bytes = i < contents.size() ? contents.at(i) : jpeg;
                QFile file(row.path());
                // A failed open or a short write fails the whole fixture instead of leaving a
                // truncated picture.
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return false;
            }
            // Each picture row is paired with a link row "link-<i>"; deleteKeepsRowsPaired checks
            // that deleting a picture removes exactly its own link.
            if (!db.appendPicture(row, QStringLiteral("link-%1").arg(i)))
                return false;
        }
        // The database is closed here. openSearch reopens it through the tree and checks isOpen.
        db.close();
        // A single history entry named like the search information, in its finished state. This is
        // the node searchNode(0) that every click on the search uses.
        return saveHistoryFile(env.searchFolder() + QStringLiteral("his.dat"),
                               {HistoryEntry{stateIcon(mode, StateFinished), QStringLiteral("Pics")}});
    }
};

// One main window over its own private environment; each test builds its own Desktop, so searches
// never carry over. Members are destroyed in reverse order, so the window goes before the
// environment's folders.
struct Desktop
{
    TestEnv env;
    // Null until open() has run openMainWindow; every accessor below dereferences it.
    std::unique_ptr<TForm1> form;
    // Tests read the questions shown through it (texts, last) and choose their reply with
    // setAnswer.
    MessageBoxAnswerer boxes;
    // Disk folder of the fixture's pictures, with a trailing slash, as set by
    // SearchFixture::write.
    QString pictures;

    // Opens the main window only; closeIsRefused and liveSearchFillsGrid use it without any
    // fixture.
    bool open() { return openMainWindow(form); }
    // Writes the search, opens the main window and opens the search from the tree.
    bool openSearch(const SearchFixture &fixture)
    {
        // The fixture is written before the window opens so the history it reads already holds the
        // search; because of the short-circuit, the window is not opened when writing fails.
        if (!fixture.write(env, &pictures) || !open())
            return false;
        // Opening is a real mouse click on the centre of the search's node, as a user would do it.
        HistoryTreeView *t = tree();
        const QRect r = t->visualItemRect(form->treeform()->searchNode(0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        // Success means the click opened the search's database, not merely that the window exists.
        return form->search()->database().isOpen();
    }

    // Finds a descendant of the list window by object name, or null. Callers use the result
    // directly, so a renamed widget crashes the test instead of failing it.
    template <typename T> T *inList(const char *name) const
    {
        return list()->findChild<T *>(QString::fromLatin1(name));
    }
    // These accessors reach the widgets by the names the form gives them.
    TlistviewForm *list() const { return form->listviewForm(); }
    PictureListModel *model() const { return list()->model(); }
    // The tree is looked up by object name on the whole main window.
    HistoryTreeView *tree() const { return form->findChild<HistoryTreeView *>(QStringLiteral("TreeView1")); }
    QComboBox *pageBox() const { return inList<QComboBox>("ComboBox1"); }
    // Clicks a tool button of the list by name. As the tests use them: ToolButton1 goes to the
    // first page, 3 goes back a page, 4 goes on a page, 6 goes to the last page, and 7 goes to the
    // page typed in the box.
    void click(const char *button) const { QTest::mouseClick(inList<QToolButton>(button), Qt::LeftButton); }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // Picture names of the rows on the current page, in the order the model shows them.
    QStringList pageNames() const
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->pictureRow(r).PictureName;
        return out;
    }
    // The user comes from the history window to the list: the Edit
    // commands act on the list then.
    void focusList() const
    {
        // The tree takes focus first, so the next call is a real change of focus into the list,
        // whatever held focus before.
        tree()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // Focus goes to whichever view is showing, the thumbnail grid or the detail list.
        QWidget *view =
            list()->thumbnailsShown() ? static_cast<QWidget *>(list()->grid()) : list()->listView();
        view->setFocus(Qt::MouseFocusReason);
        // Each processEvents lets the focus change be delivered before the test triggers an
        // action.
        QCoreApplication::processEvents();
    }
    // The whole picture table of the open search in table order, not just the page shown; the
    // helpers below walk it with first/next.
    TinyTable &pictureTable() const { return SearchTables(form->search()->database()).pictureRows(); }
    // Checked field of the first row with that name, or -1 when no row has it.
    int checkedOf(const QString &pictureName) const
    {
        TinyTable &t = pictureTable();
        return t.findFirst(QStringLiteral("PictureName"), pictureName) ? t.fieldInt(QStringLiteral("Checked"))
                                                                       : -1;
    }
    // Names of the rows whose Checked field is exactly 1, in table order.
    QStringList tickedNames() const
    {
        QStringList out;
        TinyTable &t = pictureTable();
        for (bool more = t.first(); more; more = t.next()) {
            if (t.fieldInt(QStringLiteral("Checked")) == 1)
                out << t.fieldText(QStringLiteral("PictureName"));
        }
        return out;
    }
    // Names of the rows stored with that web directory, in table order.
    QStringList namesIn(const QString &folder) const
    {
        QStringList out;
        TinyTable &t = pictureTable();
        for (bool more = t.first(); more; more = t.next()) {
            if (t.fieldText(QStringLiteral("WebDirectory")) == folder)
                out << t.fieldText(QStringLiteral("PictureName"));
        }
        return out;
    }
    // Alt and the menu's letter, then the entry's letter, as typed.
    void typeMenu(Qt::Key menu, Qt::Key entry) const
    {
        // Accelerators work in the active window; a message box that
        // closed leaves none active on the test's platform.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Alt plus the menu's letter opens that menu as a popup of the main window.
        QTest::keyClick(form.get(), menu, Qt::AltModifier);
        // The opened menu must be the active popup, or there is nothing to type the entry's letter
        // into.
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup, entry);
    }
    // File names left in the pictures folder, sorted by name; with two-digit names this is also
    // row order.
    QStringList filesLeft() const { return QDir(pictures).entryList(QDir::Files, QDir::Name); }
    void clickSearch() const
    {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualItemRect(form->treeform()->searchNode(0)).center());
    }
    // A plain click on a row's cell in whichever view shows, so it replaces any earlier selection
    // and gives that view the focus.
    void clickCell(int row) const
    {
        QAbstractItemView *view =
            list()->thumbnailsShown() ? static_cast<QAbstractItemView *>(list()->grid()) : list()->listView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(model()->index(row, 0)).center());
    }
    // Clicks 5 pixels into the section from its left edge and halfway down the header, so the
    // click lands inside the section and not on a neighbour's border.
    void clickHeader(int column) const
    {
        QHeaderView *header = list()->listView()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // Drops one row on a tree node with synthetic events instead of a real drag. The data comes
    // from the model, as a drag out of the list would carry it.
    void dropRowOn(int row, QTreeWidgetItem *target) const
    {
        // The mime data is owned here and outlives both events that point to it.
        std::unique_ptr<QMimeData> data(model()->mimeData({model()->index(row, 0)}));
        const QPoint at = tree()->visualItemRect(target).center();
        // An enter comes first, as a real drag delivers it before the drop.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree()->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree()->viewport(), &dropped);
    }
};

// The three routes to a deletion that deletingASearchAsks and deletingPicturesAsks try: the Edit
// menu's action, the Delete key, or a drop on "Deleted".
enum class DeleteBy { Menu, Key, Drop };

} // namespace

// Lets the enum be stored in QVariant, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(DeleteBy)

class TestPictureList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs initTestCase once, then each test once per row that its _data function adds.
    void initTestCase();
    void paging_data();
    void paging();
    void pageBoxRefusals_data();
    void pageBoxRefusals();
    void orderingByColumn();
    void tickingByMouseAndKey();
    void selectAllAcrossPages();
    void sameWebDirectory_data();
    void sameWebDirectory();
    void deleteKeepsRowsPaired_data();
    void deleteKeepsRowsPaired();
    void dropOnTree_data();
    void dropOnTree();
    void cellTexts_data();
    void cellTexts();
    void picturesShowByTheirBytes_data();
    void picturesShowByTheirBytes();
    void unshowablePicturesSayWhy_data();
    void unshowablePicturesSayWhy();
    void closeIsRefused();
    void savedPictureShowsOnLastPage_data();
    void savedPictureShowsOnLastPage();
    void userSelectionShowsPicture();
    void liveSearchFillsGrid_data();
    void liveSearchFillsGrid();
    void openingASearchLeavesTheHistoryActive();
    void deletingASearchAsks_data();
    void deletingASearchAsks();
    void deletingPicturesAsks_data();
    void deletingPicturesAsks();
    void keysInTheGridAndList_data();
    void keysInTheGridAndList();
    void picturesDragOutAsFiles();
    void captionsAreCutOnce();
    void openingWithoutADesktopProgram();
    void accelerators();

private:
    // One server for the whole test case, started in initTestCase and shared by every test.
    HttpTestServer m_server;
    // Site built on that server; liveSearchFillsGrid starts a crawl at its start address.
    TestSite::DepthSite m_depth;
};

void TestPictureList::initTestCase()
{
    // If the server cannot start, every later test would fail for that reason alone; the case
    // stops here instead.
    QVERIFY(m_server.start());
    m_depth = TestSite(m_server).buildDepthSite();
}

// A page holds 30 rows, so lastPageRows is rows - (pages - 1) * 30. For 31 rows that is 2 pages
// with 1 row on the last.
void TestPictureList::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageRows");
    QTest::newRow("30: one page") << 30 << 1 << 30;
    QTest::newRow("31: a page of one") << 31 << 2 << 1;
    QTest::newRow("60: two full pages") << 60 << 2 << 30;
}

void TestPictureList::paging()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, lastPageRows);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(rows)));
    QCOMPARE(d.list()->pageCount(), pages);
    QCOMPARE(d.list()->currentPage(), 1);
    // Every row count here is at least 30, so the first page is always full.
    QCOMPARE(d.model()->rowCount(), 30);
    // The page controls show only when there is more than one page.
    QCOMPARE(d.inList<QWidget>("Panel1")->isVisible(), pages > 1);
    QCOMPARE(d.pageBox()->count(), pages);
    // The box lists one entry per page, numbered from 1, so its last entry's text is the page
    // count.
    QCOMPARE(d.pageBox()->itemText(pages - 1), QString::number(pages));
    QCOMPARE(d.pageBox()->currentText(), QStringLiteral("1"));

    // "<" on the first page rebuilds nothing.
    QSignalSpy resets(d.model(), &QAbstractItemModel::modelReset);
    d.click("ToolButton3");
    QCOMPARE(resets.size(), 0);

    // Goes to the last page: page 2 for 31 rows, where the only row is pic30.
    d.click("ToolButton6");
    QCOMPARE(d.list()->currentPage(), pages);
    QCOMPARE(d.model()->rowCount(), lastPageRows);
    // The last row of the last page is the search's last picture, whatever the row count.
    QCOMPARE(d.model()->pictureRow(lastPageRows - 1).PictureName, SearchFixture::nameOf(rows - 1));
    QCOMPARE(d.pageBox()->currentText(), QString::number(pages));
    // ">" on the last page neither.
    resets.clear();
    d.click("ToolButton4");
    QCOMPARE(resets.size(), 0);
    QCOMPARE(d.list()->currentPage(), pages);

    // Back to the first page, which starts with the search's first picture.
    d.click("ToolButton1");
    QCOMPARE(d.list()->currentPage(), 1);
    QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf(0));
    // Only with a second page: stepping on shows rows from 30 up, so pic30 comes first.
    if (pages > 1) {
        d.click("ToolButton4");
        QCOMPARE(d.list()->currentPage(), 2);
        QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf(30));
        d.click("ToolButton3");
        QCOMPARE(d.list()->currentPage(), 1);
    }
}

// Each row types into the page box while page 2 of 2 is on show. Zero, text, and a page past the
// end are refused and page 2 stays; "1" is accepted.
void TestPictureList::pageBoxRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::newRow("zero") << QStringLiteral("0") << 2;
    QTest::newRow("not a number") << QStringLiteral("abc") << 2;
    QTest::newRow("past the last page") << QStringLiteral("3") << 2;
    QTest::newRow("a page") << QStringLiteral("1") << 1;
}

void TestPictureList::pageBoxRefusals()
{
    QFETCH(QString, typed);
    QFETCH(int, shown);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(60)));
    d.click("ToolButton6");
    QCOMPARE(d.list()->currentPage(), 2);
    // The box's text is cleared and then typed key by key, as a user edits it.
    d.pageBox()->lineEdit()->clear();
    QTest::keyClicks(d.pageBox()->lineEdit(), typed);
    // ToolButton7 applies the typed text.
    d.click("ToolButton7");
    QCOMPARE(d.list()->currentPage(), shown);
    QCOMPARE(d.pageBox()->currentText(), QString::number(shown));
    // The first row of page p is row (p - 1) * 30: page 2 starts with pic30.
    QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf((shown - 1) * 30));
}

// 31 rows make two pages, and their sizes run from 1000 to 1030 in an order unlike row order.
void TestPictureList::orderingByColumn()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(31)));
    // The detail list is shown so that its header can be clicked.
    d.form->showList();
    const auto sizes = [&d] {
        QList<int> out;
        for (int r = 0; r < d.model()->rowCount(); ++r)
            out << d.model()->pictureRow(r).Size;
        return out;
    };
    // The arrow of each column: the order it shows, or none (-1); -2 for an
    // order without its picture.
    const auto arrows = [&d] {
        QList<int> out;
        for (int c = 0; c < PictureListModel::ColumnCount; ++c) {
            const QVariant order =
                d.model()->headerData(c, Qt::Horizontal, PictureListModel::HeaderOrderRole);
            const bool shown = d.model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).isValid();
            out << (shown != order.isValid() ? -2 : order.isValid() ? order.toInt() : -1);
        }
        return out;
    };
    const auto only = [](int column, Qt::SortOrder order) {
        QList<int> out(PictureListModel::ColumnCount, -1);
        out[column] = int(order);
        return out;
    };
    // A freshly opened search shows no arrow on any column.
    QCOMPARE(arrows(), QList<int>(PictureListModel::ColumnCount, -1));

    // Column 4 orders by size, as the index name shows.
    d.clickHeader(4);
    QCOMPARE(d.list()->indexName(), QStringLiteral("Listview1_SizeIndex"));
    QCOMPARE(arrows(), only(4, Qt::AscendingOrder));
    QList<int> page = sizes();
    // Ascending starts at the smallest size, 1000 (row 0).
    QCOMPARE(page.first(), 1000);
    QVERIFY(std::is_sorted(page.begin(), page.end()));

    // The second click orders it backwards, from the largest down.
    d.click("ToolButton6");
    d.clickHeader(4);
    QCOMPARE(d.list()->currentPage(), 1);
    QCOMPARE(d.list()->indexName(), QStringLiteral("Listview1_SizeIndexDescend"));
    QCOMPARE(arrows(), only(4, Qt::DescendingOrder));
    page = sizes();
    // Descending starts at 1030, the largest of 31 rows (row 22).
    QCOMPARE(page.first(), 1030);
    QVERIFY(std::is_sorted(page.rbegin(), page.rend()));
    // The last page of the descending order holds one row, the smallest size, 1000.
    d.click("ToolButton6");
    QCOMPARE(sizes(), QList<int>{1000});

    // "Height" orders nothing: the same order from its first page, and the
    // arrow stays where the order is.
    d.clickHeader(6);
    // Even an unordered column's click returns to page 1, while the index and the arrow stay on
    // the size column.
    QCOMPARE(d.list()->currentPage(), 1);
    QCOMPARE(d.list()->indexName(), QStringLiteral("Listview1_SizeIndexDescend"));
    QCOMPARE(sizes().first(), 1030);
    QCOMPARE(arrows(), only(4, Qt::DescendingOrder));

    // Column 0 orders by the original name, so pic00 comes first.
    d.clickHeader(0);
    QCOMPARE(d.list()->indexName(), QStringLiteral("Listview1_OriginalNameIndex"));
    QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf(0));
    QCOMPARE(arrows(), only(0, Qt::AscendingOrder));

    // Reopened (as the search tells its display), it shows in the kept
    // order, with its arrow.
    d.clickHeader(0);
    d.form->searchOpened();
    QCOMPARE(d.list()->indexName(), QStringLiteral("Listview1_OriginalNameIndexDescend"));
    QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf(30));
    QCOMPARE(arrows(), only(0, Qt::DescendingOrder));
    // A run adds its pictures in saving order, and the header says so.
    d.form->clearViews();
    QCOMPARE(arrows(), QList<int>(PictureListModel::ColumnCount, -1));
    QCOMPARE(d.list()->indexName(), QString());
}

// A mode-1 search of 40 rows, so its list shows tick squares.
void TestPictureList::tickingByMouseAndKey()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(40, 1)));
    QVERIFY(d.list()->checkBoxMode());
    // Page 2 holds rows 30 to 39: a tick is stored at its place in the table.
    d.click("ToolButton4");
    PictureGridView *grid = d.list()->grid();
    QVERIFY(grid->isVisible());
    // The click goes to the tick square of view row 2, not to the centre of the cell.
    const QPoint square = grid->checkSquareOf(2).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, square);
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(32)), 1);
    QVERIFY(d.model()->data(d.model()->index(2, 0), PictureListModel::TickedRole).toBool());
    // A tick changes the table, so the search is marked modified.
    QVERIFY(d.form->search()->isModified());
    // A second click on the same square clears the tick.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, square);
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(32)), 0);
    // Elsewhere in the cell the tick stays.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(d.model()->index(3, 0)).center());
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(33)), 0);
    // A click on the cell's centre only selects the row (view row 3, pic33); the tick stays off.
    QCOMPARE(d.list()->selectedIndex(), 3);

    // "S" in the detail list flips the selected row, the one the grid selected.
    d.form->showList();
    PictureDetailView *view = d.list()->listView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S);
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(33)), 1);
    QTest::keyClick(view, Qt::Key_S);
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(33)), 0);
    // After the two toggles no row in the whole table is ticked.
    QCOMPARE(d.tickedNames(), QStringList());
}

// 60 rows in a mode-1 search make two pages; "Select all" must tick all 60 in the table, not just
// the page on show.
void TestPictureList::selectAllAcrossPages()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(60, 1)));
    d.focusList();
    QVERIFY(d.action("Selectallthumbnails1")->isEnabled());
    // A tick-mode search offers no Delete.
    QVERIFY(!d.action("Delete1")->isEnabled());
    d.action("Selectallthumbnails1")->trigger();
    QCOMPARE(d.tickedNames().size(), 60);
    // Rows of the page not yet shown are ticked too, once shown.
    d.click("ToolButton4");
    for (int r = 0; r < d.model()->rowCount(); ++r)
        QVERIFY(d.model()->data(d.model()->index(r, 0), PictureListModel::TickedRole).toBool());
    // "Unselect all" also clears the whole table, including the page that is no longer on show.
    d.action("Unselectall1")->trigger();
    QCOMPARE(d.tickedNames(), QStringList());
    d.click("ToolButton1");
    QVERIFY(!d.model()->data(d.model()->index(0, 0), PictureListModel::TickedRole).toBool());
}

// The same commands run once in each view; both rows act on the view's selected row.
void TestPictureList::sameWebDirectory_data()
{
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("in the grid") << true;
    // The commands act on the row selected in the list too.
    QTest::newRow("in the list") << false;
}

void TestPictureList::sameWebDirectory()
{
    QFETCH(bool, thumbnails);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(40, 1)));
    if (!thumbnails)
        d.form->showList();
    d.focusList();
    // Row 1 is odd, so its folder is b.
    d.list()->selectRow(1); // web folder b
    d.action("Selectallthumbnailsatsamewebdirectory1")->trigger();
    QStringList ticked = d.tickedNames();
    // Every folder-b name is ticked, and nothing else.
    QCOMPARE(ticked, d.namesIn(FolderB));
    QCOMPARE(ticked.size(), 20);
    // On page 1 exactly the odd rows show ticked.
    for (int r = 0; r < d.model()->rowCount(); ++r)
        QCOMPARE(d.model()->data(d.model()->index(r, 0), PictureListModel::TickedRole).toBool(), r % 2 == 1);

    d.list()->selectRow(4); // folder a
    // Select1 ticks only the selected row, pic04 in folder a.
    d.action("Select1")->trigger();
    QCOMPARE(d.checkedOf(SearchFixture::nameOf(4)), 1);
    d.list()->selectRow(3); // folder b
    // Unticking folder b from a folder-b row leaves the folder-a tick on pic04.
    d.action("Unselectallthumbnailsatsamewebdirectory2")->trigger();
    QCOMPARE(d.tickedNames(), QStringList{SearchFixture::nameOf(4)});
    d.list()->selectRow(4);
    // Unselect2 clears the tick of the selected row alone.
    d.action("Unselect2")->trigger();
    QCOMPARE(d.tickedNames(), QStringList());
}

// Two victims: row 30, alone on page 2; and row 22, first on page 1 when ordered by size
// descending.
void TestPictureList::deleteKeepsRowsPaired_data()
{
    QTest::addColumn<bool>("bySizeDescending");
    QTest::newRow("the only picture of the last page") << false;
    QTest::newRow("the first of page 1, by size descending") << true;
}

void TestPictureList::deleteKeepsRowsPaired()
{
    QFETCH(bool, bySizeDescending);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(31)));
    // Row 30 is the victim unless the descending order picks another.
    int victim = 30;
    if (bySizeDescending) {
        d.form->showList();
        // Two clicks on the size header make the order descending.
        d.clickHeader(4);
        d.clickHeader(4);
        // The largest size comes first.
        while (SearchFixture::sizeOf(victim, 31) != 1030)
            --victim;
        QCOMPARE(d.model()->pictureRow(0).PictureName, SearchFixture::nameOf(victim));
    } else {
        d.click("ToolButton6");
        QCOMPARE(d.model()->rowCount(), 1);
    }
    // The file's path is taken before the deletion, while its row still exists.
    const QString file = d.model()->pictureRow(0).path();
    QVERIFY(QFile::exists(file));
    d.focusList();
    d.list()->selectRow(0);
    // Delete1 is enabled because this is a mode-0 search.
    d.action("Delete1")->trigger();

    QVERIFY(!QFile::exists(file));
    SearchDatabase &db = d.form->search()->database();
    // Both the picture count and the link table lose exactly one row, 31 to 30.
    QCOMPARE(db.pictureCount(), 30);
    QCOMPARE(SearchTables(db).linkRows().recordCount(), 30);
    QVERIFY(!SearchTables(db).pictureRows().contains(QStringLiteral("PictureName"),
                                                     SearchFixture::nameOf(victim)));
    // The link row that went is the one of the deleted picture.
    QVERIFY(!SearchTables(db).linkRows().contains(QStringLiteral("UrlRef"),
                                                  QStringLiteral("link-%1").arg(victim)));
    QVERIFY(SearchTables(db).linkRows().contains(QStringLiteral("UrlRef"),
                                                 QStringLiteral("link-%1").arg(victim == 30 ? 29 : 30)));
    // The search's saved-pictures counter follows the deletion.
    QCOMPARE(d.form->search()->state().counters.picturesSaved, 30);
    QVERIFY(d.form->search()->isModified());
    if (bySizeDescending) {
        // Page 1 had 30 rows and keeps 29, and the selection stays on the first row.
        QCOMPARE(d.model()->rowCount(), 29);
        QCOMPARE(d.list()->selectedIndex(), 0);
    } else {
        // The page selector was rebuilt: one page now, and it shows.
        QCOMPARE(d.list()->pageCount(), 1);
        QCOMPARE(d.list()->currentPage(), 1);
        QCOMPARE(d.model()->rowCount(), 30);
        QVERIFY(!d.inList<QWidget>("Panel1")->isVisible());
    }
}

// A picture dropped on "Deleted" is deleted; dropped on the search node, nothing changes.
void TestPictureList::dropOnTree_data()
{
    QTest::addColumn<bool>("onDeleted");
    QTest::newRow("on Deleted") << true;
    QTest::newRow("on My Search") << false;
}

void TestPictureList::dropOnTree()
{
    QFETCH(bool, onDeleted);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(5)));
    const QString file = d.model()->pictureRow(2).path();
    d.dropRowOn(2, onDeleted ? d.form->treeform()->deletedNode() : d.form->treeform()->mySearchNode());
    // The file stays exactly when the drop was not on "Deleted".
    QCOMPARE(QFile::exists(file), !onDeleted);
    // Picture rows, link rows and the model shrink together, or not at all.
    QCOMPARE(d.form->search()->database().pictureCount(), onDeleted ? 4 : 5);
    QCOMPARE(SearchTables(d.form->search()->database()).linkRows().recordCount(), onDeleted ? 4 : 5);
    QCOMPARE(d.model()->rowCount(), onDeleted ? 4 : 5);
    // The search itself is never deleted by a picture.
    QCOMPARE(d.form->history().count(), 1);
}

// Both names come back whole, 19 or 40 characters, because cutting is left to the cell's painting.
void TestPictureList::cellTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bottom");
    // The whole name: the cell cuts it to its own width (captionsAreCutOnce).
    QTest::newRow("19 characters") << QStringLiteral("abcdefghijklmno.jpg")
                                   << QStringLiteral("abcdefghijklmno.jpg");
    QTest::newRow("40 characters") << QStringLiteral("channel7._13-12-2026_12-06-28_and_more.jpg")
                                   << QStringLiteral("channel7._13-12-2026_12-06-28_and_more.jpg");
}

void TestPictureList::cellTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, bottom);
    Desktop d;
    SearchFixture fixture = SearchFixture::of(2);
    // The second picture gets no file because missingLast is set.
    fixture.names = {name, QStringLiteral("gone.jpg")};
    fixture.missingLast = true;
    QVERIFY(d.openSearch(fixture));
    const QModelIndex cell = d.model()->index(0, 0);
    QCOMPARE(cell.data(PictureListModel::BottomTextRole).toString(), bottom);
    // Taken from the shared 40 x 30 JPEG's bytes.
    QCOMPARE(cell.data(PictureListModel::InfoTextRole).toString(), QStringLiteral("40x30x24b"));
    // A file that is gone keeps its row, with a placeholder cell.
    const QModelIndex gone = d.model()->index(1, 0);
    // The missing file keeps its row, with the zero-size info text, not recognised, and its
    // reason.
    QCOMPARE(gone.data(PictureListModel::InfoTextRole).toString(), QStringLiteral("0 x0 b"));
    QVERIFY(!gone.data(PictureListModel::RecognisedRole).toBool());
    QCOMPARE(gone.data(PictureListModel::ProblemRole).toString(), QStringLiteral("file missing"));
    // The visible cell's picture arrives from the decoding threads.
    QSignalSpy loaded(d.list()->loader(), &ThumbnailLoader::loaded);
    d.list()->grid()->viewport()->repaint();
    // The loaded signal's single argument is the picture's path.
    QTRY_VERIFY(loaded.contains(QVariantList{cell.data(PictureListModel::PathRole)}));
}

// One row for each picture kind the fixtures provide, with its expected size, bit depth and two
// colours.
void TestPictureList::picturesShowByTheirBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    for (const PictureFixtures::Shown &p : PictureFixtures::shown())
        QTest::newRow(p.row) << p.name << p.bytes << p.size << p.bitsPerPixel << p.first << p.second;
}

// The size text and the grid's picture come from the file's bytes, turned
// as the file says: the same picture the viewers show.
void TestPictureList::picturesShowByTheirBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(int, bits);
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QVERIFY(!bytes.isEmpty());
    Desktop d;
    SearchFixture fixture = SearchFixture::of(1);
    fixture.names = {name};
    fixture.contents = {bytes};
    QVERIFY(d.openSearch(fixture));
    d.form->showThumbs();
    const QModelIndex cell = d.model()->index(0, 0);
    // The info text is width x height x bits followed by "b", read from the bytes written.
    QCOMPARE(cell.data(PictureListModel::InfoTextRole).toString(),
             QStringLiteral("%1x%2x%3b").arg(size.width()).arg(size.height()).arg(bits));
    QVERIFY(cell.data(PictureListModel::RecognisedRole).toBool());

    const QString path = cell.data(PictureListModel::PathRole).toString();
    auto *delegate = qobject_cast<ThumbnailDelegate *>(d.list()->grid()->itemDelegate());
    QVERIFY(delegate);
    // The box inside the cell where the picture is drawn; the loader is asked for a picture of
    // that size.
    const QRect box = delegate->pictureBox(d.list()->grid()->visualRect(cell));
    ThumbnailLoader *loader = d.list()->loader();
    // Asking is what the cell does when it is painted; the decode runs on the pool.
    QTRY_VERIFY(!loader->image(path, box.size()).isNull() || !loader->problem(path, box.size()).isEmpty());
    // An empty reason means the decode succeeded.
    QCOMPARE(loader->problem(path, box.size()), QString());
    const QImage thumbnail = loader->image(path, box.size());
    // Only pictures larger than the box shrink, keeping their aspect; smaller ones stay at their
    // size. For example, 200 x 100 in a 90 x 90 box becomes 90 x 45.
    const QSize fitted = size.width() > box.width() || size.height() > box.height()
                             ? size.scaled(box.size(), Qt::KeepAspectRatio)
                             : size;
    const QString wrong = PictureFixtures::mismatch(thumbnail, fitted, first, second);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // On the screen, not a placeholder: the first half's colour where the cell centres it.
    QRect target(QPoint(), thumbnail.size());
    target.moveCenter(box.center());
    // A wide or square picture is sampled at a quarter of its width on the middle line; a tall one
    // at a quarter of its height on the middle column. For 90 x 45 the offset is (22, 22).
    const bool across = fitted.width() >= fitted.height();
    const QPoint firstHalf = target.topLeft() + (across ? QPoint(fitted.width() / 4, fitted.height() / 2)
                                                        : QPoint(fitted.width() / 2, fitted.height() / 4));
    // A repaint before the grab, so the image shows the decoded picture and not a placeholder.
    d.list()->grid()->viewport()->repaint();
    const QImage seen = d.list()->grid()->viewport()->grab().toImage();
    // Compares with tolerance, since a scaled or compressed picture does not keep exact colours.
    QVERIFY2(PictureFixtures::near(seen.pixelColor(firstHalf), first),
             qPrintable(seen.pixelColor(firstHalf).name()));
}

// One row for each fixture that must not show, with the reason the cell is expected to give.
void TestPictureList::unshowablePicturesSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cellText");
    for (const PictureFixtures::Refused &p : PictureFixtures::refused())
        QTest::newRow(p.row) << p.name << p.bytes << p.cell;
}

// A file whose header reads but whose picture data does not gets the same
// placeholder with its reason as one whose header does not: never an empty
// cell that looks as if its picture were still coming.
void TestPictureList::unshowablePicturesSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cellText);
    Desktop d;
    SearchFixture fixture = SearchFixture::of(1);
    fixture.names = {name};
    fixture.contents = {bytes};
    QVERIFY(d.openSearch(fixture));
    d.form->showThumbs();
    const QModelIndex cell = d.model()->index(0, 0);
    const QString path = cell.data(PictureListModel::PathRole).toString();
    QString said;
    // If the header was read, the reason comes from the loader's decode at the cell's picture
    // size.
    if (cell.data(PictureListModel::RecognisedRole).toBool()) {
        auto *delegate = qobject_cast<ThumbnailDelegate *>(d.list()->grid()->itemDelegate());
        const QSize box = delegate->pictureBox(d.list()->grid()->visualRect(cell)).size();
        ThumbnailLoader *loader = d.list()->loader();
        QTRY_VERIFY(!loader->image(path, box).isNull() || !loader->problem(path, box).isEmpty());
        said = loader->problem(path, box);
    } else {
        // If the header was not read, the row shows the zero-size info text and the model's own
        // reason.
        QCOMPARE(cell.data(PictureListModel::InfoTextRole).toString(), QStringLiteral("0 x0 b"));
        said = cell.data(PictureListModel::ProblemRole).toString();
    }
    // Either route must give the same expected reason text.
    QCOMPARE(said, cellText);
}

// The list window refuses to close: close() returns false, one message says so, and the window
// stays visible.
void TestPictureList::closeIsRefused()
{
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(!d.list()->close());
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("You can not close this window!")});
    QVERIFY(d.list()->isVisible());
}

// The new row makes 31 or 46 rows, giving a page 2 of 1 or of 16 rows. displays is the number of
// display requests expected.
void TestPictureList::savedPictureShowsOnLastPage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastPageRows");
    QTest::addColumn<int>("displays");
    // The new row is selected as the search's own choice: its picture is on show already.
    QTest::newRow("the new row opens page 2") << 30 << 1 << 0;
    // The jump to the last page selects its first row, which is shown.
    QTest::newRow("page 1 on show, page 2 grows") << 45 << 16 << 1;
}

void TestPictureList::savedPictureShowsOnLastPage()
{
    QFETCH(int, rows);
    QFETCH(int, lastPageRows);
    QFETCH(int, displays);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(rows)));
    // A short wait so that events queued while opening are handled before the save is simulated.
    QTest::qWait(20);
    QCOMPARE(d.list()->currentPage(), 1);
    // As the crawl saves one more picture: its row first, then the views.
    PictureRow row;
    row.PictureName = QStringLiteral("new.jpg");
    row.DiskDirectory = d.pictures;
    // The database row comes first, then pictureSaved with the new total, as the existing comment
    // on the order says.
    QVERIFY(d.form->search()->database().appendPicture(row, QStringLiteral("link-new")));
    // The spy starts just before the save, so it counts only requests caused by it.
    QSignalSpy requests(d.list(), &TlistviewForm::displayRequested);
    d.form->pictureSaved(row, rows + 1);
    QCOMPARE(d.list()->pageCount(), 2);
    QCOMPARE(d.list()->currentPage(), 2);
    QVERIFY(d.inList<QWidget>("Panel1")->isVisible());
    QCOMPARE(d.model()->rowCount(), lastPageRows);
    QCOMPARE(d.pageNames().last(), QStringLiteral("new.jpg"));
    // The newest row is selected at the tracking's pace.
    QTRY_COMPARE(d.list()->selectedIndex(), 0);
    // A short wait so that a late display request would still be counted.
    QTest::qWait(20);
    QCOMPARE(requests.size(), displays);
}

void TestPictureList::userSelectionShowsPicture()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(31)));
    d.form->showList();
    QTest::qWait(20);
    // The spy is created after the wait, so it sees only what the click causes.
    QSignalSpy displays(d.list(), &TlistviewForm::displayRequested);
    PictureDetailView *view = d.list()->listView();
    const QRect row3 = view->visualRect(d.model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(d.list()->selectedIndex(), 3);
    // Once, for the row finally selected, after the old row's unselection.
    QTRY_COMPARE(displays.size(), 1);
    QCOMPARE(displays.first().first().toString(), d.model()->pictureRow(3).path());
    QCOMPARE(d.form->activePane(), TForm1::Pane::PictureList);
    // Not a thumbnails search: Delete on, the tick commands off.
    QVERIFY(d.action("Delete1")->isEnabled());
    QVERIFY(!d.action("Select1")->isEnabled());
    QVERIFY(!d.action("Selectallthumbnails1")->isEnabled());
    // The grid shows the same selection.
    d.form->showThumbs();
    // The grid shares the selection made in the list.
    QVERIFY(d.list()->grid()->selectionModel()->isRowSelected(3, {}));
    QCOMPARE(d.list()->selectedIndex(), 3);
}

void TestPictureList::liveSearchFillsGrid_data()
{
    QTest::addColumn<bool>("track");
    QTest::newRow("tracking the latest picture") << true;
    QTest::newRow("not tracking") << false;
}

void TestPictureList::liveSearchFillsGrid()
{
    QFETCH(bool, track);
    Desktop d;
    QVERIFY(d.open());
    // The action is set before the crawl so that the whole run follows it.
    d.action("Trackthelatestpicture1")->setChecked(track);
    QSignalSpy displays(d.list(), &TlistviewForm::displayRequested);
    auto *combo = d.form->addressBox();
    combo->setEditText(m_depth.start);
    // Starts a crawl at the depth site and returns while it runs; the engine is then polled until
    // it stops.
    d.form->getAnyPicture();
    QVERIFY(QTest::qWaitFor([&d] { return !d.form->engine()->isRunning(); }, RunTimeout));

    const int saved = d.form->search()->database().pictureCount();
    QVERIFY(saved > 0);
    // Pages are the saved count divided by 30, rounded up: 30 saved gives (29 / 30) + 1 = 1, and
    // 31 gives 2.
    const int pages = (saved - 1) / 30 + 1;
    QCOMPARE(d.list()->pageCount(), pages);
    // The list ends on the last page, whose row count is what remains after the full pages: 1 for
    // 31 saved.
    QCOMPARE(d.model()->rowCount(), saved - (pages - 1) * 30);
    // Each row of the page has a path, and every one of those files exists.
    QCOMPARE(d.list()->pagePicturePaths().size(), d.model()->rowCount());
    for (const QString &path : d.list()->pagePicturePaths())
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // With tracking, the newest row is selected; without it, no row is selected (-1).
    QCOMPARE(d.list()->selectedIndex(), track ? d.model()->rowCount() - 1 : -1);
    // The search's own selections never reload the picture.
    QCOMPARE(displays.size(), 0);
}

// Clicking a search fills the list, and the list's page used to take the
// keyboard and with it Edit > Delete: Alt+E, D then deleted the search's
// first picture, file and all, without a word.
void TestPictureList::openingASearchLeavesTheHistoryActive()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(5)));
    // Tracking the latest picture is on for a freshly opened search, and it selects row 0.
    QVERIFY(d.form->trackLatest());
    QCOMPARE(d.list()->selectedIndex(), 0);
    QVERIFY(d.tree()->hasFocus());
    QCOMPARE(d.form->activePane(), TForm1::Pane::HistoryTree);

    // Cancel is set first, so the question that follows deletes nothing whatever it asks.
    d.boxes.setAnswer(QMessageBox::Cancel);
    // With the tree still active, Alt+E, D asks about the whole search.
    d.typeMenu(Qt::Key_E, Qt::Key_D);
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Delete the search \"Pics\" and its 5 pictures?")});
    QCOMPARE(d.filesLeft().size(), 5);
    QCOMPARE(d.form->search()->database().pictureCount(), 5);
    QCOMPARE(d.form->history().count(), 1);

    // Clicking into the list makes it the pane Delete acts on; the question
    // then names the picture.
    d.clickCell(2);
    QCOMPARE(d.form->activePane(), TForm1::Pane::PictureList);
    d.typeMenu(Qt::Key_E, Qt::Key_D);
    QCOMPARE(d.boxes.last().text,
             QStringLiteral("Delete the picture pic02.jpg?\nIts file is removed from the disk."));
    // Nothing was deleted in either step.
    QCOMPARE(d.filesLeft().size(), 5);
}

// Yes removes the search and its 7 files; No removes the search but keeps the files; Cancel keeps
// both.
void TestPictureList::deletingASearchAsks_data()
{
    QTest::addColumn<DeleteBy>("by");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("searchGoes");
    QTest::addColumn<int>("filesLeft");
    QTest::newRow("Edit > Delete: the search and its pictures")
        << DeleteBy::Menu << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("Delete key: keep the pictures") << DeleteBy::Key << int(QMessageBox::No) << true << 7;
    QTest::newRow("Delete key: cancel") << DeleteBy::Key << int(QMessageBox::Cancel) << false << 7;
    QTest::newRow("dropped on Deleted: keep the pictures")
        << DeleteBy::Drop << int(QMessageBox::No) << true << 7;
    QTest::newRow("dropped on Deleted: cancel") << DeleteBy::Drop << int(QMessageBox::Cancel) << false << 7;
}

// A search is deleted only after a question that names it and its pictures
// (399 files went after one click), with the choice to keep the pictures.
void TestPictureList::deletingASearchAsks()
{
    QFETCH(DeleteBy, by);
    QFETCH(int, answer);
    QFETCH(bool, searchGoes);
    QFETCH(int, filesLeft);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(7)));
    // The search's database file, whose presence shows whether the search itself went.
    const QString file = d.env.searchFolder() + QStringLiteral("Pics.dat");
    d.boxes.setAnswer(QMessageBox::StandardButton(answer));
    switch (by) {
    case DeleteBy::Menu:
        // After openSearch the history is the active pane, so Delete1 acts on the search.
        d.action("Delete1")->trigger();
        break;
    case DeleteBy::Key:
        QTest::keyClick(d.tree(), Qt::Key_Delete);
        break;
    case DeleteBy::Drop: {
        QMimeData data;
        // The payload "0" under the tree's own search type, dropped with a drag enter first.
        data.setData(HistoryTreeView::searchMimeType(), "0");
        const QPoint at = d.tree()->visualItemRect(d.form->treeform()->deletedNode()).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(d.tree()->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(d.tree()->viewport(), &dropped);
        break;
    }
    }
    // Every route asks the same single question, naming the search and its picture count.
    QCOMPARE(d.boxes.texts(), QStringList{QStringLiteral("Delete the search \"Pics\" and its 7 pictures?")});
    QCOMPARE(d.form->history().count(), searchGoes ? 0 : 1);
    QCOMPARE(QFile::exists(file), !searchGoes);
    QCOMPARE(d.filesLeft().size(), filesLeft);
    // A search that stays must keep all 7 rows, both in the model and in the database.
    if (!searchGoes) {
        QCOMPARE(d.model()->rowCount(), 7);
        QCOMPARE(d.form->search()->database().pictureCount(), 7);
    }
}

// One picture is named in the question; several are counted instead.
void TestPictureList::deletingPicturesAsks_data()
{
    QTest::addColumn<DeleteBy>("by");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("Edit > Delete, yes") << DeleteBy::Menu << QList<int>{2} << int(QMessageBox::Yes)
                                        << QStringLiteral("Delete the picture pic02.jpg?");
    QTest::newRow("Delete key, no") << DeleteBy::Key << QList<int>{2} << int(QMessageBox::No)
                                    << QStringLiteral("Delete the picture pic02.jpg?");
    QTest::newRow("three selected, Delete key, yes")
        << DeleteBy::Key << QList<int>{1, 3, 4} << int(QMessageBox::Yes)
        << QStringLiteral("Delete the 3 selected pictures?");
    QTest::newRow("dropped on Deleted, no") << DeleteBy::Drop << QList<int>{2} << int(QMessageBox::No)
                                            << QStringLiteral("Delete the picture pic02.jpg?");
}

void TestPictureList::deletingPicturesAsks()
{
    QFETCH(DeleteBy, by);
    QFETCH(QList<int>, rows);
    QFETCH(int, answer);
    QFETCH(QString, question);
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(6)));
    // A plain click selects the first row, and Ctrl-clicks on the grid add the rest.
    d.clickCell(rows.first());
    for (int row : rows.mid(1)) {
        QAbstractItemView *grid = d.list()->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(d.model()->index(row, 0)).center());
    }
    // The selection must be exactly the rows listed, in that order, before deleting.
    QCOMPARE(d.list()->selectedRows(), rows);
    d.boxes.setAnswer(QMessageBox::StandardButton(answer));
    switch (by) {
    case DeleteBy::Menu:
        d.action("Delete1")->trigger();
        break;
    case DeleteBy::Key:
        QTest::keyClick(d.list()->grid(), Qt::Key_Delete);
        break;
    case DeleteBy::Drop:
        // The drop carries only the first row.
        d.dropRowOn(rows.first(), d.form->treeform()->deletedNode());
        break;
    }
    // Each route shows one question, whose opening text is compared.
    QCOMPARE(d.boxes.texts().size(), 1);
    QVERIFY2(d.boxes.last().text.startsWith(question), qPrintable(d.boxes.last().text));
    // Only Yes removes the selected rows; No leaves all six.
    const bool gone = answer == QMessageBox::Yes;
    QStringList expected;
    // Expected names in row order, matching both the by-name file listing and the page.
    for (int i = 0; i < 6; ++i) {
        if (!gone || !rows.contains(i))
            expected << SearchFixture::nameOf(i);
    }
    QCOMPARE(d.filesLeft(), expected);
    QCOMPARE(d.pageNames(), expected);
    QCOMPARE(d.form->search()->database().pictureCount(), expected.size());
    // Deleting pictures never removes the search from the history.
    QCOMPARE(d.form->history().count(), 1);
}

void TestPictureList::keysInTheGridAndList_data()
{
    QTest::addColumn<bool>("thumbnails");
    QTest::newRow("grid") << true;
    QTest::newRow("list") << false;
}

// The grid and the list as the keyboard uses them: the arrows move, Space
// ticks in a thumbnails search, Ctrl+A selects the page, Return opens the
// picture in full screen (where Left and Right step on).
void TestPictureList::keysInTheGridAndList()
{
    QFETCH(bool, thumbnails);
    Desktop d;
    // An 8-row mode-1 search: ticks are on offer and Delete is not.
    QVERIFY(d.openSearch(SearchFixture::of(8, 1)));
    if (!thumbnails)
        d.form->showList();
    QAbstractItemView *view =
        thumbnails ? static_cast<QAbstractItemView *>(d.list()->grid()) : d.list()->listView();
    d.clickCell(0);
    QVERIFY(view->hasFocus());
    // Row 1 is to the right in the grid and below in the list.
    QTest::keyClick(view, thumbnails ? Qt::Key_Right : Qt::Key_Down);
    QCOMPARE(d.list()->selectedRows(), QList<int>{1});
    // Space toggles the tick of the selected row, and a second Space clears it.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(d.tickedNames(), QStringList{SearchFixture::nameOf(1)});
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(d.tickedNames(), QStringList());
    // A thumbnails search offers no Delete: the key asks nothing.
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(d.boxes.texts().isEmpty());

    // Ctrl+A selects all 8 rows of the page, and Space then ticks all of them.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(d.list()->selectedRows().size(), 8);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(d.tickedNames().size(), 8);

    // A plain click narrows the selection to row 5 before opening it.
    d.clickCell(5);
    int opened = -1;
    int afterRight = -1;
    int afterLeft = -1;
    // The first function opens the dialog; the second runs while it is modal and must close it,
    // here with Escape.
    QVERIFY(whileModal([&] { QTest::keyClick(view, Qt::Key_Return); },
                       [&](QDialog *dialog) {
                           auto *fs = qobject_cast<TForm2 *>(dialog);
                           QVERIFY(fs);
                           opened = fs->currentIndex();
                           // Right steps to 6; two Lefts step back to 4.
                           QTest::keyClick(fs, Qt::Key_Right);
                           afterRight = fs->currentIndex();
                           QTest::keyClick(fs, Qt::Key_Left);
                           QTest::keyClick(fs, Qt::Key_Left);
                           afterLeft = fs->currentIndex();
                           QTest::keyClick(fs, Qt::Key_Escape);
                       }));
    QCOMPARE(opened, 5);
    QCOMPARE(afterRight, 6);
    QCOMPARE(afterLeft, 4);
}

// Selected pictures drag out of both views as their files, for a file
// manager or any program, beside the private row for "Deleted".
void TestPictureList::picturesDragOutAsFiles()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(4)));
    // Rows 1 and 3 are selected in the grid; the list shares that selection.
    d.clickCell(1);
    QTest::mouseClick(d.list()->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      d.list()->grid()->visualRect(d.model()->index(3, 0)).center());
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(d.list()->grid()),
                                    static_cast<QAbstractItemView *>(d.list()->listView())}) {
        QVERIFY(view->dragEnabled());
        QCOMPARE(view->dragDropMode(), QAbstractItemView::DragOnly);
        // The model builds the drag data for the selected indexes.
        std::unique_ptr<QMimeData> data(d.model()->mimeData(view->selectionModel()->selectedIndexes()));
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        // The local file URLs of the selected pictures come in row order.
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(d.pictures + SearchFixture::nameOf(1)),
                                            QUrl::fromLocalFile(d.pictures + SearchFixture::nameOf(3))}));
        // The private picture type rides along, for drops on the tree.
        QVERIFY(data->hasFormat(HistoryTreeView::pictureMimeType()));
    }
}

// Saved names start with what tells them apart and end in a time stamp: a
// cut that kept only the tail showed five cells alike ("channe...28.png").
void TestPictureList::captionsAreCutOnce()
{
    // The room under a cell of the default thumbnail width (100 pixels).
    const QFontMetrics metrics(ThumbnailDelegate::cellFont());
    // Every caption must fit this many pixels.
    const int width = 98;
    QStringList captions;
    // The names differ only in the number after "channel"; the rest, a stamp and ".png", is the
    // same for all.
    for (int i : {1, 2, 10, 11, 12}) {
        const QString name = QStringLiteral("channel%1_13-12-2026_12-06-28.png").arg(i);
        const QString caption = ThumbnailDelegate::caption(name, metrics, width);
        QVERIFY2(metrics.horizontalAdvance(caption) <= width, qPrintable(caption));
        QVERIFY2(caption.startsWith(QStringLiteral("channel%1").arg(i)), qPrintable(caption));
        QVERIFY2(caption.endsWith(QStringLiteral(".png")), qPrintable(caption));
        // Exactly one ellipsis character marks the cut.
        QCOMPARE(caption.count(QChar(0x2026)), 1);
        captions << caption;
    }
    // All five captions are different.
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), 5);
    // A name that fits stays whole; a long one without a time stamp keeps its
    // start and ending; one with neither keeps its start.
    QCOMPARE(ThumbnailDelegate::caption(QStringLiteral("a.png"), metrics, width), QStringLiteral("a.png"));
    const QString plain =
        ThumbnailDelegate::caption(QStringLiteral("a_long_picture_name_here.jpeg"), metrics, width);
    // A long name without a stamp keeps its start and its extension, with the ellipsis just before
    // the extension.
    QVERIFY2(plain.startsWith(QStringLiteral("a_lo")) && plain.endsWith(QStringLiteral("\u2026.jpeg")),
             qPrintable(plain));
    // A name with neither ends in the ellipsis after its start.
    const QString query = ThumbnailDelegate::caption(QStringLiteral("show.php?id=123456789"), metrics, width);
    QVERIFY2(query.startsWith(QStringLiteral("show.")) && query.endsWith(QChar(0x2026)), qPrintable(query));
}

// A double click opens the picture with the desktop's program; without one
// the user is told, not only standard error.
void TestPictureList::openingWithoutADesktopProgram()
{
    Desktop d;
    QVERIFY(d.openSearch(SearchFixture::of(3)));
    d.form->showList();
    // An empty folder used as PATH, so that no program can be found to open the picture.
    QTemporaryDir nothing;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(nothing.path()));
    PictureDetailView *view = d.list()->listView();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(d.model()->index(1, 0)).center());
    // PATH is restored before any check, so a failing check leaves the environment as it was.
    qputenv("PATH", path);
    // Exactly one message, naming the picture of row 1.
    QCOMPARE(d.boxes.texts().size(), 1);
    QVERIFY2(d.boxes.last().text.startsWith(QStringLiteral("No program of this desktop opens pic01.jpg.")),
             qPrintable(d.boxes.last().text));
}

// Alt+E, S runs "Select" (two entries of the Edit menu had "S").
void TestPictureList::accelerators()
{
    Desktop d;
    // A mode-1 search, so Select1 is enabled once a cell is selected.
    QVERIFY(d.openSearch(SearchFixture::of(4, 1)));
    d.clickCell(2);
    QVERIFY(d.action("Select1")->isEnabled());
    // Alt+E, S must run Select and tick pic02.
    d.typeMenu(Qt::Key_E, Qt::Key_S);
    QCOMPARE(d.tickedNames(), QStringList{SearchFixture::nameOf(2)});
    // The menu closes after running its entry, so the next typeMenu opens it afresh.
    QVERIFY(!QApplication::activePopupWidget());
    // Alt+E, U clears that tick.
    d.typeMenu(Qt::Key_E, Qt::Key_U);
    QCOMPARE(d.tickedNames(), QStringList());
}

// Builds the application and runs every test slot in declaration order.
QTEST_MAIN(TestPictureList)
#include "tst_picturelist.moc"
