/*
 * Keeps the known row names and the commands bound to them. A row must be added before it is
 * bound, since bind checks the row set; run then looks up a command and calls it.
 */
#include "widgets/menucommands.h"

#include <QDebug>

void MenuCommands::addRow(const QString &rowName)
{
    m_rows.insert(rowName);
}

void MenuCommands::bind(const char *rowName, Command command)
{
    const QString name = QString::fromLatin1(rowName);
    QString fault;
    // An unknown row is reported before a duplicate. In both cases the earlier binding stays and
    // the new command is dropped.
    if (!m_rows.contains(name))
        fault = QStringLiteral("no row named %1").arg(name);
    else if (m_commands.contains(name))
        fault = QStringLiteral("row %1 bound twice").arg(name);
    if (!fault.isEmpty()) {
        qWarning("MenuCommands: %s", qPrintable(fault));
        m_faults << fault;
        return;
    }
    m_commands.insert(name, std::move(command));
}

void MenuCommands::bind(std::initializer_list<const char *> rowNames, const Command &command)
{
    for (const char *name : rowNames)
        bind(name, command);
}

bool MenuCommands::run(const QString &rowName) const
{
    const auto found = m_commands.constFind(rowName);
    if (found == m_commands.constEnd())
        return false;
    // A copy: the command may close the window, and this table with it.
    const Command command = *found;
    command();
    return true;
}
