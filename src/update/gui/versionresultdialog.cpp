/*
 * Builds the modal result window from a stacked widget with two pages, picked once by comparing
 * the server's version text with our own. The download button shows only on the second page. It is
 * enabled only when downloadUrl() gives a usable address, and it opens that address and accepts
 * the dialog. The close button is the default, rejects, and takes its label from the page shown.
 */
#include "update/gui/versionresultdialog.h"

#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// This helper leaves the text format automatic, so it serves the fixed texts; the server's texts
// go through serverText in makeNewPage.
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

VersionResultDialog::VersionResultDialog(const VersionAnswer &answer, const QString &ownVersion,
                                         QWidget *parent)
    : QDialog(parent), m_answer(answer)
{
    setObjectName(QStringLiteral("Tresultform"));
    setWindowTitle(QStringLiteral("Version Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Two pages and no tabs: only one of them ever shows.
    auto *pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // Page order matters: index 0 is the same-version page and index 1 the new-version page, as
    // picked below.
    pages->addWidget(makeSamePage());
    pages->addWidget(makeNewPage());

    auto *download = new QPushButton(QStringLiteral("&Download Now!"), this);
    download->setObjectName(QStringLiteral("Button1"));
    connect(download, &QPushButton::clicked, this, &VersionResultDialog::downloadNow);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("Button2"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &VersionResultDialog::reject);

    // Any difference in the text, even in spaces or case, counts as another version.
    const bool same = answer.isSameVersion(ownVersion);
    pages->setCurrentIndex(same ? 0 : 1);
    download->setVisible(!same);
    // When downloadUrl() refuses the address, the button stays visible but disabled.
    download->setEnabled(answer.downloadUrl().isValid());
    close->setText(same ? QStringLiteral("&Ok") : QStringLiteral("&Cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(download);
    buttons->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(pages);
    column->addLayout(buttons);
}

QWidget *VersionResultDialog::makeSamePage()
{
    // Made without a parent; the stacked widget takes ownership in addWidget.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(label("Label1", QStringLiteral("There is no major upgrade on server side."), page));
    column->addStretch(1);
    return page;
}

QWidget *VersionResultDialog::makeNewPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    // The server's texts are shown as they are, never read as markup.
    const auto serverText = [page](const char *name, const QString &text) {
        QLabel *l = label(name, text, page);
        l->setTextFormat(Qt::PlainText);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        return l;
    };
    auto *grid = new QGridLayout(page);
    grid->addWidget(
        label("Label2", QStringLiteral("There is a new version on server side. Below is the"), page), 0, 0, 1,
        2);
    grid->addWidget(label("Label3", QStringLiteral("information about  it:"), page), 1, 0, 1, 2);
    grid->addWidget(label("Label4", QStringLiteral("Version:"), page), 2, 0);
    // The server's version and date sit in column 1, which takes all the spare width.
    grid->addWidget(serverText("Label5", m_answer.version), 2, 1);
    grid->addWidget(label("Label6", QStringLiteral("Date:"), page), 3, 0);
    grid->addWidget(serverText("Label7", m_answer.date), 3, 1);
    grid->addWidget(label("Label8", QStringLiteral("You need to download and reinstall it."), page), 4, 0, 1,
                    2);
    grid->setColumnStretch(1, 1);
    return page;
}

void VersionResultDialog::downloadNow()
{
    const QUrl url = m_answer.downloadUrl();
    // Checked again even though the button is disabled for a refused address; the dialog accepts
    // either way.
    if (url.isValid())
        QDesktopServices::openUrl(url);
    accept();
}
