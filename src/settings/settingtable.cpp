#include "settings/settingtable.h"

#include "settings/settings.h"

#include <cstring>

namespace {

using Kind = SettingRow::Kind;
using Group = SettingRow::Group;
using S = Settings;

// What every row has; the helpers below add the member it is stored from.
constexpr SettingRow base(const char *key, Kind kind, Group group, bool kept)
{
    SettingRow row;
    row.key = key;
    row.kind = kind;
    row.group = group;
    row.keptBySearch = kept;
    return row;
}

constexpr SettingRow number(const char *key, Group group, int S::*member, bool kept = false)
{
    SettingRow row = base(key, Kind::Number, group, kept);
    row.number = member;
    return row;
}

// A number the Options dialog offers from min to max; the command line takes
// the same unless `commandLine` widens it.
constexpr SettingRow offered(const char *key, Group group, int S::*member, int min, int max, bool kept)
{
    SettingRow row = number(key, group, member, kept);
    row.min = row.commandLineMin = min;
    row.max = row.commandLineMax = max;
    return row;
}

constexpr SettingRow held(SettingRow row)
{
    row.heldWhenRead = true;
    return row;
}

constexpr SettingRow commandLine(SettingRow row, int min, int max)
{
    row.commandLineMin = min;
    row.commandLineMax = max;
    return row;
}

constexpr SettingRow flag(const char *key, Kind kind, Group group, bool S::*member, bool kept = false)
{
    SettingRow row = base(key, kind, group, kept);
    row.flag = member;
    return row;
}

constexpr SettingRow text(const char *key, Kind kind, Group group, QString S::*member, bool kept = false)
{
    SettingRow row = base(key, kind, group, kept);
    row.text = member;
    return row;
}

// A number stored in a way of its own (save_mode's flag) or a packed text with no member.
constexpr SettingRow special(const char *key, Kind kind, int S::*member = nullptr, bool kept = false)
{
    SettingRow row = base(key, kind, Group::Search, kept);
    row.number = member;
    return row;
}

constexpr SettingRow geometry(const char *key, int S::*member)
{
    SettingRow row = number(key, Group::Geometry, member);
    row.kind = Kind::Geometry;
    return row;
}

constexpr bool Kept = true;
constexpr Group Search = Group::Search;
constexpr Group Window = Group::Window;

// The order is the order of the stored file's keys. Where the command line
// takes more than Options offers, it is for scripts that fetch large pictures
// from slow servers: the dialog's limits are what suits a person at a window.
const SettingRow Rows[] = {
    text("root_directory", Kind::PicturesRoot, Search, &S::root_directory),
    special("save_mode", Kind::SaveMode, &S::save_mode, Kept),
    offered("max_level", Search, &S::max_level, 1, 10, Kept),
    // Fewer than two connections cannot run a search; more than eight is not offered.
    held(offered("thread_num", Search, &S::thread_num, 2, 8, Kept)),
    commandLine(offered("size", Search, &S::size, 0, 100, Kept), 0, 1000000),
    commandLine(offered("size1", Search, &S::size1, 200, 10000, Kept), 1, 1000000),
    commandLine(offered("width", Search, &S::width, 0, 1000, Kept), 0, 100000),
    commandLine(offered("height", Search, &S::height, 0, 1000, Kept), 0, 100000),
    number("url_number", Search, &S::url_number, Kept),
    commandLine(offered("timeout", Search, &S::timeout, 10, 300, Kept), 1, 100000),
    flag("gif", Kind::OnFlag, Search, &S::gif, Kept),
    flag("jpg", Kind::OnFlag, Search, &S::jpg, Kept),
    // The login and proxy fields a search keeps, and two reserved values.
    special("more", Kind::Packed, nullptr, Kept),
    flag("urllink", Kind::OnFlag, Search, &S::urllink, Kept),
    flag("selecttext", Kind::OnFlag, Search, &S::selecttext, Kept),
    text("includestext", Kind::PlainText, Search, &S::includestext, Kept),
    text("notincludestext", Kind::PlainText, Search, &S::notincludestext, Kept),
    text("subdirectory", Kind::NonEmptyText, Search, &S::subdirectory, Kept),
    offered("extendedlevel", Search, &S::extendedlevel, 0, 2, Kept),
    // Any other number would leave a search without a rule for its pages.
    held(offered("renderpages", Search, &S::renderpages, 0, 2, Kept)),
    flag("ispicfirst", Kind::OffFlag, Group::Priority, &S::ispicfirst),
    flag("ismultithreaddb", Kind::OnFlag, Group::Priority, &S::ismultithreaddb),

    // A limit of 0 from a damaged or hand-edited file would make every new
    // search delete the oldest one, and every new address push out the last.
    held(offered("urlhisnum", Window, &S::urlhisnum, 6, 30, false)),
    held(offered("searchhisnum", Window, &S::searchhisnum, 10, 30, false)),
    held(offered("sitehisnum", Window, &S::sitehisnum, 6, 10, false)),
    flag("clearallafterexit", Kind::OnFlag, Window, &S::clearallafterexit),
    flag("isdeletethumb", Kind::OnFlag, Window, &S::isdeletethumb),
    flag("isdeletepic", Kind::OnFlag, Window, &S::isdeletepic),
    flag("isshowoption", Kind::OnFlag, Window, &S::isshowoption),
    // On unless turned off: a damaged value still tells the user a search ended.
    flag("notifications", Kind::OffFlag, Window, &S::notifications),
    geometry("ttop", &S::ttop),
    geometry("tleft", &S::tleft),
    geometry("theight", &S::theight),
    geometry("twidth", &S::twidth),
    geometry("ltop", &S::ltop),
    geometry("lleft", &S::lleft),
    geometry("lheight", &S::lheight),
    geometry("lwidth", &S::lwidth),
    geometry("ptop", &S::ptop),
    geometry("pleft", &S::pleft),
    geometry("pheight", &S::pheight),
    geometry("pwidth", &S::pwidth),
    flag("bwindow", Kind::OnFlag, Group::Geometry, &S::bwindow),
    // The thumbnails' width and height, set together by one slider.
    offered("tw", Window, &S::tw, 40, 170, false),
    offered("th", Window, &S::th, 40, 170, false),
    flag("a1", Kind::OnFlag, Window, &S::a1),
    flag("a2", Kind::OnFlag, Window, &S::a2),
    offered("a3", Window, &S::a3, 10, 500, false),
    flag("sharethumbnails", Kind::OffFlag, Window, &S::sharethumbnails),
    text("agent", Kind::Text, Window, &S::agent, Kept),
    text("searchservice", Kind::Text, Window, &S::searchservice),
    text("cookiefile", Kind::Text, Window, &S::cookiefile),
};

} // namespace

namespace SettingTable {

std::span<const SettingRow> rows()
{
    return Rows;
}

// The row whose member of that type is `member`.
template <typename T> const SettingRow *findMember(T Settings::*SettingRow::*column, T Settings::*member)
{
    for (const SettingRow &row : Rows)
        if (row.*column == member)
            return &row;
    return nullptr;
}

const SettingRow *find(int Settings::*number)
{
    return findMember(&SettingRow::number, number);
}

const SettingRow *find(bool Settings::*flag)
{
    return findMember(&SettingRow::flag, flag);
}

const SettingRow *find(QString Settings::*text)
{
    return findMember(&SettingRow::text, text);
}

const SettingRow *find(const char *key)
{
    for (const SettingRow &row : Rows)
        if (std::strcmp(row.key, key) == 0)
            return &row;
    return nullptr;
}

} // namespace SettingTable
