/*
 * Keeps one named database connection and what depends on it. The alias and the "KEY=value"
 * parameters choose the store: no SERVER= entry means the shared SQLite dialect over a file found
 * through PATH=, and a SERVER= entry means a Postgres dialect built for that connection. Open
 * connects, resets the per-connection state and brings registered tables up to date with their
 * folded columns. Close shuts every open data set and removes the Qt connection. Table definitions
 * are kept by lower-case SQL name, and schema changes touch the affected tables afterwards.
 * Transactions are begun only once at a time, and RunInTransaction retries its body once when the
 * dialect reports a serialization failure.
 */
#include "core/db/Database.h"
#include "core/db/DataSet.h"
#include "core/db/Table.h"
#include "core/db/TableEngineInternal.h"
#include "core/foundation/UserInteraction.h"
#include <QFileInfo>

namespace vx {

TDatabase::TDatabase(const QString& aliasName) : D(std::make_unique<TImpl>())
{
    // Gives each instance its own Qt connection name, because Qt keeps connections by name: the
    // first database made gets "vx_db_1" and the second "vx_db_2", even when both use the same
    // alias.
    static int counter = 0;
    D->Owner = this;
    D->Alias = aliasName;
    D->ConnectionName = QStringLiteral("vx_db_%1").arg(++counter);
    AllDatabases().push_back(this);
}

TDatabase::~TDatabase()
{
    // Close can raise. The error is swallowed so the database still leaves AllDatabases and no
    // dangling pointer stays there for FindDatabase.
    try {
        Close();
    } catch (...) {
    }
    auto& all = AllDatabases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

QString TDatabase::AliasName() const
{
    return D->Alias;
}

void TDatabase::SetAliasName(const QString& alias)
{
    // The connection was made with the current alias, so the alias is fixed until Close.
    if (D->IsConnected)
        Fail(QStringLiteral("Нельзя сменить псевдоним открытой базы данных [%1]!").arg(D->Alias));
    D->Alias = alias;
}

QStringList TDatabase::Params() const
{
    return D->Params;
}

void TDatabase::SetParams(const QStringList& params)
{
    // SetDirectory and SetServer go through here too, so they also raise on an open database.
    if (D->IsConnected)
        Fail(QStringLiteral("Нельзя сменить параметры открытой базы данных [%1]!").arg(D->Alias));
    D->Params = params;
}

QString TDatabase::Directory() const
{
    // Only the first PATH= entry counts, matched in any case. mid(5) drops the five characters of
    // "PATH=", so "path= /data " gives "/data".
    for (const QString& p : D->Params)
        if (p.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            return p.mid(5).trimmed();
    return QString();
}

void TDatabase::SetDirectory(const QString& dir)
{
    // Every PATH= entry is rewritten, because the loop does not stop at the first match. When
    // there is none, the new entry goes to the front.
    QStringList params = D->Params;
    bool replaced = false;
    for (QString& p : params)
        if (p.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive)) {
            p = QStringLiteral("PATH=") + dir;
            replaced = true;
        }
    if (!replaced)
        params.prepend(QStringLiteral("PATH=") + dir);
    SetParams(params);
}

QString TDatabase::Server() const
{
    for (const QString& p : D->Params)
        if (p.startsWith(QLatin1String("SERVER="), Qt::CaseInsensitive))
            return p.mid(7).trimmed();
    return QString();
}

void TDatabase::SetServer(const QString& connection)
{
    // All SERVER= entries are removed. A blank connection adds none back, which turns the database
    // to the local file at the next Open.
    QStringList params;
    for (const QString& p : D->Params)
        if (!p.startsWith(QLatin1String("SERVER="), Qt::CaseInsensitive))
            params.append(p);
    if (!connection.trimmed().isEmpty())
        params.append(QStringLiteral("SERVER=") + connection.trimmed());
    SetParams(params);
}

bool TDatabase::OnServer() const
{
    return !Server().isEmpty();
}

QString TDatabase::FileName() const
{
    // For a server the name is the server text as RedactConnection gives it. For a file the
    // dialect builds the path from the directory and the alias.
    if (OnServer())
        return RedactConnection(Server());
    return D->Dialect->DatabaseFile(Directory(), D->Alias);
}

void TDatabase::Open()
{
    if (D->IsConnected)
        return;
    if (D->Alias.isEmpty())
        Fail(QStringLiteral("Не задан псевдоним базы данных!"));
    // An empty SERVER= releases any earlier server dialect and points Dialect at the shared SQLite
    // one. Otherwise a fresh Postgres dialect is owned by ServerDialect, and Dialect points into
    // it.
    const QString server = Server();
    if (server.isEmpty()) {
        D->ServerDialect.reset();
        D->Dialect = &SqliteDialect();
    } else {
        D->ServerDialect = MakePostgresDialect(server);
        D->Dialect = D->ServerDialect.get();
    }
    D->Dialect->Connect(D->ConnectionName, Directory(), D->Alias);
    // The state is reset only after Connect returns. If Connect raises, the database stays
    // unconnected with its old state.
    D->IsConnected = true;
    D->RowLogChecked = false;
    D->InTransaction = false;
    D->Attached.clear();
    D->FileDefs.clear();
    D->Caches.clear();
    // For a file this is its canonical path, which QFileInfo leaves empty when the file does not
    // exist. For a server it is "server:" followed by the connection information.
    D->CanonicalFile = server.isEmpty() ? QFileInfo(FileName()).canonicalFilePath()
                                        : QStringLiteral("server:") + ConnInfoFromString(server);
    D->DataVersion = -1;
    D->TableVersions.clear();
    D->Polled = false;
    D->Folded.clear();
    D->TouchAllLocal();
    D->PollExternal(true);
    // A failed upgrade does not fail Open: the connection stays up and only a warning is shown.
    try {
        UpgradeTables();
    } catch (const EValtrixError& e) {
        // The rows stay usable; only the database's guard against repeats is missing.
        ShowWarning(e.message());
    }
}

void TDatabase::Close()
{
    if (!D->IsConnected)
        return;
    // The loop walks a copy, because Unregister removes entries from OpenSets. Each data set's own
    // error is swallowed so the rest still close.
    std::vector<TDataSet*> sets = D->OpenSets;
    for (TDataSet* ds : sets) {
        try {
            ds->Close();
        } catch (...) {
        }
        D->Unregister(ds);
    }
    D->DataVersionQuery.reset();
    D->Caches.clear();
    {
        QSqlDatabase db = D->Db();
        if (D->InTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(D->ConnectionName);
    D->IsConnected = false;
    D->InTransaction = false;
    D->Attached.clear();
    D->FileDefs.clear();
    D->CanonicalFile.clear();
    D->Folded.clear();
    D->TouchAllLocal();
}

bool TDatabase::Connected() const
{
    return D->IsConnected;
}

void TDatabase::Reconnect(const QStringList& params)
{
    // Close comes first, since SetParams raises on an open database.
    Close();
    SetParams(params);
    Open();
}

void TDatabase::RegisterTable(const TTableDef& def)
{
    // Registering the same name again replaces the definition and drops its cached file definition
    // and cache entry.
    QString key = Lower(def.SqlName());
    D->Defs[key] = def;
    D->FileDefs.erase(key);
    D->Caches.erase(key);
}

void TDatabase::RegisterTables(const QList<TTableDef>& defs)
{
    for (const TTableDef& def : defs)
        RegisterTable(def);
}

const TTableDef* TDatabase::FindTableDef(const QString& tableName) const
{
    return D->Definition(tableName);
}

QList<TTableDef> TDatabase::TableDefs() const
{
    QList<TTableDef> result;
    for (const auto& [key, def] : D->Defs)
        result.append(def);
    return result;
}

bool TDatabase::TableExists(const QString& tableName) const
{
    // An unconnected database answers false without asking the store. The match against the
    // store's table names ignores case.
    if (!D->IsConnected)
        return false;
    QString name = TableSqlName(tableName);
    for (const QString& t : TableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList TDatabase::TableNames() const
{
    if (!D->IsConnected)
        return {};
    QSqlDatabase db = D->Db();
    return D->Dialect->TableNames(db);
}

void TDatabase::CreateTable(const TTableDef& def)
{
    D->EnsureConnected();
    QSqlDatabase db = D->Db();
    // Inside a caller's transaction the statements join it and the caller decides. Otherwise this
    // call commits, or rolls back and rethrows on any failure.
    bool own = !D->InTransaction;
    if (own)
        db.transaction();
    try {
        for (const QString& sql : D->Dialect->CreateTableSql(def)) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                Fail(QStringLiteral("Ошибка создания таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(q.lastError())));
        }
    } catch (...) {
        if (own)
            db.rollback();
        throw;
    }
    if (own)
        db.commit();
    // The definition is registered only after the commit. The Folded entry is dropped so the new
    // table's folded columns are looked up again.
    RegisterTable(def);
    D->Folded.erase(Lower(def.SqlName()));
    D->Touch(def.SqlName());
}

namespace {

// Adds the missing folded columns of a table, fills them from the rows and makes the unique
// indexes over them, in the caller's transaction.
void AddFoldedColumns(TDatabase::TImpl& d, const TTableDef& def)
{
    QSqlDatabase db = d.Db();
    const QString table = QuoteIdent(def.SqlName());
    const QStringList fields = FoldedFields(def);
    const QStringList present = d.FoldedFieldsOf(def);
    // Only columns not yet present are added, so a partly upgraded table is completed.
    for (const QString& f : fields) {
        if (present.contains(f))
            continue;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, d.Dialect->FoldedColumnSql(f))))
            Fail(QStringLiteral("Ошибка изменения таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(q.lastError())));
    }
    QStringList columns;
    for (const QString& f : fields)
        columns.append(QuoteIdent(f));
    QSqlQuery read(db);
    read.setForwardOnly(true);
    // The row id comes first, so row[0] is the id and row[i + 1] is field i. That is why the loop
    // below reads fields.size() + 1 values.
    if (!read.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(d.Dialect->RowId(), columns.join(QLatin1String(", ")), table)))
        Fail(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(read.lastError())));
    QStringList sets;
    for (const QString& f : fields)
        sets.append(QuoteIdent(FoldedColumn(f)) + QStringLiteral(" = ?"));
    // Per index: folded values -> the values as stored.
    QList<TIndexDef> indexes;
    for (const TIndexDef& index : def.Indexes)
        if (IsFoldedUnique(index))
            indexes.append(index);
    // Read whole first: a server's driver cannot run the updates while it is fetching rows.
    std::vector<QVariantList> rows;
    while (read.next()) {
        QVariantList row;
        for (int i = 0; i <= fields.size(); ++i)
            row.append(read.value(i));
        rows.push_back(std::move(row));
    }
    read.finish();
    QSqlQuery write(db);
    // Folded values bind to positions 0 to n - 1 and the row id to position n, matching the order
    // of sets and the WHERE clause.
    write.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QLatin1String(", ")), d.Dialect->RowId()));
    std::vector<std::map<QString, QStringList>> seen(size_t(indexes.size()));
    for (const QVariantList& row : rows) {
        QHash<QString, QString> folded;
        QHash<QString, QString> stored;
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = row[i + 1];
            stored.insert(Lower(fields[i]), v.toString());
            // A null value stays null in its folded column instead of being folded from an empty
            // text.
            folded.insert(Lower(fields[i]), v.isNull() ? QString() : FoldKey(v.toString()));
            write.bindValue(i, v.isNull() ? QVariant() : QVariant(FoldKey(v.toString())));
        }
        write.bindValue(int(fields.size()), row[0]);
        if (!write.exec())
            Fail(QStringLiteral("Ошибка записи в таблицу [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(write.lastError())));
        for (int k = 0; k < indexes.size(); ++k) {
            QStringList key;
            QStringList shown;
            bool empty = false;
            for (const QString& f : indexes[k].Fields) {
                // A row with any empty field of the index takes no part in the repeat check.
                // Example: stored values "Abc" and "ABC" that FoldKey maps to the same key land
                // under one key, and the repeat reads "Abc / ABC".
                empty = empty || stored.value(Lower(f)).isEmpty();
                key.append(folded.value(Lower(f)));
                shown.append(stored.value(Lower(f)));
            }
            if (!empty)   // empty fields are no values to repeat
                seen[size_t(k)][key.join(QChar(0x1f))].append(shown.join(QLatin1String(", ")));
        }
    }
    QStringList repeats;
    for (const auto& byKey : seen)
        for (const auto& [key, values] : byKey)
            if (values.size() > 1)
                repeats.append(values.join(QLatin1String(" / ")));
    // This raises after the folded columns are filled but before any index is made, so no unique
    // index is created over repeated values.
    if (!repeats.isEmpty())
        Fail(QStringLiteral("В таблице [%1] есть значения, совпадающие без учета регистра букв:\r\n%2\r\n"
                            "Записи сохранены, но повторы не запрещены, пока значения не исправлены.")
                 .arg(def.FileName, repeats.join(QLatin1String("\r\n"))));
    for (const TIndexDef& index : indexes) {
        QSqlQuery q(db);
        if (!q.exec(d.Dialect->FoldedIndexSql(def, index)))
            Fail(QStringLiteral("Ошибка создания индекса таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(q.lastError())));
    }
}

} // namespace

void TDatabase::UpgradeTables()
{
    if (!D->IsConnected)
        return;
    for (const auto& entry : D->Defs) {
        // Plain references: not every compiler we build with lets a lambda capture a
        // structured binding.
        const QString& key = entry.first;
        const TTableDef& def = entry.second;
        const QStringList wanted = FoldedFields(def);
        // Only tables whose definition asks for folded fields and that exist in the store are
        // looked at.
        if (wanted.isEmpty() || !TableExists(def.FileName))
            continue;
        // Folded is cleared before each FoldedFieldsOf call, so the count is taken again rather
        // than reused.
        D->Folded.erase(key);
        if (D->FoldedFieldsOf(def).size() == wanted.size())
            continue;
        const TTableDef copy = def;
        // On failure the columns are counted again. When they are now complete the table is
        // skipped; otherwise the error goes on to the caller, which Open turns into a warning.
        try {
            RunInTransaction([&] {
                D->Folded.erase(key);
                AddFoldedColumns(*D, copy);
            });
        } catch (...) {
            // Another program may have brought the table up to date at the same moment.
            D->Folded.erase(key);
            if (D->FoldedFieldsOf(copy).size() == wanted.size())
                continue;
            D->Folded.erase(key);
            throw;
        }
        D->Folded.erase(key);
        D->Touch(copy.SqlName());
    }
}

void TDatabase::DropTable(const QString& tableName)
{
    D->EnsureConnected();
    // Open tables on this name are closed first, compared by SQL name in any case. The loop runs
    // over a copy of OpenSets because closing can change it.
    for (TDataSet* ds : std::vector<TDataSet*>(D->OpenSets))
        if (auto* t = dynamic_cast<TTable*>(ds); t && TableSqlName(t->TableName()).compare(TableSqlName(tableName), Qt::CaseInsensitive) == 0)
            t->Close();
    QSqlQuery q(D->Db());
    if (!q.exec(QStringLiteral("DROP TABLE %1").arg(D->SqlTable(tableName))))
        Fail(QStringLiteral("Ошибка удаления таблицы [%1]!\r\n(%2)").arg(tableName, SqlErrorText(q.lastError())));
    D->FileDefs.erase(Lower(TableSqlName(tableName)));
    D->Folded.erase(Lower(TableSqlName(tableName)));
    D->Touch(tableName);
}

void TDatabase::EmptyTable(const QString& tableName)
{
    D->EnsureConnected();
    QString name = TableSqlName(tableName);
    std::vector<TTable*> reopen;
    for (TDataSet* ds : std::vector<TDataSet*>(D->OpenSets))
        if (auto* t = dynamic_cast<TTable*>(ds); t && TableSqlName(t->TableName()).compare(name, Qt::CaseInsensitive) == 0) {
            t->Close();
            reopen.push_back(t);
        }
    // The error is held until the closed tables are reopened, so they are open again even when the
    // delete fails. Touch comes before the reopen so they read the rows afresh.
    QString error;
    {
        QSqlQuery q(D->Db());
        if (!q.exec(QStringLiteral("DELETE FROM %1").arg(D->SqlTable(tableName))))
            error = QStringLiteral("Ошибка очистки таблицы [%1]!\r\n(%2)").arg(tableName, SqlErrorText(q.lastError()));
    }
    D->Touch(name);
    for (TTable* t : reopen)
        t->Open();
    if (!error.isEmpty())
        Fail(error);
}

namespace {

void Begin(TDatabase::TImpl& d, bool forWriting)
{
    d.EnsureConnected();
    // Transactions do not nest: a second Begin raises instead of joining.
    if (d.InTransaction)
        Fail(QStringLiteral("Транзакция базы данных [%1] уже начата!").arg(d.Alias));
    QSqlDatabase db = d.Db();
    // Only writing transactions use the dialect's own begin statement. When it is empty, or for
    // StartTransaction, the driver's transaction() is used.
    const QString sql = forWriting ? d.Dialect->BeginWriteSql() : QString();
    if (sql.isEmpty()) {
        if (!db.transaction())
            Fail(QStringLiteral("Ошибка начала транзакции!\r\n(%1)").arg(SqlErrorText(db.lastError())));
    } else {
        QSqlQuery q(db);
        if (!q.exec(sql))
            Fail(QStringLiteral("Ошибка начала транзакции!\r\n(%1)").arg(SqlErrorText(q.lastError())));
    }
    d.InTransaction = true;
}

} // namespace

void TDatabase::StartTransaction()
{
    Begin(*D, false);
}

void TDatabase::Commit()
{
    if (!D->InTransaction)
        Fail(QStringLiteral("Транзакция базы данных [%1] не начата!").arg(D->Alias));
    QSqlDatabase db = D->Db();
    // The log of changed rows is looked after when the program writes anyway, never at an
    // opening: a command that only reads leaves the file as it was.
    if (!D->RowLogChecked) {
        D->RowLogChecked = true;
        QList<TTableDef> defs;
        for (const auto& [key, def] : D->Defs)
            defs.append(def);
        // An older file's tables are given their triggers; one that cannot take them does
        // without, and readers then compare the tables whole.
        for (const QString& statement : D->Dialect->MissingRowLogSql(db, defs)) {
            QSqlQuery q(db);
            q.exec(statement);
        }
    }
    // Pruning runs before the commit, so it belongs to the same transaction.
    D->Dialect->PruneRowLog(db);
    // When the commit fails, InTransaction stays true, so the caller can still call Rollback.
    if (!db.commit())
        Fail(QStringLiteral("Ошибка завершения транзакции!\r\n(%1)").arg(SqlErrorText(db.lastError())));
    D->InTransaction = false;
    // What the transaction wrote is now seen by the other connections to the file.
    D->ForOthers([](TImpl& other) { other.TouchAllLocal(); });
}

void TDatabase::Rollback()
{
    // With no transaction this does nothing, so cleanup paths can call it freely.
    if (!D->InTransaction)
        return;
    QSqlDatabase db = D->Db();
    db.rollback();
    D->InTransaction = false;
    D->TouchAllLocal();
}

bool TDatabase::InTransaction() const
{
    return D->InTransaction;
}

void TDatabase::RunInTransaction(const std::function<void()>& body)
{
    // Only attempt 0 may retry, so the body runs at most twice. A Begin that raises is outside the
    // try and is never retried.
    for (int attempt = 0;; ++attempt) {
        SqlErrorText(QSqlError());   // forget an earlier failure's code
        Begin(*D, true);
        try {
            body();
            Commit();
            return;
        } catch (...) {
            // The code is read before Rollback, which could replace the last error.
            const QString code = LastSqlErrorCode();
            try {
                // A rollback error is swallowed so the body's own error is what reaches the
                // caller.
                Rollback();
            } catch (...) {
            }
            if (attempt == 0 && D->Dialect->IsSerializationFailure(code))
                continue;
            throw;
        }
    }
}

void TDatabase::ExecSQL(const QString& sql, const QVariantList& params)
{
    D->EnsureConnected();
    QSqlQuery q(D->Db());
    if (!q.prepare(sql))
        Fail(QStringLiteral("Ошибка выполнения SQL-запроса!\r\n(%1)").arg(SqlErrorText(q.lastError())));
    // Parameters bind by position in the order given.
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    Exec(q, QStringLiteral("Ошибка выполнения SQL-запроса!"));
    // Any table may have changed, so all are touched.
    D->TouchAll();
}

void TDatabase::SetExternalCheckInterval(int milliseconds)
{
    // A negative interval is stored as 0.
    ExternalIntervalMs = std::max(0, milliseconds);
}

int TDatabase::ExternalCheckInterval()
{
    return ExternalIntervalMs;
}

void TDatabase::CheckExternalChanges()
{
    D->PollExternal(true);
}

TDatabase* TDatabase::FindDatabase(const QString& alias)
{
    TDatabase* candidate = nullptr;
    // The alias match ignores case. A connected database wins at once; otherwise the first
    // unconnected match is answered, or nullptr when none matches.
    for (TDatabase* db : AllDatabases())
        if (db->AliasName().compare(alias, Qt::CaseInsensitive) == 0) {
            if (db->Connected())
                return db;
            if (!candidate)
                candidate = db;
        }
    return candidate;
}

} // namespace vx
