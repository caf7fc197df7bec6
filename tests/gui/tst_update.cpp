// The commands that reach outside the program, driven from the main window's
// menus: the version check against a local server, its two result pages, the
// About box, help and home page, and the companion programs' messages.

#include "app/mainwindow.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "platform/settingsstore.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"
#include "update/gui/versioncheckdialog.h"
#include "update/programversion.h"
#include "whilemodal.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// What the result window showed.
struct Result
{
    // Stays false, with page at -1, unless a result window was read.
    bool shown = false;
    int page = -1;
    bool downloadShown = false;
    QString closeText;
    QStringList texts; // the labels of the page on show
};

// Watches the modal windows one command opens: the check window (onCheck
// runs while it is up, again and again) and the result window (read, then
// closed by onResult or by the watcher).
class ModalWatcher : public QObject
{
public:
    std::function<void(VersionCheckDialog *)> onCheck;
    std::function<void(QDialog *)> onResult;
    bool sawCheck = false;
    bool sawIndeterminate = false;
    Result result;

    // Polls every 5 ms. The command's trigger() blocks inside the modal windows' event loops, and
    // the timer still fires there, so the watcher must be constructed before trigger().
    ModalWatcher()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Each poll while the check window is up sets the flags again and calls onCheck again, so
        // onCheck must cope with being called repeatedly.
        if (auto *check = qobject_cast<VersionCheckDialog *>(modal)) {
            sawCheck = true;
            // A QProgressBar with maximum 0 shows a busy indicator instead of a percentage.
            if (check->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->maximum() == 0)
                sawIndeterminate = true;
            if (onCheck)
                onCheck(check);
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(modal);
        // The result window is known by its object name. m_done stops the same window from being
        // read twice if it is still up at the next poll; the QPointer becomes null once that
        // window is deleted.
        if (!dialog || dialog->objectName() != u"Tresultform" || dialog == m_done)
            return;
        m_done = dialog;
        result.shown = true;
        auto *pages = dialog->findChild<QStackedWidget *>(QStringLiteral("PageControl1"));
        result.page = pages->currentIndex();
        // isHidden reports an explicit hide even when the parent is not yet visible, which
        // isVisible would not.
        result.downloadShown = !dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->isHidden();
        result.closeText = dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->text();
        // Only the labels on the page currently shown are collected.
        for (const QLabel *l : pages->currentWidget()->findChildren<QLabel *>())
            result.texts << l->text();
        if (onResult)
            onResult(dialog);
        // If onResult did not close the window, it is rejected so that trigger() can return.
        if (dialog->isVisible())
            dialog->reject();
    }

    QTimer m_timer;
    QPointer<QDialog> m_done;
};

} // namespace

// Shares one local server, one window and one message-box answerer across all tests. init sets the
// answerer to Yes and clears the recorder and the server log before each test.
class TestUpdate : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    HttpTestServer m_server;
    std::unique_ptr<MainWindow> m_form;
    MessageBoxAnswerer m_boxes;
    UrlRecorder m_recorder;

    QAction *action(const char *name) const
    {
        return m_form->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Serves the version file. withLength false leaves out the length; trickleBytes and the 50 ms
    // interval are passed on for the test that needs the answer to arrive slowly enough for the
    // check window to be read.
    void serve(const QByteArray &body, bool withLength = true, int trickleBytes = 0)
    {
        HttpTestServer::Response r;
        r.contentType = "text/plain";
        r.body = body;
        r.contentLength = withLength;
        r.trickleBytes = trickleBytes;
        r.trickleIntervalMs = 50;
        m_server.setRoute(QStringLiteral("/updates/ver2003.txt"), r);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QVERIFY(m_server.start());
        {
            // The version server is written in its own block, so the store is gone before the
            // window opens.
            SettingsStore store;
            store.setValue(QStringLiteral("versionserver"), m_server.url(QStringLiteral("/updates/")));
        }
        QVERIFY(openMainWindow(m_form));
    }

    void cleanupTestCase()
    {
        m_form->setExitWithoutAsking(true);
        m_form.reset();
    }

    void init()
    {
        m_boxes.clear();
        m_boxes.setAnswer(QMessageBox::Yes);
        m_recorder.urls.clear();
        m_server.clearLog();
    }

    void versionAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("page"); // -1: no result window
        QTest::addColumn<QStringList>("texts");
        // The answer is the version, date and download address separated by '|'. rest holds the
        // date and the address, ending with a line break.
        const QByteArray own = ownVersionString().toUtf8();
        const QByteArray rest = "|2027-03-01|https://snapdredge.example/get\r\n";
        const QStringList same{"There is no major upgrade on server side."};
        const auto newer = [](const QString &version) {
            return QStringList{"There is a new version on server side. Below is the",
                               "information about  it:",
                               "Version:",
                               version,
                               "Date:",
                               "2027-03-01",
                               "You need to download and reinstall it."};
        };
        // Only an exact match counts as the same version. Upper case, or each space doubled (as in
        // the blanks row), gives page 1 with the served text shown as the version.
        QTest::newRow("same version") << own + rest << 0 << same;
        QTest::newRow("other version")
            << QByteArray("snapdredge 3.1.0") + rest << 1 << newer("snapdredge 3.1.0");
        QTest::newRow("differs in case") << own.toUpper() + rest << 1 << newer(ownVersionString().toUpper());
        const QString blanks = ownVersionString().replace(u' ', QStringLiteral("  "));
        QTest::newRow("differs in blanks") << blanks.toUtf8() + rest << 1 << newer(blanks);
    }
    void versionAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, page);
        QFETCH(QStringList, texts);
        serve(body);
        ModalWatcher watch;
        // trigger() returns only after the question, the check and any result window have ended,
        // and the watcher records them meanwhile.
        action("Checklatestversion1")->trigger();

        // The question comes first, then exactly one request with this User-Agent header.
        QCOMPARE(m_boxes.texts(), QStringList{"Check the latest version of itself. Are you sure? "});
        QCOMPARE(m_boxes.last().icon, QMessageBox::Question);
        QCOMPARE(m_server.requestCount(QStringLiteral("/updates/ver2003.txt")), 1);
        QCOMPARE(m_server.requests().first().header("User-Agent"), QByteArray("Mozilla/3.0 (compatible)"));
        QCOMPARE(watch.result.shown, page >= 0);
        if (page < 0)
            return;
        QCOMPARE(watch.result.page, page);
        QCOMPARE(watch.result.texts, texts);
        QCOMPARE(watch.result.downloadShown, page == 1);
        // Page 0 offers only Ok. Page 1 adds the download button and labels the close button
        // Cancel. Nothing is opened unless download is clicked.
        QCOMPARE(watch.result.closeText, page == 0 ? QStringLiteral("&Ok") : QStringLiteral("&Cancel"));
        QVERIFY(m_recorder.urls.isEmpty());
    }

    // A check that brings nothing says why, as a warning; only a cancel is silent.
    void failedCheckSaysWhy_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("body"); // empty: no document at all (404)
        QTest::addColumn<QString>("says");
        // The 404 row needs a route that answers 404. Port 1 on localhost is one with no listener.
        // The third row serves a version with no '|' fields.
        QTest::newRow("404") << m_server.url(QStringLiteral("/updates/")) << QByteArray()
                             << QStringLiteral("HTTP status 404");
        QTest::newRow("nobody listens") << QStringLiteral("http://127.0.0.1:1/") << QByteArray()
                                        << QStringLiteral("could not be reached");
        QTest::newRow("no version in the answer")
            << m_server.url(QStringLiteral("/updates/")) << ownVersionString().toUtf8()
            << QStringLiteral("holds no version information");
    }
    void failedCheckSaysWhy()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, body);
        QFETCH(QString, says);
        // An empty body stands for a route answering 404 with no document.
        if (body.isEmpty()) {
            HttpTestServer::Response missing;
            missing.status = 404;
            m_server.setRoute(QStringLiteral("/updates/ver2003.txt"), missing);
        } else {
            serve(body);
        }
        // Changed just for this check and put back at once, so later tests reach the local server
        // again.
        SettingsStore().setValue(QStringLiteral("versionserver"), server);
        ModalWatcher watch;
        action("Checklatestversion1")->trigger();
        SettingsStore().setValue(QStringLiteral("versionserver"), m_server.url(QStringLiteral("/updates/")));
        QVERIFY(!watch.result.shown);
        // Two boxes: the question, then the warning.
        QCOMPARE(m_boxes.texts().size(), 2);
        QCOMPARE(m_boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(m_boxes.last().text.contains(says), qPrintable(m_boxes.last().text));
    }

    void downloadNowOpensTheAddress()
    {
        serve("snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get\r\n");
        ModalWatcher watch;
        // Button1 on the result window is the download button; clicking it should open the
        // address.
        watch.onResult = [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("Button1"))->click(); };
        action("Checklatestversion1")->trigger();
        QVERIFY(watch.result.shown);
        // Without the answer's line end.
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://snapdredge.example/get"))});
    }

    void answeredNo()
    {
        // Answering No means no check window appears and the server gets no request.
        m_boxes.setAnswer(QMessageBox::No);
        ModalWatcher watch;
        action("Checklatestversion1")->trigger();
        QVERIFY(!watch.sawCheck);
        QCOMPARE(m_server.requests().size(), 0);
    }

    void checkWindowWithoutLength()
    {
        // No Content-Length: the bar shows activity, not a percentage.
        serve("snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get\r\n", false, 8);
        ModalWatcher watch;
        QStringList seen;
        // onCheck runs at every poll. This one records a single snapshot, the first time the
        // status label Label2 has text.
        watch.onCheck = [&seen](VersionCheckDialog *check) {
            if (!seen.isEmpty())
                return;
            const auto *status = check->findChild<QLabel *>(QStringLiteral("Label2"));
            if (status->text().isEmpty())
                return;
            seen << check->windowTitle() << check->findChild<QLabel *>(QStringLiteral("Label1"))->text()
                 << status->text();
        };
        action("Checklatestversion1")->trigger();
        QVERIFY(watch.sawCheck);
        QCOMPARE(seen,
                 (QStringList{"Check the latest version ", "Checking the latest information on server .",
                              "receiving data from server.."}));
        // Without a length, the bar must have been seen in its busy state at least once.
        QVERIFY(watch.sawIndeterminate);
        QVERIFY(watch.result.shown);
    }

    void cancelWhileTheServerStalls()
    {
        HttpTestServer::Response r;
        r.body = "snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get";
        // The server sends headers and then nothing more, so the check would wait without a
        // cancel.
        r.silentAfterHeaders = true;
        m_server.setRoute(QStringLiteral("/updates/ver2003.txt"), r);
        ModalWatcher watch;
        watch.onCheck = [](VersionCheckDialog *check) {
            // Cancel is clicked only once the check is running and has shown a status, so it
            // interrupts a live request.
            if (check->check().isRunning() &&
                !check->findChild<QLabel *>(QStringLiteral("Label2"))->text().isEmpty())
                check->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        };
        QElapsedTimer clock;
        clock.start();
        action("Checklatestversion1")->trigger();
        QVERIFY(watch.sawCheck);
        QVERIFY(!watch.result.shown);
        // Only the question box appears: a cancel shows no warning and no result window.
        QCOMPARE(m_boxes.texts().size(), 1);
        QVERIFY2(clock.elapsed() < 10000, "Cancel does not wait for the server");
    }

    void companions()
    {
        // No sightfinder/ beside the program's folder here.
        QSignalSpy exited(m_form.get(), &MainWindow::exited);
        action("Searchintheworld1")->trigger();
        QCOMPARE(m_boxes.texts(), QStringList{"Sightfinder does not exist."});
        QCOMPARE(m_boxes.last().icon, QMessageBox::Warning);
        QVERIFY(exited.isEmpty());
        QVERIFY(m_form->isVisible());

        // No run_path: the offer to download Newsreaper.
        m_boxes.clear();
        // Answering No opens nothing; the same command answered Yes opens the download page.
        m_boxes.setAnswer(QMessageBox::No);
        action("Downloadpicturesfromnewsgroups1")->trigger();
        QCOMPARE(m_boxes.texts(), QStringList{"Newsreaper does not exist on your hard disk. Do you want to "
                                              "download the newest version of Newsreaper now?"});
        QCOMPARE(m_boxes.last().icon, QMessageBox::Information);
        QVERIFY(m_recorder.urls.isEmpty());
        m_boxes.setAnswer(QMessageBox::Yes);
        action("Downloadpicturesfromnewsgroups1")->trigger();
        QCOMPARE(m_recorder.urls,
                 QList<QUrl>{QUrl(QStringLiteral("https://snapdredge.example/newsreaper/"))});
    }

    void aboutBox()
    {
        {
            SettingsStore store;
            // Written before the About box opens, which shows this address and opens it when
            // clicked.
            store.setValue(QStringLiteral("homepage"), QStringLiteral("https://home.snapdredge.example/"));
        }
        QStringList texts;
        bool bold = false;
        int productSize = 0;
        bool plainFrame = false;
        QVERIFY(whileModal([this] { action("About1")->trigger(); },
                           [&](QDialog *about) {
                               QCOMPARE(about->objectName(), QStringLiteral("TForm6"));
                               const auto label = [about](const char *name) {
                                   return about->findChild<QLabel *>(QString::fromLatin1(name));
                               };
                               texts << about->windowTitle() << label("ProductName")->text()
                                     << label("Version")->text() << label("ServiceRelease")->text()
                                     << label("HomePage")->text();
                               // The notices are read as Notice1, Notice2 and so on, until a label
                               // with the next number is missing.
                               for (int i = 1; label(qPrintable(QStringLiteral("Notice%1").arg(i))); ++i)
                                   texts << label(qPrintable(QStringLiteral("Notice%1").arg(i)))->text();
                               bold = label("ProductName")->font().bold() && label("Version")->font().bold();
                               productSize = label("ProductName")->font().pixelSize();
                               // The frame counts as plain when none of the minimize, maximize or
                               // context-help hints is set.
                               plainFrame = !(about->windowFlags() &
                                              (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                               Qt::WindowContextHelpButtonHint));
                               // Clicking the home page label should open the address; Button1
                               // then closes the box.
                               QTest::mouseClick(label("HomePage"), Qt::LeftButton);
                               about->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                           }));

        // The first five texts are fixed; everything after them comes from the notices.
        QCOMPARE(texts.mid(0, 5), (QStringList{"About", "Snapdredge", "Version 3.0", "(SR 100)",
                                               "https://home.snapdredge.example/"}));
        QVERIFY2(texts.size() > 5, "a legal notice");
        QVERIFY(texts.join(u' ').contains(u"Copyright"));
        QVERIFY(bold);
        QCOMPARE(productSize, 15);
        QVERIFY(plainFrame);
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://home.snapdredge.example/"))});
    }

    void helpAndHomePage()
    {
        action("Contents1")->trigger();
        QCOMPARE(m_recorder.urls.size(), 1);
        // Help contents opens a local index.html in the help folder.
        const QString contents = m_recorder.urls.first().toLocalFile();
        QVERIFY2(contents.endsWith(u"/help/index.html"), qPrintable(contents));
        m_recorder.urls.clear();
        {
            SettingsStore store;
            store.setValue(QStringLiteral("homepage"), QStringLiteral("https://home.snapdredge.example/"));
        }
        // The home page comes from the stored setting written just above.
        action("Homepage1")->trigger();
        QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://home.snapdredge.example/"))});
    }
};

// Runs the private slots in the order they are declared.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
