#include "sites/gui/getfromfavouritesdialog.h"

#include "sites/gui/favouritelist.h"
#include "sites/gui/favouritetree.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GetFromFavouritesDialog::GetFromFavouritesDialog(const FavouriteStore &store, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGeturlform"));
    setWindowTitle(QStringLiteral("Get from Favorites"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(460, 340);

    auto *label =
        new QLabel(QStringLiteral("Double click the name of the favorite you want or click button Ok"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_treeView1 = new FavouriteTree(store, this);
    m_listView1 = new FavouriteList(store, 150, this);
    m_button1 = new QPushButton(QStringLiteral("&Ok"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setEnabled(false);
    m_button1->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));

    connect(m_treeView1, &QTreeWidget::currentItemChanged, this, &GetFromFavouritesDialog::nodeSelected);
    connect(m_listView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_button1->setEnabled(!m_listView1->selectedCaption().isEmpty()); });
    connect(m_listView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!m_listView1->selectedCaption().isEmpty())
            accept();
    });
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_treeView1->viewport()->installEventFilter(this);
    m_listView1->viewport()->installEventFilter(this);

    auto *panes = new QHBoxLayout;
    panes->addWidget(m_treeView1, 1);
    panes->addWidget(m_listView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_button1);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    m_treeView1->build();
    m_treeView1->setCurrentItem(m_treeView1->root());
}

void GetFromFavouritesDialog::nodeSelected()
{
    QTreeWidgetItem *node = m_treeView1->currentItem();
    m_listView1->showFolder(m_treeView1->folderOf(node));
    if (m_treeView1->lookAhead(node))
        m_button1->setEnabled(false);
}

bool GetFromFavouritesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the tree leaves no favourite chosen; one on the list
    // chooses the selected row.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_treeView1->viewport())
            m_button1->setEnabled(false);
        else if (watched == m_listView1->viewport())
            m_button1->setEnabled(!m_listView1->selectedCaption().isEmpty());
    }
    return QDialog::eventFilter(watched, event);
}

void GetFromFavouritesDialog::accept()
{
    m_caption = m_listView1->selectedCaption();
    if (m_caption.isEmpty())
        return;
    m_folder = m_listView1->folder();
    QDialog::accept();
}
