/*
 * Builds a small non-modal, always-on-top dialog for one address. It shows the address as plain
 * text, offers two radio choices with thumbnails only selected at first, and has Ok and Cancel. Ok
 * reads the choice, closes the dialog and then emits downloadChosen with the address the dialog
 * was made with; Cancel only closes it. Because of WA_DeleteOnClose, either button ends in the
 * dialog being deleted.
 */
#include "basket/downloaddialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DownloadDialog::DownloadDialog(const QString &address, QWidget *parent) : QDialog(parent), m_address(address)
{
    setObjectName(QStringLiteral("TForm555"));
    setWindowTitle(QStringLiteral("Download"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *addressLabel = new QLabel(this);
    addressLabel->setObjectName(QStringLiteral("Label1"));
    // Plain text, so an address containing markup characters is shown as typed. The tooltip gives
    // the whole address when the 360-pixel limit cuts part of it off.
    addressLabel->setTextFormat(Qt::PlainText);
    addressLabel->setText(address);
    addressLabel->setToolTip(address);
    addressLabel->setMaximumWidth(360);

    auto *pictures = new QGroupBox(QStringLiteral(" Pictures "), this);
    pictures->setObjectName(QStringLiteral("GroupBox1"));
    m_thumbnails = new QRadioButton(QStringLiteral("thumbnails only"), pictures);
    m_thumbnails->setObjectName(QStringLiteral("RadioButton1"));
    m_thumbnails->setChecked(true);
    auto *any = new QRadioButton(QStringLiteral("any pic fits to your requirement"), pictures);
    any->setObjectName(QStringLiteral("RadioButton2"));
    auto *choices = new QVBoxLayout(pictures);
    choices->addWidget(m_thumbnails);
    choices->addWidget(any);

    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &DownloadDialog::okClicked);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(cancel, &QPushButton::clicked, this, &DownloadDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(addressLabel);
    column->addWidget(pictures);
    column->addLayout(buttons);
}

void DownloadDialog::okClicked()
{
    // The choice is read first. close with WA_DeleteOnClose only schedules the deletion, so
    // m_address is still valid when the signal goes out after the dialog has closed.
    const bool thumbnailsOnly = m_thumbnails->isChecked();
    close();
    Q_EMIT downloadChosen(m_address, thumbnailsOnly);
}
