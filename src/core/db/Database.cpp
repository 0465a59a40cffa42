#include "core/db/Database.h"
#include "core/db/DataSet.h"
#include "core/db/Table.h"
#include "core/db/TableEngineInternal.h"
#include <QFileInfo>

namespace vx {

TDatabase::TDatabase(const QString& aliasName) : D(std::make_unique<TImpl>())
{
    static int counter = 0;
    D->Owner = this;
    D->Alias = aliasName;
    D->ConnectionName = QStringLiteral("vx_db_%1").arg(++counter);
    AllDatabases().push_back(this);
}

TDatabase::~TDatabase()
{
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
    if (D->IsConnected)
        Fail(QStringLiteral("Нельзя сменить параметры открытой базы данных [%1]!").arg(D->Alias));
    D->Params = params;
}

QString TDatabase::Directory() const
{
    for (const QString& p : D->Params)
        if (p.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            return p.mid(5).trimmed();
    return QString();
}

void TDatabase::SetDirectory(const QString& dir)
{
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
    const QString server = Server();
    if (server.isEmpty()) {
        D->ServerDialect.reset();
        D->Dialect = &SqliteDialect();
    } else {
        D->ServerDialect = MakePostgresDialect(server);
        D->Dialect = D->ServerDialect.get();
    }
    D->Dialect->Connect(D->ConnectionName, Directory(), D->Alias);
    D->IsConnected = true;
    D->InTransaction = false;
    D->Attached.clear();
    D->FileDefs.clear();
    D->Caches.clear();
    D->CanonicalFile = server.isEmpty() ? QFileInfo(FileName()).canonicalFilePath()
                                        : QStringLiteral("server:") + ConnInfoFromString(server);
    D->DataVersion = -1;
    D->TableVersions.clear();
    D->Polled = false;
    D->TouchAllLocal();
    D->PollExternal(true);
}

void TDatabase::Close()
{
    if (!D->IsConnected)
        return;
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
    D->TouchAllLocal();
}

bool TDatabase::Connected() const
{
    return D->IsConnected;
}

void TDatabase::Reconnect(const QStringList& params)
{
    Close();
    SetParams(params);
    Open();
}

void TDatabase::RegisterTable(const TTableDef& def)
{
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
    RegisterTable(def);
    D->Touch(def.SqlName());
}

void TDatabase::DropTable(const QString& tableName)
{
    D->EnsureConnected();
    for (TDataSet* ds : std::vector<TDataSet*>(D->OpenSets))
        if (auto* t = dynamic_cast<TTable*>(ds); t && TableSqlName(t->TableName()).compare(TableSqlName(tableName), Qt::CaseInsensitive) == 0)
            t->Close();
    QSqlQuery q(D->Db());
    if (!q.exec(QStringLiteral("DROP TABLE %1").arg(D->SqlTable(tableName))))
        Fail(QStringLiteral("Ошибка удаления таблицы [%1]!\r\n(%2)").arg(tableName, SqlErrorText(q.lastError())));
    D->FileDefs.erase(Lower(TableSqlName(tableName)));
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

void TDatabase::StartTransaction()
{
    D->EnsureConnected();
    if (D->InTransaction)
        Fail(QStringLiteral("Транзакция базы данных [%1] уже начата!").arg(D->Alias));
    QSqlDatabase db = D->Db();
    if (!db.transaction())
        Fail(QStringLiteral("Ошибка начала транзакции!\r\n(%1)").arg(SqlErrorText(db.lastError())));
    D->InTransaction = true;
}

void TDatabase::Commit()
{
    if (!D->InTransaction)
        Fail(QStringLiteral("Транзакция базы данных [%1] не начата!").arg(D->Alias));
    QSqlDatabase db = D->Db();
    if (!db.commit())
        Fail(QStringLiteral("Ошибка завершения транзакции!\r\n(%1)").arg(SqlErrorText(db.lastError())));
    D->InTransaction = false;
    // What the transaction wrote is now seen by the other connections to the file.
    D->ForOthers([](TImpl& other) { other.TouchAllLocal(); });
}

void TDatabase::Rollback()
{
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
    for (int attempt = 0;; ++attempt) {
        SqlErrorText(QSqlError());   // forget an earlier failure's code
        StartTransaction();
        try {
            body();
            Commit();
            return;
        } catch (...) {
            const QString code = LastSqlErrorCode();
            try {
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
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    Exec(q, QStringLiteral("Ошибка выполнения SQL-запроса!"));
    D->TouchAll();
}

void TDatabase::SetExternalCheckInterval(int milliseconds)
{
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
