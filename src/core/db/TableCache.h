#pragma once
#include "core/db/Filter.h"
#include "core/db/TableDef.h"
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <limits>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

// The rows of a read-mostly table held in memory, and everything the table engine answers
// from them: orders, filters, equality searches and lookups. The answers are those the
// database gives for the same table: values compare as SQLite compares what it stores (empty
// before numbers before texts, numbers by value, texts by their code points, the binary UTF-8
// order), and in filters an empty field counts as '' or 0 by its type.

struct sqlite3;

namespace vx {

class TSqlDialect;

// A stored value as compared.
struct TCell {
    enum class TClass : quint8 { Null, Number, Text };
    TClass Class = TClass::Null;
    double Number = 0;
    QString Text;

    static TCell FromVariant(const QVariant& value);
    static TCell OfNumber(double value);
    static TCell OfText(const QString& value);
    bool operator==(const TCell& other) const;
};
size_t qHash(const TCell& cell, size_t seed = 0);
struct TCellHash {
    size_t operator()(const TCell& cell) const { return qHash(cell, 0); }
};

// Values to what is kept for each: open addressing over a power-of-two table of slots, each
// entry with its hash, so that a probe takes no division and compares values only when the
// hashes agree.
template <typename V>
class TCellMap {
public:
    // The entry of the key, made with V() when new; the second is true when it was made.
    std::pair<V*, bool> Insert(TCell key)
    {
        if (2 * (FEntries.size() + 1) > FSlots.size())
            Grow();
        const size_t h = qHash(key, 0);
        const size_t mask = FSlots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const qint32 e = FSlots[i];
            if (e < 0) {
                FSlots[i] = qint32(FEntries.size());
                FEntries.push_back(TEntry{h, std::move(key), V()});
                return {&FEntries.back().Value, true};
            }
            TEntry& entry = FEntries[size_t(e)];
            if (entry.Hash == h && entry.Key == key)
                return {&entry.Value, false};
        }
    }
    const V* Find(const TCell& key) const
    {
        if (FSlots.empty())
            return nullptr;
        const size_t h = qHash(key, 0);
        const size_t mask = FSlots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const qint32 e = FSlots[i];
            if (e < 0)
                return nullptr;
            const TEntry& entry = FEntries[size_t(e)];
            if (entry.Hash == h && entry.Key == key)
                return &entry.Value;
        }
    }
    size_t Size() const { return FEntries.size(); }
    size_t Bytes() const { return FSlots.capacity() * sizeof(qint32) + FEntries.capacity() * sizeof(TEntry); }
    template <typename F>
    void ForEach(F f) const
    {
        for (const TEntry& e : FEntries)
            f(e.Key, e.Value);
    }

private:
    struct TEntry {
        size_t Hash;
        TCell Key;
        V Value;
    };
    void Grow()
    {
        std::vector<qint32> slots(std::max<size_t>(16, FSlots.size() * 2), -1);
        const size_t mask = slots.size() - 1;
        for (size_t e = 0; e < FEntries.size(); ++e) {
            size_t i = FEntries[e].Hash & mask;
            while (slots[i] >= 0)
                i = (i + 1) & mask;
            slots[i] = qint32(e);
        }
        FSlots = std::move(slots);
    }
    std::vector<qint32> FSlots;   // entry or -1
    std::vector<TEntry> FEntries;
};
using TCellIndex = TCellMap<std::vector<int>>;

// Texts in code point order, which is the byte order of their UTF-8 form.
int CompareCodePoints(QStringView a, QStringView b);
// The database's order of stored values: NULL, numbers, texts.
int CompareCells(const TCell& a, const TCell& b);
// The order keys of a case-insensitive index as the engine sorts them itself.
int CompareOrderKey(TFieldType type, const QVariant& a, const QVariant& b);

// Unsigned codes, one per row, each kept as narrow as the largest code needs: nothing when
// all are alike, else one, two or four bytes.
class TCodes {
public:
    quint32 Get(size_t i) const
    {
        switch (FWidth) {
        case 0: return FConstant;
        case 1: return FBytes[i];
        case 2: return FHalves[i];
        default: return FWide[i];
        }
    }
    size_t Size() const { return FCount; }
    Q_ALWAYS_INLINE void Push(quint32 code)
    {
        if (FWidth != 4) [[unlikely]]
            Wide();
        FWide.push_back(code);
        ++FCount;
    }
    void Set(size_t i, quint32 code);
    void Assign(size_t count, quint32 code);
    void Reserve(size_t count);
    std::vector<quint32>& Wide();   // every code in four bytes, to change them all
    void Pack();
    size_t Bytes() const;

private:
    std::vector<quint32> FWide;
    std::vector<quint16> FHalves;
    std::vector<quint8> FBytes;
    quint32 FConstant = 0;
    quint8 FWidth = 4;
    size_t FCount = 0;
};

// One data field of every row, as stored. Each row holds a code: 0 for NULL, else an integer
// (the code plus a base) or the number of a value in the column's list of distinct values.
class TCacheColumn {
public:
    enum class TKind : quint8 { Int, Real, Text, Mixed };

    TFieldType Type = TFieldType::String;
    int Size = 0;
    bool TextLike = false;          // an empty field compares as '' (else as 0)

    TKind Kind() const { return FKind; }
    bool IsNull(int row) const;
    TCell Cell(int row) const;      // NULL stays NULL
    TCell KeyCell(int row) const;   // NULL as the field's empty value
    QVariant Raw(int row) const;    // as the database driver gives it
    QVariant Value(int row) const;  // as a field reads it (the canonical form)
    // What AsInteger and AsString of Value give, when the column keeps it so; else false.
    bool ReadInt(int row, qint32& value) const
    {
        switch (FRead) {
        case TRead::AsInt:
        case TRead::IntAsReal: {   // whole numbers: a double of one rounds to itself
            const quint32 c = FCodes.Get(size_t(row));
            value = c == 0 ? 0 : qint32(c + FBase);
            return true;
        }
        case TRead::AsBool: {
            const quint32 c = FCodes.Get(size_t(row));
            value = c == 0 || qint32(c + FBase) == 0 ? 0 : 1;
            return true;
        }
        default:
            return false;
        }
    }
    bool ReadText(int row, QString& value) const
    {
        if (FRead != TRead::AsText)
            return false;
        const quint32 c = FCodes.Get(size_t(row));
        if (c == 0 || FDict[c - 1].isEmpty())
            value = QString();
        else
            value = FDict[c - 1];
        return true;
    }
    // row's value against a constant, the empty field as its empty value: <0, 0, >0.
    int Compare(int row, const TCell& constant) const;
    bool Equals(int row, const TCell& constant) const;

    // Loading. Texts are kept once per column.
    void Reserve(int rows);
    void Append(const QVariant& raw, QHash<QString, qint32>& texts);
    Q_ALWAYS_INLINE void AppendNull()
    {
        if (FKind != TKind::Mixed) [[likely]]
            FCodes.Push(0);
        else
            FMixed.push_back(QVariant());
    }
    Q_ALWAYS_INLINE void AppendInt(qint64 value)
    {
        if (FKind == TKind::Int && FBase == WideBase && value > NullInt && value <= std::numeric_limits<qint32>::max()) [[likely]] {
            ++FValues;
            FCodes.Push(quint32(qint32(value)) - FBase);
            return;
        }
        AppendOtherInt(value);
    }
    void AppendReal(double value);
    Q_ALWAYS_INLINE void AppendTextId(qint32 id)   // a number AddText gave
    {
        if (FKind == TKind::Text) [[likely]] {
            ++FValues;
            FCodes.Push(quint32(id) + 1);
            return;
        }
        AppendOtherTextId(id);
    }
    qint32 AddText(const QString& text);     // a new text of the column
    void Finish(const TSqlDialect& dialect);
    // A changed row: the value as stored now (Finish again afterwards).
    void Set(int row, const QVariant& raw);
    // The memory the column keeps, roughly.
    size_t Bytes() const;
    // Every row's place in the database's order of the column's values (equal values alike,
    // NULL first); false when the column holds values of several kinds.
    bool Ranks(std::vector<quint32>& ranks) const;

private:
    enum class TRead : quint8 { AsInt, AsBool, IntAsReal, AsReal, RealCanon, AsText, Convert };
    static constexpr qint32 NullInt = std::numeric_limits<qint32>::min();
    static constexpr quint32 WideBase = 0x80000000u;   // NullInt's code is 0
    qint32 IntAt(int row) const
    {
        const quint32 c = FCodes.Get(size_t(row));
        return c == 0 ? NullInt : qint32(c + FBase);
    }
    double RealAt(int row) const
    {
        const quint32 c = FCodes.Get(size_t(row));
        return c == 0 ? std::numeric_limits<double>::quiet_NaN() : FNumbers[c - 1];
    }
    const QString* TextAt(int row) const
    {
        const quint32 c = FCodes.Get(size_t(row));
        return c == 0 ? nullptr : &FDict[c - 1];
    }
    quint32 NumberCode(double value);
    void AppendOtherInt(qint64 value);
    void AppendOtherTextId(qint32 id);
    void Unpack();
    void ToReal();
    void ToMixed();
    void Restart(TKind kind, int count);
    int Count() const;

    TKind FKind = TKind::Int;
    TRead FRead = TRead::Convert;
    int FValues = 0;                 // non-empty values appended
    TCodes FCodes;
    quint32 FBase = WideBase;        // Int: a value is its code plus this
    std::vector<double> FNumbers;    // Real: the distinct values
    std::vector<double> FCanon;      // RealCanon: FNumbers as read (rounded to the field); empty when alike
    size_t FCanonChecked = 0;        // FNumbers rounded so far
    QHash<quint64, quint32> FNumberCodes;   // Real while loading: value bits -> code
    std::vector<QString> FDict;      // Text: the distinct texts
    std::vector<QVariant> FMixed;    // Mixed: the driver's values
    const TSqlDialect* FDialect = nullptr;
};

// Rows of one order: the rows by position and the position of every row, with the rows
// of each key of a column in that order, made when first asked for.
struct TCacheOrder {
    std::vector<int> Rows;
    std::vector<int> Position;
    std::map<int, TCellIndex> Indexes;   // column -> key -> rows
};

// A filter ready to run over the rows of a table: the bound terms with the fields turned
// into columns, and the equalities of its top "and" chain, which an index answers.
struct TMemFilter {
    struct TTerm {
        TBoundTerm::TKind Kind = TBoundTerm::TKind::Constant;
        TFilterOp Op = TFilterOp::Eq;
        bool Result = false;
        int A = -1, B = -1;
        TCell Value;
    };
    std::vector<TTerm> Terms;
    int Root = -1;
    std::vector<std::pair<int, TCell>> Keys;   // column, value
};

// Builds the evaluation form; fieldColumn maps definition positions to columns.
TMemFilter PrepareFilter(const TBoundFilter& bound, const std::vector<int>& fieldColumn);

// The rows of a table as read at one moment (a snapshot): rows numbered in rowid order. A wide
// table may be read with only the columns its frequent users need (its first columns); the
// others are read together at the first use of any of them, through the table's connection,
// each value put to the row of its rowid. When the table lost or gained rows between the two
// readings, the reading is stale and its table is read whole at its next use.
class TCacheData {
public:
    std::vector<qint64> RowIds;

    int ColumnCount() const { return int(FColumns.size()); }
    // The definition's data fields, in its order.
    const TCacheColumn& Column(int c) const
    {
        if (FRest && !FHave[size_t(c)]) [[unlikely]]
            ReadRest();
        return FColumns[size_t(c)];
    }
    bool Stale() const { return FStale; }

    // Reads every row; raises with the database's text. first: the columns to read now, the
    // others left for later (all when empty; a SQLite file only).
    static std::shared_ptr<TCacheData> Load(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect,
                                            const std::vector<int>& first = {});
    static std::shared_ptr<TCacheData> Load(sqlite3* handle, const TTableDef& def, const TSqlDialect& dialect,
                                            const std::vector<int>& first = {});
    // The connection the columns left for later are read through (one read elsewhere has none).
    void SetRestSource(QSqlDatabase db);
    // Reads one row by its rowid; false when it is not there.
    static bool ReadRow(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect, qint64 rowId,
                        std::vector<QVariant>& raw);

    // Counts the changes made in place; the views of the rows are made again when it moves.
    quint64 Revision = 0;
    // One row changed or added through the engine: its values replace the stored ones, and the
    // orders and indexes the change can touch are made again when next asked for.
    void PutRow(qint64 rowId, const std::vector<QVariant>& raw, const TSqlDialect& dialect);
    // The table read again in place when only a few rows changed their values: those rows are
    // put as PutRow does. False, with nothing changed, when it cannot be so (rows added or
    // removed, many changed, a server); the table is then read whole.
    bool Refresh(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect);

    // Where the database's log of changed rows (RowLogTable) stood, read before the rows: the
    // rows logged after it are those to read again. Seq -1: the table has no log.
    struct TLogMark {
        qint64 Seq = -1;
        qint64 Schema = 0;   // the database's schema version: the log holds while it stays
    };
    TLogMark Log;
    static TLogMark ReadLogMark(QSqlDatabase db, const TTableDef& def);
    static TLogMark ReadLogMark(sqlite3* handle, const TTableDef& def);
    // Rows put while a transaction is open may be taken back unlogged: the log no longer tells.
    void ForgetLogInTransaction(QSqlDatabase db);

    int RowCount() const { return int(RowIds.size()); }
    // The memory the rows and their orders and indexes keep, roughly.
    size_t Bytes() const;
    int RowOf(qint64 rowId) const;       // -1 when absent
    // The rows in the order of the columns (ties by rowid); caseInsensitive sorts text
    // columns as a case-insensitive index does.
    const std::shared_ptr<TCacheOrder>& Order(const std::vector<int>& columns, bool caseInsensitive);
    // The rows of the order whose column holds the key (an empty field as its empty value).
    const std::vector<int>& IndexRows(TCacheOrder& order, int column, const TCell& key);
    // The first row by rowid whose column holds exactly this stored value (NULL finds none).
    int LookupRow(int column, const TCell& key);
    bool Matches(const TMemFilter& filter, int row) const;
    // The rows of the order the filter shows, in order.
    std::vector<int> Select(TCacheOrder& order, const TMemFilter& filter);

private:
    static std::shared_ptr<TCacheData> Empty(const TTableDef& def);   // the columns, no rows
    void ReadSqlite(sqlite3* handle, const QString& sql, const TTableDef& def, const std::vector<int>& columns, bool known);
    void Complete(const TSqlDialect& dialect);                          // after the last row
    void ReadRest() const;

    std::vector<TCacheColumn> FColumns;
    // While some columns are left for later: which are read, and where the others come from.
    struct TRest {
        QString Connection;   // by name: a copy of the connection would keep it from closing
        TTableDef Def;
        const TSqlDialect* Dialect = nullptr;
    };
    std::vector<bool> FHave;
    std::unique_ptr<TRest> FRest;
    bool Has(size_t c) const { return FHave.empty() || FHave[c]; }   // the column is read
    bool FStale = false;

    bool Eval(const TMemFilter& filter, int term, int row) const;
    // Refresh by the log alone; false, with nothing changed, when it cannot tell.
    bool RefreshFromLog(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect);

    std::vector<quint64> FRowHashes;     // the fingerprint of every row as read from SQLite
    std::vector<int> FRowOfDense;        // rowid -> row when the rowids are dense
    QHash<qint64, int> FRowOfSparse;
    std::map<std::pair<std::vector<int>, bool>, std::shared_ptr<TCacheOrder>> FOrders;
    std::map<int, TCellMap<int>> FLookups;
};

// Reads the tables of the connection's database at once, each through a connection of its own
// (the SQLite file opened again, or the server connected to again; alias names it in messages),
// on as many threads as the processor runs at once; each comes with its log mark. A table that
// cannot be read so comes back empty (its first use reads it, or reports why not), and so do
// all when the connection has a transaction open (the others would not see its changes), the
// database has no file or the processor runs one thread.
std::vector<std::shared_ptr<TCacheData>> LoadTogether(QSqlDatabase db, bool inTransaction, const QString& alias,
                                                      const std::vector<const TTableDef*>& defs,
                                                      const std::vector<std::vector<int>>& first, const TSqlDialect& dialect);

} // namespace vx
