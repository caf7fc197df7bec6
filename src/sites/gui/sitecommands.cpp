/*
 * Keeps the name and folder of the site on show, writes the site for Save and Save as, and keeps
 * the Reload submenu in step with the saved-site history. Save writes to the current folder and
 * name. Save as asks for a path and writes it, and only then adopts the new name and folder,
 * records the path and rewrites the history. The submenu is rebuilt from the history and leaves
 * out the site on show.
 */
#include "sites/gui/sitecommands.h"

#include "sites/gui/favouritemessages.h"
#include "widgets/menucommands.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

SiteCommands::SiteCommands(const QString &sitesFolder, QWidget *window, QObject *parent)
    : QObject(parent), m_sitesFolder(sitesFolder), m_siteFolder(sitesFolder), m_window(window)
{
    m_choosePath = [this](const QString &folder, const QString &name) {
        QFileDialog dialog(m_window, QStringLiteral("Save as"), folder, QStringLiteral("Site files (*.sit)"));
        dialog.setObjectName(QStringLiteral("SaveDialog1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("sit"));
        // The overwrite question is ours, with the program's words.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(name);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

void SiteCommands::loadHistory()
{
    m_history.load(m_sitesFolder + SiteHistory::fileName());
    rebuildReloadMenu();
}

void SiteCommands::setReloadMenu(QAction *entry, QMenu *menu)
{
    m_reload = entry;
    m_reloadMenu = menu;
}

bool SiteCommands::save()
{
    if (!writeSiteFile(m_siteFolder + m_siteName)) {
        favouriteWarning(m_window, failureText());
        return false;
    }
    Q_EMIT saved();
    return true;
}

QString SiteCommands::choosePath()
{
    // Repeats until the chooser is cancelled, gives a path that does not exist, or the user agrees
    // to overwrite; No opens the chooser again.
    for (;;) {
        const QString path = m_choosePath(m_siteFolder, m_siteName);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
        if (programMessage(m_window, QMessageBox::Warning,
                           path + QStringLiteral(" has existed. Do you want to overwrite it?"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            return path;
    }
}

bool SiteCommands::saveAs()
{
    const QString path = choosePath();
    if (path.isEmpty())
        return false;
    const QFileInfo chosen(path);
    const QString folder = chosen.absolutePath() + u'/';
    if (!writeSiteFile(path)) {
        favouriteWarning(m_window, failureText());
        return false;
    }
    // The name and folder change only after the file is written, so a failed Save as keeps the old
    // site.
    m_siteName = chosen.fileName();
    m_siteFolder = folder;
    Q_EMIT saved();
    m_history.record(chosen.absoluteFilePath(), m_limit);
    rebuildReloadMenu();
    // The history stays in the sites folder wherever the site went, so the
    // next start finds it.
    const bool kept = m_history.save(m_sitesFolder + SiteHistory::fileName());
    // Sent even when the history could not be written, because the site was saved under the new
    // name; the return is false in that case.
    Q_EMIT renamed(m_siteName);
    if (!kept) {
        favouriteWarning(m_window, failureText());
        return false;
    }
    return true;
}

void SiteCommands::rebuildReloadMenu()
{
    if (!m_reload)
        return;
    m_reloadEnabled = !m_history.paths().isEmpty();
    // Qt keeps a hidden entry disabled whatever it is told; the state is
    // kept here for the day the entry is shown.
    m_reload->setEnabled(m_reloadEnabled);
    if (!m_reloadMenu)
        return;
    m_reloadMenu->clear();
    if (!m_reloadEnabled)
        return;
    // Reloading a site reads nothing yet: the entries only show the sites.
    for (const QString &entry : m_history.reloadEntries(m_siteFolder + m_siteName))
        m_reloadMenu->addAction(entry);
}

void SiteCommands::bindCommands(MenuCommands &commands)
{
    // Save answers to both the menu entry and the tool button.
    commands.bind({"Save1", "ToolButton4"}, [this] { save(); });
    commands.bind("Saveas1", [this] { saveAs(); });
}
