#pragma once

#include <QString>
#include <QStringList>
#include <span>

class Settings;

// One control of the dialog. Rows of one page and group caption that follow
// each other share a group box (no caption: no box); within it a row is
// label, control, unit, unless `column`/`span` place it otherwise.
// Settings bound through `number`, `flag` or `line` are filled and stored
// without further rules; the others are handled by name. A number offers the
// range the setting table gives its member.
struct OptionsRow
{
    enum class Kind {
        Spin,
        Check,
        Radio,
        Edit,
        Password,
        Note,
        Button,
        Combo,
        List,
        Slider,
        FreeSpace,
        Thumbnails,
        // A list of fixed choices for a number: the n-th text stands for
        // the setting's minimum plus n.
        Choice
    };

    int page;
    const char *group;
    Kind kind;
    const char *name;
    const char *text = nullptr;
    const char *unit = nullptr;
    int step = 1;
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    QString Settings::*line = nullptr;
    int column = 0;
    int span = 3;
    bool sameRow = false;
    bool hidden = false;
    std::span<const char *const> choices = {};

    // On the row before, in `at`, one column wide.
    OptionsRow beside(int at) const
    {
        OptionsRow r = *this;
        r.column = at;
        r.span = 1;
        r.sameRow = true;
        return r;
    }
    OptionsRow spanning(int columns) const
    {
        OptionsRow r = *this;
        r.span = columns;
        return r;
    }
    OptionsRow unseen() const
    {
        OptionsRow r = *this;
        r.hidden = true;
        return r;
    }
};

namespace OptionsTable {

enum Page { Directory, Search, Connection, LogIn, Contents, System, Thumbnails, Advanced };

// Every control of the pages, in the order they are made (and tabbed through).
std::span<const OptionsRow> rows();
std::span<const char *const> pageCaptions();
// The pages the "system parameters" list offers.
std::span<const char *const> systemParameterItems();
QStringList agentList();

} // namespace OptionsTable
