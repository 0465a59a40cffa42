#pragma once
// The table engine: databases named by aliases, each a directory holding one database file
// named after its alias ("<dir>/ZNDB_Catalog.sqlite"); inside it one table per table file,
// named as the file without its extension ("FrnSet.DB" -> FrnSet).
//
// Empty fields are stored as NULL; they read as empty text or 0 and compare so in filters.
// Every failure raises EValtrixError with a Russian message; the guarded OpenDataSet and
// CloseDataSet show the message and answer false instead.
//
// One header per class; this one includes them all.

#include "core/db/BulkInsert.h"
#include "core/db/DataSet.h"
#include "core/db/Database.h"
#include "core/db/Field.h"
#include "core/db/GuardedOpenClose.h"
#include "core/db/Query.h"
#include "core/db/Table.h"
