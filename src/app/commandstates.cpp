/*
 * Keeps, for each command group, the actions, widgets and callbacks that must switch together,
 * along with the group's last state. add and join register members. set pushes a state to every
 * member, and isOn reads the stored state back. Actions and widgets are held by QPointer, so any
 * that were deleted are skipped when set runs.
 */
#include "app/commandstates.h"

#include <QAction>
#include <QWidget>

void CommandStates::add(CommandGroup group, QAction *action)
{
    m_actions[group] << action;
    // A later add overwrites the stored state with its own member's, so the member added last
    // decides until set runs.
    m_state[group] = action->isEnabled();
}

void CommandStates::add(CommandGroup group, QWidget *widget)
{
    m_widgets[group] << widget;
    m_state[group] = widget->isEnabled();
}

void CommandStates::join(CommandGroup group, QWidget *widget)
{
    // Short-lived dialogs join groups too; the ones gone are let go.
    m_widgets[group].removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    widget->setEnabled(isOn(group));
    m_widgets[group] << widget;
}

void CommandStates::follow(CommandGroup group, std::function<void(bool)> follower)
{
    m_followers[group] << std::move(follower);
}

void CommandStates::set(CommandGroup group, bool on)
{
    m_state[group] = on;
    for (const auto &action : std::as_const(m_actions[group])) {
        if (action)
            action->setEnabled(on);
    }
    for (const auto &widget : std::as_const(m_widgets[group])) {
        if (widget)
            widget->setEnabled(on);
    }
    // Followers run after every action and widget has been switched, and they get the same value.
    for (const auto &follower : std::as_const(m_followers[group]))
        follower(on);
}

QList<CommandGroup> CommandStates::selectionGroups()
{
    return {CommandGroup::Select,           CommandGroup::Unselect,  CommandGroup::SelectByFolder,
            CommandGroup::UnselectByFolder, CommandGroup::SelectAll, CommandGroup::UnselectAll};
}

void CommandStates::setSelection(bool on)
{
    for (CommandGroup g : selectionGroups())
        set(g, on);
}
