#include "app/basketlink.h"

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/runcommands.h"
#include "app/windowhost.h"
#include "basket/basketwindow.h"
#include "basket/downloaddialog.h"
#include "basket/droptarget.h"
#include "settings/droppedtext.h"
#include "widgets/menucommands.h"

#include "platform/settingsstore.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// Beside the basket, never over it (the basket stays on top and would hide
// the dialog's buttons), each further dialog a step down and right of the
// last, and inside the screen.
QPoint besideBasket(const QRect &basket, const QSize &dialog, const QRect &screen, int cascade)
{
    constexpr int Gap = 8;
    constexpr int Step = 24;
    QPoint at(basket.right() + Gap, basket.top());
    if (at.x() + dialog.width() > screen.right())
        at.setX(basket.left() - Gap - dialog.width());
    at += QPoint(Step, Step) * cascade;
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - dialog.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - dialog.height())));
    return at;
}

} // namespace

BasketLink::BasketLink(MainWindow &window, QMenu *popup) : QObject(&window), m_window(window)
{
    m_basket = std::make_unique<BasketWindow>();
    m_basket->setPopupMenu(popup);
    m_basketDisplayEntry = popup->findChild<QAction *>(QStringLiteral("BasketDisplaybasketwindow1"));
    m_basket->setWindowIcon(window.windowIcon());
    connect(m_basket.get(), &BasketWindow::textDropped, this, &BasketLink::basketDrop);
    connect(m_basket.get(), &BasketWindow::mainWindowRequested, this, &BasketLink::showMainWindow);
    // Ready while the start commands are; busy (and refusing drops) while a search runs.
    m_basket->setReady(window.commands().isOn(CommandGroup::Run));
    window.commands().follow(CommandGroup::Run, [basket = QPointer<BasketWindow>(m_basket.get())](bool on) {
        if (basket)
            basket->setReady(on);
    });

    auto *addressTarget = new DropTarget(DropTarget::Kind::Address, Qt::CopyAction | Qt::LinkAction, this);
    addressTarget->attach(window.mainLayout().addressBox()->lineEdit());
    connect(addressTarget, &DropTarget::dropped, this, [this](const QString &address) {
        if (!address.isEmpty())
            m_window.host().setAddressText(address);
    });
    auto *substringsTarget = new DropTarget(DropTarget::Kind::Text, Qt::CopyAction, this);
    substringsTarget->attach(window.mainLayout().substringsPanel());
    connect(substringsTarget, &DropTarget::dropped, this, &BasketLink::setDroppedSubstrings);

    // Where the user put it last time, if it is on a screen now.
    {
        SettingsStore store;
        bool xOk = false;
        bool yOk = false;
        const QPoint stored(store.value(QStringLiteral("basketleft")).toInt(&xOk),
                            store.value(QStringLiteral("baskettop")).toInt(&yOk));
        if (xOk && yOk &&
            QGuiApplication::screenAt(stored + QPoint(BasketWindow::Side / 2, BasketWindow::Side / 2))) {
            m_basket->move(stored);
            m_placedByUser = true;
        }
    }
    if (!m_placedByUser) {
        placeFreely();
        window.installEventFilter(this);
    }
    connect(m_basket.get(), &BasketWindow::movedByUser, this, &BasketLink::rememberPlace);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(300);
    connect(&m_saveTimer, &QTimer::timeout, this, &BasketLink::savePlace);

    setMarkShown(window.settings().substringsFlag);
    setBasketShown(window.settings().bwindow);
}

bool BasketLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && !m_placedByUser &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::WindowStateChange))
        placeFreely();
    return QObject::eventFilter(watched, event);
}

void BasketLink::placeFreely()
{
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect window = m_window.isVisible() ? m_window.frameGeometry() : QRect();
    m_basket->move(BasketWindow::freePlace(screen->availableGeometry(), window,
                                           m_window.mainLayout().freeToolBarRoom()));
}

void BasketLink::rememberPlace(const QPoint &at)
{
    m_placedByUser = true;
    m_window.removeEventFilter(this);
    m_place = at;
    // A move by hand reports every step; the file is written once it rests.
    m_saveTimer.start();
}

void BasketLink::savePlace()
{
    SettingsStore store;
    store.setValue(QStringLiteral("basketleft"), QString::number(m_place.x()));
    store.setValue(QStringLiteral("baskettop"), QString::number(m_place.y()));
}

BasketLink::~BasketLink()
{
    if (m_saveTimer.isActive())
        savePlace();
}

void BasketLink::setBasketShown(bool on)
{
    if (on) {
        m_basket->show();
        m_basket->raise();
    } else {
        m_basket->hide();
    }
}

void BasketLink::setMarkShown(bool on)
{
    m_basket->setMarkShown(on);
}

void BasketLink::basketDrop(const QString &text)
{
    if (isDroppedWebAddress(text)) {
        openDownloadDialog(text);
        return;
    }
    setDroppedSubstrings(text);
    // The browser's own address would be offered next; no browser on Linux
    // tells it, so a keyword drop ends here.
}

void BasketLink::openDownloadDialog(const QString &address)
{
    const int cascade = int(m_basket->findChildren<DownloadDialog *>().size());
    auto *dialog = new DownloadDialog(address, m_basket.get());
    // Its Ok starts a search, so it is off while one runs, like the start commands.
    m_window.commands().join(CommandGroup::Run, dialog->okButton());
    // The search starts once the dialog has gone, from the event loop.
    connect(dialog, &DownloadDialog::downloadChosen, this, &BasketLink::download, Qt::QueuedConnection);
    dialog->adjustSize();
    if (const QScreen *screen = m_basket->screen())
        dialog->move(besideBasket(m_basket->frameGeometry(), dialog->frameGeometry().size(),
                                  screen->availableGeometry(), cascade));
    dialog->show();
    dialog->raise();
    m_basket->raise();
}

void BasketLink::download(const QString &address, bool thumbnailsOnly)
{
    m_window.host().setAddressText(address);
    if (thumbnailsOnly)
        m_window.runCommands().getThumbnails();
    else
        m_window.runCommands().getAnyPicture();
}

void BasketLink::setDroppedSubstrings(const QString &text)
{
    m_window.settings().setDroppedSubstrings(text);
    m_window.refreshSubstringMark();
}

void BasketLink::showMainWindow()
{
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void BasketLink::bindCommands(MenuCommands &commands, QAction *displayBasket)
{
    m_displayBasket = displayBasket;
    commands.bind("Displaybasket1", [this] { toggleDisplayBasket(); });
    // The basket's own entry runs the View menu's toggle, so both ticks agree.
    commands.bind("BasketDisplaybasketwindow1", [this] { m_displayBasket->trigger(); });
    commands.bind("BasketClearsubstrings1", [this] {
        m_window.settings().clearSubstrings();
        m_window.refreshSubstringMark();
    });
}

void BasketLink::toggleDisplayBasket()
{
    // The check mark has already flipped; the basket and its own entry follow it.
    Settings &settings = m_window.settings();
    settings.bwindow = m_displayBasket->isChecked();
    m_basketDisplayEntry->setChecked(settings.bwindow);
    setBasketShown(settings.bwindow);
    m_window.saveWindowSettings();
}
