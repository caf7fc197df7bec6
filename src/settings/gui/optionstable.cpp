/*
 * Holds the table of option rows that the options dialog builds its pages from. Each row gives a
 * page, a group caption, a control kind, an object name, label text and, for most controls, a
 * pointer to the Settings member it reads and writes. Small factory functions fill the struct with
 * designated initializers so each table entry stays one call, and chained calls such as spanning,
 * beside and unseen adjust a row after it is made. The OptionsTable functions hand the static
 * arrays out as spans, and agentList builds the user-agent names fresh on each call.
 */
#include "settings/gui/optionstable.h"

#include "settings/settings.h"

namespace {

using Row = OptionsRow;
using Kind = OptionsRow::Kind;
using namespace OptionsTable;

// One caption per page, listed in the same order as the page names the rows use, from Directory
// through Advanced.
const char *const PageCaptionTexts[] = {"Directory/Picture Names",
                                        "Search",
                                        "Connection",
                                        "Log in",
                                        "Contents",
                                        "*System*",
                                        "*Thumbnails*",
                                        "*Advanced*"};

// Members not named here keep their default values, so a spin row has no flag, line or choices. A
// null unit leaves the control without a unit text, and step is the increment the control moves
// by, such as 100 for the "Max" KB size.
Row spin(int page, const char *group, const char *name, const char *label, const char *unit, int step,
         int Settings::*field)
{
    return {.page = page,
            .group = group,
            .kind = Kind::Spin,
            .name = name,
            .text = label,
            .unit = unit,
            .step = step,
            .number = field};
}
// Built as a spin row with a step of 1 and only its kind changed, so a slider edits the same kind
// of int field; the "Timeout " slider stores into timeout in seconds.
Row slider(int page, const char *group, const char *name, const char *label, const char *unit,
           int Settings::*field)
{
    Row r = spin(page, group, name, label, unit, 1, field);
    r.kind = Kind::Slider;
    return r;
}
// A null field gives a check box with no stored setting, as with "Enabled auto detect" and "Png"
// below.
Row check(int page, const char *group, const char *name, const char *text, bool Settings::*field = nullptr)
{
    return {.page = page, .group = group, .kind = Kind::Check, .name = name, .text = text, .flag = field};
}
// The kind parameter lets password rows share this initializer. A null field leaves the text
// unbound, as with the log-in "User Name:".
Row edit(int page, const char *group, const char *name, const char *label, QString Settings::*field = nullptr,
         Kind kind = Kind::Edit)
{
    return {.page = page, .group = group, .kind = kind, .name = name, .text = label, .line = field};
}
Row password(int page, const char *group, const char *name, const char *label,
             QString Settings::*field = nullptr)
{
    // Differs from edit only in its kind, so it takes the same optional field and places its text
    // the same way.
    return edit(page, group, name, label, field, Kind::Password);
}
// The span only refers to the choice texts, so they must outlive the table; RenderPagesTexts is a
// static array, so the span stays valid. The int field holds the chosen index.
Row choice(int page, const char *group, const char *name, const char *label,
           std::span<const char *const> choices, int Settings::*field)
{
    return {.page = page,
            .group = group,
            .kind = Kind::Choice,
            .name = name,
            .text = label,
            .number = field,
            .choices = choices};
}
// Rows of this kind carry no Settings field, and their text may be omitted, as with the row that
// holds the reason page scripts are unavailable.
Row plain(Kind kind, int page, const char *group, const char *name, const char *text = nullptr)
{
    // The kind comes first here because this one helper covers many kinds, from notes and radio
    // buttons to the free-space label, combo box and list.
    return {.page = page, .group = group, .kind = kind, .name = name, .text = text};
}

// In the order of SearchSettings::RenderPages.
const char *const RenderPagesTexts[] = {"Off", "Automatic", "Always"};

using S = Settings;
// Short names that keep the table entries on one line each.
constexpr Kind Note = Kind::Note;
constexpr Kind Radio = Kind::Radio;
constexpr Kind Button = Kind::Button;

// A const array built once at static initialization. A null group puts the row in a group with no
// caption, and the chained spanning, beside and unseen calls act on each row before it is stored.
const Row Rows[] = {
    plain(Kind::Edit, Directory, " Directory ", "Edit1"),
    plain(Note, Directory, " Directory ", "Label2",
          "(It is the root directory  where you store your pictures.)"),
    edit(Directory, " Directory ", "Edit9", "Subdirectory", &S::subdirectory),
    plain(Radio, Directory, " Picture Names ", "RadioButton1", "Save the pictures with original names"),
    plain(Radio, Directory, " Picture Names ", "RadioButton2", "Stamp the picture names with time info"),
    plain(Kind::FreeSpace, Directory, " Hard Disk ", "Label8", "Your free hard disk space is :"),
    plain(Note, Directory, " Hard Disk ", "Label9", "(Free hard disk space should be above 10 M.)"),

    spin(Search, " Depth ", "SpinEdit2", "Max Depth", nullptr, 1, &S::max_level),
    spin(Search, " Depth ", "SpinEdit10", "Extended Depth", nullptr, 1, &S::extendedlevel),
    check(Search, " Depth ", "CheckBox11", "Enabled auto detect"),
    plain(Note, Search, " Depth ", "Label10", "If you can not get big pictures,\nclick the button below")
        .spanning(2),
    plain(Button, Search, " Depth ", "BitBtn1", "Get big pictures").beside(2),
    check(Search, nullptr, "CheckBox13", "Always proccess picture with higher priority", &S::ispicfirst),
    check(Search, " Pictures ", "CheckBox1", "Jpeg", &S::jpg).spanning(1),
    check(Search, " Pictures ", "CheckBox2", "Gif", &S::gif).beside(1),
    check(Search, " Pictures ", "CheckBox15", "Png").beside(2),
    spin(Search, " Pictures ", "SpinEdit1", "Size       Min", "KB", 1, &S::size),
    // Its label "Max" is the one that applies the settings when clicked.
    spin(Search, " Pictures ", "SpinEdit6", "Max", "KB", 100, &S::size1),
    spin(Search, " Pictures ", "SpinEdit3", "Width    Min", "Pixels", 5, &S::width),
    spin(Search, " Pictures ", "SpinEdit4", "Height   Min", "Pixels", 5, &S::height),
    check(Search, " Pictures ", "CheckBox4", "Get thumbmails only").unseen(),

    spin(Connection, " Threads ", "SpinEdit5", "Max Threads", nullptr, 1, &S::thread_num),
    plain(Note, Connection, " Threads ", "Label13",
          "If there are mosaic in your downloaded \npictures, click the right button.")
        .spanning(2),
    plain(Button, Connection, " Threads ", "SpeedButton3", "Avoid mosaic").beside(2),
    slider(Connection, " Server ", "TrackBar2", "Timeout ", "Sec", &S::timeout),
    plain(Note, Connection, " Server ", "Label17",
          "(If the web site you access does not response within Timeout,\n"
          "the connnection of the thread will be interrupted.)"),

    edit(LogIn, nullptr, "Edit2", "User Name:"),
    password(LogIn, nullptr, "MaskEdit1", "Password:"),
    check(LogIn, nullptr, "CheckBox3", "Utilize Proxy Server", &S::proxy),
    edit(LogIn, " Proxy Server ", "Edit4", "Address:", &S::proxyAddress),
    edit(LogIn, " Proxy Server ", "Edit5", "Port:", &S::proxyPort),
    edit(LogIn, " Proxy Server ", "Edit6", "User Name:", &S::proxyUser),
    password(LogIn, " Proxy Server ", "MaskEdit2", "Password:", &S::proxyPassword),
    edit(LogIn, " Cookies ", "EditCookies", "Cookies file:", &S::cookiefile),

    plain(Radio, Contents, " URL ", "RadioButton3", "All URLs"),
    plain(Radio, Contents, " URL ", "RadioButton4", "Within The Web"),
    check(Contents, nullptr, "CheckBox10", "Enable Text Limitation", &S::selecttext),
    edit(Contents, " Keywords ", "Edit3", "Include", &S::includestext),
    edit(Contents, " Keywords ", "Edit7", "Exclude", &S::notincludestext),
    plain(Note, Contents, " Keywords ", "Label14", "(Every two keywords above should be divided by SPACE.) "),
    // Under the Keywords group in the old layout, so never reached.
    edit(Contents, "URL", "Edit8", "Include").unseen(),
    edit(Contents, "URL", "Edit10", "Exclude").unseen(),

    spin(System, " History  ", "SpinEdit7", "URL History Max Number", nullptr, 1, &S::urlhisnum),
    spin(System, " History  ", "SpinEdit9", "Site History  Max Number", nullptr, 1, &S::sitehisnum),
    check(System, " History  ", "CheckBox7", "Clear All History After Exit", &S::clearallafterexit),
    spin(System, " My Search  ", "SpinEdit8", "Max Number", nullptr, 1, &S::searchhisnum),
    check(System, " Delete Pictures ", "CheckBox8", "Delete Thumbnails Before Downloading Big Size Pictures",
          &S::isdeletethumb),
    check(System, " Delete Pictures ", "CheckBox9",
          "Delete All Included Pictures When Deleting My Search Items", &S::isdeletepic),
    check(System, " Notifications ", "CheckNotifications",
          "Tell The Desktop When A Search Ends While Away From The Window", &S::notifications),

    spin(Thumbnails, nullptr, "SpinEdit11", "Max", "pictures on each page", 10, &S::a3),
    plain(Kind::Thumbnails, Thumbnails, "  Thumbnail Size  ", "GroupBox12"),
    check(Thumbnails, " Shared Thumbnails ", "ShareThumbnails", "Save thumbnails for the file manager too",
          &S::sharethumbnails),
    plain(Note, Thumbnails, " Shared Thumbnails ", "ShareThumbnailsNote",
          "(In ~/.cache/thumbnails, where the desktop's programs\n"
          "look for them. Thumbnails found there are used either way.)"),

    plain(Kind::Combo, Advanced, " Agent ", "ComboBox1", "Name"),
    check(Advanced, " Javascript ", "CheckBox12", "Enable Javascript Intepretor", &S::a2),
    choice(Advanced, " Page scripts ", "RunPageScripts", "Run page scripts", RenderPagesTexts,
           &S::renderpages),
    plain(Note, Advanced, " Page scripts ", "RunPageScriptsNote",
          "(Galleries that build their pictures with scripts show\n"
          "nothing to a plain reading. Automatic opens such a page in\n"
          "a hidden browser when it shows fewer than 3 pictures;\n"
          "Always does so with every page. A few seconds a page.)"),
    // Shown with the reason when a choice other than Off cannot be had here.
    plain(Note, Advanced, " Page scripts ", "RunPageScriptsUnavailable").unseen(),
    plain(Kind::List, Advanced, " Set the parameters below as the system parameters ", "CheckListBox1"),
    check(Advanced, "Database access threads ", "CheckBox14", "Enable multi-thread", &S::ismultithreaddb),
};

// Items of the "CheckListBox1" list row: the captions of the first five pages, repeated word for
// word.
const char *const SystemParameterTexts[] = {"Directory/Picture Names", "Search", "Connection", "Log in",
                                            "Contents"};

} // namespace

namespace OptionsTable {

// The span points at the static table itself, so it stays valid for the life of the program and
// copies no rows.
std::span<const OptionsRow> rows()
{
    return Rows;
}

// Like rows, this returns a view of a static array, so the captions are never copied.
std::span<const char *const> pageCaptions()
{
    return PageCaptionTexts;
}

// Returns the same five page names that head the list on the Advanced page.
std::span<const char *const> systemParameterItems()
{
    return SystemParameterTexts;
}

// The first entry is the default agent from SearchSettings. The next two put SNAPDREDGE_VERSION
// into the program's own agent strings, one with the "(X11; Linux)" suffix and one without.
QStringList agentList()
{
    QStringList agents{SearchSettings::defaultAgent(),
                       QStringLiteral("Snapdredge/%1 (X11; Linux)").arg(QStringLiteral(SNAPDREDGE_VERSION)),
                       QStringLiteral("Snapdredge/%1").arg(QStringLiteral(SNAPDREDGE_VERSION))};
    // The fixed names follow in the order written; they are plain ASCII, so fromLatin1 reads them
    // byte for byte.
    for (const char *text :
         {"Mozilla/Mozilla/4.0 (compatible)", "Mozilla/Mozilla/3.0 (compatible)",
          "Mozilla/Mozilla/2.0 (compatible)", "Mozilla/Mozilla/1.0 (compatible)", "Internet Explorer 6.0",
          "Internet Explorer 5.0", "Internet Explorer 4.0", "Internet Explorer 3.0", "Internet Explorer 2.0",
          "Netscape 7.0", "Netscape 6.0", "Netscape 5.0", "Netscape 4.0", "Netscape 3.0", "Netscape 2.0"})
        agents << QString::fromLatin1(text);
    // A new list is built on each call, so the version-based entries always reflect the build the
    // program was compiled with.
    return agents;
}

} // namespace OptionsTable
