/*
 * Writes records into one table through a single INSERT that the constructor prepares once. The
 * statement has one placeholder for each data field of the table definition, then one more for
 * each of those fields that also has a folded column. Insert binds the values by position,
 * normalising each one to its field type and storage form and filling the folded column from the
 * same value. It then runs the statement under a write guard and touches the table after each
 * record written.
 */
#include "core/db/BulkInsert.h"
#include "core/db/Database.h"
#include "core/db/TableEngineInternal.h"

namespace vx {

struct TBulkInsert::TImpl {
    TDatabase* Database = nullptr;
    TTableDef Def;
    QList<TFieldDef> Fields;
    QList<int> Folded;   // positions in Fields of the fields with a folded column
    std::unique_ptr<QSqlQuery> Query;
    int Count = 0;
};

TBulkInsert::TBulkInsert(TDatabase& database, const QString& tableName) : D(std::make_unique<TImpl>())
{
    // The connection is opened here if needed, because the table lookups below go through it.
    if (!database.Connected())
        database.Open();
    if (!database.TableExists(tableName))
        Fail(QStringLiteral("Таблица [%1] не найдена в базе данных [%2]!").arg(tableName, database.FileName()));
    const TTableDef* def = database.FindTableDef(tableName);
    if (!def)
        Fail(QStringLiteral("Нет описания таблицы [%1]!").arg(tableName));
    D->Database = &database;
    D->Def = *def;
    D->Fields = def->DataFields();
    QStringList columns;
    QStringList marks;
    for (const TFieldDef& f : D->Fields) {
        columns.append(QuoteIdent(f.Name));
        marks.append(QStringLiteral("?"));
    }
    database.Impl().EnsureConnected();
    const QStringList folded = database.Impl().FoldedFieldsOf(D->Def);
    // Folded columns come after every data column. So field i binds at placeholder i, and its
    // folded copy binds at Fields.size() plus its place in Folded. For example, with five fields
    // of which positions 1 and 3 are folded, the folded copies bind at 5 and 6.
    for (int i = 0; i < D->Fields.size(); ++i)
        if (folded.contains(D->Fields[i].Name)) {
            D->Folded.append(i);
            columns.append(QuoteIdent(FoldedColumn(D->Fields[i].Name)));
            marks.append(QStringLiteral("?"));
        }
    D->Query = std::make_unique<QSqlQuery>(database.Impl().Db());
    // A statement that cannot be prepared raises with the database's error text, so no TBulkInsert
    // exists without a prepared query.
    if (!D->Query->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(database.Impl().SqlTable(tableName), columns.join(QLatin1String(", ")),
                                    marks.join(QLatin1String(", ")))))
        Fail(QStringLiteral("Ошибка записи в таблицу [%1]!\r\n(%2)").arg(tableName, SqlErrorText(D->Query->lastError())));
}

TBulkInsert::~TBulkInsert()
{
    // The destructor touches the table once more, but only when at least one Insert succeeded.
    if (D->Count > 0)
        D->Database->Impl().Touch(D->Def.SqlName());
}

const TTableDef& TBulkInsert::Def() const
{
    return D->Def;
}

QList<TFieldDef> TBulkInsert::Fields() const
{
    return D->Fields;
}

int TBulkInsert::Count() const
{
    return D->Count;
}

void TBulkInsert::Insert(const QVariantList& values)
{
    const TSqlDialect& dialect = *D->Database->Impl().Dialect;
    QSqlQuery& q = *D->Query;
    for (int i = 0; i < D->Fields.size(); ++i) {
        const TFieldDef& f = D->Fields[i];
        // Missing trailing values bind as empty fields, and values beyond the field count are
        // ignored.
        QVariant raw = i < values.size() ? values[i] : QVariant();
        bool ok = true;
        QVariant v = NormalizeValue(f.Type, f.Size, raw, &ok);
        // A value that cannot be converted to its field's type raises before anything is executed.
        // The raw value is quoted in the message.
        if (!ok)
            Fail(QStringLiteral("Значение '%1' не подходит для поля [%2] таблицы [%3]!").arg(raw.toString(), f.Name, D->Def.FileName));
        q.bindValue(i, dialect.ToStorage(f.Type, v));
        // The folded column gets FoldKey of the value's text, and a null value leaves it null.
        if (const int k = int(D->Folded.indexOf(i)); k >= 0)
            q.bindValue(int(D->Fields.size()) + k, v.isNull() ? QVariant() : QVariant(FoldKey(v.toString())));
    }
    // Done is called only after exec succeeds, so a failing exec unwinds past a guard that was
    // never marked done.
    TWriteGuard guard(D->Database->Impl());
    if (!q.exec()) {
        // A duplicate key raises EKeyViolation instead of the general failure, so callers can tell
        // the two apart.
        if (dialect.IsKeyViolation(q.lastError())) {
            SqlErrorText(q.lastError());
            throw EKeyViolation(QStringLiteral("Запись с таким ключом уже есть в таблице [%1]!").arg(D->Def.FileName));
        }
        Fail(QStringLiteral("Ошибка записи в таблицу [%1]!\r\n(%2)").arg(D->Def.FileName, SqlErrorText(q.lastError())));
    }
    guard.Done();
    // Count counts only the records whose exec succeeded.
    ++D->Count;
    D->Database->Impl().Touch(D->Def.SqlName());
}

void TBulkInsert::Insert(const QHash<QString, QVariant>& values)
{
    QVariantList list;
    QHash<QString, QVariant> lower;
    // Keys are lowered so that field names match case-insensitively. When two keys differ only in
    // case, the one kept depends on the hash's iteration order.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        lower.insert(Lower(it.key()), it.value());
    for (const TFieldDef& f : D->Fields)
        list.append(lower.value(Lower(f.Name)));
    Insert(list);
}

} // namespace vx
