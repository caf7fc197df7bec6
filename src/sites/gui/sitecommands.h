#pragma once

#include "sites/sitehistory.h"

#include <QObject>
#include <QString>
#include <functional>

class MenuCommands;
class QAction;
class QMenu;
class QWidget;

// The site on show and the Web menu's site commands: Save, Save as and the
// Reload submenu of the sites saved lately. The site name is a file name in
// the site folder; the history of saved sites lives in the sites folder.
class SiteCommands : public QObject
{
    Q_OBJECT
public:
    // Asks for the path to save the site as, starting in `folder` with
    // `name`; an empty text is a cancel.
    using PathChooser = std::function<QString(const QString &folder, const QString &name)>;

    SiteCommands(const QString &sitesFolder, QWidget *window, QObject *parent = nullptr);

    // Reads "sitehistory.txt" of the sites folder and lists it under Reload;
    // at every start, after setReloadMenu.
    void loadHistory();
    QString siteName() const { return m_siteName; }
    void setHistoryLimit(int limit) { m_limit = limit; }
    // The Reload entry and its submenu, rebuilt after every Save as.
    void setReloadMenu(QAction *entry, QMenu *menu);
    void setPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }
    void bindCommands(MenuCommands &commands);

    bool save();
    bool saveAs();
    void rebuildReloadMenu();
    bool isReloadEnabled() const { return m_reloadEnabled; }

    static QString failureText() { return QStringLiteral("Sorry, can not save the site."); }

Q_SIGNALS:
    // The site was written: the open search has no unsaved changes of it.
    void saved();
    // Save as gave the site another name; the caption follows.
    void renamed(const QString &siteName);

private:
    QString choosePath();

    QString m_sitesFolder;
    QString m_siteFolder;
    QString m_siteName = SiteHistory::defaultSiteName();
    SiteHistory m_history;
    int m_limit = 6;
    QWidget *m_window = nullptr;
    QAction *m_reload = nullptr;
    QMenu *m_reloadMenu = nullptr;
    bool m_reloadEnabled = false;
    PathChooser m_choosePath;
};
