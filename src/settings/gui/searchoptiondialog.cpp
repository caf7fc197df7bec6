/*
 * A modal dialog that takes search keywords, turns them into a search address, and reports the
 * outcome through signals. The constructor builds and lays out the widgets, sets the Tab order and
 * wires the three buttons. Start runs start(), Cancel runs the overridden reject(), and More
 * options is passed straight on as moreOptionsRequested. start() writes the keyword text and a
 * level into the shared Settings before it emits started, so a receiver can read both. Each of
 * start() and reject() emits its signal before the dialog closes.
 */
#include "settings/gui/searchoptiondialog.h"

#include "settings/settings.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SearchOptionDialog::SearchOptionDialog(Settings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("TForm75"));
    setWindowTitle(QStringLiteral("Search Option"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *keywordsLabel = new QLabel(QStringLiteral("Keywords:"), this);
    keywordsLabel->setObjectName(QStringLiteral("Label1"));
    m_keywordsEdit = new QLineEdit(this);
    m_keywordsEdit->setObjectName(QStringLiteral("Edit1"));
    keywordsLabel->setBuddy(m_keywordsEdit);

    m_anyPictureButton = new QRadioButton(QStringLiteral("Any picture"), this);
    m_anyPictureButton->setObjectName(QStringLiteral("RadioButton1"));
    m_thumbnailsButton = new QRadioButton(QStringLiteral("Thumbnails"), this);
    m_thumbnailsButton->setObjectName(QStringLiteral("RadioButton2"));
    // Thumbnails is ticked when the dialog is made. The two radio buttons share this parent, so
    // Qt's auto-exclusivity makes them one group.
    m_thumbnailsButton->setChecked(true);

    const QStringList noteLines = {QStringLiteral("(If you want to get big pictures, you can click the"),
                                   QStringLiteral("popup menu item 'Get big size pictures' after  "),
                                   QStringLiteral("Get"), QStringLiteral("downloaded thumbnails.)")};
    auto *notes = new QVBoxLayout;
    notes->setSpacing(0);
    // Each note line gets its own label, named Label2 to Label5 from its index plus two. The zero
    // spacing makes them read as one paragraph.
    for (int i = 0; i < noteLines.size(); ++i) {
        auto *note = new QLabel(noteLines.at(i), this);
        note->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        notes->addWidget(note);
    }

    m_startButton = new QPushButton(QStringLiteral("&Start"), this);
    m_startButton->setObjectName(QStringLiteral("Button1"));
    // As the default button, Start is pressed by Return in the keywords box.
    m_startButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button2"));
    m_moreOptionsButton = new QPushButton(QStringLiteral("&More options"), this);
    m_moreOptionsButton->setObjectName(QStringLiteral("Button3"));

    auto *fields = new QVBoxLayout;
    fields->addWidget(keywordsLabel);
    fields->addWidget(m_keywordsEdit);
    fields->addWidget(m_anyPictureButton);
    fields->addWidget(m_thumbnailsButton);
    fields->addLayout(notes);
    fields->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(fields, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_moreOptionsButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    setTabOrder(m_keywordsEdit, m_anyPictureButton);
    setTabOrder(m_anyPictureButton, m_thumbnailsButton);
    setTabOrder(m_thumbnailsButton, m_startButton);
    setTabOrder(m_startButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_moreOptionsButton);

    connect(m_startButton, &QPushButton::clicked, this, &SearchOptionDialog::start);
    connect(m_cancelButton, &QPushButton::clicked, this, &SearchOptionDialog::reject);
    connect(m_moreOptionsButton, &QPushButton::clicked, this, &SearchOptionDialog::moreOptionsRequested);

    // Each dimension is the larger of the layout's preferred size and 395 by 280, and the user
    // cannot resize the window.
    setFixedSize(sizeHint().expandedTo(QSize(395, 280)));
}

void SearchOptionDialog::start()
{
    // The service reads "+" as the blank between keywords.
    const QString keywords = QString(m_keywordsEdit->text()).replace(u' ', u'+');
    // The text is stored with its spaces already replaced, so "red fox" is kept as "red+fox".
    m_settings.urlIncludeText = keywords;
    m_settings.max_level = 2;
    // The address is the service text with the keywords appended, e.g. "…?q=" plus "red+fox".
    Q_EMIT started(m_settings.searchservice + keywords);
    QDialog::accept();
}

void SearchOptionDialog::reject()
{
    // QDialog routes the close box and Escape through reject(), so those also emit cancelled
    // before the dialog hides.
    Q_EMIT cancelled();
    QDialog::reject();
}
