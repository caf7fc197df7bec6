/*
 * Builds the menu bar entries, submenus, popup menus, separators and tool bar buttons from
 * MenuTable rows, taken in table order. Each row names its place by object name, so a Menu or
 * Popup row must come before the rows placed in it. Every entry and button is added to
 * MenuCommands under its object name and runs that row when triggered. Rows with a group are also
 * added to CommandStates, so whole groups can be switched together. Actions and buttons are kept
 * by name for lookups once the build is done.
 */
#include "app/menubuilder.h"

#include "app/commandstates.h"
#include "widgets/appicons.h"
#include "widgets/menucommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

QString text(const char *s)
{
    // A null field of the table gives an empty string.
    return s ? QString::fromLatin1(s) : QString();
}

} // namespace

MenuBuilder::MenuBuilder(QWidget &window, CommandStates &states, MenuCommands &commands)
    : m_window(window), m_states(states), m_commands(commands)
{
}

void MenuBuilder::addPlace(QWidget *place)
{
    m_places.insert(place->objectName(), place);
}

QMenu *MenuBuilder::menu(const QString &name) const
{
    // A name that is not found, or whose place is not a QMenu, gives null.
    return qobject_cast<QMenu *>(m_places.value(name));
}

void MenuBuilder::build(std::span<const MenuTable::Row> rows)
{
    for (const MenuTable::Row &row : rows) {
        // Popup rows have no place of their own, so they are handled before the place lookup.
        if (row.kind == MenuTable::Kind::Popup) {
            addPopup(row);
            continue;
        }
        QWidget *place = m_places.value(text(row.in));
        Q_ASSERT_X(place, "MenuBuilder::build", row.in);
        switch (row.kind) {
        case MenuTable::Kind::Entry:
            addEntry(row, place);
            break;
        case MenuTable::Kind::Menu:
            addMenu(row, place);
            break;
        case MenuTable::Kind::Separator: {
            auto *separator = new QAction(place);
            separator->setSeparator(true);
            // A hidden separator is still added, only not shown.
            separator->setVisible(!(row.flags & MenuTable::Hidden));
            place->addAction(separator);
            break;
        }
        case MenuTable::Kind::Button:
            addButton(row, place);
            break;
        case MenuTable::Kind::Popup:
            break;
        }
    }
}

void MenuBuilder::setUp(QAction *action, const MenuTable::Row &row, QWidget *place)
{
    action->setObjectName(text(row.name));
    if (row.icon)
        action->setIcon(AppIcons::icon(text(row.icon)));
    if (row.flags & MenuTable::Checkable) {
        action->setCheckable(true);
        // All bits of Ticked must be present for the action to start checked.
        action->setChecked((row.flags & MenuTable::Ticked) == MenuTable::Ticked);
    }
    if (row.flags & MenuTable::Exclusive) {
        // Each place has one exclusive group, made by its first exclusive row and owned by the
        // window.
        QActionGroup *&group = m_exclusive[place->objectName()];
        if (!group)
            group = new QActionGroup(&m_window);
        group->addAction(action);
    }
    action->setVisible(!(row.flags & MenuTable::Hidden));
    action->setEnabled(!(row.flags & MenuTable::Disabled));
    // Only Entry rows become commands; a submenu's action gets states and a group but runs
    // nothing.
    if (row.kind == MenuTable::Kind::Entry) {
        m_commands.addRow(action->objectName());
        QObject::connect(action, &QAction::triggered, &m_window,
                         [commands = &m_commands, name = action->objectName()] { commands->run(name); });
    }
    if (row.group)
        m_states.add(*row.group, action);
    m_actions.insert(action->objectName(), action);
}

void MenuBuilder::addEntry(const MenuTable::Row &row, QWidget *place)
{
    auto *action = new QAction(text(row.text), place);
    place->addAction(action);
    setUp(action, row, place);
}

void MenuBuilder::addMenu(const MenuTable::Row &row, QWidget *place)
{
    auto *menu = new QMenu(text(row.text), place);
    menu->setObjectName(text(row.menu));
    place->addAction(menu->menuAction());
    // The menu action takes row.name while the menu itself is registered as a place under
    // row.menu.
    setUp(menu->menuAction(), row, place);
    addPlace(menu);
}

void MenuBuilder::addPopup(const MenuTable::Row &row)
{
    auto *menu = new QMenu(&m_window);
    menu->setObjectName(text(row.name));
    addPlace(menu);
}

void MenuBuilder::addButton(const MenuTable::Row &row, QWidget *place)
{
    auto *bar = qobject_cast<QToolBar *>(place);
    Q_ASSERT_X(bar, "MenuBuilder::addButton", row.in);
    auto *button = new QToolButton(bar);
    button->setObjectName(text(row.name));
    button->setToolTip(text(row.tip));
    if (row.text)
        button->setText(text(row.text));
    if (row.icon)
        button->setIcon(AppIcons::icon(text(row.icon)));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(50, 41);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (row.flags & MenuTable::Checkable) {
        button->setCheckable(true);
        button->setChecked((row.flags & MenuTable::Ticked) == MenuTable::Ticked);
    }
    // The buttons of one tool bar are its children alike; the exclusive ones
    // make one set.
    button->setAutoExclusive(row.flags & MenuTable::Exclusive);
    button->setEnabled(!(row.flags & MenuTable::Disabled));
    // The drop-down menu must already be built by an earlier row; the arrow opens it and a right
    // click opens it at the click point.
    if (row.menu) {
        QMenu *dropDown = menu(text(row.menu));
        Q_ASSERT_X(dropDown, "MenuBuilder::addButton", row.menu);
        button->setMenu(dropDown);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(
            button, &QWidget::customContextMenuRequested, dropDown,
            [button, dropDown](const QPoint &pos) { dropDown->popup(button->mapToGlobal(pos)); });
    }
    m_commands.addRow(button->objectName());
    QObject::connect(button, &QToolButton::clicked, &m_window,
                     [commands = &m_commands, name = button->objectName()] { commands->run(name); });
    // Hidden rows hide the tool bar's action that holds the button, which hides the button as
    // well.
    bar->addWidget(button)->setVisible(!(row.flags & MenuTable::Hidden));
    if (row.group)
        m_states.add(*row.group, button);
    m_buttons.insert(button->objectName(), button);
}
