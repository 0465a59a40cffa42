/*
 * Presents one database table as a browsable data set, in one of two modes chosen at open by
 * FCached. In the SQL mode it reads the row ids of the current order and filter into Rows, sorting
 * them itself when a case-insensitive order has a text field, and fetches record values by id on
 * demand, keeping some in RowCache. A generation counter held by the database tells it that
 * another object changed the table. In the cached mode it works on a snapshot of the table's
 * shared cache, with a cache order, a prepared filter and lookups answered from the lookup tables'
 * caches. DoOpen fills the column maps both modes use, ApplyOrderAndFilter or MemApply switch the
 * view, the Do* readers rebuild rows lazily, and writes always go through SQL.
 */
#include "core/db/Table.h"
#include "core/db/Filter.h"
#include "core/db/TableEngineInternal.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <unordered_map>

namespace vx {

namespace {

// Rows of a filtered table read in one go with their values: the fittings engine walks a
// few rows per filter, thousands of times per order.
constexpr int PrefetchRows = 64;
// When the statement cache reaches this size, Statement drops every cached statement at once
// rather than evicting one.
constexpr int MaxCachedStatements = 128;
// Compiled and MemFilters are likewise cleared whole when they reach this many filter texts.
constexpr int MaxCompiledFilters = 2048;

// True for an empty string as well as for one of spaces only; MemApply treats such a filter text
// as no filter.
bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

// The state of one open table, shared by both modes; DoOpen fills it and DoClose empties it.
struct TTable::TImpl {
    TDatabase* Database = nullptr;
    // The database's inner side, set in DoOpen and null again after DoClose; its Epoch,
    // Generation, Cache and OpenSets serve this table.
    TDatabase::TImpl* Db = nullptr;
    const TSqlDialect* Dialect = nullptr;
    TTableDef Def;
    QString Table;               // quoted SQL name
    QString RowId;               // "t".rowid
    QString SelectList;          // columns read for a record, in column order
    std::vector<int> ColumnField;    // column -> data set field
    // Per column, the type FromStorage converts with; a lookup column has its result field's type,
    // or String when the lookup table is missing.
    std::vector<TFieldType> ColumnType;
    std::vector<int> ColumnSize;
    std::vector<int> FieldColumn;    // data set field -> column, -1 for calculated fields
    // The SQL expression of each column as in SelectList, lookup subselects included, for DoLocate
    // and cached lookups.
    std::vector<QString> ColumnExpr;

    // A counter kept by the database per table; DoRowCount compares it with SeenGeneration to
    // learn that the table changed through another object.
    std::shared_ptr<quint64> Generation;
    quint64 SeenGeneration = 0;

    QStringList OrderFields;
    bool OrderCaseInsensitive = false;
    bool OwnOrder = false;            // sorted here rather than by the database
    QString OrderColumns;             // the order's fields, for OwnOrder
    std::vector<TFieldType> OrderTypes;
    // The ORDER BY list, always ending with the row id so that rows with equal keys keep one fixed
    // order.
    QString OrderSql;
    const TIndexDef* CurrentIndex = nullptr;   // into Def

    // True only when a filter is set and it compiled to non-empty SQL.
    bool FilterOn = false;
    TCompiledFilter Filter;

    // Row ids of the view in order; unfiltered, it is the same vector as AllRows.
    std::shared_ptr<const std::vector<qint64>> Rows;
    bool RowsValid = false;
    // Row id to position, built by PositionIn for views longer than 64 rows.
    QHash<qint64, int> PosOf;
    bool PosOfValid = false;
    // Values by row id, indexed by data set field; filled by FetchFiltered for short filtered
    // views.
    QHash<qint64, std::vector<QVariant>> RowCache;
    std::shared_ptr<const std::vector<qint64>> AllRows;   // unfiltered, for AllOrder
    // An order of our own: the leading field of each row in Rows (AllRows), as sorted, and of
    // the rows read last.
    std::shared_ptr<const std::vector<QString>> RowKeys, AllKeys, FetchedKeys;
    // The OrderSql that AllRows was read with; another order makes DoRowCount read the ids again.
    QString AllOrder;

    // Prepared statements by SQL text, each valid for the connection epoch StatementsEpoch.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> Statements;
    quint64 StatementsEpoch = 0;
    // Filter text to compiled filter, so that switching between a few filters compiles each once.
    QHash<QString, TCompiledFilter> Compiled;

    // A cached table: the rows of the table's cache at one reading (Snap), the current order
    // in it and the rows the filter shows, as row numbers of the snapshot.
    bool Memory = false;
    // The database's shared cache of this table; Snap is one reading of it.
    std::shared_ptr<TTableCache> Cache;
    std::shared_ptr<TCacheData> Snap;
    std::vector<int> DefColumn;              // definition position -> column, -1 calculated
    // The current order's fields as cache column numbers.
    std::vector<int> MemOrderColumns;
    std::shared_ptr<TCacheOrder> MemOrder;   // of Snap
    quint64 SnapRevision = 0;                // Snap->Revision the rows were made for
    std::shared_ptr<const TMemFilter> MemFilter;
    QHash<QString, std::shared_ptr<const TMemFilter>> MemFilters;   // by filter text
    QString LastFilterText;                  // the last one asked for, found without hashing
    std::shared_ptr<const TMemFilter> LastFilter;
    // Snapshot row numbers in view order; without a filter this points into MemOrder's own Rows.
    std::shared_ptr<const std::vector<int>> MemRows;
    bool MemRowsValid = false;
    QHash<int, int> MemPosOf;                // row -> position, for long filtered views
    bool MemPosOfValid = false;
    // With KnownIndexName and KnownIndexFields, the order MemApply resolved last, so that the same
    // names skip ResolveOrder.
    bool OrderKnown = false;
    QString KnownIndexName, KnownIndexFields;
    // How a lookup field of a cached table is answered: from the source table's cache by key, or
    // by the subselect in Expr when BySql.
    struct TMemLookup {
        int Field = -1;                      // the data set field
        // The cache column of this table that holds the lookup key.
        int KeyColumn = -1;
        std::shared_ptr<TTableCache> Source; // none: the lookup table is missing
        // The key column in the source cache, counted over data fields only as the cache counts
        // them.
        int SourceKey = -1;
        // The result column in the source cache, counted the same way.
        int Result = -1;
        TFieldType Type = TFieldType::String;
        int Size = 0;
        bool BySql = false;                  // keys of unlike kinds: the database compares them
        // The lookup's subselect, run by row id when BySql is set.
        QString Expr;
    };
    // One entry per Def.Lookups, in that order; lookup i is data set field Def.Fields.size() + i.
    std::vector<TMemLookup> MemLookups;
    // What RowsStamp answered last, and for which rows.
    std::weak_ptr<TCacheData> StampSnap;
    // The snapshot revision RowsStamp saw with StampSnap; a different one gives a new stamp.
    quint64 StampRevision = 0;
    quint64 Stamp = 0;

    // Returns a prepared forward-only statement for the SQL text, reusing the one prepared earlier
    // for the same text. Statements made under another Epoch of the database are all dropped and
    // prepared anew. The reference stays valid until the cache is next cleared, so callers bind,
    // run and finish a statement before asking for others where that could happen. A failed
    // prepare raises with the table's file name.
    QSqlQuery& Statement(const QString& sql)
    {
        Db->Revive();
        if (StatementsEpoch != Db->Epoch) {
            Statements.clear();
            StatementsEpoch = Db->Epoch;
        }
        auto it = Statements.find(sql);
        if (it != Statements.end())
            return *it->second;
        // A full cache is cleared whole; statements handed out earlier are destroyed with it.
        if (Statements.size() >= size_t(MaxCachedStatements))
            Statements.clear();
        auto q = std::make_unique<QSqlQuery>(Db->Db());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            Fail(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(%2)").arg(Def.FileName, SqlErrorText(q->lastError())));
        return *Statements.emplace(sql, std::move(q)).first->second;
    }

    // Joins the filter's SQL and the extra condition with AND: filter "x > ?" and extra "y = ?"
    // give " WHERE x > ? AND y = ?", and neither gives an empty string.
    QString Where(const QString& extra) const
    {
        QStringList parts;
        if (FilterOn && !Filter.Sql.isEmpty())
            parts.append(Filter.Sql);
        if (!extra.isEmpty())
            parts.append(extra);
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QLatin1String(" AND "));
    }

    // The parameters in the order Where places their marks: the filter's first, then the extra
    // ones.
    QVariantList WhereParams(const QVariantList& extra) const
    {
        QVariantList p;
        if (FilterOn && !Filter.Sql.isEmpty())
            p = Filter.Params;
        p.append(extra);
        return p;
    }

    // Marks the view's rows stale and forgets every value read, so the next DoRowCount reads
    // again; Rows itself stays until replaced.
    void Invalidate()
    {
        RowsValid = false;
        PosOfValid = false;
        RowCache.clear();
        AllRows.reset();
        AllKeys.reset();
        RowKeys.reset();
    }

    // Converts the query's columns from firstColumn on into values, placed by ColumnField; values
    // must already hold a slot for every data set field.
    void ReadValues(QSqlQuery& q, int firstColumn, std::vector<QVariant>& values) const
    {
        for (size_t c = 0; c < ColumnField.size(); ++c)
            values[ColumnField[c]] = Dialect->FromStorage(ColumnType[c], ColumnSize[c], q.value(firstColumn + int(c)));
    }

    // Keys of a case-insensitive order are compared here: the database folds the case of
    // Latin letters only, and customer and article names are Cyrillic.
    static int CompareKey(TFieldType type, const QVariant& a, const QVariant& b)
    {
        return CompareOrderKey(type, a, b);
    }

    struct TSortRow {
        qint64 Id;
        std::vector<QVariant> Keys;
        size_t Source;   // position among the rows read
    };

    // Sorts by each key in turn with CompareKey, ties by row id, the same tie order OrderSql gives
    // the database.
    void SortOwn(std::vector<TSortRow>& rows) const
    {
        std::sort(rows.begin(), rows.end(), [this](const TSortRow& a, const TSortRow& b) {
            for (size_t i = 0; i < OrderTypes.size(); ++i)
                if (int c = CompareKey(OrderTypes[i], a.Keys[i], b.Keys[i]); c != 0)
                    return c < 0;
            return a.Id < b.Id;
        });
    }

    // Binds the filter's parameters by position from 0; a statement with more marks binds the rest
    // itself.
    void Bind(QSqlQuery& q) const
    {
        QVariantList params = WhereParams({});
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
    }

    // Reads the ids of every row of the view. With OwnOrder it reads ids and order keys unordered
    // and sorts them here, setting FetchedKeys to the leading keys as text in the same order;
    // otherwise the database sorts by OrderSql and FetchedKeys is reset.
    std::vector<qint64> FetchRowIds()
    {
        std::vector<qint64> ids;
        if (OwnOrder) {
            QString sql = QStringLiteral("SELECT %1, %2 FROM %3 AS \"t\"%4").arg(RowId, OrderColumns, Table, Where(QString()));
            QSqlQuery& q = Statement(sql);
            Bind(q);
            Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(Def.FileName));
            if (OrderTypes.size() == 1 && OrderTypes[0] == TFieldType::String) {
                // One text key (customers, objects, names): sorted as texts, not as variants.
                std::vector<std::pair<QString, qint64>> rows;
                while (q.next()) {
                    const QVariant key = q.value(1);
                    rows.emplace_back(key.isNull() ? QString() : key.toString(), q.value(0).toLongLong());
                }
                q.finish();
                // Keys compare ignoring case, then by id: "abc" with id 7 and "ABC" with id 3 are
                // equal keys, so id 3 comes first; a null key became an empty text and sorts
                // before all others.
                std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                    if (const int c = a.first.compare(b.first, Qt::CaseInsensitive); c != 0)
                        return c < 0;
                    return a.second < b.second;
                });
                ids.reserve(rows.size());
                auto keys = std::make_shared<std::vector<QString>>();
                keys->reserve(rows.size());
                for (auto& r : rows) {
                    ids.push_back(r.second);
                    keys->push_back(std::move(r.first));
                }
                FetchedKeys = std::move(keys);
                return ids;
            }
            // Several keys, or a leading key that is not text: each row keeps its keys as variants
            // for SortOwn.
            std::vector<TSortRow> rows;
            while (q.next()) {
                TSortRow r{q.value(0).toLongLong(), {}, rows.size()};
                for (size_t k = 0; k < OrderTypes.size(); ++k)
                    r.Keys.push_back(q.value(int(k) + 1));
                rows.push_back(std::move(r));
            }
            q.finish();
            SortOwn(rows);
            ids.reserve(rows.size());
            auto keys = std::make_shared<std::vector<QString>>();
            keys->reserve(rows.size());
            for (const TSortRow& r : rows) {
                ids.push_back(r.Id);
                // The leading key is kept as text whatever its type; DoLocate uses these keys only
                // when the leading field is text.
                keys->push_back(r.Keys[0].isNull() ? QString() : r.Keys[0].toString());
            }
            FetchedKeys = std::move(keys);
            return ids;
        }
        FetchedKeys.reset();
        QString sql = QStringLiteral("SELECT %1 FROM %2 AS \"t\"%3 ORDER BY %4").arg(RowId, Table, Where(QString()), OrderSql);
        QSqlQuery& q = Statement(sql);
        Bind(q);
        Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(Def.FileName));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        q.finish();
        return ids;
    }

    // A filtered table: up to PrefetchRows rows come with their values in one statement.
    std::vector<qint64> FetchFiltered(int fieldCount)
    {
        // Reads a filtered view with its values when it is short. The ids come first, then
        // OwnOrder's key columns, then SelectList, so values begin at column 1 + keys.
        FetchedKeys.reset();
        int keys = OwnOrder ? int(OrderTypes.size()) : 0;
        // One row above PrefetchRows is asked for: 65 rows answered prove the view is longer than
        // the prefetch. Without OwnOrder the LIMIT follows ORDER BY; with OwnOrder the rows are
        // unordered, but a view that fits came whole and is sorted here.
        QString sql = OwnOrder
            ? QStringLiteral("SELECT %1, %2, %3 FROM %4 AS \"t\"%5 LIMIT %6")
                  .arg(RowId, OrderColumns, SelectList, Table, Where(QString()))
                  .arg(PrefetchRows + 1)
            : QStringLiteral("SELECT %1, %2 FROM %3 AS \"t\"%4 ORDER BY %5 LIMIT %6")
                  .arg(RowId, SelectList, Table, Where(QString()), OrderSql)
                  .arg(PrefetchRows + 1);
        QSqlQuery& q = Statement(sql);
        Bind(q);
        Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(Def.FileName));
        std::vector<TSortRow> order;
        std::vector<std::vector<QVariant>> rows;
        while (q.next()) {
            TSortRow r{q.value(0).toLongLong(), {}, rows.size()};
            for (int k = 0; k < keys; ++k)
                r.Keys.push_back(q.value(k + 1));
            order.push_back(std::move(r));
            std::vector<QVariant> values(static_cast<size_t>(fieldCount));
            ReadValues(q, 1 + keys, values);
            rows.push_back(std::move(values));
        }
        q.finish();
        // Too many rows: the values read are dropped and only the ids are read again by
        // FetchRowIds, which also sets FetchedKeys.
        if (int(order.size()) > PrefetchRows)
            return FetchRowIds();
        if (OwnOrder)
            SortOwn(order);
        std::vector<qint64> ids;
        // SortOwn moved the rows, so Source finds each row's values as read before sorting.
        for (TSortRow& r : order) {
            ids.push_back(r.Id);
            RowCache.insert(r.Id, std::move(rows[r.Source]));
        }
        return ids;
    }
};

TTable::TTable(TDatabase* database, const QString& tableName)
    : FDatabase(database), FTableName(tableName), D(std::make_unique<TImpl>())
{
}

// Close may raise, and an exception must not leave a destructor, so errors are dropped here.
TTable::~TTable()
{
    try {
        Close();
    } catch (...) {
    }
}

// The database can be changed only while the table is closed.
void TTable::SetDatabase(TDatabase* database)
{
    if (Active())
        Fail(QStringLiteral("Нельзя сменить базу данных открытой таблицы [%1]!").arg(FTableName));
    FDatabase = database;
}

void TTable::SetTableName(const QString& name)
{
    if (Active())
        Fail(QStringLiteral("Нельзя сменить имя открытой таблицы [%1]!").arg(FTableName));
    FTableName = name;
}

const TTableDef& TTable::Def() const
{
    return D->Def;
}

// An open table answers from its own copy of the definition, a closed one from its database's; no
// database or no definition answers an empty list.
QStringList TTable::IndexNames() const
{
    QStringList names;
    const TTableDef* def = Active() ? &D->Def : (FDatabase ? FDatabase->FindTableDef(FTableName) : nullptr);
    if (def)
        for (const TIndexDef& i : def->Indexes)
            names.append(i.Name);
    return names;
}

// Opens the database on demand; a failing open answers false instead of raising.
bool TTable::Exists() const
{
    if (!FDatabase)
        return false;
    if (!FDatabase->Connected()) {
        try {
            FDatabase->Open();
        } catch (...) {
            return false;
        }
    }
    return FDatabase->TableExists(FTableName);
}

namespace {

// A resolved order: the field names as defined, whether text compares ignoring case, and the index
// behind it, null when there is none.
struct TOrder {
    QStringList Fields;
    bool CaseInsensitive = false;
    const TIndexDef* Index = nullptr;
};

// Resolves the view's order; a field list in indexFields takes precedence over indexName. Listed
// fields, separated by ";", must be data fields and form a leading part of some index, compared
// ignoring case; the first such index in definition order gives the case mode. "Code;Date" fits an
// index on Code, Date, Num but not one on Date, Code. An unknown index name raises, except an
// empty one, which gives an empty order.
TOrder ResolveOrder(const TTableDef& def, const QString& tableName, const QString& indexName, const QString& indexFields)
{
    TOrder order;
    if (!indexFields.trimmed().isEmpty()) {
        QStringList wanted;
        for (const QString& f : indexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const TFieldDef* fd = def.FindField(f.trimmed());
            if (!fd || fd->Kind != TFieldKind::Data)
                Fail(QStringLiteral("Поле [%1] не найдено в [%2]!").arg(f.trimmed(), tableName));
            wanted.append(fd->Name);
        }
        for (const TIndexDef& index : def.Indexes) {
            if (index.Fields.size() < wanted.size())
                continue;
            bool prefix = true;
            for (int i = 0; i < wanted.size() && prefix; ++i)
                prefix = index.Fields[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
            if (prefix) {
                order.Fields = wanted;
                order.CaseInsensitive = index.CaseInsensitive;
                order.Index = &index;
                return order;
            }
        }
        Fail(QStringLiteral("Нет индекса по полям [%1] в таблице [%2]!").arg(wanted.join(QLatin1Char(';')), tableName));
    }
    const TIndexDef* index = def.FindIndex(indexName);
    if (!index) {
        if (indexName.isEmpty())
            return order;   // no primary key: the order of addition
        Fail(QStringLiteral("Индекс [%1] не найден в таблице [%2]!").arg(indexName, tableName));
    }
    // Names are taken as the field list spells them where found, so that they match the created
    // columns.
    for (const QString& f : index->Fields) {
        const TFieldDef* fd = def.FindField(f);
        order.Fields.append(fd ? fd->Name : f);
    }
    order.CaseInsensitive = index->CaseInsensitive;
    order.Index = index;
    return order;
}

// Builds the ORDER BY list: each field quoted, the dialect's collation added to text fields of a
// case-insensitive order, NullsFirst added to every field, and the row id last. An order on Name
// ignoring case gives "Name" + collation + nulls clause, then "t" and the dialect's row id.
QString OrderSql(const TTableDef& def, const TOrder& order, const TSqlDialect& dialect, const QString& rowId)
{
    QStringList parts;
    for (const QString& f : order.Fields) {
        QString c = QuoteIdent(f);
        const TFieldDef* fd = def.FindField(f);
        if (order.CaseInsensitive && fd && fd->Type == TFieldType::String)
            c += dialect.CaseInsensitiveCollation();
        parts.append(c + dialect.NullsFirst());
    }
    parts.append(rowId);
    return parts.join(QLatin1String(", "));
}

} // namespace

// Sets the view's order and filter in the SQL mode; cached tables go to MemApply.
void TTable::ApplyOrderAndFilter(const QString& indexName, const QString& indexFields, const QString& filter, bool filtered)
{
    if (D->Memory) {
        MemApply(indexName, indexFields, filter, filtered);
        return;
    }
    // Everything is checked before anything changes, so a bad name or filter keeps the old view.
    TOrder order = ResolveOrder(D->Def, FTableName, indexName, indexFields);
    TCompiledFilter compiled;
    // A filter of spaces only counts as no filter.
    bool on = filtered && !filter.trimmed().isEmpty();
    if (on) {
        // Compilations are found by the exact filter text; a new text is compiled and remembered.
        auto it = D->Compiled.constFind(filter);
        if (it != D->Compiled.constEnd()) {
            compiled = *it;
        } else {
            compiled = CompileFilter(filter, D->Def, *D->Dialect);
            if (D->Compiled.size() >= MaxCompiledFilters)
                D->Compiled.clear();
            D->Compiled.insert(filter, compiled);
        }
    }
    D->OrderFields = order.Fields;
    D->OrderCaseInsensitive = order.CaseInsensitive;
    D->OrderTypes.clear();
    QStringList orderColumns;
    bool textKey = false;
    for (const QString& f : order.Fields) {
        const TFieldDef* fd = D->Def.FindField(f);
        TFieldType type = fd ? fd->Type : TFieldType::String;
        textKey = textKey || type == TFieldType::String;
        D->OrderTypes.push_back(type);
        orderColumns.append(QStringLiteral("\"t\".") + QuoteIdent(f));
    }
    // Only a case-insensitive order that has a text field is sorted here; any other order is left
    // to the database.
    D->OwnOrder = order.CaseInsensitive && textKey;
    D->OrderColumns = orderColumns.join(QLatin1String(", "));
    D->CurrentIndex = order.Index;
    D->OrderSql = OrderSql(D->Def, order, *D->Dialect, D->RowId);
    // A filter that compiles to empty SQL leaves the view unfiltered.
    D->FilterOn = on && !compiled.Sql.isEmpty();
    D->Filter = compiled;
    // The rows are only marked stale; AllRows stays and is used again when AllOrder still matches.
    D->RowsValid = false;
    D->PosOfValid = false;
    D->RowCache.clear();
}

// An open table keeps its mode; setting the mode it already has is allowed.
void TTable::SetCached(bool value)
{
    if (Active() && value != FCached)
        Fail(QStringLiteral("Нельзя сменить режим открытой таблицы [%1]!").arg(FTableName));
    FCached = value;
}

// The fields to hand to an unread cache at open; they can change only while the table is closed.
void TTable::SetFirstFields(const QStringList& fields)
{
    if (Active())
        Fail(QStringLiteral("Нельзя сменить режим открытой таблицы [%1]!").arg(FTableName));
    FFirstFields = fields;
}

// On an open table the bookmark of the current record is taken first and given to RowsChanged.
// FIndexName changes only after ApplyOrderAndFilter succeeded, so a bad name raises and leaves the
// properties as they were. A name clears the field list, as a field list clears the name.
void TTable::SetIndexName(const QString& name)
{
    if (Active()) {
        CheckBrowseMode();
        TBookmark keep = GetBookmark();
        ApplyOrderAndFilter(name, QString(), FFilter, FFiltered);
        FIndexName = name;
        FIndexFieldNames.clear();
        RowsChanged(keep);
        return;
    }
    FIndexName = name;
    FIndexFieldNames.clear();
}

void TTable::SetIndexFieldNames(const QString& fields)
{
    if (Active()) {
        CheckBrowseMode();
        TBookmark keep = GetBookmark();
        ApplyOrderAndFilter(QString(), fields, FFilter, FFiltered);
        FIndexFieldNames = fields;
        FIndexName.clear();
        RowsChanged(keep);
        return;
    }
    FIndexFieldNames = fields;
    FIndexName.clear();
}

// While the table is closed or unfiltered the text is only stored; it takes effect when Filtered
// is set. The same text on an open filtered table changes nothing.
void TTable::SetFilter(const QString& filter)
{
    if (Active() && FFiltered) {
        if (filter == FFilter)
            return;
        CheckBrowseMode();
        ApplyOrderAndFilter(FIndexName, FIndexFieldNames, filter, true);
        FFilter = filter;
        RowsChanged();
        return;
    }
    FFilter = filter;
}

// Switching the filter on or off keeps the filter text; RowsChanged gets no bookmark here.
void TTable::SetFiltered(bool value)
{
    if (Active()) {
        if (value == FFiltered)
            return;
        CheckBrowseMode();
        ApplyOrderAndFilter(FIndexName, FIndexFieldNames, FFilter, value);
        FFiltered = value;
        RowsChanged();
        return;
    }
    FFiltered = value;
}

// Searches the leading fields of the current order with as many values as given: on an order
// Code;Date one value searches Code only. The case mode follows the order's index.
bool TTable::FindKey(const QVariantList& values)
{
    CheckBrowseMode();
    if (D->OrderFields.isEmpty())
        Fail(QStringLiteral("У таблицы [%1] нет текущего индекса для поиска!").arg(FTableName));
    if (values.isEmpty() || values.size() > D->OrderFields.size())
        Fail(QStringLiteral("Неверное число значений ключа для таблицы [%1]!").arg(FTableName));
    QStringList fields = D->OrderFields.mid(0, values.size());
    TLocateOptions options;
    options.CaseInsensitive = D->OrderCaseInsensitive;
    return Locate(fields, values, options);
}

void TTable::EmptyTable()
{
    if (!FDatabase)
        Fail(QStringLiteral("Не задана база данных таблицы [%1]!").arg(FTableName));
    FDatabase->EmptyTable(FTableName);
}

// Opens the table: checks the database and the table, copies the definition, builds the columns,
// sets up the cached mode when FCached, applies order and filter, and proves the columns with a
// statement.
void TTable::DoOpen()
{
    if (!FDatabase)
        Fail(QStringLiteral("Не задана база данных таблицы [%1]!").arg(FTableName));
    if (!FDatabase->Connected())
        FDatabase->Open();
    if (!FDatabase->TableExists(FTableName))
        Fail(QStringLiteral("Таблица [%1] не найдена в базе данных [%2]!").arg(FTableName, FDatabase->FileName()));
    const TTableDef* def = FDatabase->FindTableDef(FTableName);
    if (!def)
        Fail(QStringLiteral("Нет описания таблицы [%1]!").arg(FTableName));

    TImpl& d = *D;
    d.Database = FDatabase;
    d.Db = &FDatabase->Impl();
    d.Dialect = d.Db->Dialect;
    d.Def = *def;
    // A definition without a file name uses the table name in messages.
    if (d.Def.FileName.isEmpty())
        d.Def.FileName = FTableName;
    d.Table = d.Db->SqlTable(FTableName);
    d.RowId = QStringLiteral("\"t\".") + d.Dialect->RowId();
    d.ColumnField.clear();
    d.ColumnType.clear();
    d.ColumnSize.clear();
    d.FieldColumn.clear();
    d.ColumnExpr.clear();
    QStringList columns;
    // Fields are added in definition order; data fields get columns in that order and lookups
    // follow them, so lookup i is column data count + i.
    for (const TFieldDef& f : d.Def.Fields) {
        TField* field = AddField(f.Name, f.Type, f.Size, f.Kind, f.Caption);
        if (f.Kind == TFieldKind::Data) {
            d.FieldColumn.push_back(int(columns.size()));
            d.ColumnField.push_back(field->Index());
            d.ColumnType.push_back(f.Type);
            d.ColumnSize.push_back(f.Size);
            columns.append(QStringLiteral("\"t\".") + QuoteIdent(f.Name));
        } else {
            d.FieldColumn.push_back(-1);
        }
    }
    for (const TLookupDef& l : d.Def.Lookups) {
        TFieldType type = TFieldType::String;
        int size = l.Size;
        QString expr = QStringLiteral("NULL");
        // A missing lookup table makes the column NULL of type String with the lookup's own size.
        if (FDatabase->TableExists(l.LookupTable)) {
            if (const TTableDef* ld = FDatabase->FindTableDef(l.LookupTable))
                if (const TFieldDef* rf = ld->FindField(l.ResultField)) {
                    type = rf->Type;
                    // The lookup's size is kept only for a text result and only when positive:
                    // size 20 over a String(40) result shows 20 characters, while an Integer
                    // result takes the result field's size.
                    if (type != TFieldType::String || size <= 0)
                        size = rf->Size;
                }
            expr = QStringLiteral("(SELECT \"l\".%1 FROM %2 AS \"l\" WHERE \"l\".%3 = \"t\".%4 LIMIT 1)")
                       .arg(QuoteIdent(l.ResultField), d.Db->SqlTable(l.LookupTable),
                            QuoteIdent(l.LookupKeyField), QuoteIdent(l.KeyField));
        }
        TField* field = AddField(l.Name, type, size, TFieldKind::Lookup, l.Caption);
        d.FieldColumn.push_back(int(columns.size()));
        d.ColumnField.push_back(field->Index());
        d.ColumnType.push_back(type);
        d.ColumnSize.push_back(size);
        columns.append(expr);
    }
    d.SelectList = columns.join(QLatin1String(", "));
    d.ColumnExpr.assign(columns.begin(), columns.end());
    d.Generation = d.Db->Generation(FTableName);
    d.SeenGeneration = *d.Generation;
    d.Invalidate();
    d.Compiled.clear();
    d.Statements.clear();
    // The mode is fixed here for as long as the table stays open.
    d.Memory = FCached;
    d.OrderKnown = false;
    d.Snap.reset();
    d.MemRows.reset();
    d.MemRowsValid = false;
    d.MemOrder.reset();
    d.MemFilter.reset();
    d.MemFilters.clear();
    d.LastFilterText = QString();
    d.LastFilter.reset();
    d.MemLookups.clear();
    d.Cache.reset();
    // DefColumn numbers data fields as the cache's columns, calculated fields -1; e.g. fields
    // Data, Calc, Data give 0, -1, 1.
    if (d.Memory) {
        d.DefColumn.clear();
        int column = 0;
        for (const TFieldDef& f : d.Def.Fields)
            d.DefColumn.push_back(f.Kind == TFieldKind::Data ? column++ : -1);
        d.Cache = d.Db->Cache(FTableName, d.Def);
        // The first fields are handed to the cache only before its first reading and only when no
        // other table set them.
        if (!FFirstFields.isEmpty() && d.Cache->Unread() && d.Cache->First.empty())
            for (const QString& f : FFirstFields)
                if (const int i = d.Def.FieldIndex(f); i >= 0 && d.DefColumn[size_t(i)] >= 0)
                    d.Cache->First.push_back(d.DefColumn[size_t(i)]);
        const int dataColumns = column;
        for (int i = 0; i < d.Def.Lookups.size(); ++i) {
            const TLookupDef& l = d.Def.Lookups[i];
            TImpl::TMemLookup m;
            m.Field = d.ColumnField[size_t(dataColumns + i)];
            m.Type = d.ColumnType[size_t(dataColumns + i)];
            m.Size = d.ColumnSize[size_t(dataColumns + i)];
            m.Expr = d.ColumnExpr[size_t(dataColumns + i)];
            const int key = d.Def.FieldIndex(l.KeyField);
            const TTableDef* source = FDatabase->TableExists(l.LookupTable) ? FDatabase->FindTableDef(l.LookupTable) : nullptr;
            // A lookup read from the cache needs a key that is a data field of this table and a
            // known source table.
            if (source && key >= 0 && d.DefColumn[size_t(key)] >= 0) {
                m.KeyColumn = d.DefColumn[size_t(key)];
                int sourceColumn = 0;
                const TFieldDef* sourceKey = nullptr;
                for (const TFieldDef& f : source->Fields) {
                    if (f.Kind != TFieldKind::Data)
                        continue;
                    // The first field of each name, ignoring case, counting data fields only, as
                    // the cache numbers columns.
                    if (m.SourceKey < 0 && f.Name.compare(l.LookupKeyField, Qt::CaseInsensitive) == 0) {
                        m.SourceKey = sourceColumn;
                        sourceKey = &f;
                    }
                    if (m.Result < 0 && f.Name.compare(l.ResultField, Qt::CaseInsensitive) == 0)
                        m.Result = sourceColumn;
                    ++sourceColumn;
                }
                if (m.SourceKey >= 0 && m.Result >= 0) {
                    m.Source = d.Db->Cache(l.LookupTable, *source);
                    // A text field and a numeric one compare after conversions of the database.
                    const bool keyText = d.Def.Fields[key].Type == TFieldType::String;
                    // A text key against a numeric one, or the reverse, is left to the database's
                    // conversions: a String key over an Integer source key sets BySql.
                    m.BySql = keyText != (sourceKey->Type == TFieldType::String);
                } else {
                    // The source lacks the key or the result field: the subselect answers.
                    m.BySql = true;
                }
            } else if (source) {
                // The key is not a data field of this table: the subselect answers. A missing
                // source table leaves Source null and BySql false, so the value is null.
                m.BySql = true;
            }
            d.MemLookups.push_back(std::move(m));
        }
    }
    ApplyOrderAndFilter(FIndexName, FIndexFieldNames, FFilter, FFiltered);
    // A statement that reads one record proves that the fields exist in the table.
    d.Statement(QStringLiteral("SELECT %1 FROM %2 AS \"t\" WHERE %3 = ?").arg(d.SelectList, d.Table, d.RowId));
    // Registered as open with the database; DoClose unregisters it.
    d.Db->OpenSets.push_back(this);
}

// Drops the cached state, the statements and the rows, and unregisters from the database.
void TTable::DoClose()
{
    D->Snap.reset();
    D->MemRows.reset();
    D->MemRowsValid = false;
    D->MemOrder.reset();
    D->MemFilter.reset();
    D->MemFilters.clear();
    D->LastFilterText = QString();
    D->LastFilter.reset();
    D->MemLookups.clear();
    D->Cache.reset();
    D->OrderKnown = false;
    // Db is null when DoOpen raised before reaching the database's inner side.
    if (D->Db)
        D->Db->Unregister(this);
    D->Statements.clear();
    D->Invalidate();
    D->Rows.reset();
    D->Db = nullptr;
}

// Answers the number of rows in the view, reading them first when they are stale or the table
// changed elsewhere.
int TTable::DoRowCount()
{
    TImpl& d = *D;
    if (d.Memory) {
        MemSync();
        return int(d.MemRows->size());
    }
    if (*d.Generation != d.SeenGeneration) {
        // The table changed through another object or statement: read again, keep the record.
        qint64 key = 0;
        bool haveKey = false;
        int pos = CurrentPos();
        // The current record's id is taken only from rows still valid, so that it can be found
        // again after reading.
        if (d.RowsValid && d.Rows && pos >= 0 && pos < int(d.Rows->size())) {
            key = (*d.Rows)[pos];
            haveKey = true;
        }
        d.SeenGeneration = *d.Generation;
        d.Invalidate();
        d.Rows = std::make_shared<const std::vector<qint64>>(
            d.FilterOn ? d.FetchFiltered(FieldCount()) : d.FetchRowIds());
        d.RowKeys = d.FetchedKeys;
        d.RowsValid = true;
        int newPos = haveKey ? DoFindRowKey(key) : -1;
        // A record no longer shown leaves the cursor at its old position.
        SetPosition(newPos >= 0 ? newPos : pos);
        return int(d.Rows->size());
    }
    if (!d.RowsValid) {
        if (d.FilterOn) {
            d.Rows = std::make_shared<const std::vector<qint64>>(d.FetchFiltered(FieldCount()));
            d.RowKeys = d.FetchedKeys;
        } else {
            // Unfiltered ids are kept in AllRows and used again when the filter goes off and on
            // under the same order.
            if (!d.AllRows || d.AllOrder != d.OrderSql) {
                d.AllRows = std::make_shared<const std::vector<qint64>>(d.FetchRowIds());
                d.AllKeys = d.FetchedKeys;
                d.AllOrder = d.OrderSql;
            }
            d.Rows = d.AllRows;
            d.RowKeys = d.AllKeys;
        }
        d.RowsValid = true;
        d.PosOfValid = false;
    }
    return int(d.Rows->size());
}

// Fills values with the record at pos; a position outside the view leaves values untouched.
void TTable::DoReadRow(int pos, std::vector<QVariant>& values)
{
    TImpl& d = *D;
    if (d.Memory) {
        MemSync();
        if (pos < 0 || pos >= int(d.MemRows->size()))
            return;
        const int row = (*d.MemRows)[size_t(pos)];
        const TCacheData& snap = *d.Snap;
        // Snapshot columns are the data fields in order, so ColumnField maps each to its data set
        // field; lookups follow.
        for (int c = 0; c < snap.ColumnCount(); ++c)
            values[size_t(d.ColumnField[size_t(c)])] = snap.Column(c).Value(row);
        for (size_t l = 0; l < d.MemLookups.size(); ++l)
            values[size_t(d.MemLookups[l].Field)] = MemLookupValue(l, row);
        return;
    }
    // DoRowCount refreshes the rows first, so pos refers to the current view.
    DoRowCount();
    if (pos < 0 || pos >= int(d.Rows->size()))
        return;
    qint64 key = (*d.Rows)[pos];
    auto cached = d.RowCache.constFind(key);
    if (cached != d.RowCache.constEnd()) {
        // Only slots of columns (FieldColumn not -1) are copied; calculated fields are left as
        // they are.
        for (size_t i = 0; i < cached->size() && i < values.size(); ++i)
            if (d.FieldColumn[i] >= 0)
                values[i] = (*cached)[i];
        return;
    }
    QSqlQuery& q = d.Statement(QStringLiteral("SELECT %1 FROM %2 AS \"t\" WHERE %3 = ?").arg(d.SelectList, d.Table, d.RowId));
    q.bindValue(0, key);
    Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(FTableName));
    if (q.next())
        d.ReadValues(q, 0, values);
    q.finish();
}

// Fills a run of rows from position first; cached tables use the base class.
void TTable::DoReadRows(int first, std::vector<std::vector<QVariant>>& rows)
{
    TImpl& d = *D;
    if (d.Memory) {
        TDataSet::DoReadRows(first, rows);
        return;
    }
    DoRowCount();
    // The rows not read before come in one statement; the grid of a long table asks for a
    // screen at a time.
    QHash<qint64, size_t> wanted;
    QStringList marks;
    QVariantList keys;
    // Positions outside the view are skipped and their rows left as they are.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int pos = first + int(i);
        if (pos < 0 || pos >= int(d.Rows->size()))
            continue;
        const qint64 key = (*d.Rows)[size_t(pos)];
        auto cached = d.RowCache.constFind(key);
        if (cached != d.RowCache.constEnd()) {
            for (size_t f = 0; f < cached->size() && f < rows[i].size(); ++f)
                if (d.FieldColumn[f] >= 0)
                    rows[i][f] = (*cached)[f];
            continue;
        }
        wanted.insert(key, i);
        marks.append(QStringLiteral("?"));
        keys.append(key);
    }
    if (keys.isEmpty())
        return;
    // One mark per row not yet read, so each count of rows gets its own cached statement.
    QSqlQuery& q = d.Statement(QStringLiteral("SELECT %1, %2 FROM %3 AS \"t\" WHERE %1 IN (%4)")
                                   .arg(d.RowId, d.SelectList, d.Table, marks.join(QLatin1Char(','))));
    for (int i = 0; i < keys.size(); ++i)
        q.bindValue(i, keys[i]);
    Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(FTableName));
    // Rows come in the database's order; wanted maps each id back to its slot in rows.
    while (q.next()) {
        auto it = wanted.constFind(q.value(0).toLongLong());
        if (it != wanted.constEnd())
            d.ReadValues(q, 1, rows[*it]);
    }
    q.finish();
}

bool TTable::DoDefersRows() const
{
    return D->Memory;
}

bool TTable::DoReadsFields() const
{
    return D->Memory;
}

int TTable::DoLocateOne(int field, const QVariant& value, TLocateOptions options)
{
    if (D->Memory)
        return MemLocate(&field, &value, 1, options);
    return TDataSet::DoLocateOne(field, value, options);
}

// Reads an integer straight from the snapshot; false for a table that is not cached, a calculated
// or lookup field or a position outside the view, otherwise the column's ReadInt decides.
bool TTable::DoReadInt(int pos, int field, qint32& value)
{
    TImpl& d = *D;
    if (!d.Memory || field >= int(d.Def.Fields.size()) || d.DefColumn[size_t(field)] < 0)
        return false;
    MemSync();
    if (pos < 0 || pos >= int(d.MemRows->size()))
        return false;
    return d.Snap->Column(d.DefColumn[size_t(field)]).ReadInt((*d.MemRows)[size_t(pos)], value);
}

// As DoReadInt, for text.
bool TTable::DoReadText(int pos, int field, QString& value)
{
    TImpl& d = *D;
    if (!d.Memory || field >= int(d.Def.Fields.size()) || d.DefColumn[size_t(field)] < 0)
        return false;
    MemSync();
    if (pos < 0 || pos >= int(d.MemRows->size()))
        return false;
    return d.Snap->Column(d.DefColumn[size_t(field)]).ReadText((*d.MemRows)[size_t(pos)], value);
}

// Reads one field of a cached table; fields past the definition are lookups in Def.Lookups order,
// calculated fields answer null.
QVariant TTable::DoReadField(int pos, int field)
{
    TImpl& d = *D;
    MemSync();
    if (pos < 0 || pos >= int(d.MemRows->size()))
        return QVariant();
    const int row = (*d.MemRows)[size_t(pos)];
    const int defFields = int(d.Def.Fields.size());
    if (field < defFields) {
        const int column = d.DefColumn[size_t(field)];
        return column < 0 ? QVariant() : d.Snap->Column(column).Value(row);
    }
    return MemLookupValue(size_t(field - defFields), row);
}

// The row id at pos; 0 for a position outside the view.
qint64 TTable::DoRowKey(int pos)
{
    if (D->Memory) {
        MemSync();
        if (pos < 0 || pos >= int(D->MemRows->size()))
            return 0;
        return D->Snap->RowIds[size_t((*D->MemRows)[size_t(pos)])];
    }
    DoRowCount();
    if (pos < 0 || pos >= int(D->Rows->size()))
        return 0;
    return (*D->Rows)[pos];
}

namespace {
// The position of a value in a view's row list: a scan for short lists, otherwise a hash built
// once per view.
template <typename K>
int PositionIn(const std::vector<K>& rows, K key, QHash<K, int>& index, bool& indexValid)
{
    // Lists of up to 64 are scanned; a longer one builds the hash once and uses it until
    // indexValid is cleared. For 1000 rows the first call hashes all 1000 and later calls look up
    // directly; a value not present answers -1.
    if (rows.size() <= 64) {
        auto it = std::find(rows.begin(), rows.end(), key);
        return it == rows.end() ? -1 : int(it - rows.begin());
    }
    if (!indexValid) {
        index.clear();
        index.reserve(qsizetype(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            index.insert(rows[i], int(i));
        indexValid = true;
    }
    return index.value(key, -1);
}
} // namespace

// The view position of a row id; -1 when the row is gone or the filter hides it.
int TTable::DoFindRowKey(qint64 key)
{
    TImpl& d = *D;
    if (d.Memory) {
        MemSync();
        const int row = d.Snap->RowOf(key);
        return row < 0 ? -1 : MemPositionOfRow(row);
    }
    DoRowCount();
    return PositionIn(*d.Rows, key, d.PosOf, d.PosOfValid);
}

int TTable::DoLocate(const std::vector<int>& fields, const QVariantList& values, TLocateOptions options)
{
    TImpl& d = *D;
    if (d.Memory)
        return MemLocate(fields.data(), values.constData(), fields.size(), options);
    DoRowCount();
    // Plain: an exact search in data fields only.
    bool plain = !options.CaseInsensitive && !options.PartialKey;
    for (int f : fields)
        if (d.FieldColumn[f] < 0 || Fields(f)->FieldKind() != TFieldKind::Data)
            plain = false;
    if (plain) {
        // Exact search: one statement in the current filter and order.
        QStringList conditions;
        QVariantList params;
        for (size_t i = 0; i < fields.size(); ++i) {
            const TFieldDef* fd = d.Def.FindField(Fields(fields[i])->FieldName());
            try {
                // CompileFieldCondition raises for a value the field cannot hold.
                conditions.append(CompileFieldCondition(*fd, QStringLiteral("="), values[int(i)], *d.Dialect, params));
            } catch (const EValtrixError&) {
                return -1;   // a value that cannot be in the field is not there
            }
        }
        // In an order of our own the first match is the one with the lowest position.
        QString where = d.Where(conditions.join(QLatin1String(" AND ")));
        // In an order of our own the database's order says nothing about positions, so every match
        // is read and the lowest position wins; otherwise the first row by OrderSql is the first
        // shown.
        QString sql = d.OwnOrder ? QStringLiteral("SELECT %1 FROM %2 AS \"t\"%3").arg(d.RowId, d.Table, where)
                                 : QStringLiteral("SELECT %1 FROM %2 AS \"t\"%3 ORDER BY %4 LIMIT 1")
                                       .arg(d.RowId, d.Table, where, d.OrderSql);
        QSqlQuery& q = d.Statement(sql);
        QVariantList all = d.WhereParams(params);
        for (int i = 0; i < all.size(); ++i)
            q.bindValue(i, all[i]);
        Exec(q, QStringLiteral("Ошибка поиска в таблице [%1]!").arg(FTableName));
        int best = -1;
        while (q.next()) {
            int pos = DoFindRowKey(q.value(0).toLongLong());
            if (pos >= 0 && (best < 0 || pos < best))
                best = pos;
            if (!d.OwnOrder)
                break;
        }
        q.finish();
        return best;
    }
    // A calculated field among the fields: the base class searches.
    for (int f : fields)
        if (d.FieldColumn[f] < 0)
            return TDataSet::DoLocate(fields, values, options);
    // A case-insensitive search in the leading field of an order of our own: the keys read for
    // the order are sorted as the search compares them, so the values that begin with the text
    // stand together from the first key not below it.
    if (options.CaseInsensitive && fields.size() == 1 && d.OwnOrder && d.RowKeys && d.RowKeys->size() == d.Rows->size()
        && !d.OrderFields.isEmpty() && d.OrderTypes[0] == TFieldType::String
        && Fields(fields[0])->FieldKind() == TFieldKind::Data
        && Fields(fields[0])->FieldName().compare(d.OrderFields[0], Qt::CaseInsensitive) == 0
        && values[0].metaType().id() == QMetaType::QString) {
        const QString text = values[0].toString();
        const std::vector<QString>& keys = *d.RowKeys;
        // With keys "anna", "Boris", "boris k", "Vera" and the text "bor", lower_bound stops at
        // "Boris"; "Boris" and "boris k" begin with it and are tested in turn, and "Vera" ends the
        // loop.
        auto it = std::lower_bound(keys.begin(), keys.end(), text,
                                   [](const QString& key, const QString& t) { return key.compare(t, Qt::CaseInsensitive) < 0; });
        const int c = d.FieldColumn[size_t(fields[0])];
        for (; it != keys.end() && it->startsWith(text, Qt::CaseInsensitive); ++it) {
            // The value as read may be cut to the field's size.
            const QVariant v = d.Dialect->FromStorage(d.ColumnType[size_t(c)], d.ColumnSize[size_t(c)],
                                                      it->isNull() ? QVariant() : QVariant(*it));
            if (ValueMatches(d.ColumnType[size_t(c)], v, values[0], options))
                return int(it - keys.begin());
        }
        return -1;
    }
    // Case-insensitive or partial: the letters of every alphabet count, so the comparison is ours.
    QStringList columns;
    for (int f : fields)
        columns.append(d.ColumnExpr[size_t(d.FieldColumn[f])]);
    // The database passes only the candidates of text fields; the test below decides. The
    // candidates begin with the text also for a whole-value search: a value read is cut to
    // its field's size, so the stored one may be longer.
    QStringList narrow;
    QVariantList narrowParams;
    for (size_t i = 0; i < fields.size(); ++i) {
        const int c = d.FieldColumn[size_t(fields[i])];
        // Narrowing applies only to text fields searched with text.
        if (d.ColumnType[size_t(c)] != TFieldType::String || values[int(i)].metaType().id() != QMetaType::QString)
            continue;
        // A case-sensitive partial search gets no narrowing.
        const QString condition = options.CaseInsensitive
            ? d.Dialect->CaseInsensitiveCandidates(d.ColumnExpr[size_t(c)], values[int(i)].toString(), narrowParams)
            : QString();
        if (!condition.isEmpty())
            narrow.append(condition);
    }
    const QString where = d.Where(narrow.join(QLatin1String(" AND ")));
    QString sql = d.OwnOrder ? QStringLiteral("SELECT %1, %2 FROM %3 AS \"t\"%4")
                                   .arg(d.RowId, columns.join(QLatin1String(", ")), d.Table, where)
                             : QStringLiteral("SELECT %1, %2 FROM %3 AS \"t\"%4 ORDER BY %5")
                                   .arg(d.RowId, columns.join(QLatin1String(", ")), d.Table, where, d.OrderSql);
    QSqlQuery& q = d.Statement(sql);
    // The filter's parameters first, then the narrowing's, in the order Where placed their marks.
    QVariantList params = d.WhereParams(narrowParams);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    Exec(q, QStringLiteral("Ошибка поиска в таблице [%1]!").arg(FTableName));
    int best = -1;
    while (q.next()) {
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i) {
            int c = d.FieldColumn[fields[i]];
            // Column i + 1 holds field i, after the row id.
            QVariant v = d.Dialect->FromStorage(d.ColumnType[c], d.ColumnSize[c], q.value(int(i) + 1));
            all = ValueMatches(d.ColumnType[c], v, values[int(i)], options);
        }
        if (!all)
            continue;
        int pos = DoFindRowKey(q.value(0).toLongLong());
        if (pos >= 0 && (best < 0 || pos < best))
            best = pos;
        if (!d.OwnOrder)
            break;
    }
    q.finish();
    return best;
}

// Writes the record: INSERT when inserting, returning the new row id, otherwise UPDATE of the
// modified fields of row key. Runs under a write guard whose Done is called only after the
// statement succeeded, then touches the table and patches the cache of a cached table.
qint64 TTable::DoPost(bool inserting, qint64 key, const std::vector<QVariant>& values, const std::vector<bool>& modified)
{
    TImpl& d = *D;
    d.Db->Revive();
    TWriteGuard guard(*d.Db);
    QSqlDatabase db = d.Db->Db();
    QStringList columns;
    QVariantList params;
    // A key violation raises EKeyViolation; SqlErrorText runs still, so that LastSqlErrorCode
    // answers for it.
    auto fail = [&](const QSqlQuery& q) {
        if (d.Dialect->IsKeyViolation(q.lastError())) {
            SqlErrorText(q.lastError());
            throw EKeyViolation(QStringLiteral("Запись с таким ключом уже есть в таблице [%1]!").arg(FTableName));
        }
        Fail(QStringLiteral("Ошибка записи в таблицу [%1]!\r\n(%2)").arg(FTableName, SqlErrorText(q.lastError())));
    };
    // Each folded field writes a second column with FoldKey of its text, null for a null value.
    const QStringList folded = d.Db->FoldedFieldsOf(d.Def);
    if (inserting) {
        for (const TFieldDef& f : d.Def.Fields) {
            if (f.Kind != TFieldKind::Data)
                continue;
            int field = FindField(f.Name)->Index();
            QVariant v = values[field];
            // The AutoInc value is MAX + 1 read under the write guard, whatever values held:
            // maximum 41 gives 42, an empty table 1.
            if (f.Type == TFieldType::AutoInc) {
                QSqlQuery m(db);
                m.setForwardOnly(true);
                if (!m.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QuoteIdent(f.Name), d.Table)))
                    fail(m);
                qint64 next = 1;
                if (m.next() && !m.value(0).isNull())
                    next = m.value(0).toLongLong() + 1;
                v = QVariant(int(next));
            }
            columns.append(QuoteIdent(f.Name));
            params.append(d.Dialect->ToStorage(f.Type, v));
            if (folded.contains(f.Name)) {
                columns.append(QuoteIdent(FoldedColumn(f.Name)));
                params.append(v.isNull() ? QVariant() : QVariant(FoldKey(v.toString())));
            }
        }
        QStringList marks(columns.size(), QStringLiteral("?"));
        QSqlQuery q(db);
        // A dialect with a RETURNING clause answers the id as a row; otherwise the driver's last
        // insert id is used.
        const QString returning = d.Dialect->ReturningRowId();
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                      .arg(d.Table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), returning));
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        if (!q.exec())
            fail(q);
        qint64 id = 0;
        if (returning.isEmpty())
            id = q.lastInsertId().toLongLong();
        else if (q.next())
            id = q.value(0).toLongLong();
        q.finish();
        guard.Done();
        d.Db->Touch(FTableName);
        if (d.Memory)
            d.Cache->Patch(id);
        return id;
    }
    QStringList sets;
    for (const TFieldDef& f : d.Def.Fields) {
        // AutoInc fields are never updated, and only modified fields are written.
        if (f.Kind != TFieldKind::Data || f.Type == TFieldType::AutoInc)
            continue;
        int field = FindField(f.Name)->Index();
        if (!modified[field])
            continue;
        sets.append(QuoteIdent(f.Name) + QStringLiteral(" = ?"));
        params.append(d.Dialect->ToStorage(f.Type, values[field]));
        if (folded.contains(f.Name)) {
            sets.append(QuoteIdent(FoldedColumn(f.Name)) + QStringLiteral(" = ?"));
            params.append(values[field].isNull() ? QVariant() : QVariant(FoldKey(values[field].toString())));
        }
    }
    // Nothing modified: no statement runs, the guard is left without Done and the table is not
    // touched.
    if (sets.isEmpty())
        return key;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(d.Table, sets.join(QLatin1String(", ")), d.Dialect->RowId()));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    // The row id is bound last, after the SET values.
    q.bindValue(params.size(), key);
    if (!q.exec())
        fail(q);
    guard.Done();
    d.Db->Touch(FTableName);
    if (d.Memory)
        d.Cache->Patch(key);
    return key;
}

// Deletes the row by id under a write guard and touches the table; unlike DoPost, no cache patch
// follows.
void TTable::DoDelete(qint64 key)
{
    TImpl& d = *D;
    d.Db->Revive();
    TWriteGuard guard(*d.Db);
    QSqlQuery q(d.Db->Db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.Table, d.Dialect->RowId()));
    q.bindValue(0, key);
    if (!q.exec())
        Fail(QStringLiteral("Ошибка удаления записи из таблицы [%1]!\r\n(%2)").arg(FTableName, SqlErrorText(q.lastError())));
    guard.Done();
    d.Db->Touch(FTableName);
}

// Forgets the rows and values read; a cached table also polls the database for changes before the
// rows are built again.
void TTable::DoRefresh()
{
    D->Invalidate();
    if (D->Memory) {
        // Asked for by the user: what other programs committed is shown now.
        D->Db->PollExternal(true);
        D->MemRowsValid = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Cached tables: the rows in memory.

void TTable::MemApply(const QString& indexName, const QString& indexFields, const QString& filter, bool filtered)
{
    // The cached counterpart of ApplyOrderAndFilter: resolves the order, prepares the filter, and
    // marks the rows for rebuilding.
    TImpl& d = *D;
    // Everything is checked before anything changes, so a bad name or filter keeps the old view.
    const bool sameOrder = d.OrderKnown && indexName == d.KnownIndexName && indexFields == d.KnownIndexFields;
    TOrder order;
    if (!sameOrder)
        order = ResolveOrder(d.Def, FTableName, indexName, indexFields);
    std::shared_ptr<const TMemFilter> memFilter;
    // LastFilterText is null until a filter is first set; an unfiltered call leaves it and
    // LastFilter as they are, so switching the filter back on needs no lookup.
    if (filtered && !d.LastFilterText.isNull() && filter == d.LastFilterText) {
        memFilter = d.LastFilter;   // a filter switched off and on again, or set anew as it was
    } else if (filtered && !IsBlank(filter)) {
        auto it = d.MemFilters.constFind(filter);
        if (it != d.MemFilters.constEnd()) {
            memFilter = *it;
        } else {
            const TBoundFilter bound = BindFilter(filter, d.Def, *d.Dialect);
            // A filter without a root binds to nothing: memFilter stays null and the view is
            // unfiltered, and the null is remembered for the text too.
            if (bound.Root >= 0)
                memFilter = std::make_shared<const TMemFilter>(PrepareFilter(bound, d.DefColumn));
            if (d.MemFilters.size() >= MaxCompiledFilters)
                d.MemFilters.clear();
            d.MemFilters.insert(filter, memFilter);
        }
        d.LastFilterText = filter;
        d.LastFilter = memFilter;
    }
    if (!sameOrder) {
        d.OrderFields = order.Fields;
        d.OrderCaseInsensitive = order.CaseInsensitive;
        d.CurrentIndex = order.Index;
        d.MemOrderColumns.clear();
        for (const QString& f : order.Fields)
            d.MemOrderColumns.push_back(d.DefColumn[size_t(d.Def.FieldIndex(f))]);
        d.KnownIndexName = indexName;
        d.KnownIndexFields = indexFields;
        d.OrderKnown = true;
        // A new order makes MemBuildRows ask the snapshot for a new cache order.
        d.MemOrder.reset();
    }
    d.MemFilter = std::move(memFilter);
    d.MemRowsValid = false;
    d.MemPosOfValid = false;
    // The database is polled without force, so changes of other programs may show in the next
    // rows.
    d.Db->PollExternal(false);
}

// Brings the rows up to the cache: a new reading or revision rebuilds them and keeps the current
// record when shown, stale rows are rebuilt, fresh ones stay.
void TTable::MemSync()
{
    TImpl& d = *D;
    if (d.MemRowsValid && d.Cache->Fresh(d.Snap.get()) && d.SnapRevision == d.Snap->Revision)
        return;
    const std::shared_ptr<TCacheData>& current = d.Cache->Current();
    // Another reading or a revised one: order and rows are built again for it.
    if (current != d.Snap || d.SnapRevision != current->Revision) {
        // Read again: stay on the same record when it is still shown.
        qint64 key = 0;
        bool haveKey = false;
        const int pos = CurrentPos();
        if (d.Snap && d.MemRowsValid && pos >= 0 && pos < int(d.MemRows->size())) {
            key = d.Snap->RowIds[size_t((*d.MemRows)[size_t(pos)])];
            haveKey = true;
        }
        d.Snap = current;
        d.MemOrder.reset();
        MemBuildRows();
        const int row = haveKey ? d.Snap->RowOf(key) : -1;
        const int newPos = row >= 0 ? MemPositionOfRow(row) : -1;
        // A record no longer shown leaves the cursor at its old position.
        SetPosition(newPos >= 0 ? newPos : pos);
        return;
    }
    if (!d.MemRowsValid)
        MemBuildRows();
}

void TTable::MemBuildRows()
{
    TImpl& d = *D;
    // The cache order is reused while the snapshot's revision is the one it was made for.
    if (!d.MemOrder || d.SnapRevision != d.Snap->Revision)
        d.MemOrder = d.Snap->Order(d.MemOrderColumns, d.OrderCaseInsensitive);
    d.SnapRevision = d.Snap->Revision;
    if (!d.MemFilter)
        d.MemRows = std::shared_ptr<const std::vector<int>>(d.MemOrder, &d.MemOrder->Rows);
    else
        d.MemRows = std::make_shared<const std::vector<int>>(d.Snap->Select(*d.MemOrder, *d.MemFilter));
    d.MemRowsValid = true;
    d.MemPosOfValid = false;
}

// The view position of a snapshot row: straight from the order's Position without a filter, else
// through PositionIn; -1 when the filter hides it.
int TTable::MemPositionOfRow(int row)
{
    TImpl& d = *D;
    if (!d.MemFilter)
        return d.MemOrder->Position[size_t(row)];
    return PositionIn(*d.MemRows, row, d.MemPosOf, d.MemPosOfValid);
}

QVariant TTable::MemLookupValue(size_t lookup, int row)
{
    TImpl& d = *D;
    const TImpl::TMemLookup& l = d.MemLookups[lookup];
    // A subselect per call, by the row's id.
    if (l.BySql) {
        QSqlQuery& q = d.Statement(QStringLiteral("SELECT %1 FROM %2 AS \"t\" WHERE %3 = ?").arg(l.Expr, d.Table, d.RowId));
        q.bindValue(0, d.Snap->RowIds[size_t(row)]);
        Exec(q, QStringLiteral("Ошибка чтения таблицы [%1]!").arg(FTableName));
        QVariant v;
        if (q.next())
            v = d.Dialect->FromStorage(l.Type, l.Size, q.value(0));
        q.finish();
        return v;
    }
    if (!l.Source)
        return QVariant();
    const TCell key = d.Snap->Column(l.KeyColumn).Cell(row);
    // A null key finds nothing.
    if (key.Class == TCell::TClass::Null)
        return QVariant();
    // The source's current reading is used, not one held together with Snap.
    const std::shared_ptr<TCacheData>& source = l.Source->Current();
    const int found = source->LookupRow(l.SourceKey, key);
    if (found < 0)
        return QVariant();
    const TCacheColumn& result = source->Column(l.Result);
    QVariant v = result.Value(found);
    // The lookup's own size may be shorter than the field it shows.
    if (l.Type == TFieldType::String && l.Size > 0 && v.metaType().id() == QMetaType::QString && v.toString().size() > l.Size)
        return d.Dialect->FromStorage(l.Type, l.Size, result.Raw(found));
    // A non-text result whose size differs from the lookup's is converted again with the lookup's
    // size.
    if (result.Size != l.Size && l.Type != TFieldType::String)
        return d.Dialect->FromStorage(l.Type, l.Size, result.Raw(found));
    return v;
}

// Locates in a cached table: an exact search uses the snapshot's rows of the first key, others
// scan the view; answers the first position or -1.
int TTable::MemLocate(const int* fields, const QVariant* values, size_t count, TLocateOptions options)
{
    TImpl& d = *D;
    // Polls first, so that changes other programs committed are searched.
    d.Db->PollExternal(false);
    MemSync();
    const int defFields = int(d.Def.Fields.size());
    bool plain = !options.CaseInsensitive && !options.PartialKey;
    for (size_t i = 0; i < count; ++i)
        if (fields[i] >= defFields || d.DefColumn[size_t(fields[i])] < 0)
            plain = false;
    TCacheData& snap = *d.Snap;
    if (plain) {
        // Exact search: the rows of the first value's key in the current order, checked whole.
        std::vector<std::pair<int, TCell>> keys;
        keys.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const TFieldDef& fd = d.Def.Fields[fields[i]];
            const QVariant& value = values[i];
            const int type = value.metaType().id();
            const int column = d.DefColumn[size_t(fields[i])];
            // The usual searches, a code in a text field or a number in an integer one, need
            // none of the conversions: the constant is the value itself.
            if (fd.Type == TFieldType::String && type == QMetaType::QString) {
                keys.emplace_back(column, TCell::OfText(value.toString()));
                continue;
            }
            if ((fd.Type == TFieldType::Integer || fd.Type == TFieldType::AutoInc) && type == QMetaType::Int) {
                keys.emplace_back(column, TCell::OfNumber(value.toInt()));
                continue;
            }
            try {
                keys.emplace_back(column, TCell::FromVariant(BindFieldValue(fd, value, *d.Dialect)));
            } catch (const EValtrixError&) {
                return -1;   // a value that cannot be in the field is not there
            }
        }
        auto matches = [&](int row) {
            for (const auto& [column, key] : keys)
                if (!snap.Column(column).Equals(row, key))
                    return false;
            return true;
        };
        // The rows holding the first value's key, in the current order.
        const std::vector<int>& keyed = snap.IndexRows(*d.MemOrder, keys[0].first, keys[0].second);
        // A filtered view shorter than the keyed rows is cheaper to scan: 5 rows shown against 300
        // with the key scan the 5.
        if (d.MemFilter && d.MemRows->size() < keyed.size()) {
            const std::vector<int>& shown = *d.MemRows;
            for (size_t pos = 0; pos < shown.size(); ++pos)
                if (matches(shown[pos]))
                    return int(pos);
            return -1;
        }
        // Keyed rows follow the order, so the first that matches and passes the filter is the
        // first shown.
        for (int row : keyed) {
            if (!matches(row))
                continue;
            if (!d.MemFilter)
                return d.MemOrder->Position[size_t(row)];
            if (snap.Matches(*d.MemFilter, row))
                return MemPositionOfRow(row);
        }
        return -1;
    }
    // A calculated field among the fields: the base class searches.
    for (size_t i = 0; i < count; ++i)
        if (fields[i] >= int(d.FieldColumn.size()) || d.FieldColumn[size_t(fields[i])] < 0)
            return TDataSet::DoLocate(std::vector<int>(fields, fields + count), QVariantList(values, values + count), options);
    // Case-insensitive or partial: the letters of every alphabet count, so the comparison is ours.
    const std::vector<int>& shown = *d.MemRows;
    // Every shown row is tested in view order; the first that matches answers.
    for (size_t pos = 0; pos < shown.size(); ++pos) {
        const int row = shown[pos];
        bool all = true;
        for (size_t i = 0; i < count && all; ++i) {
            const int f = fields[i];
            const int c = d.FieldColumn[size_t(f)];
            QVariant v;
            if (f < defFields)
                v = snap.Column(d.DefColumn[size_t(f)]).Value(row);
            else
                v = MemLookupValue(size_t(f - defFields), row);
            all = ValueMatches(d.ColumnType[size_t(c)], v, values[i], options);
        }
        if (all)
            return int(pos);
    }
    return -1;
}

// Reads the unread caches of several open cached tables in one pass per database; fewer than two
// unread tables leave the reading to each table.
void TTable::ReadTogether(const QList<TTable*>& tables)
{
    const auto unread = [](const TTable* t) { return t && t->Active() && t->D->Memory && t->D->Cache && t->D->Cache->Unread(); };
    if (std::count_if(tables.begin(), tables.end(), unread) < 2)
        return;
    // By database: each reads its own file.
    std::map<TDatabase::TImpl*, std::vector<TTableCache*>> byDatabase;
    for (TTable* t : tables)
        if (unread(t))
            byDatabase[t->D->Db].push_back(t->D->Cache.get());
    for (auto& [db, caches] : byDatabase) {
        // Several tables may share one cache; each cache is read once.
        std::sort(caches.begin(), caches.end());
        caches.erase(std::unique(caches.begin(), caches.end()), caches.end());
        if (caches.size() < 2)
            continue;
        db->Revive();
        std::vector<const TTableDef*> defs;
        std::vector<std::vector<int>> first;
        std::vector<quint64> generations;
        for (TTableCache* c : caches) {
            defs.push_back(&c->Def);
            first.push_back(c->First);
            // The generations are taken before reading, so Adopt learns which generation the rows
            // belong to.
            generations.push_back(*c->Generation);
        }
        std::vector<std::shared_ptr<TCacheData>> read = LoadTogether(db->Db(), db->InTransaction, db->Alias, defs, first, *db->Dialect);
        // A cache already read in the meantime keeps its own rows.
        for (size_t k = 0; k < caches.size(); ++k)
            if (read[k] && caches[k]->Unread())
                caches[k]->Adopt(std::move(read[k]), generations[k]);
    }
}

// A number that stays the same while the cached view's snapshot and revision stay the same, and
// changes when either changes; 0 for a closed or uncached table.
quint64 TTable::RowsStamp()
{
    TImpl& d = *D;
    if (!Active() || !d.Memory)
        return 0;
    d.Db->PollExternal(false);
    MemSync();
    // The weak reference keeps the identity of the rows answered for: a later reading is never
    // taken for it, even at the same address.
    if (d.Stamp == 0 || d.StampSnap.lock() != d.Snap || d.StampRevision != d.Snap->Revision) {
        // One counter for all tables, so stamps never repeat within the process.
        static std::atomic<quint64> lastStamp{0};
        d.StampSnap = d.Snap;
        d.StampRevision = d.Snap->Revision;
        d.Stamp = ++lastStamp;
    }
    return d.Stamp;
}

// The stored form of a field of the current record, from the snapshot for cached data fields.
QVariant TTable::StoredValue(int field)
{
    TImpl& d = *D;
    CheckActive();
    // Tables that are not cached, calculated and lookup fields answer the field's value as shown.
    if (!d.Memory || field < 0 || field >= int(d.Def.Fields.size()) || d.DefColumn[size_t(field)] < 0)
        return Fields(field)->AsVariant();
    MemSync();
    const int pos = CurrentPos();
    if (pos < 0 || pos >= int(d.MemRows->size()))
        return QVariant();
    return d.Snap->Column(d.DefColumn[size_t(field)]).Raw((*d.MemRows)[size_t(pos)]);
}

} // namespace vx
