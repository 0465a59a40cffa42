#pragma once
#include "core/db/TableDef.h"
#include "core/foundation/Error.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace vx {

// A write the database refused because another row holds the same key or the same value of a
// unique index.
class EKeyViolation : public EValtrixError {
public:
    using EValtrixError::EValtrixError;
};

// A database: the connection to one alias.
class TDatabase {
public:
    explicit TDatabase(const QString& aliasName = QString());
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    QString AliasName() const;
    void SetAliasName(const QString& alias);       // only while closed

    // The connection parameters as the data module gives them: "PATH=<dir>" and others
    // ("DEFAULT DRIVER=PARADOX", "ENABLE BCD=TRUE"), which are kept but have no effect here.
    QStringList Params() const;
    void SetParams(const QStringList& params);     // only while closed
    QString Directory() const;                     // the PATH parameter
    void SetDirectory(const QString& dir);         // replaces the PATH parameter
    // The SERVER parameter: a PostgreSQL connection string (libpq's URI or key=value form)
    // that puts the alias's tables on that server instead of a file in the directory.
    QString Server() const;
    void SetServer(const QString& connection);     // only while closed; empty: the file
    bool OnServer() const;
    // <dir>/<alias>.sqlite, or the server's connection string without its password.
    QString FileName() const;

    // Opens the database file, creating it when missing; raises on failure.
    void Open();
    void Close();                                  // closes every open table and query first
    bool Connected() const;
    // Close, SetParams, Open: the data module's reconnect.
    void Reconnect(const QStringList& params);

    // Table definitions known to this database: they give fields their kinds, sizes,
    // captions, lookups and the index names. Registering replaces a definition of the same
    // name. A table present in the file without a registered definition is described from
    // the file itself (fields, types and indexes, no captions or lookups).
    void RegisterTable(const TTableDef& def);
    void RegisterTables(const QList<TTableDef>& defs);
    const TTableDef* FindTableDef(const QString& tableName) const;   // file or SQL name
    QList<TTableDef> TableDefs() const;

    // Structure (the database must be connected).
    bool TableExists(const QString& tableName) const;
    QStringList TableNames() const;                // SQL names of the tables in the file
    void CreateTable(const TTableDef& def);        // also registers the definition
    // Brings the registered tables that exist up to what their definitions declare since: the
    // folded columns and unique indexes (IsFoldedUnique) that tables made before lack. Values
    // that already coincide ignoring case keep their rows; the index is then left out and the
    // table named in the raised message. Open does it too, showing the message as a warning.
    void UpgradeTables();
    void DropTable(const QString& tableName);
    // Deletes every record of a table; open table objects over it are closed for it and
    // opened again afterwards.
    void EmptyTable(const QString& tableName);

    // Transactions (not nested).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Runs body in a transaction of its own and commits it; on failure rolls back and raises.
    // A transaction the server aborted for a concurrent one (a serialization failure or a
    // deadlock) is run once more.
    void RunInTransaction(const std::function<void()>& body);

    // Runs a statement that returns no rows (for maintenance and tests).
    void ExecSQL(const QString& sql, const QVariantList& params = {});

    // The open database with this alias (case-insensitive), or nullptr: queries reach the
    // aliases they name through it.
    static TDatabase* FindDatabase(const QString& alias);

    // Commits of other connections to the same file (other programs, or other connections of
    // this one) make the tables kept in memory read again. Writes through the objects of this
    // process are seen at once; those of other programs when the file is next checked: when
    // a cached table is opened, filtered, searched or refreshed, at most once per interval
    // (250 ms unless set), and at every CheckExternalChanges.
    static void SetExternalCheckInterval(int milliseconds);
    static int ExternalCheckInterval();
    void CheckExternalChanges();

    // For the engine's own classes.
    struct TImpl;
    TImpl& Impl() const { return *D; }

private:
    std::unique_ptr<TImpl> D;
};

} // namespace vx
