/*
 * Shows the progress of one VersionCheck and turns its end into the dialog's result: accepted when
 * finished reports ok, rejected otherwise. The request starts only after the first show. While it
 * runs, every way of closing the window cancels the request instead, so the window closes only
 * once finished arrives.
 */
#include "update/gui/versioncheckdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

VersionCheckDialog::VersionCheckDialog(const QString &address, QWidget *parent)
    : QDialog(parent), m_address(address)
{
    setObjectName(QStringLiteral("TcheckForm5"));
    setWindowTitle(QStringLiteral("Check the latest version "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *column = new QVBoxLayout(this);
    auto *explanation = new QLabel(QStringLiteral("Checking the latest information on server ."), this);
    explanation->setObjectName(QStringLiteral("Label1"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label2"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(1);
    m_progress->setMinimumWidth(300);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    connect(cancel, &QPushButton::clicked, this, &VersionCheckDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addWidget(explanation);
    column->addWidget(m_status);
    column->addWidget(m_progress);
    column->addLayout(buttons);

    connect(&m_check, &VersionCheck::receiving, this,
            [this] { m_status->setText(QStringLiteral("receiving data from server..")); });
    connect(&m_check, &VersionCheck::progressChanged, this, &VersionCheckDialog::showProgress);
    connect(&m_check, &VersionCheck::finished, this, &VersionCheckDialog::checkFinished);
}

void VersionCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes again whenever the window is shown again; the flag keeps it to one request.
    if (m_started)
        return;
    m_started = true;
    // Once the window is on screen, so the user sees what is being waited for.
    QTimer::singleShot(0, this, [this] {
        // The window may have closed before the queued call ran; then no request is sent.
        if (isVisible())
            m_check.start(m_address);
    });
}

void VersionCheckDialog::showProgress(int percent)
{
    // No announced length, no percentage: the bar shows that something is
    // coming instead of a number made up.
    if (percent < 0) {
        // A range of 0 to 0 turns the bar into a busy indicator; a later percentage sets the range
        // back to 0–100.
        m_progress->setRange(0, 0);
        return;
    }
    m_progress->setRange(0, 100);
    m_progress->setValue(percent);
}

// After finished the check is no longer running, so this reject() would only reach QDialog::reject
// anyway; it is called directly.
void VersionCheckDialog::checkFinished(bool ok)
{
    if (ok)
        accept();
    else
        QDialog::reject();
}

void VersionCheckDialog::reject()
{
    // Cancel, Escape and the close box end the request; its end closes the window.
    if (m_check.isRunning())
        m_check.cancel();
    else
        QDialog::reject();
}
