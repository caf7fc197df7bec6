#pragma once

class TinyDatabase;

// The tables and indexes of a search's file. A file keeps the layout it was
// made with: tables added later are added to older files when they open.
namespace SearchSchema {

// The six tables and ten indexes of a new file, in one transaction.
bool createTables(TinyDatabase &db);
// T_Running and T_Failed, each with its address index, where a file lacks them.
bool addLaterTables(TinyDatabase &db);

} // namespace SearchSchema
