#pragma once

#include <span>

class QString;
class Settings;

// One stored setting: the key it is stored under, the member of Settings that
// holds it, how its text is read and written, and the numbers the program
// offers for it. Its default is the member's own initialiser: a
// default-constructed Settings is what every read falls back on.
struct SettingRow
{
    enum class Kind {
        Number,
        // On only for the exact text "1".
        OnFlag,
        // Off only for the exact text "0".
        OffFlag,
        // The default is written back when the value is missing or empty.
        Text,
        // Missing reads as empty and stays missing.
        PlainText,
        // Missing or empty reads as the default, which is not written back.
        NonEmptyText,
        // A window edge: missing or "0" is 0, and "0" is written back.
        Geometry,
        // Stored as a flag: "0" is original names, anything else stamped names.
        SaveMode,
        // Read as found, or the pictures root when missing; written as the
        // pictures root, which follows the working folder.
        PicturesRoot,
        // The login and proxy fields, packed into one text and complemented.
        Packed,
    };
    enum class Group {
        Search,
        // Search settings the Options dialog leaves alone when it writes.
        Priority,
        Window,
        // A window's place, written only by the main window as it closes.
        Geometry,
    };

    const char *key = nullptr;
    Kind kind = Kind::Number;
    Group group = Group::Search;
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    QString Settings::*text = nullptr;
    // What the Options dialog offers; min == max when it offers no number.
    int min = 0;
    int max = 0;
    // A stored number outside min..max is held to it when read, where a
    // number out of range would break the program rather than merely surprise.
    bool heldWhenRead = false;
    // The command line's range. A script may deliberately ask for more than
    // the dialog offers (a larger picture, a longer wait); equal to min..max
    // otherwise.
    int commandLineMin = 0;
    int commandLineMax = 0;
    // A search keeps it in its information record and gives it back on opening.
    bool keptBySearch = false;
};

namespace SettingTable {

// Every stored setting, in the order it is read and written.
std::span<const SettingRow> rows();
// The row of a member or key; nullptr when none stores it.
const SettingRow *find(int Settings::*number);
const SettingRow *find(bool Settings::*flag);
const SettingRow *find(QString Settings::*text);
const SettingRow *find(const char *key);

} // namespace SettingTable
