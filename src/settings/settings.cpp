/*
 * Loads and stores Settings through a table of rows. readRows and writeRows walk
 * SettingTable::rows(), keep only the rows of the requested groups, and read or write each row by
 * its kind through member pointers. The public load and save calls differ only in the groups they
 * pass; the Options writers leave out the Priority and Geometry groups. The file also packs the
 * login, proxy and two reserved values into one text, builds the upper-cased keyword lists, and
 * keeps the substring lines and their joined text in step.
 */
#include "settings/settings.h"

#include "platform/settingsstore.h"
#include "settings/droppedtext.h"
#include "settings/settingtable.h"
#include "settings/textrules.h"

#include <algorithm>

namespace {

QString flagText(bool on)
{
    // Flags are stored as "1" or "0". A flag's fallback goes through the same text, so a missing
    // key reads back as its default.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

int readInt(SettingsStore &store, const QString &name, int fallback)
{
    // A missing key yields the fallback's decimal text, which readInteger turns back into the
    // fallback.
    return readInteger(store.valueOr(name, QString::number(fallback)));
}

// A flag that is on only for the exact text "1".
bool readOnFlag(SettingsStore &store, const QString &name, bool fallback)
{
    return store.valueOr(name, flagText(fallback)) == u"1";
}

// A flag that is off only for the exact text "0".
bool readOffFlag(SettingsStore &store, const QString &name, bool fallback)
{
    // So an unexpected text such as "yes" counts as on here, but as off in readOnFlag.
    return store.valueOr(name, flagText(fallback)) != u"0";
}

int readGeometry(SettingsStore &store, const QString &name)
{
    const QString text = store.value(name);
    // An empty or zero value is written back as "0", so the key exists afterwards, and 0 is
    // returned without parsing.
    if (text.isEmpty() || text == u"0") {
        store.setValue(name, QStringLiteral("0"));
        return 0;
    }
    return readInteger(text);
}

} // namespace

QString SearchSettings::defaultAgent()
{
    return QStringLiteral("Snapdredge-Web Picture Harvester");
}

QString Settings::picturesRootFor(const QString &workingFolder)
{
    // The folder start-up creates; file names on this system are case-sensitive.
    return workingFolder + QStringLiteral("/Pictures");
}

void Settings::loadSearchSettings(SettingsStore &store, const QString &workingFolder)
{
    // picturesRoot must be set before the rows are read, because the PicturesRoot row falls back
    // to it when its key is missing.
    picturesRoot = picturesRootFor(workingFolder);
    readRows(store, {SettingRow::Group::Search, SettingRow::Group::Priority});
    // Written back with the window values, or when the store goes: one write, not two.
}

void Settings::loadWindowSettings(SettingsStore &store)
{
    readRows(store, {SettingRow::Group::Window, SettingRow::Group::Geometry});
    // This flushes any values readRows wrote back, such as a missing geometry key stored as "0".
    store.sync();
}

void Settings::readRows(SettingsStore &store, std::initializer_list<SettingRow::Group> groups)
{
    // A default-constructed Settings supplies each row's fallback, so the member initialisers are
    // the only source of defaults.
    const Settings defaults;
    for (const SettingRow &row : SettingTable::rows()) {
        // Rows outside the requested groups keep their current values.
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
            continue;
        const QString key = QString::fromLatin1(row.key);
        switch (row.kind) {
        case SettingRow::Kind::Number: {
            int n = readInt(store, key, defaults.*row.number);
            // Only rows marked heldWhenRead are clamped: with min 1 and max 20, a stored 50 reads
            // as 20.
            if (row.heldWhenRead)
                n = qBound(row.min, n, row.max);
            this->*row.number = n;
            break;
        }
        case SettingRow::Kind::OnFlag:
            this->*row.flag = readOnFlag(store, key, defaults.*row.flag);
            break;
        case SettingRow::Kind::OffFlag:
            this->*row.flag = readOffFlag(store, key, defaults.*row.flag);
            break;
        case SettingRow::Kind::Text:
            this->*row.text = store.valueOr(key, defaults.*row.text);
            break;
        case SettingRow::Kind::PlainText:
            // A missing key reads as empty text, with no fallback.
            this->*row.text = store.value(key);
            break;
        case SettingRow::Kind::NonEmptyText: {
            const QString value = store.value(key);
            // An empty stored value is treated like a missing one and takes the default.
            this->*row.text = value.isEmpty() ? defaults.*row.text : value;
            break;
        }
        case SettingRow::Kind::Geometry:
            this->*row.number = readGeometry(store, key);
            break;
        case SettingRow::Kind::SaveMode:
            // Only the exact text "0" gives 0; any other text, or a missing key, gives 1.
            this->*row.number = store.valueOr(key, QStringLiteral("1")) == u"0" ? 0 : 1;
            break;
        case SettingRow::Kind::PicturesRoot:
            this->*row.text = store.valueOr(key, picturesRoot);
            break;
        case SettingRow::Kind::Packed: {
            QString more = store.value(key);
            // A missing or empty value is replaced by the default in storage form and written back
            // before it is parsed.
            if (more.isEmpty()) {
                more = complementForStorage(defaultMoreText());
                store.setValue(key, more);
            }
            // The stored form passes through plainFromStorage before parsing, mirroring the
            // complementForStorage applied in writeRows.
            setMoreText(plainFromStorage(more));
            break;
        }
        }
    }
}

void Settings::writeRows(SettingsStore &store, std::initializer_list<SettingRow::Group> groups) const
{
    for (const SettingRow &row : SettingTable::rows()) {
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
            continue;
        const QString key = QString::fromLatin1(row.key);
        switch (row.kind) {
        case SettingRow::Kind::Number:
        case SettingRow::Kind::Geometry:
            // Geometry is written as a plain number; only reading treats it specially.
            store.setValue(key, QString::number(this->*row.number));
            break;
        case SettingRow::Kind::OnFlag:
        case SettingRow::Kind::OffFlag:
            store.setValue(key, flagText(this->*row.flag));
            break;
        case SettingRow::Kind::Text:
        case SettingRow::Kind::PlainText:
        case SettingRow::Kind::NonEmptyText:
            store.setValue(key, this->*row.text);
            break;
        case SettingRow::Kind::SaveMode:
            // save_mode is stored as "1" only when it is exactly 1; any other number is written as
            // "0".
            store.setValue(key, flagText(this->*row.number == 1));
            break;
        case SettingRow::Kind::PicturesRoot:
            store.setValue(key, picturesRoot);
            break;
        case SettingRow::Kind::Packed:
            store.setValue(key, complementForStorage(moreText()));
            break;
        }
    }
    // One sync per call, after all rows have been written.
    store.sync();
}

QString Settings::moreText() const
{
    // Each reserved field follows the packed login and proxy text and ends with "|":
    // reservedNumber 5 and reservedFlag on append "5|1|".
    return packedLoginProxy() + QString::number(reservedNumber) + u'|' + flagText(reservedFlag) + u'|';
}

void Settings::setMoreText(const QString &text)
{
    // Parsing starts where unpackLoginProxy stopped, then reads the two reserved fields in the
    // order moreText writes them.
    substrinfo f = readField(text, unpackLoginProxy(text));
    reservedNumber = readInteger(f.text);
    f = readField(text, f.next);
    // Only the exact text "1" turns the flag on.
    reservedFlag = f.text == u"1";
}

void Settings::saveSearchSettings(SettingsStore &store) const
{
    writeRows(store, {SettingRow::Group::Search, SettingRow::Group::Priority});
}

void Settings::saveWindowSettings(SettingsStore &store) const
{
    writeRows(store, {SettingRow::Group::Window, SettingRow::Group::Geometry});
}

void Settings::saveSearchSettingsFromOptions(SettingsStore &store) const
{
    writeRows(store, {SettingRow::Group::Search});
}

void Settings::saveWindowSettingsFromOptions(SettingsStore &store) const
{
    writeRows(store, {SettingRow::Group::Window});
}

void Settings::rebuildKeywordLists()
{
    // Keywords are words as the page scanner reads them, compared against
    // upper-cased link text.
    const auto split = [](const QString &text) {
        // Each word is upper-cased so that matching against the upper-cased link text ignores
        // case.
        QStringList words = keywordWords(text);
        for (QString &w : words)
            w = w.toUpper();
        return words;
    };
    includelist = split(includestext);
    excludelist = split(notincludestext);
}

void Settings::buildKeywordLists()
{
    if (selecttext)
        rebuildKeywordLists();
}

void Settings::setSubstrings(const QStringList &lines)
{
    substrListbox = lines;
    substringsText.clear();
    // An empty line still adds its blank, so the text keeps the lines' places.
    for (const QString &line : lines)
        substringsText += u' ' + line;
    // The flag is on for any non-empty list, even one made only of empty lines.
    substringsFlag = !lines.isEmpty();
}

void Settings::setDroppedSubstrings(const QString &text)
{
    const DroppedSubstrings dropped = substringsFromDrop(text);
    substrListbox = dropped.lines;
    substringsText = dropped.text;
    // Unlike setSubstrings, a drop turns the flag on whatever number of lines it produced.
    substringsFlag = true;
}
