/*
 * A modal editor for the substring lines kept in Settings, shown beside the address they belong
 * to. The constructor builds the address row and the button row through two helpers, puts the
 * editor between them, sets the Tab order and wires each button to one slot. prepare() must run
 * before each show, because it loads the address and the stored lines. Settings changes only in
 * accept(), which stores lines() through setSubstrings and then emits substringsApplied. Clear and
 * Get from clipboard change only the editor's contents.
 */
#include "settings/gui/substringsdialog.h"

#include "settings/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

SubstringsDialog::SubstringsDialog(Settings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Substrings editor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QHBoxLayout *topRow = buildAddressRow();

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("RichEdit1"));
    // Lines never wrap, so each line on screen is one substring, and the always-on scroll bars
    // reach long ones.
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons; a phrase has no use for a tab character.
    m_editor->setTabChangesFocus(true);

    QHBoxLayout *buttonRow = buildButtonRow();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttonRow);

    // The chain starts at the view button in the top row, then goes through the editor and the
    // buttons from left to right.
    setTabOrder(m_viewPageButton, m_editor);
    setTabOrder(m_editor, m_clipboardButton);
    setTabOrder(m_clipboardButton, m_clearButton);
    setTabOrder(m_clearButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_helpButton);

    connect(m_viewPageButton, &QToolButton::clicked, this, &SubstringsDialog::viewWebPage);
    connect(m_clipboardButton, &QPushButton::clicked, this, &SubstringsDialog::getFromClipboard);
    connect(m_clearButton, &QPushButton::clicked, this, &SubstringsDialog::clearEditor);
    connect(m_okButton, &QPushButton::clicked, this, &SubstringsDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &SubstringsDialog::reject);
    connect(m_helpButton, &QPushButton::clicked, this, &SubstringsDialog::openHelp);

    // Each dimension is the larger of the preferred size and 442 by 312, and the window cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(442, 312)));
}

QHBoxLayout *SubstringsDialog::buildAddressRow()
{
    auto *ofUrlLabel = new QLabel(QStringLiteral("of URL:"), this);
    ofUrlLabel->setObjectName(QStringLiteral("Label2"));
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    m_addressLabel = new QLabel(panel);
    m_addressLabel->setObjectName(QStringLiteral("Label1"));
    // The address can be selected and copied with the mouse, but not edited.
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address must not widen the fixed window.
    m_addressLabel->setMinimumWidth(1);
    // With an Ignored horizontal policy, the label takes whatever width the panel gives it and
    // clips the rest.
    m_addressLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(4, 2, 4, 2);
    panelRow->addWidget(m_addressLabel);

    m_viewPageButton = new QToolButton(this);
    m_viewPageButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_viewPageButton->setToolTip(QStringLiteral("View the web page"));
    m_viewPageButton->setAccessibleName(QStringLiteral("View the web page"));
    // The theme's browser icon is used when the desktop theme has one; otherwise the style's link
    // icon is shown.
    m_viewPageButton->setIcon(
        QIcon::fromTheme(QStringLiteral("web-browser"), style()->standardIcon(QStyle::SP_DirLinkIcon)));
    // Tool buttons take no focus by default; this one must be reachable by Tab.
    m_viewPageButton->setFocusPolicy(Qt::StrongFocus);

    auto *topRow = new QHBoxLayout;
    topRow->addWidget(ofUrlLabel);
    topRow->addWidget(panel, 1);
    topRow->addWidget(m_viewPageButton);
    return topRow;
}

QHBoxLayout *SubstringsDialog::buildButtonRow()
{
    m_clipboardButton = new QPushButton(QStringLiteral("&Get from clipboard"), this);
    m_clipboardButton->setObjectName(QStringLiteral("Button1"));
    m_clearButton = new QPushButton(QStringLiteral("Clea&r"), this);
    m_clearButton->setObjectName(QStringLiteral("Button2"));
    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("Button3"));
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button4"));
    m_helpButton = new QPushButton(QStringLiteral("&Help"), this);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    // Return in the editor starts a new line; elsewhere it is OK.
    m_okButton->setDefault(true);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_clipboardButton);
    buttonRow->addWidget(m_clearButton);
    // The stretch pushes OK, Cancel and Help to the right edge, away from the two editing buttons.
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_helpButton);
    return buttonRow;
}

void SubstringsDialog::prepare(const QString &address)
{
    m_addressLabel->setText(address);
    // Clearing first means a reopened window shows the stored lines, not text that was typed and
    // then cancelled.
    m_editor->clear();
    // Each stored entry becomes its own line in the editor.
    for (const QString &line : m_settings.substrListbox)
        m_editor->appendPlainText(line);
    m_editor->setFocus();
}

QStringList SubstringsDialog::lines() const
{
    const QString text = m_editor->toPlainText();
    // An empty editor gives no lines rather than one empty line, and setSubstrings then turns the
    // substrings off.
    if (text.isEmpty())
        return {};
    // For example, "a\nb\n" splits into "a", "b" and "", and the final empty piece is dropped,
    // giving two lines. "a\n\nb" keeps its empty middle line.
    QStringList result = text.split(u'\n');
    if (text.endsWith(u'\n'))
        result.removeLast();
    return result;
}

void SubstringsDialog::getFromClipboard()
{
    const QString text = QApplication::clipboard()->text();
    // If the clipboard holds nothing or only white space, the editor is left unchanged; otherwise
    // the clipboard text replaces the editor's whole content.
    if (text.trimmed().isEmpty())
        return;
    m_editor->setPlainText(text);
}

void SubstringsDialog::clearEditor()
{
    m_editor->clear();
}

void SubstringsDialog::viewWebPage()
{
    // The address goes to the browser as shown; whatever the browser makes of it is its own affair.
    QDesktopServices::openUrl(QUrl::fromUserInput(m_addressLabel->text()));
}

void SubstringsDialog::openHelp()
{
    // The path given to setHelpFile is opened as a local file with the desktop's default program.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
}

void SubstringsDialog::accept()
{
    // The lines are stored before the signal, so receivers of substringsApplied already see the
    // new substrings in Settings.
    m_settings.setSubstrings(lines());
    Q_EMIT substringsApplied();
    QDialog::accept();
}
