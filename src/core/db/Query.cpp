/*
 * Runs a local SQL statement against the database that TranslateLocalSql picks and keeps the
 * result rows in memory, where TDataSet browses them through the Do* overrides. Load translates
 * the text and executes it. It drops the server row-id and folded columns, takes each column's
 * type from a matching table definition or else from its values, converts values with the
 * dialect's FromStorage, and adds the query to the main database's OpenSets. DoClose and DoRefresh
 * take it out again. DoPost and DoDelete change only the rows in memory, each found by a key
 * counted from NextKey. ExecSQL runs a statement without rows and then touches every database it
 * involved.
 */
#include "core/db/Query.h"
#include "core/db/LocalSql.h"
#include "core/db/TableEngineInternal.h"
#include <QSqlField>
#include <QSqlRecord>

namespace vx {

// Hidden state filled by Load: the rows, what the translation answered, and the column kinds; it
// lives as long as the query, since D is created in the constructor and never replaced.
struct TQuery::TImpl {
    struct TRow {
        // Counted from NextKey, not read from the database; it stays with the row while erases
        // shift positions, which is how DoFindRowKey finds the row again.
        qint64 Key;
        std::vector<QVariant> Values;
    };
    std::vector<TRow> Rows;
    // Reset to 1 by each Load, so keys run 1, 2, 3 in read order; DoRowKey answers 0 for a bad
    // position, a value no row gets.
    qint64 NextKey = 1;
    QString Translated;
    QStringList ParamOrder;
    TDatabase* Main = nullptr;
    std::vector<TDatabase*> Involved;
    // An entry is null when FindTableDef knows no definition for that name; the type lookup in
    // Load skips such entries.
    std::vector<const TTableDef*> Tables;   // the tables named, in order
    std::vector<QString> TableNames;        // their SQL names
    // Types and Sizes survive a refresh: Load(false) reuses them while the column count stays the
    // same.
    std::vector<TFieldType> Types;          // per column
    std::vector<int> Sizes;
    // Whether this query sits in Main's OpenSets; DoClose unregisters only when it does.
    bool Registered = false;
};

TQuery::TQuery(TDatabase* database) : FDatabase(database), D(std::make_unique<TImpl>())
{
}

TQuery::~TQuery()
{
    // Errors from Close are swallowed so that none leaves the destructor.
    try {
        Close();
    } catch (...) {
    }
}

void TQuery::SetDatabase(TDatabase* database)
{
    if (Active())
        Fail(QStringLiteral("Нельзя сменить базу данных открытого SQL-запроса!"));
    FDatabase = database;
}

void TQuery::SetSQL(const QString& sql)
{
    if (Active())
        Fail(QStringLiteral("Нельзя изменить текст открытого SQL-запроса!"));
    FSQL = sql;
    // Clearing the cache makes the next TranslatedSQL translate the new text.
    D->Translated.clear();
}

void TQuery::SetSQL(const QStringList& lines)
{
    SetSQL(lines.join(QLatin1String("\r\n")));
}

void TQuery::SetParam(const QString& name, const QVariant& value)
{
    // Keys are lower-case and without the leading colon: SetParam(":Name", 5) and Param("NAME")
    // reach the same entry.
    QString key = Lower(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name);
    FParams.insert(key, value);
}

QVariant TQuery::Param(const QString& name) const
{
    return FParams.value(Lower(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name));
}

void TQuery::ClearParams()
{
    FParams.clear();
}

QString TQuery::TranslatedSQL() const
{
    // An empty cache means not translated yet; Load and ExecSQL also fill it with the text they
    // ran.
    if (D->Translated.isEmpty())
        D->Translated = TranslateLocalSql(FSQL, FDatabase).Sql;
    return D->Translated;
}

int TQuery::ExecSQL()
{
    // Translated afresh on each call rather than taken from the cache, so the text run comes from
    // the current SQL.
    TLocalSqlTranslation t = TranslateLocalSql(FSQL, FDatabase);
    D->Translated = t.Sql;
    QSqlQuery q(t.Main->Impl().Db());
    if (!q.prepare(t.Sql))
        Fail(SqlErrorText(q.lastError()));
    BindLocalSqlParams(q, t.Params, FParams);
    if (!q.exec())
        Fail(SqlErrorText(q.lastError()));
    int affected = q.numRowsAffected();
    // Every database the statement involved is touched, not only the one it ran on.
    for (TDatabase* db : t.Involved)
        db->Impl().TouchAll();
    return affected;
}

void TQuery::DoOpen()
{
    Load(true);
}

void TQuery::Load(bool defineFields)
{
    TLocalSqlTranslation t = TranslateLocalSql(FSQL, FDatabase);
    TImpl& d = *D;
    d.Translated = t.Sql;
    d.ParamOrder = t.Params;
    d.Main = t.Main;
    d.Involved = t.Involved;
    d.Rows.clear();
    d.NextKey = 1;
    d.Tables.clear();
    d.TableNames = t.TableNames;
    // TableDatabases runs parallel to TableNames: the i-th name is looked up in the i-th database.
    for (size_t i = 0; i < t.TableNames.size(); ++i)
        d.Tables.push_back(t.TableDatabases[i]->FindTableDef(t.TableNames[i]));

    QSqlQuery q(t.Main->Impl().Db());
    // Forward-only suffices because the rows are read once into raw and copied from there.
    q.setForwardOnly(true);
    if (!q.prepare(t.Sql))
        Fail(SqlErrorText(q.lastError()));
    BindLocalSqlParams(q, t.Params, FParams);
    if (!q.exec())
        Fail(SqlErrorText(q.lastError()));
    // The hidden row id of a server's table and the folded columns ("SELECT *") are no fields
    // of the query.
    const QSqlRecord all = q.record();
    QSqlRecord rec;
    std::vector<int> source;
    // source maps each kept column to its place in the result: with a server row id first and
    // columns A, B, source is {1, 2} and rec holds A and B.
    for (int c = 0; c < all.count(); ++c)
        if ((!t.Main->Impl().Dialect->IsServer() || all.fieldName(c) != t.Main->Impl().Dialect->RowId())
            && !IsFoldedColumn(all.fieldName(c))) {
            source.push_back(c);
            rec.append(all.field(c));
        }
    int columns = rec.count();
    std::vector<std::vector<QVariant>> raw;
    while (q.next()) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row[c] = q.value(source[size_t(c)]);
        raw.push_back(std::move(row));
    }
    q.finish();

    // Field kinds: from the definition of the table a column comes from, else from the values.
    const TSqlDialect& dialect = *t.Main->Impl().Dialect;
    // Kinds are worked out again when fields are being defined or when a refresh returns a
    // different number of columns; otherwise the kinds of the first open stay.
    if (defineFields || int(d.Types.size()) != columns) {
        d.Types.assign(size_t(columns), TFieldType::String);
        d.Sizes.assign(size_t(columns), 0);
        QSet<QString> used;
        for (int c = 0; c < columns; ++c) {
            QSqlField sf = rec.field(c);
            QString name = sf.name();
            const TFieldDef* fd = nullptr;
            QString origin = sf.tableName();
            // First a table whose name matches the column's origin table (any table when the
            // driver names none), then any table with a field of that name.
            for (size_t i = 0; i < d.Tables.size() && !fd; ++i)
                if (d.Tables[i] && (origin.isEmpty() || d.TableNames[i].compare(origin, Qt::CaseInsensitive) == 0))
                    fd = d.Tables[i]->FindField(name);
            for (size_t i = 0; i < d.Tables.size() && !fd; ++i)
                if (d.Tables[i])
                    fd = d.Tables[i]->FindField(name);
            QString caption;
            if (fd && fd->Kind == TFieldKind::Data) {
                d.Types[c] = fd->Type;
                d.Sizes[c] = fd->Size;
                caption = fd->Caption;
            } else {
                // Without a data-kind definition the first non-null value decides: int or long
                // long gives Integer, double gives Float, anything else String; an all-null column
                // stays String with size 0.
                for (const auto& row : raw) {
                    if (row[c].isNull())
                        continue;
                    int id = row[c].metaType().id();
                    d.Types[c] = (id == QMetaType::LongLong || id == QMetaType::Int) ? TFieldType::Integer
                               : id == QMetaType::Double                            ? TFieldType::Float
                                                                                    : TFieldType::String;
                    break;
                }
            }
            QString unique = name;
            // Duplicate names get a suffix, compared case-insensitively: columns ID, id, ID become
            // ID, id_1, ID_2.
            for (int k = 1; used.contains(Lower(unique)); ++k)
                unique = name + QStringLiteral("_%1").arg(k);
            used.insert(Lower(unique));
            if (defineFields)
                AddField(unique, d.Types[c], d.Sizes[c], TFieldKind::Data, caption);
        }
    }
    for (auto& row : raw) {
        TImpl::TRow r;
        r.Key = d.NextKey++;
        r.Values.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            r.Values[c] = dialect.FromStorage(d.Types[c], d.Sizes[c], row[c]);
        d.Rows.push_back(std::move(r));
    }
    // Registered only after all rows are in, so a statement that fails earlier leaves nothing to
    // unregister.
    d.Main->Impl().OpenSets.push_back(this);
    d.Registered = true;
}

void TQuery::DoClose()
{
    TImpl& d = *D;
    // Main is null when the query was never loaded.
    if (d.Registered && d.Main)
        d.Main->Impl().Unregister(this);
    d.Registered = false;
    d.Rows.clear();
}

int TQuery::DoRowCount()
{
    return int(D->Rows.size());
}

void TQuery::DoReadRow(int pos, std::vector<QVariant>& values)
{
    // A position outside the rows leaves values as they were.
    if (pos < 0 || pos >= int(D->Rows.size()))
        return;
    const auto& row = D->Rows[size_t(pos)].Values;
    // Copies as many values as both vectors hold.
    for (size_t i = 0; i < row.size() && i < values.size(); ++i)
        values[i] = row[i];
}

qint64 TQuery::DoRowKey(int pos)
{
    if (pos < 0 || pos >= int(D->Rows.size()))
        return 0;
    return D->Rows[size_t(pos)].Key;
}

int TQuery::DoFindRowKey(qint64 key)
{
    for (size_t i = 0; i < D->Rows.size(); ++i)
        if (D->Rows[i].Key == key)
            return int(i);
    return -1;
}

// The modified flags are ignored; an update with an unknown key changes nothing but the key is
// still answered.
qint64 TQuery::DoPost(bool inserting, qint64 key, const std::vector<QVariant>& values, const std::vector<bool>&)
{
    if (inserting) {
        TImpl::TRow r;
        r.Key = D->NextKey++;
        r.Values = values;
        D->Rows.push_back(std::move(r));
        return D->Rows.back().Key;
    }
    int pos = DoFindRowKey(key);
    if (pos >= 0)
        D->Rows[size_t(pos)].Values = values;
    return key;
}

void TQuery::DoDelete(qint64 key)
{
    int pos = DoFindRowKey(key);
    if (pos >= 0)
        D->Rows.erase(D->Rows.begin() + pos);
}

void TQuery::DoRefresh()
{
    // Read the rows again: the same statement, the same fields.
    TImpl& d = *D;
    // Load adds the query to OpenSets again, so it is taken out first to avoid a second entry;
    // keys restart at 1, so a key from before the refresh may name a different row.
    d.Main->Impl().Unregister(this);
    d.Registered = false;
    Load(false);
}

} // namespace vx
