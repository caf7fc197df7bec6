#pragma once

#include "platform/result.h"

#include <QString>
#include <functional>
#include <memory>

class CookieFile;
class CrawlHost;
class CurrentSearch;

// The refusals of a start, in the words the user sees.
namespace StartText {
extern const QString MustInputSubdirectory;
extern const QString BadSubdirectory;
extern const QString MustInputUrl;
extern const QString MustSelectThumbnails;
extern const QString TickedLinkNowhere;
extern const QString BigPassNeedsDepth;
extern const QString BigPassNotStarted;
// "%1": why the renderer cannot be had.
extern const QString CannotRender;
} // namespace StartText

// Why a picture sub-folder name cannot be used (one of the texts above), or
// empty. A name is a single folder inside the pictures root: no separators,
// no characters file systems refuse, not "." or "..".
QString subdirectoryProblem(const QString &subdirectory);

// What a run on the open search must pass before it changes anything, and
// what the checks leave for it: its picture folder (made), its cookie file
// (read afresh for every run) and a login typed into its start address.
// Each check that refuses tells the host why.
class StartChecks
{
public:
    // A login typed into the start address: for that search's runs in this
    // program only.
    struct TypedLogin
    {
        QString startAddress;
        QString user;
        QString password;
    };

    StartChecks(CurrentSearch &search, CrawlHost &host) : m_search(search), m_host(host) {}

    // A fresh start (or a big-picture pass) from a typed address, which
    // comes back normalised and without a login typed into it.
    bool checkFresh(QString &address, bool bigPass);
    // Continue on the open search, with the sub-folder of its record.
    bool checkContinued();
    // Get big size pictures: thumbnails of the open search are ticked and
    // link to something the pass can fetch (after asking to raise the
    // extended depth, which a keyword search raises by itself).
    bool checkBigPass(bool keywordSearch);

    // Whether pages can be rendered here: a search set to render every page
    // does not start where none can be.
    void setRenderAvailability(std::function<Result()> available)
    {
        m_renderAvailable = std::move(available);
    }

    QString pictureFolder() const { return m_pictureFolder; }
    std::shared_ptr<const CookieFile> cookies() const { return m_cookies; }
    const TypedLogin &typedLogin() const { return m_typedLogin; }

private:
    // Certificates, cookies and the picture folder, which every run needs.
    bool checkRunNeeds(const QString &subdirectory);
    void takeLoginFromAddress(QString &address);
    bool loadCookies();
    bool checkRendering();
    bool makePictureFolder(const QString &subdirectory);
    // The search settings a start changed, kept when the front end keeps them.
    void keepSearchSettings();

    CurrentSearch &m_search;
    CrawlHost &m_host;
    QString m_pictureFolder;
    std::shared_ptr<const CookieFile> m_cookies;
    TypedLogin m_typedLogin;
    std::function<Result()> m_renderAvailable;
};
