/*
 * Checks a start must pass before a run changes anything, and gathers what the run then uses.
 * checkFresh and checkContinued each test the picture sub-folder name first, then hand over to
 * checkRunNeeds, which tests certificates, rendering, cookies and the folder and stops at the
 * first refusal. checkBigPass is a separate check on ticked thumbnails and the extended depth. A
 * check that raises a level stores the search settings through keepSearchSettings. The folder
 * path, cookie file and typed login are left in members for the run to take.
 */
#include "crawl/startchecks.h"

#include "crawl/bigpicturepass.h"
#include "crawl/crawlhost.h"
#include "html/addressrules.h"
#include "platform/cookiefile.h"
#include "platform/settingsstore.h"
#include "platform/trustedcertificates.h"
#include "settings/settings.h"
#include "store/currentsearch.h"
#include "store/searchhistory.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace StartText {
const QString MustInputSubdirectory =
    QStringLiteral("Must input subdirectory name, such as \"a\", \"b\" or \"c\" etc into \"Save To\".");
const QString BadSubdirectory = QStringLiteral("\"Subdirectory\" can not include char \\ / : * \" < > | . "
                                               "You should input character \"a\", \"b\" etc in "
                                               "\"Subdirectory\" on URL bar rather than input \"c:\\a\", "
                                               "\"c:\\b\". Do not try to input the full name of a "
                                               "directory into \"Subdirectory\". ");
const QString MustInputUrl = QStringLiteral("Must input URL.");
const QString MustSelectThumbnails =
    QStringLiteral("Must select the thumbnails for downloading big size pictures.");
const QString TickedLinkNowhere =
    QStringLiteral("The ticked thumbnails link to nothing that can be fetched. Nothing was changed.");
const QString BigPassNeedsDepth =
    QStringLiteral("The ticked thumbnails link to pages, not to pictures, and with Extended Depth 0 those "
                   "pages are not fetched, so nothing would be saved. Raise Extended Depth to 1 and get the "
                   "pictures on those pages?");
const QString BigPassNotStarted =
    QStringLiteral("Nothing was changed: the ticked thumbnails link only to pages, which Extended Depth 0 "
                   "does not fetch. Raise Extended Depth (Options, or --extended-depth on the command line) "
                   "to get their pictures.");
const QString CannotRender =
    QStringLiteral("\"Run page scripts\" is set to Always, but no page can be rendered here. %1\n"
                   "Set it to Automatic or Off (Options, Advanced; or get --render) to search without it.");
} // namespace StartText

// An empty name gets its own text; otherwise "." or "..", any of the listed characters, or a
// control character below 32 gives BadSubdirectory. For example "a:b" is refused for its colon,
// while "a b" passes.
QString subdirectoryProblem(const QString &subdirectory)
{
    if (subdirectory.isEmpty())
        return StartText::MustInputSubdirectory;
    static const QString badChars = QStringLiteral("\"*/:<>?\\|");
    bool bad = subdirectory == u"." || subdirectory == u"..";
    for (QChar c : subdirectory)
        bad = bad || badChars.contains(c) || c.unicode() < 32;
    return bad ? StartText::BadSubdirectory : QString();
}

bool StartChecks::checkFresh(QString &address, bool bigPass)
{
    Settings &s = m_search.settings();
    s.buildKeywordLists();
    address = address.trimmed();
    const QString problem = subdirectoryProblem(s.subdirectory);
    if (!problem.isEmpty()) {
        m_host.showWarning(problem);
        return false;
    }
    if (address.isEmpty()) {
        m_host.showWarning(StartText::MustInputUrl);
        return false;
    }
    // The login is taken out after normalising, so the address given back carries no user or
    // password.
    address = normaliseStartAddress(address);
    takeLoginFromAddress(address);
    if (!checkRunNeeds(s.subdirectory))
        return false;
    // Substrings mark links of the start page: they need a second level.
    if (!bigPass && !s.substringsText.isEmpty() && s.max_level == 1) {
        // The level is raised only from exactly 1, and a big-picture pass keeps its level.
        s.max_level = 2;
        keepSearchSettings();
    }
    return true;
}

bool StartChecks::checkContinued()
{
    // A login typed for another start address is dropped, so a continued run never sends it to a
    // different site.
    if (m_typedLogin.startAddress != m_search.state().startAddress)
        m_typedLogin = {};
    // The record's sub-folder gets the checks a typed one gets.
    const QString subdirectory = m_search.settings().subdirectory;
    const QString problem = subdirectoryProblem(subdirectory);
    if (!problem.isEmpty()) {
        m_host.showWarning(problem);
        return false;
    }
    return checkRunNeeds(subdirectory);
}

bool StartChecks::checkRunNeeds(const QString &subdirectory)
{
    if (const QString certificates = trustedCertificatesProblem(); !certificates.isEmpty()) {
        m_host.showWarning(certificates);
        return false;
    }
    // The && chain stops at the first false: rendering, then cookies, then the folder, so no
    // folder is made when an earlier check refuses.
    return checkRendering() && loadCookies() && makePictureFolder(subdirectory);
}

bool StartChecks::checkRendering()
{
    // Passes when rendering is not set to Always or no availability test was given; only otherwise
    // is the test called.
    if (m_search.settings().renderpages != SearchSettings::RenderAlways || !m_renderAvailable)
        return true;
    const Result available = m_renderAvailable();
    if (!available)
        m_host.showWarning(StartText::CannotRender.arg(available.message));
    return bool(available);
}

bool StartChecks::checkBigPass(bool keywordSearch)
{
    SearchDatabase &db = m_search.database();
    Settings &s = m_search.settings();
    const SearchHistory &history = m_search.history();
    bool ticked = false;
    // Ticked thumbnails count only when the history's selected entry is the open search's node;
    // otherwise, or with the database closed, the pass is refused.
    if (db.isOpen() && history.selected() >= 0 && history.selected() == m_search.node())
        ticked = db.hasTickedPicture();
    if (!ticked) {
        m_host.showWarning(StartText::MustSelectThumbnails);
        return false;
    }
    // A keyword search raises depth 0 to 1 without asking, and this raise alone is not stored.
    if (keywordSearch && s.extendedlevel == 0)
        s.extendedlevel = 1;
    const BigPicturePlan plan = planBigPictures(db);
    // When nothing would be fetched but some depth would help, the user is asked, and only a yes
    // raises the depth to 1 and stores it.
    if (plan.fetchesNothing(s.extendedlevel != 0)) {
        // Nothing may change for a pass that could fetch nothing.
        if (!plan.needsDepth(s.extendedlevel != 0)) {
            m_host.showWarning(StartText::TickedLinkNowhere);
            return false;
        }
        if (!m_host.askYesNo(StartText::BigPassNeedsDepth)) {
            m_host.showWarning(StartText::BigPassNotStarted);
            return false;
        }
        s.extendedlevel = 1;
        keepSearchSettings();
    }
    return true;
}

void StartChecks::takeLoginFromAddress(QString &address)
{
    // "user:password@" typed into the address is a login for this run only:
    // it is kept in memory and nowhere else, not in the address history, the
    // record, the settings or any address found from it. A login to keep
    // belongs in the login settings.
    const QUrl url(address, QUrl::TolerantMode);
    // Cleared first, so an address without a login leaves no login from an earlier start.
    m_typedLogin = {};
    if (url.userName().isEmpty())
        return;
    address = withoutUserInfo(address);
    // The stored start address has no user info; checkContinued compares it with the record's
    // start address.
    m_typedLogin = {address, url.userName(), url.password()};
}

bool StartChecks::loadCookies()
{
    // An empty path drops the cookies of an earlier run; a file is read anew each time, and a
    // failed read leaves the earlier cookies in place.
    const QString path = m_search.settings().cookiefile.trimmed();
    if (path.isEmpty()) {
        m_cookies.reset();
        return true;
    }
    auto cookies = std::make_shared<CookieFile>();
    if (const Result read = cookies->load(path); !read) {
        m_host.showWarning(QStringLiteral("The cookie file %1 can not be read: %2").arg(path, read.message));
        return false;
    }
    m_cookies = std::move(cookies);
    return true;
}

bool StartChecks::makePictureFolder(const QString &subdirectory)
{
    QString root = m_search.settings().picturesRoot;
    // The slash makes root + subdirectory a folder inside the root, e.g. "/pics" and "a" give
    // "/pics/a/".
    if (!root.endsWith(u'/'))
        root += u'/';
    for (const QString &folder : {root, root + subdirectory}) {
        // Made meanwhile by another program is made all the same.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder) && !QFileInfo(folder).isDir()) {
            m_host.showError(QStringLiteral("Cannot create ") + folder);
            return false;
        }
    }
    m_pictureFolder = root + subdirectory + u'/';
    return true;
}

void StartChecks::keepSearchSettings()
{
    // Nothing is written when the search does not persist its settings; the changed values still
    // hold for this run.
    if (m_search.persistSettings()) {
        SettingsStore store;
        m_search.settings().saveSearchSettings(store);
    }
}
