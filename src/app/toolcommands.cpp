/*
 * Holds the window's Tools dialogs. The search option dialog and the substrings editor are made
 * once by createDialogs, while the Options dialog is built anew on each use. bindCommands maps the
 * menu and tool bar names onto them; until createDialogs has run, the first two commands do
 * nothing. askBeforeDownload lets the Run commands put the Options dialog in front of a start and
 * learn whether to go on.
 */
#include "app/toolcommands.h"

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/windowhost.h"
#include "crawl/crawlengine.h"
#include "settings/gui/optionsdialog.h"
#include "settings/gui/searchoptiondialog.h"
#include "settings/gui/substringsdialog.h"
#include "store/currentsearch.h"
#include "update/helppages.h"
#include "views/picturelistwindow.h"
#include "widgets/menucommands.h"

#include <QComboBox>

ToolCommands::ToolCommands(MainWindow &window) : QObject(&window), m_window(window) {}

void ToolCommands::createDialogs()
{
    m_searchOptionDialog = new SearchOptionDialog(m_window.settings(), &m_window);
    // started switches keyword search on and puts the address the dialog made into the address
    // box; cancelled switches it off again.
    connect(m_searchOptionDialog, &SearchOptionDialog::started, this, [this](const QString &address) {
        m_window.engine()->setKeywordSearch(true);
        m_window.host().setAddressText(address);
    });
    connect(m_searchOptionDialog, &SearchOptionDialog::cancelled, this,
            [this] { m_window.engine()->setKeywordSearch(false); });
    // "&More options" opens the Options dialog; the picture grid keeps its size.
    connect(m_searchOptionDialog, &SearchOptionDialog::moreOptionsRequested, this,
            &ToolCommands::runOptionsDialog);

    m_substringsDialog = new SubstringsDialog(m_window.settings(), &m_window);
    m_substringsDialog->setHelpFile(helpPage(QStringLiteral("substring.html")));
    // Applied substrings make the window refresh its substring mark.
    connect(m_substringsDialog, &SubstringsDialog::substringsApplied, &m_window,
            &MainWindow::refreshSubstringMark);
}

void ToolCommands::bindCommands(MenuCommands &commands)
{
    commands.bind("Substringseditor1", [this] { openSubstringsEditor(); });
    commands.bind("SearchOption1", [this] {
        if (m_searchOptionDialog)
            m_searchOptionDialog->exec();
    });
    commands.bind({"Options1", "ToolButton1"}, [this] { openOptions(); });
}

void ToolCommands::openSubstringsEditor()
{
    if (!m_substringsDialog)
        return;
    // The editor is prepared from the address box's current text each time it opens.
    m_substringsDialog->prepare(m_window.mainLayout().addressBox()->currentText());
    m_substringsDialog->exec();
}

void ToolCommands::runOptionsDialog()
{
    OptionsDialog dialog(m_window.settings(), m_window.folders().working, &m_window);
    // The dialog lives on the stack only for exec, so each opening starts from the current
    // settings and working folder.
    connect(&dialog, &OptionsDialog::applied, this, &ToolCommands::repageAfterOptions);
    dialog.exec();
}

void ToolCommands::repageAfterOptions()
{
    PictureListWindow *list = m_window.pictureListWindow();
    // Nothing is repaged without a picture list, a search, or a search with a name.
    if (!list || !m_window.search() || m_window.search()->state().name.isEmpty())
        return;
    list->applyThumbnailSize();
    list->rebuildPageSelector();
    // The page selector is rebuilt before the jump to the first page.
    list->showPage(PictureListWindow::Page::First);
}

void ToolCommands::openOptions()
{
    runOptionsDialog();
    // Unlike the More options path from the search option dialog, this applies the thumbnail size
    // whenever the dialog closes, whatever the answer.
    if (PictureListWindow *list = m_window.pictureListWindow())
        list->applyThumbnailSize();
}

bool ToolCommands::askBeforeDownload()
{
    if (!m_window.settings().isshowoption)
        return true;
    openOptions();
    // okAnswer is read after openOptions has returned; only an answer of 1 lets the start go on.
    return OptionsDialog::okAnswer() == 1;
}
