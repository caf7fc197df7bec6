#include "app/basketlink.h"

#include "app/form1.h"
#include "basket/droptarget.h"
#include "basket/form555.h"
#include "basket/mybasket.h"
#include "settings/droppedtext.h"

#include <QComboBox>
#include <QLineEdit>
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

BasketLink::BasketLink(TForm1 &form, QMenu *popup) : QObject(&form), m_form(form)
{
    m_basket = std::make_unique<Tmybasket>();
    m_basket->setPopupMenu(popup);
    m_basket->setWindowIcon(form.windowIcon());
    connect(m_basket.get(), &Tmybasket::textDropped, this, &BasketLink::basketDrop);
    connect(m_basket.get(), &Tmybasket::mainWindowRequested, this, &BasketLink::showMainWindow);
    // Ready while the start commands are; busy (and refusing drops) while a search runs.
    m_basket->setReady(form.commands().isOn(CommandGroup::Run));
    form.commands().follow(CommandGroup::Run, [basket = QPointer<Tmybasket>(m_basket.get())](bool on) {
        if (basket)
            basket->setReady(on);
    });

    auto *addressTarget = new DropTarget(DropTarget::Kind::Address, Qt::CopyAction | Qt::LinkAction, this);
    addressTarget->attach(form.addressBox()->lineEdit());
    connect(addressTarget, &DropTarget::dropped, this, [this](const QString &address) {
        if (!address.isEmpty())
            m_form.setAddressText(address);
    });
    auto *substringsTarget = new DropTarget(DropTarget::Kind::Text, Qt::CopyAction, this);
    substringsTarget->attach(form.substringsPanel());
    connect(substringsTarget, &DropTarget::dropped, this, &BasketLink::setDroppedSubstrings);

    setMarkShown(form.settings().substringsFlag);
    setBasketShown(form.settings().bwindow);
}

BasketLink::~BasketLink() = default;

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
    const int cascade = int(m_basket->findChildren<TForm555 *>().size());
    auto *dialog = new TForm555(address, m_basket.get());
    // Its Ok starts a search, so it is off while one runs, like the start commands.
    m_form.commands().join(CommandGroup::Run, dialog->okButton());
    // The search starts once the dialog has gone, from the event loop.
    connect(dialog, &TForm555::downloadChosen, this, &BasketLink::download, Qt::QueuedConnection);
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
    m_form.setAddressText(address);
    if (thumbnailsOnly)
        m_form.getThumbnails();
    else
        m_form.getAnyPicture();
}

void BasketLink::setDroppedSubstrings(const QString &text)
{
    m_form.settings().setDroppedSubstrings(text);
    m_form.refreshSubstringMark();
}

void BasketLink::showMainWindow()
{
    m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
}
