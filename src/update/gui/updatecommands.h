#pragma once

#include <QObject>

class MenuCommands;
class QWidget;

// The main window's commands that reach outside the program: the version
// check, the About box, the home page and the two companion programs. Their
// windows and messages sit over `window`.
class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    UpdateCommands(QWidget *window, const QString &programFolder);

    void bindCommands(MenuCommands &commands);

    void checkLatestVersion();
    void showAbout();
    void openHomePage();
    // True when Sightfinder started: the program makes room for it and ends.
    bool startSightfinder();
    void startNewsreaper();

Q_SIGNALS:
    // Sightfinder started from the menu or the tool button: the program
    // makes room for it and ends.
    void sightfinderStarted();

private:
    QWidget *m_window;
    QString m_programFolder;
};
