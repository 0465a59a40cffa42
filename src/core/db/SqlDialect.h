#pragma once
#include "core/db/TableDef.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <memory>

// The engine's inside: value conversions and everything that depends on the database product
// standing behind the tables: an SQLite file per alias, or a PostgreSQL server.

namespace vx {

// "name" with inner quotes doubled: field and table names such as Group, Key or Default are
// words of SQL, so every generated statement quotes them.
QString QuoteIdent(const QString& name);

// Brings a value into the form the engine keeps for a field type: null for an empty field (an
// empty text included), QString cut to the size, int for the integer types, double for
// Decimal (rounded to its decimals), Money (four decimals) and Float, QDate, QDateTime, bool.
// Text converts to numbers with "," or "." and to dates as dd.mm.yyyy or yyyy-mm-dd. Answers
// false in *ok when the value does not fit the type.
QVariant NormalizeValue(TFieldType type, int size, const QVariant& value, bool* ok);

// The characters a case-insensitive comparison takes for the character (itself first): its
// upper, lower, title and folded forms and the signs that fold to the same letter.
QString CaseForms(QChar c);

// Everything that differs between database products.
class TSqlDialect {
public:
    virtual ~TSqlDialect() = default;

    // Opens the connection (named connectionName) for the alias in the directory; raises.
    virtual QSqlDatabase Connect(const QString& connectionName, const QString& directory,
                                 const QString& alias) const = 0;
    virtual QString DatabaseFile(const QString& directory, const QString& alias) const = 0;

    // A database server rather than a file in the directory.
    virtual bool IsServer() const { return false; }
    // The hidden column that identifies a row.
    virtual QString RowId() const = 0;
    // Appended to an INSERT so that it answers the new row's id as its one row; empty when the
    // driver's last insert id serves.
    virtual QString ReturningRowId() const { return QString(); }
    virtual QString ColumnType(const TFieldDef& field) const = 0;
    // Appended to a text column in ORDER BY and index definitions for case-insensitive order.
    virtual QString CaseInsensitiveCollation() const = 0;
    // Appended to an ORDER BY column so that empty fields come first, as SQLite has them.
    virtual QString NullsFirst() const { return QString(); }
    // A quoted column as filters compare it with the stored forms of ToStorage.
    virtual QString CompareColumn(const QString& column, TFieldType type) const { Q_UNUSED(type); return column; }
    // The placeholder of a value compared with a field of the type.
    virtual QString CompareParameter(TFieldType type) const { Q_UNUSED(type); return QStringLiteral("?"); }
    virtual QStringList CreateTableSql(const TTableDef& def) const;
    // The statements that give the existing tables among defs that lack it the database's own
    // log of changed rows (RowLogTable); empty when all have it or the product keeps none.
    virtual QStringList MissingRowLogSql(QSqlDatabase& db, const QList<TTableDef>& defs) const
    {
        Q_UNUSED(db);
        Q_UNUSED(defs);
        return {};
    }
    // Drops the log's older entries when there are many, in the connection's transaction.
    virtual void PruneRowLog(QSqlDatabase& db) const { Q_UNUSED(db); }
    // The declaration of a field's folded column and the unique index over it (IsFoldedUnique),
    // for a new table and for an older one brought up to date.
    QString FoldedColumnSql(const QString& field) const;
    QString FoldedIndexSql(const TTableDef& def, const TIndexDef& index) const;
    // The table has the column (names as created).
    virtual bool HasColumn(QSqlDatabase& db, const QString& sqlName, const QString& column) const = 0;
    // A condition that every value of the text column passes which begins with the text
    // ignoring case, and few others, so that the database narrows a search whose exact test is
    // made by the caller; its values are appended to params. Empty when the product cannot
    // narrow it.
    virtual QString CaseInsensitiveCandidates(const QString& column, const QString& text, QVariantList& params) const
    {
        Q_UNUSED(column);
        Q_UNUSED(text);
        Q_UNUSED(params);
        return QString();
    }

    // Values as stored and back (the canonical forms of NormalizeValue).
    virtual QVariant ToStorage(TFieldType type, const QVariant& canonical) const = 0;
    QVariant FromStorage(TFieldType type, int size, const QVariant& raw) const;

    // The statement opening a transaction that is to write, taking the write lock at once (so
    // that a concurrent writer waits for it rather than failing halfway); empty: the driver's.
    virtual QString BeginWriteSql() const { return QString(); }
    virtual bool IsKeyViolation(const QSqlError& error) const = 0;
    // A transaction that lost to a concurrent one and may be run again.
    virtual bool IsSerializationFailure(const QString& nativeCode) const { Q_UNUSED(nativeCode); return false; }
    virtual QStringList TableNames(QSqlDatabase& db) const = 0;
    // Describes a table from the database itself; false when it does not exist.
    virtual bool ReadTableDef(QSqlDatabase& db, const QString& sqlName, TTableDef& def) const = 0;
    // A statement answering one number that changes whenever another connection commits to
    // the database, or rows of a table name and its own such number; empty when the product
    // has none.
    virtual QString DataVersionSql() const { return QString(); }
    // The connection to a server was lost (known without asking the server).
    virtual bool ConnectionBroken(const QSqlDatabase& db) const { Q_UNUSED(db); return false; }
    // Makes another alias's database reachable from this connection under the schema name.
    virtual void Attach(QSqlDatabase& db, const QString& file, const QString& schema) const = 0;
};

const TSqlDialect& SqliteDialect();

// SQLite files log the rowid of every row inserted, changed or deleted in their tables, by
// triggers of each table, with an increasing number (seq, one above the last entry's: pruning
// keeps the last entries, so a number is never given twice once committed), so that a reader
// holding the rows learns which to read again. Only the last entries are kept (the program prunes
// at its commits and when it opens the file): a reader further behind compares the table whole.
inline const QString RowLogTable = QStringLiteral("vx_rowlog");
// The names of a table's three triggers that log its rows.
QStringList RowLogTriggers(const QString& sqlName);
// The name under which the log knows a table.
inline QString RowLogName(const QString& sqlName) { return sqlName.toLower(); }
// Connects to the server named by a connection string (libpq's URI or key=value form) instead
// of the directory.
std::unique_ptr<TSqlDialect> MakePostgresDialect(const QString& connection);

// A connection string in libpq's key=value form; a URI ("postgresql://user@host:port/db?...")
// is taken apart.
QString ConnInfoFromString(const QString& connection);
// The connection string with any password left out, for messages and logs.
QString RedactConnection(const QString& connection);

// Text of a failed statement for messages. It also keeps the error's code for
// LastSqlErrorCode.
QString SqlErrorText(const QSqlError& error);
// The native code of the error last given to SqlErrorText in this thread.
QString LastSqlErrorCode();

} // namespace vx
