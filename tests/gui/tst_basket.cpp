// The URL basket and the drops from a web browser, as a user meets them: the
// basket floating over the main window, links and text dropped on it, on the
// address box and on the substrings mark, the Download dialogs they open, and
// the basket's look and refusal while a search runs.

#include "app/basketlink.h"
#include "app/mainwindow.h"
#include "basket/basketwindow.h"
#include "basket/downloaddialog.h"
#include "crawl/crawlengine.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "platform/settingsstore.h"
#include "store/currentsearch.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/testsite.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

// Milliseconds that waitForIdle allows a search to end: 60 s.
constexpr int RunTimeout = 60000;

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A drag that comes in and is let go over `target`, as the window system
// delivers one: the drop follows only when the drag was accepted.
bool drop(QWidget *target, const QMimeData &data, Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction)
{
    // (4, 4) is in the target's own coordinates, so it falls inside any widget of at least 5 × 5
    // pixels.
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag with no drop event, as the window system does, so a refusing
    // target makes drop() return false without ever seeing the data.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
    // Lets events posted while the drop was handled run before the caller checks the window's
    // state.
    QCoreApplication::processEvents();
    // The result is the drop's acceptance, so a target that takes the enter but refuses the drop
    // also gives false.
    return dropped.isAccepted();
}

// Callers dereference the returned pointer inside the drop() call. The temporary lives to the end
// of that full expression, so the data outlives both events.
std::unique_ptr<QMimeData> plainText(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

std::unique_ptr<QMimeData> mimeData(const QString &format, const QByteArray &payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, payload);
    return data;
}

} // namespace

// One main window serves every test. cleanup() undoes dialogs, substrings and recorded boxes
// between them, and movedBasketStays replaces the window with a new one.
class TestBasket : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // Serves the TestSite pages. Its response delay keeps a search running long enough for checks
    // made while it is busy.
    HttpTestServer m_server;
    std::unique_ptr<MainWindow> m_form;
    // Answers any modal box that turns up. twoDownloadDialogs expects it to have recorded none.
    MessageBoxAnswerer m_boxes;

    // Looked up through the main window on every call, so it follows the new window after
    // movedBasketStays reopens it.
    BasketWindow *basket() const { return m_form->basketLink()->basket(); }
    template <typename T> T *inBasket(const char *name) const
    {
        return basket()->findChild<T *>(QString::fromLatin1(name));
    }
    QWidget *dropArea() const { return inBasket<QWidget>("Panel1"); }
    QAction *action(const char *name) const
    {
        return m_form->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Only visible dialogs count, because a closed dialog can stay a child of the basket.
    // cleanup() and the checks both work on what is open.
    QList<DownloadDialog *> dialogs() const
    {
        QList<DownloadDialog *> open;
        for (DownloadDialog *d : basket()->findChildren<DownloadDialog *>()) {
            if (d->isVisible())
                open << d;
        }
        return open;
    }
    Settings &settings() const { return m_form->settings(); }
    QComboBox *addressBox() const { return m_form->mainLayout().addressBox(); }
    // Polls the engine until it stops, failing after RunTimeout.
    bool waitForIdle() const
    {
        return QTest::qWaitFor([this] { return !m_form->engine()->isRunning(); }, RunTimeout);
    }

private Q_SLOTS:
    // The window opens only after the environment and the server are up. Every test reaches the
    // basket through basketLink(), so it must exist.
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QVERIFY(m_server.start());
        QVERIFY(openMainWindow(m_form));
        QVERIFY(m_form->basketLink());
    }

    // Called before each time the form is destroyed, here and in movedBasketStays.
    void cleanupTestCase()
    {
        m_form->setExitWithoutAsking(true);
        m_form.reset();
    }

    // Runs after every test. The substrings are cleared and the mark refreshed so that the next
    // test starts with substringsFlag off, which the address rows of droppedOnTheBasket check.
    // m_boxes is emptied so each test sees only its own boxes.
    void cleanup()
    {
        for (DownloadDialog *d : dialogs())
            d->close();
        QCoreApplication::processEvents();
        settings().clearSubstrings();
        m_form->refreshSubstringMark();
        m_boxes.clear();
    }

    void basketOverTheMainWindow()
    {
        BasketWindow *b = basket();
        QCOMPARE(b->objectName(), QStringLiteral("Tmybasket"));
        // A top-level window of its own, with no frame and no task-bar entry, above the others.
        QVERIFY(b->isWindow());
        QCOMPARE(b->windowType(), Qt::Tool);
        QVERIFY(b->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(b->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(b->size(), QSize(36, 36));
        QVERIFY(b->isVisible());
        // Out of the way: over none of the tool windows; beside the main
        // window, or in the empty end of its tool bar row.
        const QRect at = b->frameGeometry();
        // QVERIFY2 reports the name of the pane that overlaps.
        for (const char *name : {"Treeform", "listviewForm", "Image2Form"}) {
            auto *pane = m_form->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(!at.intersects(QRect(pane->mapToGlobal(QPoint()), pane->size())), name);
        }
        // Overlapping the main window is allowed only when the basket lies wholly inside the free
        // room of the tool bar row.
        QVERIFY(!at.intersects(m_form->frameGeometry()) ||
                m_form->mainLayout().freeToolBarRoom().contains(at));
        QVERIFY(inBasket<QLabel>("Image1")->isVisible());
        QVERIFY(!inBasket<QLabel>("Image3")->isVisible());
        QVERIFY(!b->isMarkShown());
        // A fixed place inside the 36 × 36 basket.
        QCOMPARE(inBasket<QLabel>("Image2")->geometry(), QRect(15, 24, 17, 9));

        // Its pop-up menu is the table's, with the run-state entries of the main window.
        auto *popup = m_form->findChild<QMenu *>(QStringLiteral("BasketMenu1"));
        QVERIFY(popup);
        // The local point (5, 5) and its global position agree, as a real right-click would give
        // them.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(inBasket<QLabel>("Image1"), &menu);
        QCOMPARE(QApplication::activePopupWidget(), popup);
        popup->close();
    }

    // SettingsStore is read fresh each time, so the checks see what was stored, not a cached
    // value. The test ends with the basket shown, which the later tests need.
    void displayBasket()
    {
        QAction *view = action("Displaybasket1");
        QAction *own = action("BasketDisplaybasketwindow1");
        view->trigger();
        QVERIFY(!basket()->isVisible());
        QVERIFY(!own->isChecked());
        QCOMPARE(SettingsStore().value(QStringLiteral("bwindow")), QStringLiteral("0"));
        view->trigger();
        QVERIFY(basket()->isVisible());
        QVERIFY(own->isChecked());
        // The basket's own entry runs the same toggle.
        own->trigger();
        QVERIFY(!basket()->isVisible());
        QVERIFY(!view->isChecked());
        QCOMPARE(SettingsStore().value(QStringLiteral("bwindow")), QStringLiteral("0"));
        view->trigger();
        QVERIFY(basket()->isVisible());
        QCOMPARE(SettingsStore().value(QStringLiteral("bwindow")), QStringLiteral("1"));
    }

    // A non-empty address means one Download dialog is expected. Otherwise lines and text are the
    // expected substring list and text. By these rows only a whole http or https link, in any
    // letter case and with no blank, opens a dialog; "HTTP:/" and a link containing a blank become
    // substrings.
    void droppedOnTheBasket_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        // Either the Download dialog's address, or the substrings.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        // The expected text is one blank, the dropped text with each CR LF as one blank, then two
        // blanks. So "cat\r\ndog\r\n" gives " cat dog   ". The list is trimmed, so "  cat  " gives
        // {"cat"}, while the text keeps the blanks.
        const QString plain = QStringLiteral("text/plain");
        QTest::newRow("HTTP in any case") << plain << QByteArray("hTTp://a.example/gallery")
                                          << "hTTp://a.example/gallery" << QStringList() << "";
        QTest::newRow("https") << plain << QByteArray("https://a.example/gallery")
                               << "https://a.example/gallery" << QStringList() << "";
        QTest::newRow("link from Chrome") << "text/uri-list" << QByteArray("https://a.example/x.html\r\n")
                                          << "https://a.example/x.html" << QStringList() << "";
        QTest::newRow("link from Firefox")
            << "text/x-moz-url" << utf16(QStringLiteral("http://a.example/x.html\nX"))
            << "http://a.example/x.html" << QStringList() << "";
        QTest::newRow("six characters")
            << plain << QByteArray("HTTP:/") << "" << QStringList{"HTTP:/"} << " HTTP:/  ";
        QTest::newRow("a blank inside") << plain << QByteArray("http://a.example/ x") << ""
                                        << QStringList{"http://a.example/ x"} << " http://a.example/ x  ";
        QTest::newRow("cat and dog") << plain << QByteArray("cat\r\ndog\r\n") << ""
                                     << QStringList{"cat", "dog", ""} << " cat dog   ";
        QTest::newRow("cat with blanks")
            << plain << QByteArray("  cat  ") << "" << QStringList{"cat"} << "   cat    ";
    }
    // Something is typed into the address box first, so both branches can check that a drop never
    // replaces it.
    void droppedOnTheBasket()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QString, address);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        const QString typed = QStringLiteral("http://typed.example/");
        addressBox()->setEditText(typed);

        QVERIFY(drop(dropArea(), *mimeData(format, payload)));
        const QList<DownloadDialog *> open = dialogs();
        if (!address.isEmpty()) {
            QCOMPARE(open.size(), 1);
            DownloadDialog *d = open.first();
            QCOMPARE(d->windowTitle(), QStringLiteral("Download"));
            QCOMPARE(d->address(), address);
            QVERIFY(!d->isModal());
            QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
            // Beside the basket: the basket stays on top and would hide its buttons.
            QVERIFY(!d->frameGeometry().intersects(basket()->frameGeometry()));
            QCOMPARE(d->findChild<QWidget *>(QStringLiteral("GroupBox1"))->property("title").toString(),
                     QStringLiteral(" Pictures "));
            auto *thumbnails = d->findChild<QRadioButton *>(QStringLiteral("RadioButton1"));
            QCOMPARE(thumbnails->text(), QStringLiteral("thumbnails only"));
            QVERIFY(thumbnails->isChecked());
            QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->text(),
                     QStringLiteral("any pic fits to your requirement"));
            // Opening the dialog leaves substringsFlag off; cleanup() is what clears it before
            // each row.
            QVERIFY(!settings().substringsFlag);
            // Cancel closes it and changes nothing.
            d->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
            QVERIFY(dialogs().isEmpty());
            QCOMPARE(addressBox()->currentText(), typed);
            return;
        }
        // Keywords: no dialog (no browser tells its address on Linux).
        QVERIFY(open.isEmpty());
        QCOMPARE(settings().substrListbox, lines);
        QCOMPARE(settings().substringsText, text);
        QVERIFY(settings().substringsFlag);
        QVERIFY(m_form->substringMarkShown());
        QVERIFY(basket()->isMarkShown());
        QCOMPARE(addressBox()->currentText(), typed);
    }

    // Uses the basket's own menu entry, which must clear the list, the text, the flag and both
    // marks at once.
    void clearSubstrings()
    {
        QVERIFY(drop(dropArea(), *plainText(QStringLiteral("cat"))));
        QVERIFY(basket()->isMarkShown());
        action("BasketClearsubstrings1")->trigger();
        QVERIFY(settings().substrListbox.isEmpty());
        QVERIFY(settings().substringsText.isEmpty());
        QVERIFY(!settings().substringsFlag);
        QVERIFY(!m_form->substringMarkShown());
        QVERIFY(!basket()->isMarkShown());
    }

    // The trailing CR LF of a uri-list is dropped, and only the first line of an x-moz-url is
    // used. The title "B" never reaches the address box.
    void dropsOnTheUrlBar()
    {
        // A link replaces the address; it starts nothing.
        addressBox()->setEditText(QStringLiteral("http://typed.example/"));
        QLineEdit *edit = addressBox()->lineEdit();
        QVERIFY(drop(edit, *mimeData(QStringLiteral("text/uri-list"), "https://a.example/gallery/\r\n")));
        QCOMPARE(addressBox()->currentText(), QStringLiteral("https://a.example/gallery/"));
        QVERIFY(drop(edit, *mimeData(QStringLiteral("text/x-moz-url"),
                                     utf16(QStringLiteral("http://b.example/\nB")))));
        QCOMPARE(addressBox()->currentText(), QStringLiteral("http://b.example/"));
        QVERIFY(!m_form->engine()->isRunning());

        // The substrings mark takes text, and copies only.
        QWidget *mark = m_form->mainLayout().substringsPanel();
        // A drag offering only LinkAction is refused at the enter, so nothing reaches the
        // settings.
        QVERIFY(!drop(mark, *plainText(QStringLiteral("dog")), Qt::LinkAction));
        QVERIFY(!settings().substringsFlag);
        QVERIFY(drop(mark, *plainText(QStringLiteral("dog\r\nbird")), Qt::CopyAction));
        // Two lines give " dog bird  " by the same rule as droppedOnTheBasket.
        QCOMPARE(settings().substrListbox, (QStringList{"dog", "bird"}));
        QCOMPARE(settings().substringsText, QStringLiteral(" dog bird  "));
        QVERIFY(m_form->substringMarkShown());
        QVERIFY(basket()->isMarkShown());
        // A link dropped there is its text, and no download.
        QVERIFY(drop(mark, *plainText(QStringLiteral("http://c.example/")), Qt::CopyAction));
        QCOMPARE(settings().substrListbox, QStringList{"http://c.example/"});
        QVERIFY(dialogs().isEmpty());
    }

    void twoDownloadDialogs()
    {
        TestSite site(m_server, QStringLiteral("/two"));
        const TestSite::DepthSite depth = site.buildDepthSite();
        const TestSite::ThumbnailGallery gallery = site.buildThumbnailGallery();
        QVERIFY(drop(dropArea(), *plainText(depth.start)));
        QVERIFY(drop(dropArea(), *plainText(gallery.start)));
        QList<DownloadDialog *> open = dialogs();
        QCOMPARE(open.size(), 2);
        // The order of findChildren is not relied on; the first dialog is picked by its address.
        DownloadDialog *first = open.at(0)->address() == depth.start ? open.at(0) : open.at(1);
        DownloadDialog *second = first == open.at(0) ? open.at(1) : open.at(0);
        QCOMPARE(second->address(), gallery.start);
        // The second dialog is not stacked exactly on the first.
        QVERIFY(second->pos() != first->pos());

        m_server.clearLog();
        // A 50 ms delay keeps the first search running while the following checks are made.
        m_server.setResponseDelay(50);
        first->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->setChecked(true);
        first->okButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return m_form->engine()->isRunning(); }, 5000));
        QCOMPARE(dialogs(), QList<DownloadDialog *>{second});
        // Choosing RadioButton2 ("any pic") gives mode 0. The default RadioButton1 ("thumbnails
        // only") gives mode 1, as checked below.
        QCOMPARE(m_form->search()->state().mode, 0);
        // The other one waits: its Ok is off while a search runs, as the start commands are.
        QVERIFY(!second->okButton()->isEnabled());
        m_server.setResponseDelay(0);
        QVERIFY(waitForIdle());
        QVERIFY(m_server.requestCount(site.path(QStringLiteral("/depth/index.html"))) > 0);
        // While the first search ran, the second dialog requested nothing from its gallery.
        QCOMPARE(m_server.requestCount(site.path(QStringLiteral("/thumbs/index.html"))), 0);

        QVERIFY(second->okButton()->isEnabled());
        // Once enabled, Ok starts the second search and closes that dialog.
        second->okButton()->click();
        QVERIFY(dialogs().isEmpty());
        QVERIFY(QTest::qWaitFor(
            [&] { return m_server.requestCount(site.path(QStringLiteral("/thumbs/index.html"))) > 0; },
            5000));
        QVERIFY(waitForIdle());
        QCOMPARE(m_form->search()->state().mode, 1);
        QCOMPARE(m_form->search()->state().startAddress, gallery.start);
        // Neither run raised a message box.
        QVERIFY(m_boxes.texts().isEmpty());
    }

    void refusedWhileASearchRuns()
    {
        TestSite site(m_server, QStringLiteral("/busy"));
        const TestSite::DepthSite depth = site.buildDepthSite();
        // 300 ms per response keeps the search busy through all the checks that follow.
        m_server.setResponseDelay(300);
        addressBox()->setEditText(depth.start);
        action("Getanypicture1")->trigger();
        QVERIFY(m_form->engine()->isRunning());

        // Busy: its own picture, its run entries off, and no drop taken.
        QVERIFY(QTest::qWaitFor([this] { return inBasket<QLabel>("Image3")->isVisible(); }, 2000));
        QVERIFY(!inBasket<QLabel>("Image1")->isVisible());
        QVERIFY(!action("BasketRun1")->isEnabled());
        QVERIFY(action("BasketStop1")->isEnabled());
        QVERIFY(!drop(dropArea(), *plainText(QStringLiteral("cat"))));
        QVERIFY(!drop(dropArea(), *plainText(QStringLiteral("http://a.example/gallery"))));
        QVERIFY(!settings().substringsFlag);
        QVERIFY(dialogs().isEmpty());
        // The URL bar still takes drops.
        QVERIFY(
            drop(m_form->mainLayout().substringsPanel(), *plainText(QStringLiteral("bird")), Qt::CopyAction));
        QCOMPARE(settings().substrListbox, QStringList{"bird"});

        // The delay is reset after Stop so the requests still pending end quickly and waitForIdle
        // can succeed.
        action("BasketStop1")->trigger();
        m_server.setResponseDelay(0);
        QVERIFY(waitForIdle());
        QVERIFY(inBasket<QLabel>("Image1")->isVisible());
        QVERIFY(!inBasket<QLabel>("Image3")->isVisible());
        QVERIFY(action("BasketRun1")->isEnabled());
        QVERIFY(action("BasketContinue1")->isEnabled());
        // Once idle, the basket takes drops again, and the list becomes just "cat".
        QVERIFY(drop(dropArea(), *plainText(QStringLiteral("cat"))));
        QCOMPARE(settings().substrListbox, QStringList{"cat"});
    }

    // The expected points fit a 36-pixel basket kept 8 pixels in from the 1400 × 900 screen: 1356
    // = 1400 − 36 − 8 and 856 = 900 − 36 − 8. In the last row the 20-pixel gap in the tool bar row
    // is too narrow, so the bottom-right corner is used instead.
    void freePlace_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("toolRow");
        QTest::addColumn<QPoint>("place");
        const QRect screen(0, 0, 1400, 900);
        QTest::newRow("a window leaving the bottom-right corner free")
            << QRect(100, 100, 800, 600) << QRect() << QPoint(1356, 856);
        QTest::newRow("a window on the right half: bottom-left")
            << QRect(600, 0, 800, 900) << QRect() << QPoint(8, 856);
        QTest::newRow("maximised: the tool bar row's empty end")
            << screen << QRect(700, 50, 700, 44) << QPoint(1356, 53);
        QTest::newRow("maximised, no room in the row")
            << screen << QRect(1380, 50, 20, 44) << QPoint(1356, 856);
    }
    void freePlace()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, toolRow);
        QFETCH(QPoint, place);
        // freePlace is static, so these rows need no window.
        QCOMPARE(BasketWindow::freePlace(QRect(0, 0, 1400, 900), window, toolRow), place);
    }

    // Once the user has put the basket somewhere, it stays there: when the
    // window moves, and at the next start.
    void movedBasketStays()
    {
        BasketWindow *b = basket();
        QWidget *picture = inBasket<QLabel>("Image1");
        const QPoint from = b->pos();
        // The press, two moves and the release all happen on the picture. The last point is
        // outside it, at negative coordinates.
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(picture, QPoint(30, 10));
        QTest::mouseMove(picture, QPoint(-50, -40));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(-50, -40));
        const QPoint moved = b->pos();
        QVERIFY(moved != from);
        // QTRY_COMPARE retries in case the position is stored some time after the release.
        QTRY_COMPARE(SettingsStore().value(QStringLiteral("basketleft")), QString::number(moved.x()));
        QCOMPARE(SettingsStore().value(QStringLiteral("baskettop")), QString::number(moved.y()));
        // Moving the main window must leave a basket the user has placed where it is.
        m_form->move(m_form->pos() + QPoint(20, 20));
        QTest::qWait(20);
        QCOMPARE(b->pos(), moved);

        m_form->setExitWithoutAsking(true);
        m_form.reset();
        // A new window reads the stored position, so the basket comes back where it was left.
        QVERIFY(openMainWindow(m_form));
        QCOMPARE(basket()->pos(), moved);
    }

    void doubleClickShowsTheMainWindow()
    {
        // The window is hidden first, so the double-click is what must show it again.
        m_form->hide();
        QTest::mouseDClick(inBasket<QLabel>("Image1"), Qt::LeftButton);
        QVERIFY(m_form->isVisible());
    }
};

QTEST_MAIN(TestBasket)
#include "tst_basket.moc"
