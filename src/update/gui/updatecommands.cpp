/*
 * Ties the main window's menu commands to the version check, the About box, the home page and the
 * two companions. Each command reads the addresses from settings afresh when it runs. Every dialog
 * and message is parented to the window given at construction. The version check takes two modal
 * steps: VersionCheckDialog fetches and parses the document, then VersionResultDialog compares it
 * with ownVersionString() and offers the download.
 */
#include "update/gui/updatecommands.h"

#include "update/companions.h"
#include "update/gui/aboutdialog.h"
#include "update/gui/versioncheckdialog.h"
#include "update/gui/versionresultdialog.h"
#include "update/programversion.h"
#include "update/updateaddresses.h"
#include "widgets/menucommands.h"
#include "widgets/messagebox.h"

#include <QDesktopServices>
#include <QUrl>

// The window is also the QObject parent, so this object is destroyed with it.
UpdateCommands::UpdateCommands(QWidget *window, const QString &programFolder)
    : QObject(window), m_window(window), m_programFolder(programFolder)
{
}

void UpdateCommands::bindCommands(MenuCommands &commands)
{
    commands.bind("Homepage1", [this] { openHomePage(); });
    commands.bind("Checklatestversion1", [this] { checkLatestVersion(); });
    commands.bind("About1", [this] { showAbout(); });
    // Two command names share one action; the signal goes out only when the companion really
    // started, never after a warning.
    commands.bind({"Searchintheworld1", "ToolButton12"}, [this] {
        if (startSightfinder())
            Q_EMIT sightfinderStarted();
    });
    commands.bind("Downloadpicturesfromnewsgroups1", [this] { startNewsreaper(); });
}

void UpdateCommands::checkLatestVersion()
{
    if (programMessage(m_window, QMessageBox::Question,
                       QStringLiteral("Check the latest version of itself. Are you sure? "),
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const UpdateAddresses addresses = UpdateAddresses::load();
    VersionCheckDialog check(VersionCheck::documentAddress(addresses.versionserver), m_window);
    // Only an answer with a download address accepts the window. A failure
    // is told: a check that ends in silence looks like a command that did
    // nothing. A cancel is the user's own doing and needs no words.
    if (check.exec() != QDialog::Accepted) {
        if (!check.check().wasCancelled() && !check.check().failureText().isEmpty())
            programMessage(m_window, QMessageBox::Warning, check.check().failureText());
        return;
    }
    // Reached only after the check dialog accepted, so the answer holds a download address.
    VersionResultDialog result(check.answer(), ownVersionString(), m_window);
    result.exec();
}

void UpdateCommands::showAbout()
{
    AboutDialog about(UpdateAddresses::load().homepage, m_window);
    about.exec();
}

void UpdateCommands::openHomePage()
{
    // The address is trimmed, as the About box trims it, so both open the same page.
    QDesktopServices::openUrl(QUrl(UpdateAddresses::load().homepage.trimmed()));
}

bool UpdateCommands::startSightfinder()
{
    switch (Companions::startSightfinder(m_programFolder)) {
    case Companions::Launch::Started:
        return true;
    // There is no parent folder to look in: the command does nothing and says nothing.
    case Companions::Launch::NoPlace:
        return false;
    case Companions::Launch::Missing:
        programMessage(m_window, QMessageBox::Warning, QStringLiteral("Sightfinder does not exist."));
        return false;
    case Companions::Launch::Failed:
        // The program stays: ending it for a companion that never came would
        // leave the user with neither.
        programMessage(m_window, QMessageBox::Warning, QStringLiteral("Sightfinder could not be started."));
        return false;
    }
    // Reached only by a value outside the enumerators, which counts as not started.
    return false;
}

void UpdateCommands::startNewsreaper()
{
    switch (Companions::startNewsreaper()) {
    case Companions::Launch::Started:
        return;
    case Companions::Launch::Failed:
        programMessage(m_window, QMessageBox::Warning, QStringLiteral("Newsreaper could not be started."));
        return;
    // No path set and no file there are handled alike: instead of a warning, the user is offered
    // the installer address from settings.
    case Companions::Launch::Missing:
    case Companions::Launch::NoPlace:
        break;
    }
    if (programMessage(m_window, QMessageBox::Information,
                       QStringLiteral("Newsreaper does not exist on your hard disk. Do you want to download "
                                      "the newest version of Newsreaper now?"),
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(UpdateAddresses::load().newsreaperinstaller.trimmed()));
}
