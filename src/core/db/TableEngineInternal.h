#pragma once
#include "core/db/Database.h"
#include "core/db/SqlDialect.h"
#include "core/db/TableCache.h"
#include "core/foundation/Error.h"
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

// What the table engine's own files share: the state of a connection, the tables of a
// database held in memory, and a few helpers. Not for use outside src/core/db.

namespace vx {

class TDataSet;

inline QString Lower(const QString& s)
{
    return s.toLower();
}

inline std::vector<TDatabase*>& AllDatabases()
{
    static std::vector<TDatabase*> list;
    return list;
}

[[noreturn]] inline void Fail(const QString& text)
{
    throw EValtrixError(text);
}

inline void Exec(QSqlQuery& q, const QString& what)
{
    if (!q.exec())
        Fail(QStringLiteral("%1\r\n(%2)").arg(what, SqlErrorText(q.lastError())));
}

inline int ExternalIntervalMs = 250;

// A clock for the check of other connections' commits: a few milliseconds of resolution are
// plenty for an interval of hundreds, and the coarse clock costs a fraction of the precise one.
inline qint64 CheckClockMs()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Data fields alike: a cache read for one definition serves another.
inline bool SameDataFields(const TTableDef& a, const TTableDef& b)
{
    QList<TFieldDef> x = a.DataFields(), y = b.DataFields();
    if (x.size() != y.size())
        return false;
    for (int i = 0; i < x.size(); ++i)
        if (x[i].Name != y[i].Name || x[i].Type != y[i].Type || x[i].Size != y[i].Size)
            return false;
    return true;
}

// The rows of one table of a database held in memory for its cached table objects: read
// again when the table's change counter has moved since.
class TTableCache {
public:
    TDatabase::TImpl* Db = nullptr;
    TTableDef Def;
    std::shared_ptr<quint64> Generation;

    const std::shared_ptr<TCacheData>& Current();
    // The snapshot is the current reading of the table.
    bool Fresh(const TCacheData* snap) const { return snap && Data.get() == snap && Seen == *Generation && !snap->Stale(); }
    // A row written through a table object: when that write is the only change since the rows
    // were read, the row is read alone and put into them, instead of the whole table again.
    void Patch(qint64 rowId);
    // No rows read yet.
    bool Unread() const { return !Data; }
    // Rows read through another connection, as they stood at the generation.
    void Adopt(std::shared_ptr<TCacheData> data, quint64 generation);
    // The columns read at first (the others at the first use of any); empty: all.
    std::vector<int> First;

private:
    quint64 Seen = 0;
    std::shared_ptr<TCacheData> Data;
};

struct TDatabase::TImpl {
    TDatabase* Owner = nullptr;
    QString Alias;
    QStringList Params;
    QString ConnectionName;
    bool IsConnected = false;
    bool InTransaction = false;
    bool RowLogChecked = false;              // this connection added what the file's log lacked
    const TSqlDialect* Dialect = &SqliteDialect();
    std::unique_ptr<TSqlDialect> ServerDialect;   // when the alias lives on a server
    std::map<QString, TTableDef> Defs;       // lower-case SQL name -> registered definition
    std::map<QString, TTableDef> FileDefs;   // described from the file
    std::map<QString, std::shared_ptr<quint64>> Generations;
    std::vector<TDataSet*> OpenSets;
    QSet<QString> Attached;                  // lower-case aliases attached to this connection
    QString CanonicalFile;                   // of the open database file
    std::map<QString, std::shared_ptr<TTableCache>> Caches;   // lower-case SQL name
    std::unique_ptr<QSqlQuery> DataVersionQuery;
    qint64 DataVersion = -1;
    std::map<QString, qint64> TableVersions;  // lower-case SQL name -> the server's change count
    bool Polled = false;
    qint64 LastPoll = 0;                     // CheckClockMs
    std::map<QString, QStringList> Folded;   // lower-case SQL name -> fields with a folded column

    QSqlDatabase Db() const { return QSqlDatabase::database(ConnectionName, false); }

    std::shared_ptr<quint64> Generation(const QString& tableName)
    {
        QString key = Lower(TableSqlName(tableName));
        auto& g = Generations[key];
        if (!g)
            g = std::make_shared<quint64>(1);
        return g;
    }
    // A change of a table: its objects read it again. Other connections to the same file in
    // this process see it once it is committed.
    void Touch(const QString& tableName)
    {
        ++*Generation(tableName);
        if (!InTransaction)
            ForOthers([&tableName](TImpl& other) { ++*other.Generation(tableName); });
    }
    void TouchAll()
    {
        TouchAllLocal();
        if (!InTransaction)
            ForOthers([](TImpl& other) { other.TouchAllLocal(); });
    }
    void TouchAllLocal()
    {
        for (auto& [name, g] : Generations)
            ++*g;
    }
    template <typename F>
    void ForOthers(F f)
    {
        if (CanonicalFile.isEmpty())
            return;
        for (TDatabase* db : AllDatabases()) {
            TImpl& other = db->Impl();
            if (&other != this && other.IsConnected && other.CanonicalFile == CanonicalFile)
                f(other);
        }
    }

    // Commits of other connections: asked of the database at most once per interval, since
    // the question costs a statement and the cached tables are consulted thousands of times
    // per order.
    void PollExternal(bool force)
    {
        if (!IsConnected)
            return;
        const qint64 now = CheckClockMs();
        if (!force && Polled && now - LastPoll < ExternalIntervalMs)
            return;
        LastPoll = now;
        Polled = true;
        Revive();
        if (!DataVersionQuery) {
            const QString sql = Dialect->DataVersionSql();
            if (sql.isEmpty())
                return;
            DataVersionQuery = std::make_unique<QSqlQuery>(Db());
            DataVersionQuery->setForwardOnly(true);
            if (!DataVersionQuery->prepare(sql)) {
                DataVersionQuery.reset();
                return;
            }
        }
        if (!DataVersionQuery->exec()) {
            DataVersionQuery->finish();
            return;
        }
        if (DataVersionQuery->record().count() == 2) {
            // A count per table: only the tables that changed are read again.
            const bool first = DataVersion < 0;
            while (DataVersionQuery->next()) {
                const QString key = Lower(DataVersionQuery->value(0).toString());
                const qint64 version = DataVersionQuery->value(1).toLongLong();
                auto it = TableVersions.find(key);
                if (it == TableVersions.end()) {
                    TableVersions.emplace(key, version);
                    if (!first)
                        ++*Generation(key);
                } else if (it->second != version) {
                    it->second = version;
                    ++*Generation(key);
                }
            }
            DataVersionQuery->finish();
            DataVersion = 0;
            return;
        }
        if (!DataVersionQuery->next()) {
            DataVersionQuery->finish();
            return;
        }
        const qint64 version = DataVersionQuery->value(0).toLongLong();
        DataVersionQuery->finish();
        if (DataVersion >= 0 && version != DataVersion)
            TouchAllLocal();
        DataVersion = version;
    }

    std::shared_ptr<TTableCache> Cache(const QString& tableName, const TTableDef& def)
    {
        QString key = Lower(TableSqlName(tableName));
        auto& cache = Caches[key];
        if (!cache || !SameDataFields(cache->Def, def)) {
            cache = std::make_shared<TTableCache>();
            cache->Db = this;
            cache->Def = def;
            cache->Generation = Generation(tableName);
        }
        return cache;
    }

    void EnsureConnected()
    {
        if (!IsConnected)
            Owner->Open();
        else
            Revive();
    }

    // A lost server connection is opened again: the statement that met the loss has failed
    // with its error, the next one works. A transaction that was open is lost with it.
    quint64 Epoch = 0;   // counts the connections; statements prepared on another are stale
    void Revive()
    {
        if (!IsConnected || !Dialect->IsServer())
            return;
        QSqlDatabase db = Db();
        // The driver closes a connection it found broken; libpq alone may know it first.
        if (db.isOpen() && !Dialect->ConnectionBroken(db))
            return;
        DataVersionQuery.reset();
        db.close();
        ++Epoch;
        InTransaction = false;
        if (!db.open())
            Fail(QStringLiteral("Ошибка открытия базы данных [%1]!\r\n(%2)").arg(Owner->FileName(), SqlErrorText(db.lastError())));
        TouchAllLocal();
    }

    const TTableDef* Definition(const QString& tableName)
    {
        QString key = Lower(TableSqlName(tableName));
        if (auto it = Defs.find(key); it != Defs.end())
            return &it->second;
        if (auto it = FileDefs.find(key); it != FileDefs.end())
            return &it->second;
        if (!IsConnected)
            return nullptr;
        TTableDef def;
        QSqlDatabase db = Db();
        if (!Dialect->ReadTableDef(db, TableSqlName(tableName), def))
            return nullptr;
        // A server keeps the name's case as it was created: the definition bears that one.
        if (Dialect->IsServer()) {
            const QString ext = tableName.mid(tableName.lastIndexOf(QLatin1Char('.')));
            def.FileName = def.FileName + (tableName.contains(QLatin1Char('.')) ? ext : QString());
        } else {
            def.FileName = tableName;
        }
        return &FileDefs.emplace(key, std::move(def)).first->second;
    }

    // The fields of the table whose folded columns (FoldedColumn) the database holds: a table
    // made before its folded index was declared has none until it is brought up to date.
    QStringList FoldedFieldsOf(const TTableDef& def)
    {
        const QStringList wanted = FoldedFields(def);
        if (wanted.isEmpty())
            return {};
        const QString key = Lower(def.SqlName());
        if (auto it = Folded.find(key); it != Folded.end())
            return it->second;
        QStringList present;
        QSqlDatabase db = Db();
        for (const QString& f : wanted)
            if (Dialect->HasColumn(db, def.SqlName(), FoldedColumn(f)))
                present.append(f);
        Folded[key] = present;
        return present;
    }

    // The table's name in SQL, quoted: names are case-insensitive in SQLite, but a server keeps
    // them as they were created.
    QString SqlTable(const QString& tableName)
    {
        if (Dialect->IsServer())
            if (const TTableDef* def = Definition(tableName))
                return QuoteIdent(def->SqlName());
        return QuoteIdent(TableSqlName(tableName));
    }

    void Unregister(TDataSet* ds)
    {
        OpenSets.erase(std::remove(OpenSets.begin(), OpenSets.end(), ds), OpenSets.end());
    }
};

// On a server a failed statement spoils the whole transaction, where SQLite goes on with it:
// inside a transaction each write stands in a savepoint of its own, given back when it fails.
class TWriteGuard {
public:
    explicit TWriteGuard(TDatabase::TImpl& db) : Db(db), On(db.InTransaction && db.Dialect->IsServer())
    {
        if (On)
            QSqlQuery(Db.Db()).exec(QStringLiteral("SAVEPOINT vx_write"));
    }
    ~TWriteGuard()
    {
        if (On)
            QSqlQuery(Db.Db()).exec(QStringLiteral("ROLLBACK TO SAVEPOINT vx_write"));
    }
    TWriteGuard(const TWriteGuard&) = delete;
    TWriteGuard& operator=(const TWriteGuard&) = delete;
    void Done()
    {
        if (On)
            QSqlQuery(Db.Db()).exec(QStringLiteral("RELEASE SAVEPOINT vx_write"));
        On = false;
    }

private:
    TDatabase::TImpl& Db;
    bool On;
};

inline void TTableCache::Adopt(std::shared_ptr<TCacheData> data, quint64 generation)
{
    Data = std::move(data);
    Data->SetRestSource(Db->Db());
    Seen = generation;
}

inline const std::shared_ptr<TCacheData>& TTableCache::Current()
{
    if (!Data || Seen != *Generation || Data->Stale()) {
        Db->Revive();
        const quint64 generation = *Generation;
        // A change elsewhere seldom touches more than a few rows: those are read again alone.
        if (!Data || !Data->Refresh(Db->Db(), Def, *Db->Dialect)) {
            const TCacheData::TLogMark mark = TCacheData::ReadLogMark(Db->Db(), Def);
            Data = TCacheData::Load(Db->Db(), Def, *Db->Dialect, First);
            Data->Log = mark;
        }
        Seen = generation;
    }
    return Data;
}

inline void TTableCache::Patch(qint64 rowId)
{
    if (!Data || Seen + 1 != *Generation)
        return;
    std::vector<QVariant> raw;
    if (!TCacheData::ReadRow(Db->Db(), Def, *Db->Dialect, rowId, raw))
        return;   // read whole at the next use
    Data->PutRow(rowId, raw, *Db->Dialect);
    Data->ForgetLogInTransaction(Db->Db());
    Seen = *Generation;
}

} // namespace vx
