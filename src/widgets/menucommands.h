#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

// What the entries and tool buttons of the menu table run, bound by row name
// by whoever owns the command: the rows are data, and the windows that do the
// work need not pass through the main window. A binding that names no row, or
// a row bound twice, is a fault kept for the tests and warned about, not a
// crash: the program still runs with the command missing.
class MenuCommands
{
public:
    using Command = std::function<void()>;

    // A row that runs a command when chosen, as the menu builder makes it.
    void addRow(const QString &rowName);
    void bind(const char *rowName, Command command);
    // One command offered in several places (the Run menu, the tool button
    // and the basket run the same start).
    void bind(std::initializer_list<const char *> rowNames, const Command &command);

    // As choosing the entry or clicking the button does, whether it is
    // enabled or not; false when nothing is bound to the row.
    bool run(const QString &rowName) const;
    bool isBound(const QString &rowName) const { return m_commands.contains(rowName); }
    QStringList faults() const { return m_faults; }

private:
    QSet<QString> m_rows;
    QHash<QString, Command> m_commands;
    QStringList m_faults;
};
