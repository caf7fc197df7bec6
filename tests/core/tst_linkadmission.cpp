/*
 * Tests admitLink, which takes a link's address and address class, an AdmissionRules value and
 * four lookups, and returns an Admission: queue as a picture, queue as a page, count only, or
 * ignore. When given a Refusal pointer, it also writes the reason. FakeLookups answers each lookup
 * from a set, so a row can mark its address as already saved, visited, running or queued.
 * decisions checks outcomes across classes, site scope, schemes and known states. pictureFilters
 * checks the type switches and the include text, and refusals checks the reason written back.
 */
#include "crawl/linkadmission.h"
#include "html/addressrules.h"
#include "html/urlinfo.h"

#include <QSet>
#include <QTest>

namespace {

// Lookups answered from sets the test fills.
class FakeLookups : public AdmissionLookups
{
public:
    bool isSavedPicture(const QString &a) override { return saved.contains(a); }
    bool isVisitedPage(const QString &a) override { return visited.contains(a); }
    bool isRunning(const QString &a) override { return running.contains(a); }
    bool isQueued(const QString &a) override { return queued.contains(a); }
    // Each set stays empty unless a row's known column names it, so every lookup answers false by
    // default.
    QSet<QString> saved, visited, running, queued;
};

} // namespace

// Declared as metatypes so addColumn and QFETCH can carry Admission and Refusal values through the
// data table.
Q_DECLARE_METATYPE(Admission)
Q_DECLARE_METATYPE(Refusal)

class TestLinkAdmission : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decisions_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("addressClass");
        QTest::addColumn<bool>("allUrls");
        QTest::addColumn<QString>("known"); // "saved", "visited", "running", "queued" or ""
        QTest::addColumn<Admission>("expected");
        // The same root that decisions gives as rules.siteRoot, so addresses built on it fall
        // inside the site.
        const QString site = QStringLiteral("http://site.test/");
        // The address runs to 2122 characters: 17 for the site, 2100 letters and 5 for ".html".
        // With allUrls on, the row expects CountPage rather than QueuePage, so length alone moves
        // a page from queued to counted.
        const QString longPage = site + QString(2100, u'a') + QStringLiteral(".html");
        QTest::newRow("picture") << site + "a.jpg" << int(ClassJpeg) << true << "" << Admission::QueuePicture;
        QTest::newRow("saved picture")
            << site + "a.jpg" << int(ClassJpeg) << true << "saved" << Admission::Ignore;
        QTest::newRow("running picture")
            << site + "a.png" << int(ClassPng) << true << "running" << Admission::Ignore;
        QTest::newRow("queued picture")
            << site + "a.gif" << int(ClassGif) << true << "queued" << Admission::Ignore;
        // With allUrls on, a page on another host is queued.
        QTest::newRow("page, all addresses")
            << "http://elsewhere.test/p.html" << int(ClassPage) << true << "" << Admission::QueuePage;
        QTest::newRow("visited page")
            << site + "p.html" << int(ClassPage) << true << "visited" << Admission::Ignore;
        // Within the site, its pages are followed whether or not substrings are set.
        QTest::newRow("page inside the site")
            << site + "docs/p.html" << int(ClassPage) << false << "" << Admission::QueuePage;
        // With allUrls off, the same address outside siteRoot is ignored.
        QTest::newRow("page outside the site")
            << "http://elsewhere.test/p.html" << int(ClassPage) << false << "" << Admission::Ignore;
        // A ClassOther address inside the site is followed as a page.
        QTest::newRow("other class inside the site")
            << site + "files/" << int(ClassOther) << false << "" << Admission::QueuePage;
        QTest::newRow("too long to queue")
            << longPage << int(ClassPage) << true << "" << Admission::CountPage;
        // An upper-case scheme is still admitted, so the scheme check ignores case.
        QTest::newRow("https") << "HTTPS://site.test/a.jpg" << int(ClassJpeg) << true << ""
                               << Admission::QueuePicture;
        // What cannot be fetched is never queued, nor counted.
        QTest::newRow("mailto") << "mailto:someone@site.test" << int(ClassPage) << true << ""
                                << Admission::Ignore;
        QTest::newRow("javascript") << "javascript:void(0)" << int(ClassPage) << true << ""
                                    << Admission::Ignore;
        // The class says JPEG, but the ftp scheme alone makes it ignored, so the scheme is judged
        // before the class.
        QTest::newRow("ftp picture") << "ftp://site.test/a.jpg" << int(ClassJpeg) << true << ""
                                     << Admission::Ignore;
    }
    void decisions()
    {
        QFETCH(QString, address);
        QFETCH(int, addressClass);
        QFETCH(bool, allUrls);
        QFETCH(QString, known);
        QFETCH(Admission, expected);
        AdmissionRules rules;
        rules.allUrls = allUrls;
        rules.siteRoot = QStringLiteral("http://site.test/");
        FakeLookups lookups;
        // An empty known leaves set null, so no lookup matches the address.
        QSet<QString> *set = known == u"saved"     ? &lookups.saved
                             : known == u"visited" ? &lookups.visited
                             : known == u"running" ? &lookups.running
                             : known == u"queued"  ? &lookups.queued
                                                   : nullptr;
        if (set)
            set->insert(address);
        urlinfo link;
        link.address = address;
        link.addressClass = addressClass;
        // No Refusal pointer is passed; only the outcome is compared.
        QCOMPARE(admitLink(link, rules, lookups), expected);
    }

    void pictureFilters_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("jpg");
        QTest::addColumn<bool>("gif");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("jpg off") << "http://s.test/a.jpg" << false << true << "" << false << Refusal::Type;
        QTest::newRow("gif off") << "http://s.test/a.gif" << true << false << "" << false << Refusal::Type;
        QTest::newRow("include met") << "http://s.test/cats/a.jpg" << true << true << "cats" << true
                                     << Refusal::None;
        QTest::newRow("include missed")
            << "http://s.test/dogs/a.jpg" << true << true << "cats" << false << Refusal::AddressText;
        QTest::newRow("include is case-sensitive")
            << "http://s.test/Cats/a.jpg" << true << true << "cats" << false << Refusal::AddressText;
        // An include text holding '+' is not tested against the address, so the dogs address still
        // passes.
        QTest::newRow("keyword search tests no address")
            << "http://s.test/dogs/a.jpg" << true << true << "cat+dog" << true << Refusal::None;
        // With both jpg and gif off, WebP and AVIF are still queued, as PNG is here.
        QTest::newRow("webp taken like png")
            << "http://s.test/a.webp" << false << false << "" << true << Refusal::None;
        QTest::newRow("avif taken like png")
            << "http://s.test/a.avif" << false << false << "" << true << Refusal::None;
    }
    void pictureFilters()
    {
        QFETCH(QString, address);
        QFETCH(bool, jpg);
        QFETCH(bool, gif);
        QFETCH(QString, include);
        QFETCH(bool, queued);
        QFETCH(Refusal, refusal);
        // Only jpg, gif and urlInclude are set; allUrls and siteRoot keep AdmissionRules defaults.
        AdmissionRules rules;
        rules.jpg = jpg;
        rules.gif = gif;
        rules.urlInclude = include;
        FakeLookups lookups;
        urlinfo link;
        link.address = address;
        // Unlike decisions, the class is derived from the address by addressClass, so endings
        // decide it.
        link.addressClass = addressClass(address);
        // Preset to NotWeb, which no row expects, so each row proves admitLink wrote the reason,
        // including None on admission.
        Refusal why = Refusal::NotWeb;
        // Only whether the link became QueuePicture is compared, not the other outcomes.
        QCOMPARE(admitLink(link, rules, lookups, &why) == Admission::QueuePicture, queued);
        QCOMPARE(why, refusal);
    }

    // Why a page or a known picture is ignored.
    void refusals_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("known");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("mailto") << "mailto:a@site.test"
                                << "" << Refusal::NotWeb;
        QTest::newRow("page outside") << "http://other.test/a.html"
                                      << "" << Refusal::OutsideSite;
        QTest::newRow("page visited") << "http://site.test/a.html"
                                      << "visited" << Refusal::Duplicate;
        QTest::newRow("picture saved") << "http://site.test/a.png"
                                       << "saved" << Refusal::Duplicate;
        QTest::newRow("picture queued") << "http://site.test/a.png"
                                        << "queued" << Refusal::Duplicate;
        QTest::newRow("page inside") << "http://site.test/b.html"
                                     << "" << Refusal::None;
    }
    void refusals()
    {
        QFETCH(QString, address);
        QFETCH(QString, known);
        QFETCH(Refusal, refusal);
        AdmissionRules rules;
        // With allUrls off, an address on another host gives OutsideSite instead of being
        // admitted.
        rules.allUrls = false;
        rules.siteRoot = QStringLiteral("http://site.test/");
        FakeLookups lookups;
        if (known == u"visited")
            lookups.visited.insert(address);
        else if (known == u"saved")
            lookups.saved.insert(address);
        else if (known == u"queued")
            lookups.queued.insert(address);
        urlinfo link;
        link.address = address;
        link.addressClass = addressClass(address);
        // Preset to Type, a value no row expects, so a passing row shows admitLink overwrote it.
        Refusal why = Refusal::Type;
        // The Admission result is dropped; only the reason is checked.
        admitLink(link, rules, lookups, &why);
        QCOMPARE(why, refusal);
    }
};

QTEST_GUILESS_MAIN(TestLinkAdmission)
#include "tst_linkadmission.moc"
