/*
 * Builds the modal, fixed-size About box: the icon and bold product name, the version split into
 * version and service release, the home page, a sunken rule, the notice lines and a centred Ok
 * button. The home page is a plain-text label, not a link. The dialog watches that label's mouse
 * releases through an event filter and opens the stored address, trimmed, in the desktop's
 * browser.
 */
#include "update/gui/aboutdialog.h"

#include "store/currentsearch.h"
#include "update/programversion.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Every label is made plain text, so no text given to it, such as the home page address from
// settings, is read as markup.
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Takes the font by value and returns a bold copy; a pixel size of zero or less keeps the font's
// own size.
QFont boldFont(QFont font, int pixelSize = 0)
{
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

// The loop below makes one label per entry, in this order.
const char *const LegalNotice[] = {
    "Copyright \u00a9 2026 the Snapdredge developers.",
    "Snapdredge comes with no warranty of any kind.",
    "The pictures you fetch belong to their owners:",
    "respect their rights and the terms of the sites you visit.",
};

} // namespace

AboutDialog::AboutDialog(const QString &homePage, QWidget *parent) : QDialog(parent), m_homePage(homePage)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("About"));
    // The close box only: nothing to minimise, maximise or ask about.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // The main window's icon, which a dialog over it inherits.
    icon->setPixmap(windowIcon().pixmap(QSize(32, 32)));
    icon->setAlignment(Qt::AlignTop);

    QLabel *product = label("ProductName", CurrentSearch::productLabel(), this);
    product->setFont(boldFont(product->font(), 15));
    const AboutVersion about = aboutVersion();
    QLabel *version = label("Version", about.version, this);
    version->setFont(boldFont(version->font()));
    QLabel *release = label("ServiceRelease", about.serviceRelease, this);

    // A plain-text label has no link styling, so the underline and blue text are set by hand; the
    // event filter installed below makes it clickable.
    m_link = label("HomePage", homePage, this);
    QFont underlined = m_link->font();
    underlined.setUnderline(true);
    m_link->setFont(underlined);
    QPalette blue = m_link->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_link->setPalette(blue);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->installEventFilter(this);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AboutDialog::accept);

    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(version);
    versionRow->addWidget(release);
    versionRow->addStretch(1);
    auto *text = new QVBoxLayout;
    text->addWidget(product);
    text->addLayout(versionRow);
    text->addWidget(m_link);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *notice = new QVBoxLayout;
    notice->setSpacing(2);
    // Each line gets its own object name, Notice1, Notice2 and so on, replacing the shared
    // "Notice" that label() gave it.
    int line = 1;
    for (const char *lineText : LegalNotice) {
        QLabel *l = label("Notice", QString::fromUtf8(lineText), this);
        l->setObjectName(QStringLiteral("Notice%1").arg(line++));
        notice->addWidget(l);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(bevel);
    column->addLayout(notice);
    column->addSpacing(6);
    column->addLayout(buttons);
    // layout() is the column set on this dialog above; the constraint fixes the window at the size
    // its contents ask for, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the home page label opens the address, and that event is then
    // consumed; every other event goes on to QDialog.
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QDesktopServices::openUrl(QUrl(m_homePage.trimmed()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
