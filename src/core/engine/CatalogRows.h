#pragma once
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/Error.h"
#include <memory>
#include <QHash>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

// The catalog rows the fittings resolution reads, and what reading them takes: filter texts,
// field look-ups kept per table layout, and filters shown for one scope on the shared tables.
// Used by the resolution's own files only.

namespace vx {

[[noreturn]] inline void Raise(const QString& message)
{
    throw EValtrixError(message);
}

inline bool DebugMode()
{
    return HasSetup() && Setup().DebugMode;
}

// ---------------------------------------------------------------------------------------------
// Filter texts: C formatting, "." decimals whatever the user's locale.

// The same filter texts built by appending: the resolution forms hundreds per sash. Numbers
// with decimals are formatted as C does and kept per value.
class TText {
public:
    TText() { Text.reserve(160); }
    TText& operator<<(QLatin1StringView s)
    {
        Text += s;
        return *this;
    }
    TText& operator<<(int n)
    {
        Text += QString::number(n);
        return *this;
    }
    // A value inside quotes: its own quotes doubled.
    TText& Quote(const QString& s)
    {
        if (s.contains(QLatin1Char('\''))) {
            QString t = s;
            t.replace(QLatin1Char('\''), QStringLiteral("''"));
            Text += t;
        } else {
            Text += s;
        }
        return *this;
    }
    // "%.<decimals>f"
    TText& Fixed(double v, int decimals)
    {
        static QHash<quint64, QString> memo[3];
        QHash<quint64, QString>& m = memo[decimals];
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        auto it = m.constFind(bits);
        if (it == m.constEnd()) {
            if (m.size() >= 4096)
                m.clear();
            it = m.insert(bits, QString::asprintf(decimals == 0 ? "%.0f" : decimals == 1 ? "%.1f" : "%.2f", v));
        }
        Text += *it;
        return *this;
    }
    QString Text;
};

// A long-lived table's fields by name, found once per layout of its fields.
template <size_t N>
class TFieldRefs {
public:
    explicit TFieldRefs(const char* const (&names)[N]) : Names(names) {}
    TField* const* Of(const TDataSet& set)
    {
        if (&set != Set || set.FieldsVersion() != Version) {
            for (size_t i = 0; i < N; ++i)
                Fields[i] = set.FieldByName(QLatin1String(Names[i]));
            Set = &set;
            Version = set.FieldsVersion();
        }
        return Fields;
    }

private:
    const char* const (&Names)[N];
    const TDataSet* Set = nullptr;
    quint64 Version = 0;
    TField* Fields[N] = {};
};

// Shows the filter set on a shared table for one scope and puts back what was there.
class TTableFilter {
public:
    TTableFilter(TTable& table, const QString& filter)
        : Table(table), OldFilter(table.Filter()), OldFiltered(table.Filtered())
    {
        try {
            Apply(filter);
        } catch (...) {
            Restore();
            throw;
        }
    }
    ~TTableFilter() { Restore(); }
    TTableFilter(const TTableFilter&) = delete;
    TTableFilter& operator=(const TTableFilter&) = delete;

    void Apply(const QString& filter)
    {
        Table.SetFilter(filter);
        Table.SetFiltered(true);
    }

private:
    void Restore() noexcept
    {
        try {
            if (OldFiltered) {
                Table.SetFilter(OldFilter);
                Table.SetFiltered(true);
            } else {
                Table.SetFiltered(false);
                Table.SetFilter(OldFilter);
            }
        } catch (...) {
            // The table stays as it is; nothing better can be done on the way out.
        }
    }

    TTable& Table;
    QString OldFilter;
    bool OldFiltered;
};

// ---------------------------------------------------------------------------------------------
// Checked quantity arithmetic.

inline bool MulOk(int32_t a, int32_t b, int32_t& r)
{
    return !__builtin_mul_overflow(a, b, &r);
}

inline bool AddOk(int32_t a, int32_t b, int32_t& r)
{
    return !__builtin_add_overflow(a, b, &r);
}

// Whether a row's stulp-type mask admits the position's stulp type.
inline bool StulpAdmits(int32_t mask, int32_t stulpType)
{
    if (mask == 0 || (mask & 1) != 0)
        return true;
    return stulpType >= 0 && stulpType < 31 && (uint32_t(mask) & (1u << stulpType)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Catalog rows.

struct TItemInfo {
    bool Found = false;
    QString Name;
    bool HasFalzLuft = false, HasFalzSize = false, HasFalzPos = false, HasDornMass = false;
    bool HasProfSys = false, HasColor = false, CheckWeight = false, CheckThickness = false;
    bool CheckProfWidth = false, CheckStulpType = false, CheckDirect = false, Virtual = false;
    int32_t CommonGrp = 0;
};

// The FrnItem row of an element; Found is false when there is none.
TItemInfo ReadItemInfo(const QString& id);

// The element's row as the caller read it already (known), else read now. Raises when the
// element is not in FrnItem.
TItemInfo ElementInfo(const QString& id, const TItemInfo* known);

// Reads the rows a table shows into records: each field by name into a member.
template <typename Row>
struct TFieldMap {
    const char* Name;
    int32_t Row::*Int = nullptr;
    double Row::*Real = nullptr;
    QString Row::*Text = nullptr;
};

template <typename Row, size_t N>
std::vector<Row> ReadRows(TTable& table, const TFieldMap<Row> (&map)[N])
{
    std::vector<Row> rows;
    // The maps are static: their fields are found once per table layout.
    static const TFieldMap<Row>* knownMap = nullptr;
    static const TDataSet* knownTable = nullptr;
    static quint64 knownVersion = 0;
    static TField* fields[N];
    if (knownMap != map || knownTable != &table || knownVersion != table.FieldsVersion()) {
        for (size_t i = 0; i < N; ++i)
            fields[i] = table.FieldByName(QLatin1String(map[i].Name));
        knownMap = map;
        knownTable = &table;
        knownVersion = table.FieldsVersion();
    }
    for (table.First(); !table.Eof(); table.Next()) {
        Row row;
        for (size_t i = 0; i < N; ++i) {
            if (map[i].Int)
                row.*(map[i].Int) = fields[i]->AsInteger();
            else if (map[i].Real)
                row.*(map[i].Real) = fields[i]->AsFloat();
            else
                row.*(map[i].Text) = fields[i]->AsString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

struct TSideRow {
    int32_t Side = 0, MinSize = 0, MaxSize = 0, MinRadius = 0, MaxRadius = 0;
    double MinAngle = 0, MaxAngle = 0;
    int32_t FullRadius = 0, HalfRadius = 0, EllipseRadius = 0;
    int32_t OpenMode = 0, RotSide = 0, Handled = 0, Banded = 0, Drived = 0;
};

// The side rules (FrnSide) of a complect.
std::shared_ptr<const std::vector<TSideRow>> ReadSideRows(const QString& complectId);

struct TSetRow {
    QString Item;
    int32_t PropKey = 0, Number = 0, Side1No = 0, Side2No = 0, AngleNo = 0;
    int32_t FFBMin = 0, FFBMax = 0, FFHMin = 0, FFHMax = 0;
    int32_t FFL1No = 0, FFL1Min = 0, FFL1Max = 0, FFL2No = 0, FFL2Min = 0, FFL2Max = 0;
    int32_t FFL21No = 0, FFL21Min = 0, FFL21Max = 0, FFL22No = 0, FFL22Min = 0, FFL22Max = 0;
    int32_t FFANo = 0;
    double FFAMin = 0, FFAMax = 0;
    int32_t FFR1No = 0, FFR1Min = 0, FFR1Max = 0, FFR1Type = 0, FFR2No = 0, FFR2Min = 0, FFR2Max = 0, FFR2Type = 0;
    int32_t Condition = 0, ScaleCondition = 0, ScaleStep = 0, ScaleStart = 0, ScaleNum = 0;
    QString ScaleScheme;
    int32_t ColorCondition = 0, DefineHandleHeight = 0, HandleSideNo = 0, StulpType = 0, Required = 0, UseLen = 0;
    QString LenFormula, Note, AlertIfNoArt;
    int32_t MinLen = 0;
    QString UseIfArt;
    int32_t ItemSideNo = 0;
};

// The set rows (FrnSet) of a component.
std::shared_ptr<const std::vector<TSetRow>> ReadSetRows(const QString& componentId);

struct TItoIRow {
    QString Item;
    int32_t PropKey = 0, Number = 0, StulpType = 0, ColorCondition = 0, Required = 0, ItemSideNo = 0;
    QString AlertIfNoArt, Note;
};

// The parts (FrnItoI) of a composite element; none (nullptr) when the element is not in
// FrnItoI.
std::shared_ptr<const std::vector<TItoIRow>> ReadCompositeRows(const QString& elementId);

// What the resolution reads of a complect (FrnComp).
struct TComplectFacts {
    bool Found = false;
    QString Name;
    int32_t TFlugelAvailable = 0, Direct = 0, ScrColor = 16777215, Image = 0;
};
TComplectFacts ComplectFacts(const QString& id);

} // namespace vx
