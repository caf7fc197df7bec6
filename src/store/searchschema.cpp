/*
 * Builds a search file's tables and indexes through TinyDatabase and brings older files up to the
 * current layout. createTables chains every step with &&, so the first failing call stops the rest
 * and the result is false. addLaterTables reads the table names once and creates only the tables
 * that are missing, each with its address index.
 */
#include "store/searchschema.h"

#include "platform/tinydatabase.h"

#include <QStringList>

namespace SearchSchema {

bool createTables(TinyDatabase &db)
{
    using F = FieldDef;
    // The third value of a field is a width that only the String fields set; the Integer and Memo
    // fields pass 0.
    const auto S = FieldType::String;
    const auto I = FieldType::Integer;
    // begin comes first and commit then endCreation last, so a failing step returns false before
    // either of them is called.
    return db.begin() &&
           db.createTable(QStringLiteral("T_Listboxs"), {F{QStringLiteral("infos"), FieldType::Memo, 0}}) &&
           db.createTable(QStringLiteral("T_Listbox1"),
                          {F{QStringLiteral("Url"), S, 200}, F{QStringLiteral("Str"), S, 200},
                           F{QStringLiteral("Level"), I, 0}}) &&
           db.createIndex(QStringLiteral("Listbox1_UrlIndex"), QStringLiteral("T_Listbox1"),
                          QStringLiteral("Url")) &&
           db.createTable(QStringLiteral("T_Listbox7"),
                          {F{QStringLiteral("Url"), S, 200}, F{QStringLiteral("Str"), S, 400}}) &&
           db.createIndex(QStringLiteral("Listbox7_UrlIndex"), QStringLiteral("T_Listbox7"),
                          QStringLiteral("Url")) &&
           db.createTable(QStringLiteral("T_Listbox9"), {F{QStringLiteral("Url"), S, 200}}) &&
           db.createIndex(QStringLiteral("Listbox9_UrlIndex"), QStringLiteral("T_Listbox9"),
                          QStringLiteral("Url")) &&
           db.createTable(QStringLiteral("T_Listbox2"), {F{QStringLiteral("UrlRef"), S, 200}}) &&
           db.createTable(QStringLiteral("T_Listview1"),
                          {F{QStringLiteral("OriginalName"), S, 100},
                           F{QStringLiteral("WebDirectory"), S, 200}, F{QStringLiteral("PictureName"), S, 70},
                           F{QStringLiteral("DiskDirectory"), S, 100}, F{QStringLiteral("Size"), I, 0},
                           F{QStringLiteral("Width"), I, 0}, F{QStringLiteral("Height"), I, 0},
                           F{QStringLiteral("Type"), I, 0}, F{QStringLiteral("Checked"), I, 0}}) &&
           db.createIndex(QStringLiteral("Listview1_OriginalNameIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("OriginalName")) &&
           db.createIndex(QStringLiteral("Listview1_WebDirectoryIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("WebDirectory")) &&
           db.createIndex(QStringLiteral("Listview1_PictureNameIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("PictureName")) &&
           db.createIndex(QStringLiteral("Listview1_DiskDirectoryIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("DiskDirectory")) &&
           db.createIndex(QStringLiteral("Listview1_SizeIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("Size")) &&
           db.createIndex(QStringLiteral("Listview1_WidthIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("Width")) &&
           db.createIndex(QStringLiteral("Listview1_HeightIndex"), QStringLiteral("T_Listview1"),
                          QStringLiteral("Height")) &&
           db.commit() && db.endCreation();
}

bool addLaterTables(TinyDatabase &db)
{
    // Both checks below use this one list, read before anything is created.
    const QStringList tables = db.tableNames();
    // Each table is created before its index; if a later step fails, the next call skips whichever
    // tables exist by then and creates only the rest.
    if (!tables.contains(QStringLiteral("T_Running"))) {
        const bool made = db.createTable(QStringLiteral("T_Running"),
                                         {FieldDef{QStringLiteral("Url"), FieldType::String, 200},
                                          FieldDef{QStringLiteral("Str"), FieldType::String, 400},
                                          FieldDef{QStringLiteral("Level"), FieldType::Integer, 0},
                                          FieldDef{QStringLiteral("Kind"), FieldType::Integer, 0},
                                          FieldDef{QStringLiteral("File"), FieldType::String, 200}}) &&
                          db.createIndex(QStringLiteral("Running_UrlIndex"), QStringLiteral("T_Running"),
                                         QStringLiteral("Url"));
        if (!made)
            return false;
    }
    if (!tables.contains(QStringLiteral("T_Failed"))) {
        const bool made = db.createTable(QStringLiteral("T_Failed"),
                                         {FieldDef{QStringLiteral("Url"), FieldType::String, 200},
                                          FieldDef{QStringLiteral("Reason"), FieldType::String, 60}}) &&
                          db.createIndex(QStringLiteral("Failed_UrlIndex"), QStringLiteral("T_Failed"),
                                         QStringLiteral("Url"));
        if (!made)
            return false;
    }
    // Also true when both tables were already there and nothing was made.
    return true;
}

} // namespace SearchSchema
