#include "update/gui/updatecommands.h"

#include "store/currentsearch.h"
#include "update/companions.h"
#include "update/gui/checkform5.h"
#include "update/gui/form6.h"
#include "update/gui/resultform.h"
#include "update/programversion.h"
#include "update/updateaddresses.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

UpdateCommands::UpdateCommands(QWidget *window, const QString &programFolder)
    : QObject(window), m_window(window), m_programFolder(programFolder)
{
}

int UpdateCommands::message(int icon, const QString &text, bool yesNo)
{
    QMessageBox box(QMessageBox::Icon(icon), CurrentSearch::productLabel(), text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("MessageBox"));
    return box.exec();
}

void UpdateCommands::checkLatestVersion()
{
    if (message(QMessageBox::Question, QStringLiteral("Check the latest version of itself. Are you sure? "),
                true) != QMessageBox::Yes)
        return;
    const UpdateAddresses addresses = UpdateAddresses::load();
    TcheckForm5 check(VersionCheck::documentAddress(addresses.versionserver), m_window);
    check.exec();
    m_lastAnswer = check.succeeded() ? check.answer() : VersionAnswer();
    // A failed or cancelled check says nothing: the user asked for news, and
    // there is none.
    if (!m_lastAnswer.hasDownload())
        return;
    Tresultform result(m_lastAnswer, ownVersionString(), m_window);
    result.exec();
}

void UpdateCommands::showAbout()
{
    TForm6 about(UpdateAddresses::load().homepage, m_window);
    about.exec();
}

void UpdateCommands::openHomePage()
{
    QDesktopServices::openUrl(QUrl(UpdateAddresses::load().homepage.trimmed()));
}

bool UpdateCommands::startSightfinder()
{
    switch (Companions::startSightfinder(m_programFolder)) {
    case Companions::Launch::Started:
        return true;
    case Companions::Launch::NoPlace:
        return false;
    case Companions::Launch::Missing:
        message(QMessageBox::Warning, QStringLiteral("Sightfinder does not exist."), false);
        return false;
    case Companions::Launch::Failed:
        // The program stays: ending it for a companion that never came would
        // leave the user with neither.
        message(QMessageBox::Warning, QStringLiteral("Sightfinder could not be started."), false);
        return false;
    }
    return false;
}

void UpdateCommands::startNewsreaper()
{
    switch (Companions::startNewsreaper()) {
    case Companions::Launch::Started:
        return;
    case Companions::Launch::Failed:
        message(QMessageBox::Warning, QStringLiteral("Newsreaper could not be started."), false);
        return;
    case Companions::Launch::Missing:
    case Companions::Launch::NoPlace:
        break;
    }
    if (message(QMessageBox::Information,
                QStringLiteral("Newsreaper does not exist on your hard disk. Do you want to download the "
                               "newest version of Newsreaper now?"),
                true) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(UpdateAddresses::load().newsreaperinstaller.trimmed()));
}
