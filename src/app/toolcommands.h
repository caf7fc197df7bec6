#pragma once

#include <QObject>

class MainWindow;
class MenuCommands;
class SearchOptionDialog;
class SubstringsDialog;

// The Tools menu's dialogs: the Substrings editor and Search Option, made
// once and shown modally, and the Options dialog, made for each showing.
class ToolCommands : public QObject
{
    Q_OBJECT
public:
    explicit ToolCommands(MainWindow &window);

    // Once the settings and the engine are there.
    void createDialogs();
    void bindCommands(MenuCommands &commands);

    SubstringsDialog *substringsDialog() const { return m_substringsDialog; }
    SearchOptionDialog *searchOptionDialog() const { return m_searchOptionDialog; }

    void openSubstringsEditor();
    // "Options" from the menu entry and the tool button; the picture grid then
    // takes the thumbnail size.
    void openOptions();
    // Before Get any picture and Get thumbnails: true to go on.
    bool askBeforeDownload();

private:
    void runOptionsDialog();
    void repageAfterOptions();

    MainWindow &m_window;
    SearchOptionDialog *m_searchOptionDialog = nullptr;
    SubstringsDialog *m_substringsDialog = nullptr;
};
