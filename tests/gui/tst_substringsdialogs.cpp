// The Substrings editor and Search Option, driven through the main window as a
// user would: by the menu, the URL bar's mark and the keyboard.

#include "app/mainwindow.h"
#include "crawl/crawlengine.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "settings/gui/searchoptiondialog.h"
#include "settings/gui/substringsdialog.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"
#include "whilemodal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Alt with the underlined letter. A button pressed by its accelerator clicks
// once its pressed look has shown, a moment later.
void pressAccelerator(QWidget *focus, Qt::Key key)
{
    // The key goes to the widget that has focus, so Qt resolves the Alt shortcut within that
    // widget's window, which is the open dialog.
    QTest::keyClick(focus, key, Qt::AltModifier);
    QTest::qWait(250);
}

} // namespace

// Shares one main window across all tests: initTestCase opens it and cleanupTestCase destroys it.
// init() resets the substrings, selecttext, the mark and the address before each test, so each one
// starts with no substrings on the gallery address.
class TestSubstringsDialogs : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // Owned here and destroyed by reset() in cleanupTestCase, after exit without asking has been
    // set.
    std::unique_ptr<MainWindow> m_form;
    // Collects the addresses the window opens; init clears its urls, and viewPageAndHelp reads
    // them in order.
    UrlRecorder m_recorder;

    // findChild searches the whole tree below the object by name and returns null when nothing
    // matches; callers dereference the result, so each name used here must exist.
    template <typename T> T *find(QObject *in, const char *name) const
    {
        return in->findChild<T *>(QString::fromLatin1(name));
    }
    QAction *action(const char *name) const { return find<QAction>(m_form.get(), name); }
    Settings &settings() const { return m_form->settings(); }
    QPlainTextEdit *editor(QDialog *d) const { return find<QPlainTextEdit>(d, "RichEdit1"); }
    // The pixmap's cache key tells which picture the mark label holds. Tests compare it before and
    // after a change rather than comparing images.
    qint64 markKey() const { return find<QLabel>(m_form.get(), "Image4")->pixmap().cacheKey(); }

    // Types the lines into the editor, one Return between them.
    static void typeLines(QDialog *d, const QStringList &lines)
    {
        // A static member cannot call find(), so the editor is looked up directly.
        auto *edit = d->findChild<QPlainTextEdit *>(QStringLiteral("RichEdit1"));
        edit->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            // Return goes only between lines, so no empty last line is added. For example, {"a",
            // "", "b"} types a, Return, Return, b and gives the text "a\n\nb".
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines.at(i));
        }
    }

    void openEditor(const std::function<void(QDialog *)> &step)
    {
        // The action opens the editor modally, and step runs while it is up; whileModal's result
        // is checked, so a dialog that never appears fails here.
        QVERIFY(whileModal([this] { action("Substringseditor1")->trigger(); }, step));
    }

    // Sets the substrings as a user would: the editor's lines and OK.
    void setLines(const QStringList &lines)
    {
        // The editor is cleared first so the typed lines replace what it showed, and Button3 then
        // saves them.
        openEditor([&](QDialog *d) {
            editor(d)->clear();
            typeLines(d, lines);
            find<QPushButton>(d, "Button3")->click();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The dialogs must already exist as children of the window, because tabOrder looks them up
        // by object name without opening them.
        QVERIFY(m_env.isValid());
        QVERIFY(openMainWindow(m_form));
        QVERIFY(m_form->tools().substringsDialog());
        QVERIFY(m_form->tools().searchOptionDialog());
    }

    void cleanupTestCase()
    {
        // Set before reset() so that closing the window does not stop to ask.
        m_form->setExitWithoutAsking(true);
        m_form.reset();
    }

    // keywordLists turns selecttext on and empties the address, so both are put back here. After
    // clearing, refreshSubstringMark makes the mark show the no-substrings picture, which
    // substringsRoundTrip captures as noneKey.
    void init()
    {
        settings().clearSubstrings();
        settings().selecttext = false;
        m_form->refreshSubstringMark();
        // The editor shows this address in Label1, and View page opens it, so tests compare
        // against this exact text.
        m_form->mainLayout().addressBox()->setEditText(QStringLiteral("https://www.example.org/gallery/"));
        m_recorder.urls.clear();
    }

    void substringsRoundTrip()
    {
        // Captured while no substrings are set, so a different key later proves the mark changed.
        const qint64 noneKey = markKey();
        QString shownAddress;
        openEditor([&](QDialog *d) {
            QCOMPARE(d->objectName(), QStringLiteral("TForm3"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Substrings editor"));
            shownAddress = find<QLabel>(d, "Label1")->text();
            QVERIFY(editor(d)->toPlainText().isEmpty());
            typeLines(d, {QStringLiteral("Next Page"), QStringLiteral("Gallery")});
            // The Ok accelerator, from inside the editor.
            pressAccelerator(editor(d), Qt::Key_O);
        });
        QCOMPARE(shownAddress, QStringLiteral("https://www.example.org/gallery/"));
        const QStringList lines = {QStringLiteral("Next Page"), QStringLiteral("Gallery")};
        // Each line is stored with one leading space and no separator: " Next Page" + " Gallery"
        // gives " Next Page Gallery".
        QCOMPARE(settings().substringsText, QStringLiteral(" Next Page Gallery"));
        QCOMPARE(settings().substrListbox, lines);
        QVERIFY(settings().substringsFlag);
        QVERIFY(m_form->substringMarkShown());
        QVERIFY(markKey() != noneKey);

        QString reopened;
        openEditor([&](QDialog *d) {
            // The reopened editor shows the saved lines joined by newlines. Pressing OK without
            // changes must leave both stored forms as they were.
            reopened = editor(d)->toPlainText();
            find<QPushButton>(d, "Button3")->click();
        });
        QCOMPARE(reopened, QStringLiteral("Next Page\nGallery"));
        QCOMPARE(settings().substringsText, QStringLiteral(" Next Page Gallery"));
        QCOMPARE(settings().substrListbox, lines);
    }

    void emptyOkClearsSubstrings()
    {
        // One substring is seeded first, so the mark is on before the clear.
        setLines({QStringLiteral("More")});
        QVERIFY(m_form->substringMarkShown());
        openEditor([&](QDialog *d) {
            QCOMPARE(editor(d)->toPlainText(), QStringLiteral("More"));
            pressAccelerator(editor(d), Qt::Key_R); // Clea&r
            // Clear empties the editor but leaves the dialog open, so the check runs inside the
            // step.
            QVERIFY(editor(d)->toPlainText().isEmpty());
            find<QPushButton>(d, "Button3")->click();
        });
        // OK on an empty editor resets the text, the list and the flag, and hides the mark.
        QVERIFY(settings().substringsText.isEmpty());
        QVERIFY(settings().substrListbox.isEmpty());
        QVERIFY(!settings().substringsFlag);
        QVERIFY(!m_form->substringMarkShown());
    }

    void emptyLineKeepsItsPlace()
    {
        // The empty middle line still adds its leading space: " a" + " " + " b" gives " a  b", and
        // the list keeps "" in its place.
        setLines({QStringLiteral("a"), QString(), QStringLiteral("b")});
        QCOMPARE(settings().substringsText, QStringLiteral(" a  b"));
        QCOMPARE(settings().substrListbox, (QStringList{"a", "", "b"}));
    }

    void cancelChangesNothing_data()
    {
        // Both rows expect the same outcome, so Escape and the Cancel accelerator must behave
        // alike.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, byEscape);
        setLines({QStringLiteral("Next Page")});
        openEditor([&](QDialog *d) {
            editor(d)->clear();
            typeLines(d, {QStringLiteral("Other")});
            if (byEscape)
                QTest::keyClick(editor(d), Qt::Key_Escape);
            else
                pressAccelerator(editor(d), Qt::Key_C);
            // Either way the dialog closes while the step is still running.
            QVERIFY(!d->isVisible());
        });
        // These are the values seeded by setLines, not the typed "Other".
        QCOMPARE(settings().substringsText, QStringLiteral(" Next Page"));
        QCOMPARE(settings().substrListbox, QStringList{QStringLiteral("Next Page")});
        QVERIFY(m_form->substringMarkShown());
    }

    void getFromClipboard_data()
    {
        // When the clipboard holds text, it replaces the editor content, so "kept" disappears.
        // When it is empty or holds only blanks, the editor keeps "kept".
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("one line") << "Next Page"
                                  << "Next Page";
        QTest::newRow("several lines") << "Next Page\nGallery"
                                       << "Next Page\nGallery";
        QTest::newRow("only blanks") << " \t \n"
                                     << "kept";
        QTest::newRow("empty") << ""
                               << "kept";
    }
    void getFromClipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        // Set before the editor opens, since Get from clipboard reads it inside the step.
        QApplication::clipboard()->setText(clipboard);
        QString shown;
        openEditor([&](QDialog *d) {
            typeLines(d, {QStringLiteral("kept")});
            pressAccelerator(editor(d), Qt::Key_G);
            shown = editor(d)->toPlainText();
        });
        QCOMPARE(shown, after);
    }

    void image4ClickOpensEditor()
    {
        // Image4 is the mark beside the URL bar. A left click opens the same editor, showing the
        // current address.
        auto *image4 = find<QLabel>(m_form.get(), "Image4");
        QString title;
        QString address;
        QVERIFY(whileModal([&] { QTest::mouseClick(image4, Qt::LeftButton); },
                           [&](QDialog *d) {
                               title = d->windowTitle();
                               address = find<QLabel>(d, "Label1")->text();
                           }));
        QCOMPARE(title, QStringLiteral("Substrings editor"));
        QCOMPARE(address, QStringLiteral("https://www.example.org/gallery/"));
    }

    void viewPageAndHelp()
    {
        openEditor([&](QDialog *d) {
            // SpeedButton1 opens the shown address, then Alt+H opens help. The recorder holds them
            // in that order.
            find<QToolButton>(d, "SpeedButton1")->click();
            pressAccelerator(editor(d), Qt::Key_H);
        });
        QCOMPARE(m_recorder.urls.size(), 2);
        QCOMPARE(m_recorder.urls.at(0), QUrl(QStringLiteral("https://www.example.org/gallery/")));
        const QString help = m_recorder.urls.at(1).toLocalFile();
        QVERIFY2(help.endsWith(QStringLiteral("/help/substring.html")), qPrintable(help));
        // The help page must sit in the same folder as the window's help file.
        QCOMPARE(QFileInfo(help).path(), QFileInfo(m_form->helpFile()).path());
    }

    // Tab walks the window as it is laid out.
    void tabOrder_data()
    {
        // Names are object names: TForm3 is the Substrings editor and TForm75 is Search Option.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Substrings editor")
            << "TForm3" << QStringList{"SpeedButton1", "RichEdit1", "Button1",   "Button2",
                                       "Button3",      "Button4",   "HelpButton"};
        QTest::newRow("Search Option") << "TForm75" << QStringList{"Edit1",   "RadioButton1", "RadioButton2",
                                                                   "Button1", "Button2",      "Button3"};
    }
    void tabOrder()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        // Found without being opened, so the walk runs on the dialog while it is hidden.
        QWidget *d = m_form->findChild<QDialog *>(dialog);
        QVERIFY(d);
        QWidget *first = d->findChild<QWidget *>(order.first());
        QStringList walked{first->objectName()};
        // The walk follows the focus chain from the first listed widget until it wraps back or has
        // as many names as expected. Widgets past that count are not compared.
        for (QWidget *w = first->nextInFocusChain(); w != first && walked.size() < order.size();
             w = w->nextInFocusChain()) {
            // The chain can hold widgets that Tab skips or that belong to other windows;
            // isVisibleTo is used because the dialog itself is hidden.
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(d) && d->isAncestorOf(w))
                walked << w->objectName();
        }
        QCOMPARE(walked, order);
    }

    // A start rebuilds the lists with the words the page scanner reads, even
    // one refused for want of an address, but only with selecttext on.
    void keywordLists_data()
    {
        // Words are split at any character that is not a plain letter and stored in upper case.
        // "e-mail" gives E and MAIL, "cafés" gives CAF and S, and "red, green" gives no empty
        // entry. An empty text gives an empty list.
        QTest::addColumn<bool>("selecttext");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QStringList>("includelist");
        QTest::addColumn<QStringList>("excludelist");
        QTest::newRow("comma") << true << "sun,beach"
                               << "red, green" << QStringList{"SUN", "BEACH"} << QStringList{"RED", "GREEN"};
        QTest::newRow("hyphen") << true << "e-mail"
                                << "" << QStringList{"E", "MAIL"} << QStringList();
        QTest::newRow("accented letter") << true << QString::fromUtf8("caf\xc3\xa9s bar") << ""
                                         << QStringList{"CAF", "S", "BAR"} << QStringList();
        QTest::newRow("selecttext off") << false << "sun,beach"
                                        << "red" << QStringList{"OLD"} << QStringList{"OLDER"};
    }
    void keywordLists()
    {
        QFETCH(bool, selecttext);
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(QStringList, includelist);
        QFETCH(QStringList, excludelist);
        Settings &s = settings();
        // These old entries are seeded so the selecttext-off row can show that the lists were left
        // alone, while the other rows show they were replaced.
        s.includelist = QStringList{QStringLiteral("OLD")};
        s.excludelist = QStringList{QStringLiteral("OLDER")};
        s.selecttext = selecttext;
        s.includestext = include;
        s.notincludestext = exclude;
        // With no address the start is refused, yet the lists are still rebuilt.
        m_form->mainLayout().addressBox()->setEditText(QString());
        {
            // Kept in a block so it lives only while the command runs, which may show a message
            // box.
            MessageBoxAnswerer boxes;
            runCommand(*m_form, "Getanypicture1");
        }
        // The engine must not be running, which shows the start was refused.
        QVERIFY(!m_form->engine()->isRunning());
        QCOMPARE(s.includelist, includelist);
        QCOMPARE(s.excludelist, excludelist);
    }

    void searchOptionStart()
    {
        // The level starts at 1, and keyword search is turned off, so the values checked
        // afterwards prove that Start changed them.
        settings().max_level = 1;
        m_form->engine()->setKeywordSearch(false);
        bool thumbnails = false;
        QVERIFY(whileModal([this] { action("SearchOption1")->trigger(); },
                           [&](QDialog *d) {
                               QCOMPARE(d->windowTitle(), QStringLiteral("Search Option"));
                               // Read on the dialog's first showing; searchOptionStart runs before
                               // searchOptionCancelKeepsKind, which changes the choice.
                               thumbnails = find<QRadioButton>(d, "RadioButton2")->isChecked();
                               auto *edit = find<QLineEdit>(d, "Edit1");
                               edit->setFocus();
                               edit->clear();
                               QTest::keyClicks(edit, QStringLiteral("red sports cars"));
                               // Return is Start.
                               QTest::keyClick(edit, Qt::Key_Return);
                               // Return in the line edit starts the search, so the dialog must
                               // close with an accepted result.
                               QVERIFY(!d->isVisible());
                               QCOMPARE(d->result(), int(QDialog::Accepted));
                           }));
        QVERIFY(thumbnails);
        // Spaces in the words become '+' and are appended to the search service: "red sports cars"
        // becomes "red+sports+cars".
        QCOMPARE(m_form->mainLayout().addressBox()->currentText(),
                 settings().searchservice + QStringLiteral("red+sports+cars"));
        // Starting a keyword search moves max_level from 1 to 2.
        QCOMPARE(settings().max_level, 2);
        QCOMPARE(settings().urlIncludeText, QStringLiteral("red+sports+cars"));
        QVERIFY(m_form->engine()->keywordSearch());
    }

    void searchOptionCancelKeepsKind()
    {
        // Set to true first, so the false seen after Cancel shows that Cancel cleared it while
        // leaving the address unchanged.
        m_form->engine()->setKeywordSearch(true);
        const QString address = m_form->mainLayout().addressBox()->currentText();
        QVERIFY(whileModal([this] { action("SearchOption1")->trigger(); },
                           [&](QDialog *d) { pressAccelerator(find<QLineEdit>(d, "Edit1"), Qt::Key_C); }));
        QVERIFY(!m_form->engine()->keywordSearch());
        QCOMPARE(m_form->mainLayout().addressBox()->currentText(), address);

        // The dialog is the same one each time, so the kind ticked stays.
        find<QRadioButton>(m_form->tools().searchOptionDialog(), "RadioButton1")->setChecked(true);
        // Ticked on the hidden dialog directly, without opening it, and expected to be checked
        // when it is shown again.
        bool anyPicture = false;
        QVERIFY(
            whileModal([this] { action("SearchOption1")->trigger(); },
                       [&](QDialog *d) { anyPicture = find<QRadioButton>(d, "RadioButton1")->isChecked(); }));
        QVERIFY(anyPicture);
    }
};

// Creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestSubstringsDialogs)
#include "tst_substringsdialogs.moc"
