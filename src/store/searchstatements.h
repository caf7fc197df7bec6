/*
 * Prepares, once per open search, the statements a run uses row by row, as members of
 * SearchDatabase::Statements. The page and picture walks take one row at a time: the lowest Url,
 * or the lowest Url at or above a given one, with rowid breaking ties so that duplicate addresses
 * come back in insertion order. The Url indexes of the schema serve these walks and the "has"
 * lookups.
 */
#pragma once

#include "platform/sqlstatement.h"
#include "store/searchdatabase.h"

// The statements of a run's hot row operations (taking the next address,
// queueing, visiting, saving a picture row, the lookups of admission),
// prepared once per open search rather than once per row.
struct SearchDatabase::Statements
{
    // firstPicture and pictureFrom select a constant 0 in place of Level, which T_Listbox7 lacks,
    // so page and picture rows come back with the same four columns.
    explicit Statements(TinyDatabase &db)
        : firstPage(db, "SELECT rowid, Url, Str, Level FROM T_Listbox1 ORDER BY Url, rowid LIMIT 1"),
          pageFrom(
              db,
              "SELECT rowid, Url, Str, Level FROM T_Listbox1 WHERE Url >= ?1 ORDER BY Url, rowid LIMIT 1"),
          firstPicture(db, "SELECT rowid, Url, Str, 0 FROM T_Listbox7 ORDER BY Url, rowid LIMIT 1"),
          pictureFrom(
              db, "SELECT rowid, Url, Str, 0 FROM T_Listbox7 WHERE Url >= ?1 ORDER BY Url, rowid LIMIT 1"),
          dropPage(db, "DELETE FROM T_Listbox1 WHERE rowid = ?1"),
          dropPicture(db, "DELETE FROM T_Listbox7 WHERE rowid = ?1"),
          addRunning(db, "INSERT INTO T_Running VALUES (?1, ?2, ?3, ?4, '')"),
          endRunning(db, "DELETE FROM T_Running WHERE rowid = "
                         "(SELECT rowid FROM T_Running WHERE Url = ?1 ORDER BY rowid LIMIT 1)"),
          addPage(db, "INSERT INTO T_Listbox1 VALUES (?1, ?2, ?3)"),
          addPicture(db, "INSERT INTO T_Listbox7 VALUES (?1, ?2)"),
          addVisited(db, "INSERT INTO T_Listbox9 VALUES (?1)"),
          addRow(db, "INSERT INTO T_Listview1 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
          addLink(db, "INSERT INTO T_Listbox2 VALUES (?1)"),
          dropRow(db, "DELETE FROM T_Listview1 WHERE rowid = ?1"),
          hasPage(db, "SELECT 1 FROM T_Listbox1 WHERE Url = ?1 LIMIT 1"),
          hasPicture(db, "SELECT 1 FROM T_Listbox7 WHERE Url = ?1 LIMIT 1"),
          hasVisited(db, "SELECT 1 FROM T_Listbox9 WHERE Url = ?1 LIMIT 1"),
          hasSaved(db, "SELECT 1 FROM T_Listview1 WHERE OriginalName = ?2 AND WebDirectory = ?1 LIMIT 1")
    {
    }
    SqlStatement firstPage;
    SqlStatement pageFrom;
    SqlStatement firstPicture;
    SqlStatement pictureFrom;
    SqlStatement dropPage;
    SqlStatement dropPicture;
    // Leaves File empty; endRunning deletes only the oldest row with a given Url, so a Url running
    // twice keeps one row.
    SqlStatement addRunning;
    SqlStatement endRunning;
    SqlStatement addPage;
    SqlStatement addPicture;
    SqlStatement addVisited;
    SqlStatement addRow;
    SqlStatement addLink;
    SqlStatement dropRow;
    SqlStatement hasPage;
    SqlStatement hasPicture;
    SqlStatement hasVisited;
    // Binds the directory as ?1 and the name as ?2, the reverse of the columns' order in
    // T_Listview1.
    SqlStatement hasSaved;
};
