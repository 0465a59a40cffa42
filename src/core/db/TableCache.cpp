/*
 * Keeps a cached table's rows in memory, one TCacheColumn per data field, and answers orders,
 * filters and lookups from there. TCacheData::Load reads the rows through the raw SQLite handle
 * (ReadSqlite), or through QSqlQuery for other drivers, and appends each value to its column. A
 * column holds integer, real or text codes, falls back to QVariants once values no longer fit, and
 * Complete then calls Finish on it to pack the codes and choose how values are read. Refresh
 * brings the rows up to date from the row log or from per-row fingerprints, and PutRow applies
 * each changed row, drops the orders, indexes and lookups built on changed columns and raises
 * Revision. Order, IndexRows and Select serve sorted and filtered views, ReadRest reads columns
 * left out of a partial first read, and LoadTogether reads several tables at once on connections
 * of their own.
 */
#include "core/db/TableCache.h"
#include "core/db/SqlDialect.h"
#include "core/foundation/Error.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <sqlite3.h>
#include <system_error>
#include <thread>

namespace vx {

namespace {

const QString EmptyText = QStringLiteral("");   // a stored '' (not NULL)

// Date and DateTime count as text here too: their empty value becomes '' in KeyCell and Compare,
// and CompareOrderKey sorts them case-insensitively as strings.
bool IsTextLikeType(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::Date || t == TFieldType::DateTime;
}

// A number ranks below a Text key and above a Null key, so a number field compared with 'abc'
// gives -1 and with an empty key gives 1.
int CompareNumberWith(double v, const TCell& k)
{
    if (k.Class == TCell::TClass::Number)
        return v < k.Number ? -1 : (v > k.Number ? 1 : 0);
    return k.Class == TCell::TClass::Text ? -1 : 1;
}

// A text ranks above any key that is not text (numbers and Null).
int CompareTextWith(QStringView s, const TCell& k)
{
    if (k.Class == TCell::TClass::Text)
        return CompareCodePoints(s, k.Text);
    return 1;
}

// Turns a three-way result into the truth of a filter operator; an operator outside the switch
// yields false.
bool Holds(TFilterOp op, int cmp)
{
    switch (op) {
    case TFilterOp::Eq: return cmp == 0;
    case TFilterOp::Ne: return cmp != 0;
    case TFilterOp::Lt: return cmp < 0;
    case TFilterOp::Le: return cmp <= 0;
    case TFilterOp::Gt: return cmp > 0;
    case TFilterOp::Ge: return cmp >= 0;
    }
    return false;
}

// Up to this magnitude every integer is exact as a double, so such integers may move to a Real
// column; larger ones are kept as QVariants in a Mixed column so they keep their exact value.
constexpr double ExactIntegers = 9007199254740992.0;   // 2^53

// Empties a vector and gives its memory back (assigning {} keeps the capacity).
template <typename T>
void Release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

// The texts of one column while it is read: each distinct UTF-8 text gets its number once, so
// that a repeated text costs neither a conversion nor an allocation.
class TUtf8Interner {
public:
    // Open addressing with linear probing over Slots, keyed by the caller's hash h of the n bytes.
    // On a hit it returns the stored id without calling make; on a miss it copies the bytes, calls
    // make once and keeps what make returns as the id. Example: the first call sees 2 * 1 > 0
    // slots, so Grow makes 64 slots before probing.
    template <typename F>
    qint32 Intern(const char* p, int n, size_t h, F make)
    {
        // Growing before an insert keeps the table at most half full, so the probe loop below
        // always reaches a free slot and ends.
        if (2 * (Ids.size() + 1) > Slots.size())
            Grow();
        const size_t mask = Slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            // A slot holds an entry number into Hashes, Starts, Ends and Ids, or -1 when free.
            const qint32 e = Slots[i];
            if (e < 0) {
                Slots[i] = qint32(Ids.size());
                Hashes.push_back(h);
                Starts.push_back(Bytes.size());
                Bytes.append(p, size_t(n));
                Ends.push_back(Bytes.size());
                Ids.push_back(make());   // may spoil p: the bytes are copied already
                return Ids.back();
            }
            // The hash and length are checked before memcmp so that most non-matching entries cost
            // no byte comparison.
            if (Hashes[size_t(e)] == h && Ends[size_t(e)] - Starts[size_t(e)] == size_t(n)
                && std::memcmp(Bytes.data() + Starts[size_t(e)], p, size_t(n)) == 0)
                return Ids[size_t(e)];
        }
    }

private:
    // Doubles the slots (at least 64), keeping a power of two so that masking works, and places
    // each entry again by its stored hash; entry numbers and ids stay as they were.
    void Grow()
    {
        std::vector<qint32> slots(std::max<size_t>(64, Slots.size() * 2), -1);
        const size_t mask = slots.size() - 1;
        for (size_t e = 0; e < Ids.size(); ++e) {
            size_t i = Hashes[e] & mask;
            while (slots[i] >= 0)
                i = (i + 1) & mask;
            slots[i] = qint32(e);
        }
        Slots = std::move(slots);
    }

    std::vector<qint32> Slots;   // entry or -1; a power of two long
    // Per entry: the caller's hash and the byte range [Starts, Ends) of its text in Bytes.
    std::vector<size_t> Hashes, Starts, Ends;
    // Per entry: the id make returned, which is what Intern gives back on every later hit.
    std::vector<qint32> Ids;
    std::string Bytes;
};

// The SQLite connection under Qt's driver, for reading a table without a QVariant per value.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    // Returns nullptr when there is no driver or the driver's handle is not a SQLite connection;
    // callers then take the QSqlQuery path or give up.
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant v = driver->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the sqlite3 pointer itself, read out of its storage.
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

// =============================================================================================
// Cells

TCell TCell::OfNumber(double value)
{
    TCell c;
    c.Class = TClass::Number;
    c.Number = value == 0 ? 0.0 : value;   // -0 and 0 are one key
    return c;
}

TCell TCell::OfText(const QString& value)
{
    TCell c;
    c.Class = TClass::Text;
    // A null QString becomes the stored empty text, so null and '' are one text key.
    c.Text = value.isNull() ? EmptyText : value;
    return c;
}

// Null variants become Null cells, every integer, floating and Bool type becomes a Number (Bool as
// 1 or 0), and any other type becomes the Text of toString.
TCell TCell::FromVariant(const QVariant& v)
{
    if (v.isNull())
        return TCell();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return OfNumber(v.toDouble());
    case QMetaType::Bool:
        return OfNumber(v.toBool() ? 1 : 0);
    default:
        return OfText(v.toString());
    }
}

bool TCell::operator==(const TCell& other) const
{
    // Cells of different classes are never equal; otherwise Numbers compare with == and Texts by
    // their characters.
    if (Class != other.Class)
        return false;
    switch (Class) {
    case TClass::Null: return true;
    case TClass::Number: return Number == other.Number;
    case TClass::Text: return Text == other.Text;
    }
    return false;
}

// Hashes agree with operator==: every Null cell hashes to the seed, and because OfNumber turns -0
// into 0, equal numbers hash alike.
size_t qHash(const TCell& cell, size_t seed)
{
    using ::qHash;
    switch (cell.Class) {
    case TCell::TClass::Null: return seed;
    case TCell::TClass::Number: return qHash(cell.Number, seed) ^ 0x5bd1e995u;
    case TCell::TClass::Text: return qHash(cell.Text, seed);
    }
    return seed;
}

// Orders by Unicode code point rather than by UTF-16 unit, which differ only when a surrogate
// meets a unit from 0xE000 up. Example: U+FF21 against U+1F600 (lead unit 0xD83D): by raw units
// 0xD83D < 0xFF21, but the fix gives 0xF83D against 0xF721, so the supplementary character sorts
// last. When one text is a prefix of the other, the shorter comes first.
int CompareCodePoints(QStringView a, QStringView b)
{
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == q[i])
            continue;
        // Surrogates stand for code points above every other UTF-16 unit.
        auto fix = [](char16_t c) -> unsigned { return c >= 0xD800 ? (c >= 0xE000 ? c - 0x800u : c + 0x2000u) : c; };
        return fix(p[i]) < fix(q[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareCells(const TCell& a, const TCell& b)
{
    // Cells of different classes order by the numeric value of their TClass; within a class Null
    // equals Null, Numbers compare numerically and Texts by code point.
    if (a.Class != b.Class)
        return a.Class < b.Class ? -1 : 1;
    switch (a.Class) {
    case TCell::TClass::Null: return 0;
    case TCell::TClass::Number: return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
    case TCell::TClass::Text: return CompareCodePoints(a.Text, b.Text);
    }
    return 0;
}

// The comparison of a case-insensitive order (see Order). Text-like fields compare their strings
// without case, with an empty field as an empty string; for other types an empty field sorts first
// and values compare as doubles.
int CompareOrderKey(TFieldType type, const QVariant& a, const QVariant& b)
{
    if (IsTextLikeType(type)) {
        QString x = a.isNull() ? QString() : a.toString();
        QString y = b.isNull() ? QString() : b.toString();
        return x.compare(y, Qt::CaseInsensitive);
    }
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// =============================================================================================
// Columns

void TCodes::Set(size_t i, quint32 code)
{
    // Any packed form is widened to four bytes before a write, since the new code may not fit the
    // narrow width.
    if (FWidth != 4)
        Wide();
    FWide[i] = code;
}

void TCodes::Assign(size_t count, quint32 code)
{
    // Keeps at least the former wide capacity, so that refilling a column does not reallocate, and
    // frees the narrow arrays since the column is wide again.
    const size_t capacity = std::max(FWide.capacity(), count);
    Release(FHalves);
    Release(FBytes);
    FWidth = 4;
    FWide.clear();
    FWide.reserve(capacity);
    FWide.assign(count, code);
    FCount = count;
}

void TCodes::Reserve(size_t count)
{
    // A packed column reserves nothing: its wide array is built only when Wide converts it.
    if (FWidth == 4)
        FWide.reserve(count);
}

std::vector<quint32>& TCodes::Wide()
{
    // Widths 0, 1 and 2 are expanded code by code through Get, after which only FWide holds codes.
    if (FWidth != 4) {
        std::vector<quint32> wide(FCount);
        for (size_t i = 0; i < FCount; ++i)
            wide[i] = Get(i);
        FWide = std::move(wide);
        Release(FHalves);
        Release(FBytes);
        FWidth = 4;
    }
    return FWide;
}

// Picks the narrowest storage that holds every code: width 0 keeps a single FConstant when all
// codes are alike (an empty column too), width 1 when the largest code is at most 0xFF, width 2 up
// to 0xFFFF, otherwise the wide array is just trimmed. Example: codes {1, 2, 300} become two-byte
// halves.
void TCodes::Pack()
{
    std::vector<quint32>& wide = Wide();
    quint32 max = 0;
    bool alike = true;
    for (quint32 c : wide) {
        max = std::max(max, c);
        alike = alike && c == wide.front();
    }
    if (alike) {
        FConstant = wide.empty() ? 0 : wide.front();
        FWidth = 0;
    } else if (max <= 0xFF) {
        FBytes.assign(wide.begin(), wide.end());
        FWidth = 1;
    } else if (max <= 0xFFFF) {
        FHalves.assign(wide.begin(), wide.end());
        FWidth = 2;
    } else {
        FWide.shrink_to_fit();
        return;
    }
    Release(FWide);
}

size_t TCodes::Bytes() const
{
    // An estimate from capacities, not from sizes, since that memory stays allocated.
    return FWide.capacity() * 4 + FHalves.capacity() * 2 + FBytes.capacity();
}

bool TCacheColumn::IsNull(int row) const
{
    // In coded kinds code 0 is the empty value; a Mixed column holds QVariants instead.
    if (FKind == TKind::Mixed)
        return FMixed[size_t(row)].isNull();
    return FCodes.Get(size_t(row)) == 0;
}

TCell TCacheColumn::Cell(int row) const
{
    // Each kind marks an empty value its own way: NullInt for Int, NaN for Real, no text for Text,
    // a null variant for Mixed.
    switch (FKind) {
    case TKind::Int: {
        const qint32 v = IntAt(row);
        return v == NullInt ? TCell() : TCell::OfNumber(v);
    }
    case TKind::Real: {
        const double v = RealAt(row);
        return std::isnan(v) ? TCell() : TCell::OfNumber(v);
    }
    case TKind::Text: {
        const QString* s = TextAt(row);
        return s ? TCell::OfText(*s) : TCell();
    }
    case TKind::Mixed:
        return TCell::FromVariant(FMixed[size_t(row)]);
    }
    return TCell();
}

// The cell used for indexes and field-to-field comparisons: an empty field counts as '' in a
// text-like column and as 0 otherwise, as the filter rules require.
TCell TCacheColumn::KeyCell(int row) const
{
    TCell c = Cell(row);
    if (c.Class == TCell::TClass::Null)
        return TextLike ? TCell::OfText(EmptyText) : TCell::OfNumber(0);
    return c;
}

// The value as stored, in the forms Set and Append accept back: integers as qlonglong, reals as
// double, texts as QString.
QVariant TCacheColumn::Raw(int row) const
{
    if (IsNull(row))
        return QVariant();
    switch (FKind) {
    case TKind::Int: return QVariant(qlonglong(IntAt(row)));
    case TKind::Real: return QVariant(RealAt(row));
    case TKind::Text: return QVariant(*TextAt(row));
    case TKind::Mixed: return FMixed[size_t(row)];
    }
    return QVariant();
}

QVariant TCacheColumn::Value(int row) const
{
    // An empty stored value always reads as an empty field.
    switch (FRead) {
    case TRead::AsInt: {
        const qint32 v = IntAt(row);
        return v == NullInt ? QVariant() : QVariant(int(v));
    }
    case TRead::AsBool: {
        const qint32 v = IntAt(row);
        return v == NullInt ? QVariant() : QVariant(v != 0);
    }
    case TRead::IntAsReal: {
        const qint32 v = IntAt(row);
        return v == NullInt ? QVariant() : QVariant(double(v));
    }
    case TRead::AsReal: {
        const double v = RealAt(row);
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    case TRead::RealCanon: {
        const quint32 c = FCodes.Get(size_t(row));
        if (c == 0)
            return QVariant();
        // FCanon exists only when some stored decimal reads otherwise than stored; then it holds
        // the value as read for every code.
        const double v = FCanon.empty() ? FNumbers[c - 1] : FCanon[c - 1];
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    case TRead::AsText: {
        const QString* s = TextAt(row);
        // An empty text reads as an empty field, like a NULL.
        return !s || s->isEmpty() ? QVariant() : QVariant(*s);
    }
    case TRead::Convert:
        break;
    }
    if (IsNull(row))
        return QVariant();
    return FDialect->FromStorage(Type, Size, Raw(row));
}

// Three-way comparison of the row's value with a filter key; an empty value compares as '' in a
// text-like column and as 0 otherwise. Example: an empty text field against the key 'a' gives -1.
int TCacheColumn::Compare(int row, const TCell& k) const
{
    switch (FKind) {
    case TKind::Int: {
        const qint32 v = IntAt(row);
        if (v != NullInt)
            return CompareNumberWith(v, k);
        break;
    }
    case TKind::Real: {
        const double v = RealAt(row);
        if (!std::isnan(v))
            return CompareNumberWith(v, k);
        break;
    }
    case TKind::Text: {
        if (const QString* s = TextAt(row))
            return CompareTextWith(*s, k);
        break;
    }
    case TKind::Mixed: {
        const TCell c = TCell::FromVariant(FMixed[size_t(row)]);
        if (c.Class != TCell::TClass::Null)
            return CompareCells(c, k);
        break;
    }
    }
    return TextLike ? CompareTextWith(QStringView(), k) : CompareNumberWith(0, k);
}

bool TCacheColumn::Equals(int row, const TCell& k) const
{
    // Fast paths for text against text and integer against number that build no cells; every other
    // pairing goes through Compare.
    if (FKind == TKind::Text && k.Class == TCell::TClass::Text) {
        if (const QString* s = TextAt(row))
            return s->size() == k.Text.size() && *s == k.Text;
        // An empty text field equals only the key '' and only when the column is text-like.
        return TextLike && k.Text.isEmpty();
    }
    if (FKind == TKind::Int && k.Class == TCell::TClass::Number) {
        const qint32 v = IntAt(row);
        // An empty integer field equals 0 only when the column is not text-like.
        return v != NullInt ? double(v) == k.Number : (!TextLike && k.Number == 0);
    }
    return Compare(row, k) == 0;
}

// Every call adds a new entry, with no check for an equal text; callers keep their own maps to
// reuse ids. A row stores the id plus 1 because code 0 means empty.
qint32 TCacheColumn::AddText(const QString& text)
{
    FDict.push_back(text.isEmpty() ? EmptyText : text);
    return qint32(FDict.size() - 1);
}

// Gives the 1-based code of a double in FNumbers, matched by bit pattern. A finished Real column
// (Finish has cleared FNumberCodes) is searched linearly, so that a single changed row does not
// rebuild the whole hash; otherwise the hash is rebuilt from FNumbers when empty and then used,
// and a new value is appended with the next code.
quint32 TCacheColumn::NumberCode(double value)
{
    if (FNumberCodes.isEmpty() && FKind == TKind::Real && FValues > 0 && FRead != TRead::Convert) {
        // A changed row of a finished column: no index of the values is kept for it.
        const quint64 bits = std::bit_cast<quint64>(value);
        for (size_t i = 0; i < FNumbers.size(); ++i)
            if (std::bit_cast<quint64>(FNumbers[i]) == bits)
                return quint32(i + 1);
        FNumbers.push_back(value);
        return quint32(FNumbers.size());
    }
    if (FNumberCodes.isEmpty())
        for (size_t i = 0; i < FNumbers.size(); ++i)
            FNumberCodes.insert(std::bit_cast<quint64>(FNumbers[i]), quint32(i + 1));
    const quint64 bits = std::bit_cast<quint64>(value);
    auto it = FNumberCodes.constFind(bits);
    if (it != FNumberCodes.constEnd())
        return *it;
    FNumbers.push_back(value);
    return *FNumberCodes.insert(bits, quint32(FNumbers.size()));
}

// Back to the form that takes any value: integer codes from the wide base.
void TCacheColumn::Unpack()
{
    // Integer codes are the value minus FBase, and Finish raises FBase so that the smallest code
    // is 1. Adding back the difference restores codes relative to WideBase, where every qint32
    // value has a code. Example: Finish set FBase to WideBase + 99, so each non-empty code grows
    // by 99.
    std::vector<quint32>& codes = FCodes.Wide();
    if (FKind == TKind::Int && FBase != WideBase) {
        const quint32 shift = FBase - WideBase;
        for (quint32& c : codes)
            if (c != 0)
                c += shift;
        FBase = WideBase;
    }
}

// Changes one row in place, keeping the column's kind when it can: an in-range integer into Int,
// an integer within 2^53 into Real (an Int column is converted first), a non-NaN double into Real,
// a string into Text. Anything else turns the whole column into Mixed.
void TCacheColumn::Set(int row, const QVariant& raw)
{
    const size_t i = size_t(row);
    if (FKind == TKind::Mixed) {
        FMixed[i] = raw;
        return;
    }
    Unpack();
    if (raw.isNull()) {
        FCodes.Set(i, 0);
        return;
    }
    const int id = raw.metaType().id();
    const bool integer = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt
                      || id == QMetaType::Short || id == QMetaType::UShort;
    if (integer) {
        const qint64 n = raw.toLongLong();
        // NullInt marks the empty value, so only integers above it and within qint32 get an Int
        // code.
        if (FKind == TKind::Int && n > NullInt && n <= std::numeric_limits<qint32>::max()) {
            FCodes.Set(i, quint32(qint32(n)) - FBase);
            return;
        }
        if (FKind == TKind::Int && std::fabs(double(n)) <= ExactIntegers)
            ToReal();
        if (FKind == TKind::Real && std::fabs(double(n)) <= ExactIntegers) {
            FCodes.Set(i, NumberCode(double(n) == 0 ? 0.0 : double(n)));
            return;
        }
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        if (FKind == TKind::Int)
            ToReal();
        if (FKind == TKind::Real && !std::isnan(raw.toDouble())) {
            FCodes.Set(i, NumberCode(raw.toDouble()));
            return;
        }
    } else if (id == QMetaType::QString && FKind == TKind::Text) {
        const QString text = raw.toString();
        const QString* old = TextAt(row);
        // An unchanged text keeps its code, since AddText would add a second copy to FDict.
        if (old && *old == (text.isEmpty() ? EmptyText : text))
            return;
        FCodes.Set(i, quint32(AddText(text)) + 1);
        return;
    }
    // Reached, for example, by a QByteArray, a NaN or an integer beyond 2^53; every row is then
    // kept as a QVariant.
    ToMixed();
    FMixed[i] = raw;
}

void TCacheColumn::Reserve(int rows)
{
    FCodes.Reserve(size_t(rows));
}

int TCacheColumn::Count() const
{
    return FKind == TKind::Mixed ? int(FMixed.size()) : int(FCodes.Size());
}

// Each non-empty code plus FBase gives back the integer, which becomes the code of that number
// among the reals.
void TCacheColumn::ToReal()
{
    Unpack();
    std::vector<quint32>& codes = FCodes.Wide();
    for (quint32& c : codes)
        if (c != 0)
            c = NumberCode(double(qint32(c + FBase)));
    FKind = TKind::Real;
}

void TCacheColumn::ToMixed()
{
    // Every row is turned into its stored QVariant before the codes and number tables are dropped,
    // so no value is lost in the switch.
    const int n = Count();
    std::vector<QVariant> mixed;
    mixed.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        mixed.push_back(Raw(i));
    FMixed = std::move(mixed);
    FCodes = TCodes();
    Release(FNumbers);
    Release(FCanon);
    FCanonChecked = 0;
    FNumberCodes.clear();
    FKind = TKind::Mixed;
}

// Only empty values so far: the first value decides the kind.
void TCacheColumn::Restart(TKind kind, int count)
{
    // The count rows so far hold no value, so they are rebuilt as empties of the new kind: code 0,
    // or null variants for Mixed.
    FKind = kind;
    FBase = WideBase;
    Release(FMixed);
    if (kind == TKind::Mixed) {
        FCodes = TCodes();
        FMixed.assign(size_t(count), QVariant());
    } else {
        FCodes.Assign(size_t(count), 0);
    }
}

// FValues counts non-empty values; the first one restarts the column in the Int kind. Example:
// three empty rows, then 5: Restart(Int, 3) gives three zero codes and 5 is pushed after them.
void TCacheColumn::AppendOtherInt(qint64 n)
{
    if (++FValues == 1 && FKind != TKind::Int)
        Restart(TKind::Int, Count());
    if (FKind == TKind::Int) {
        if (n > NullInt && n <= std::numeric_limits<qint32>::max()) {
            // After Finish the base is raised, so a value below the old minimum would wrap to code
            // 0 (empty) or worse; going back to the wide base first keeps every qint32 value
            // codable.
            if (FBase != WideBase)
                Unpack();
            FCodes.Push(quint32(qint32(n)) - FBase);
            return;
        }
        // An integer outside qint32 but within 2^53 moves the column to Real; a larger one moves
        // it to Mixed.
        if (std::fabs(double(n)) <= ExactIntegers)
            ToReal();
        else
            ToMixed();
    }
    if (FKind == TKind::Real && std::fabs(double(n)) <= ExactIntegers) {
        FCodes.Push(NumberCode(double(n) == 0 ? 0.0 : double(n)));
        return;
    }
    if (FKind != TKind::Mixed)
        ToMixed();
    FMixed.push_back(QVariant(qlonglong(n)));
}

void TCacheColumn::AppendReal(double d)
{
    // A first value that is a double makes a Real column; later doubles turn an Int column into
    // Real, and NaN turns the column into Mixed.
    if (++FValues == 1 && FKind != TKind::Real)
        Restart(TKind::Real, Count());
    if (FKind == TKind::Int)
        ToReal();
    if (FKind == TKind::Real && !std::isnan(d)) {
        FCodes.Push(NumberCode(d));
        return;
    }
    if (FKind != TKind::Mixed)
        ToMixed();
    FMixed.push_back(QVariant(d));
}

void TCacheColumn::AppendOtherTextId(qint32 id)
{
    // The id is an FDict index from AddText, stored as id plus 1.
    if (++FValues == 1 && FKind != TKind::Text)
        Restart(TKind::Text, Count());
    if (FKind == TKind::Text) {
        FCodes.Push(quint32(id) + 1);
        return;
    }
    if (FKind != TKind::Mixed)
        ToMixed();
    // A Mixed column keeps the text itself.
    FMixed.push_back(QVariant(FDict[size_t(id)]));
}

// The QVariant path, used for rows read through Qt's driver, for blobs of the SQLite path and by
// PutRow; texts is a per-column map so that equal strings share one FDict entry.
void TCacheColumn::Append(const QVariant& raw, QHash<QString, qint32>& texts)
{
    if (raw.isNull()) {
        AppendNull();
        return;
    }
    const int id = raw.metaType().id();
    const bool integer = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt
                      || id == QMetaType::Short || id == QMetaType::UShort;
    if (integer) {
        AppendInt(raw.toLongLong());
        return;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        AppendReal(raw.toDouble());
        return;
    }
    if (id == QMetaType::QString) {
        // Codes and colours repeat across rows: one copy of each text.
        const QString s = raw.toString();
        auto it = texts.constFind(s);
        if (it == texts.constEnd())
            it = texts.insert(s, AddText(s));
        AppendTextId(*it);
        return;
    }
    // Any other type (a QByteArray, say) makes the column Mixed, or starts it so when it is the
    // first value.
    if (++FValues == 1 && FKind != TKind::Mixed)
        Restart(TKind::Mixed, Count());
    if (FKind != TKind::Mixed)
        ToMixed();
    FMixed.push_back(raw);
}

// Gives each row a number that grows with its value, equal values sharing one and 0 for empty;
// false for a Mixed column. Int codes already grow with their values. Real and Text values are
// sorted and ranked densely. Example: FDict {"b", "a", "b"} (Set may add an equal text again)
// sorts to a, b, b and gets ranks 1, 2, 2.
bool TCacheColumn::Ranks(std::vector<quint32>& ranks) const
{
    const size_t n = FCodes.Size();
    ranks.resize(n);
    if (FKind == TKind::Int) {
        // The codes grow with the values; NULL is 0.
        for (size_t i = 0; i < n; ++i)
            ranks[i] = FCodes.Get(i);
        return true;
    }
    if (FKind == TKind::Mixed) {
        ranks.clear();
        return false;
    }
    const size_t values = FKind == TKind::Real ? FNumbers.size() : FDict.size();
    std::vector<quint32> byValue(values);
    for (size_t k = 0; k < values; ++k)
        byValue[k] = quint32(k);
    auto less = [&](quint32 a, quint32 b) {
        if (FKind == TKind::Real)
            return FNumbers[a] < FNumbers[b];
        return CompareCodePoints(FDict[a], FDict[b]) < 0;
    };
    std::sort(byValue.begin(), byValue.end(), less);
    // Indexed by code, so slot 0, the empty code, keeps rank 0 below every value.
    std::vector<quint32> rankOf(values + 1, 0);
    quint32 rank = 0;
    for (size_t k = 0; k < values; ++k) {
        // A new rank starts only when a value is strictly greater than the one before, so equal
        // values share a rank.
        if (k == 0 || less(byValue[k - 1], byValue[k]))
            ++rank;
        rankOf[byValue[k] + 1] = rank;
    }
    for (size_t i = 0; i < n; ++i)
        ranks[i] = rankOf[FCodes.Get(i)];
    return true;
}

size_t TCacheColumn::Bytes() const
{
    // An estimate: capacities plus fixed per-entry overheads for the hash and the strings.
    size_t n = FCodes.Bytes() + FNumbers.capacity() * sizeof(double) + FCanon.capacity() * sizeof(double)
             + FMixed.capacity() * sizeof(QVariant) + FDict.capacity() * sizeof(QString) + size_t(FNumberCodes.capacity()) * 24;
    for (const QString& s : FDict)
        n += size_t(s.capacity()) * 2 + 32;
    return n;
}

// Run after a read and after every change of the column: it clears the number hash, rebases Int
// codes, chooses FRead and packs the codes.
void TCacheColumn::Finish(const TSqlDialect& dialect)
{
    FDialect = &dialect;
    TextLike = IsTextLikeType(Type);
    FRead = TRead::Convert;
    FNumberCodes.clear();
    FNumberCodes.squeeze();
    switch (FKind) {
    case TKind::Int: {
        // The smallest code becomes 1, so that the codes take as few bytes as they can.
        Unpack();
        // Rebasing example: values 100, 105 and empty give codes 100 - FBase, 105 - FBase and 0;
        // low is 100 - FBase, the codes become 1, 6 and 0, and FBase becomes 99, so value = code +
        // 99 again.
        std::vector<quint32>& codes = FCodes.Wide();
        quint32 low = 0;
        qint32 min = 0, max = 0;
        for (quint32 c : codes)
            if (c != 0 && (low == 0 || c < low))
                low = c;
        for (quint32 c : codes)
            if (c != 0)
                max = std::max(max, qint32(c + FBase));
        // low stays 0 when every row is empty; then nothing is rebased.
        if (low != 0) {
            min = qint32(low + FBase);
            for (quint32& c : codes)
                if (c != 0)
                    c -= low - 1;
            FBase += low - 1;
        }
        switch (Type) {
        // A SmallInt reads straight as int only when its values fit 16 bits (or there are none);
        // otherwise each value goes through FromStorage.
        case TFieldType::SmallInt:
            if (low == 0 || (min >= -32768 && max <= 32767))
                FRead = TRead::AsInt;
            break;
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            FRead = TRead::AsInt;
            break;
        case TFieldType::Boolean:
            FRead = TRead::AsBool;
            break;
        // Decimal, Money and Float fields stored as integers read as doubles.
        case TFieldType::Decimal:
        case TFieldType::Money:
        case TFieldType::Float:
            FRead = TRead::IntAsReal;
            break;
        default:
            break;
        }
        break;
    }
    case TKind::Real:
        if (Type == TFieldType::Float) {
            FRead = TRead::AsReal;
        } else if (Type == TFieldType::Decimal || Type == TFieldType::Money) {
            // Rounded to the field as the engine reads it, once per distinct value (the values
            // added since the last time); kept apart only when some value reads otherwise than
            // it is stored.
            for (size_t k = FCanonChecked; k < FNumbers.size(); ++k) {
                const double v = FNumbers[k];
                const double r = dialect.FromStorage(Type, Size, QVariant(v)).toDouble();
                // The first value that reads differently starts FCanon with copies of all earlier
                // values, which read as stored.
                if (FCanon.empty() && std::bit_cast<quint64>(r) != std::bit_cast<quint64>(v))
                    FCanon.assign(FNumbers.begin(), FNumbers.begin() + qsizetype(k));
                if (!FCanon.empty())
                    FCanon.push_back(r);
            }
            // Later calls check only the values added since, because FNumbers only grows until
            // ToMixed resets both.
            FCanonChecked = FNumbers.size();
            FRead = TRead::RealCanon;
        }
        break;
    case TKind::Text:
        if (Type == TFieldType::String) {
            // Texts read directly only when each fits the field's Size (any length when Size is
            // not positive); otherwise every value goes through FromStorage.
            bool fits = true;
            for (const QString& s : FDict)
                fits = fits && (Size <= 0 || s.size() <= Size);
            if (fits)
                FRead = TRead::AsText;
        }
        break;
    case TKind::Mixed:
        break;
    }
    if (FKind != TKind::Mixed)
        FCodes.Pack();
}

// =============================================================================================
// Filters

TMemFilter PrepareFilter(const TBoundFilter& bound, const std::vector<int>& fieldColumn)
{
    // Copies the bound filter's term tree, turning field numbers into cache column numbers through
    // fieldColumn and constants into cells. Terms keep their indexes, so Root, A and B still point
    // into Terms.
    TMemFilter f;
    f.Root = bound.Root;
    f.Terms.reserve(bound.Terms.size());
    for (const TBoundTerm& b : bound.Terms) {
        TMemFilter::TTerm t;
        t.Kind = b.Kind;
        t.Op = b.Op;
        t.Result = b.Result;
        t.A = b.A;
        t.B = b.B;
        if (b.Kind == TBoundTerm::TKind::FieldValue || b.Kind == TBoundTerm::TKind::FieldField)
            t.A = fieldColumn[size_t(b.A)];
        if (b.Kind == TBoundTerm::TKind::FieldField)
            t.B = fieldColumn[size_t(b.B)];
        if (b.Kind == TBoundTerm::TKind::FieldValue)
            t.Value = TCell::FromVariant(b.Value);
        f.Terms.push_back(std::move(t));
    }
    // Equalities every shown row must satisfy: the comparisons of the top "and" chain.
    std::vector<int> pending;
    // A depth-first walk that descends only through And terms, so chain gets the leaves of the
    // top-level and-chain. Example: a = 1 and (b = 'x' and c > 2) gives a = 1, b = 'x' and c > 2;
    // an Or is a leaf and is not entered.
    if (f.Root >= 0)
        pending.push_back(f.Root);
    std::vector<int> chain;
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const TMemFilter::TTerm& t = f.Terms[size_t(i)];
        if (t.Kind == TBoundTerm::TKind::And) {
            // B is pushed before A so that A pops first and the chain keeps the filter's
            // left-to-right order.
            pending.push_back(t.B);
            pending.push_back(t.A);
        } else {
            chain.push_back(i);
        }
    }
    for (int i : chain) {
        const TMemFilter::TTerm& t = f.Terms[size_t(i)];
        // Only field = constant terms become Keys; Select looks them up in indexes to narrow the
        // rows it evaluates.
        if (t.Kind == TBoundTerm::TKind::FieldValue && t.Op == TFilterOp::Eq)
            f.Keys.emplace_back(t.A, t.Value);
    }
    return f;
}

// =============================================================================================
// Rows

namespace {

// Statements of the C interface, finalized however the reading ends.
struct TStatement {
    sqlite3_stmt* Stmt = nullptr;
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no check here.
    ~TStatement() { sqlite3_finalize(Stmt); }
};

// The message Qt's driver would give, its code kept as for every failed statement.
[[noreturn]] void FailRead(const TTableDef& def, sqlite3* handle)
{
    // The SQLite message and its error code go into a QSqlError as a failed statement would carry
    // them, then SqlErrorText formats it into the error raised with the table's file name.
    const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                          QString::number(sqlite3_errcode(handle)));
    throw EValtrixError(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(error)));
}

// The fingerprint of a row: its values as stored, so that a later reading finds the rows that
// changed without comparing every value.
// Each step is a bijection of the fingerprint so far, so that a change of a single value always
// changes it; texts and blobs enter by their hash.
constexpr quint64 RowSeed = 0x84222325CBF29CE4ull;
inline quint64 MixCell(quint64 row, quint64 tag, quint64 payload)
{
    // Mixes the type tag and the payload into the running fingerprint, then rotates the product
    // left by 27 bits.
    const quint64 z = (row ^ (payload + tag * 0xD6E8FEB86659FD93ull)) * 0x9E3779B97F4A7C15ull;
    return (z << 27) | (z >> 37);
}

// The connection's lock, held while a statement's rows are read: the values are then taken
// from the row as it stands, without a lock per call.
struct TLocked {
    sqlite3_mutex* Mutex;
    // sqlite3_db_mutex gives null for a connection opened without a mutex, and entering or leaving
    // a null mutex does nothing, so this costs nothing on the reader connections of LoadTogether.
    explicit TLocked(sqlite3* handle) : Mutex(sqlite3_db_mutex(handle)) { sqlite3_mutex_enter(Mutex); }
    ~TLocked() { sqlite3_mutex_leave(Mutex); }
    TLocked(const TLocked&) = delete;
    TLocked& operator=(const TLocked&) = delete;
};

// One value of the statement's row for the fingerprint.
quint64 MixValue(quint64 row, sqlite3_value* v, int type)
{
    // Tags: 0 empty, 1 integer, 2 double by its bits, 3 text by the hash of its UTF-8 bytes, 4
    // blob by the hash of its bytes. ReadSqlite and MixVariant must give the same results for the
    // same values.
    switch (type) {
    case SQLITE_INTEGER:
        return MixCell(row, 1, quint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return MixCell(row, 2, std::bit_cast<quint64>(sqlite3_value_double(v)));
    case SQLITE_NULL:
        return MixCell(row, 0, 0);
    case SQLITE_BLOB:
        return MixCell(row, 4, qHashBits(sqlite3_value_blob(v), size_t(sqlite3_value_bytes(v)), 0));
    default: {
        const unsigned char* p = sqlite3_value_text(v);
        return MixCell(row, 3, qHashBits(p, size_t(sqlite3_value_bytes(v)), 0));
    }
    }
}

// The same fingerprint of a value as Qt's driver gives it.
quint64 MixVariant(quint64 row, const QVariant& v)
{
    // Gives the fingerprint MixValue gives for the same value read from SQLite, so that rows put
    // by PutRow compare equal in Refresh's scan; a string is encoded to UTF-8 again to hash the
    // bytes SQLite holds.
    if (v.isNull())
        return MixCell(row, 0, 0);
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return MixCell(row, 1, quint64(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return MixCell(row, 2, std::bit_cast<quint64>(v.toDouble()));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return MixCell(row, 4, qHashBits(b.constData(), size_t(b.size()), 0));
    }
    case QMetaType::QString: {
        const QByteArray b = v.toString().toUtf8();
        return MixCell(row, 3, qHashBits(b.constData(), size_t(b.size()), 0));
    }
    default:
        return MixCell(row, 5, 0);   // never read from SQLite: such a row is always read again
    }
}

// A value of the statement's row as Qt's driver gives it.
QVariant ValueVariant(sqlite3_value* v)
{
    // Integers as qlonglong, reals as double, blobs as QByteArray, texts converted to UTF-16.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_value_blob(v));
        return QVariant(QByteArray(p, sqlite3_value_bytes(v)));
    }
    default: {
        const void* wide = sqlite3_value_text16(v);
        // sqlite3_value_bytes16 counts bytes, so halving gives UTF-16 units.
        return QVariant(QString(static_cast<const QChar*>(wide), sqlite3_value_bytes16(v) / 2));
    }
    }
}

bool Prepare(sqlite3* handle, const QString& sql, TStatement& st)
{
    const QByteArray text = sql.toUtf8();
    // The SQL is passed as UTF-8 with its length; on failure false is returned and st may hold no
    // statement.
    return sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st.Stmt, nullptr) == SQLITE_OK;
}

// The n columns of the row the statement (... WHERE rowid = ?) finds, appended to values;
// false when the row is not there.
bool ReadRowById(const TStatement& st, qint64 rowId, int n, std::vector<std::vector<QVariant>>& values)
{
    // Resetting before binding lets one prepared statement serve row after row.
    sqlite3_reset(st.Stmt);
    sqlite3_bind_int64(st.Stmt, 1, rowId);
    // A missing row and a failed step both give false.
    if (sqlite3_step(st.Stmt) != SQLITE_ROW)
        return false;
    std::vector<QVariant> raw(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        raw[size_t(c)] = ValueVariant(sqlite3_column_value(st.Stmt, c));
    values.push_back(std::move(raw));
    return true;
}

// The rows by rowid with the data fields of the columns given (every one when none are).
QString SelectSql(const TTableDef& def, const TSqlDialect& dialect, const std::vector<int>& only = {})
{
    // only names data columns by their number among the data fields, the numbering of FColumns.
    // Example: fields Id, a calculated field and Name with only {1} select the rowid and Name.
    QStringList columns;
    int column = 0;
    for (const TFieldDef& f : def.Fields) {
        if (f.Kind != TFieldKind::Data)
            continue;
        if (only.empty() || std::find(only.begin(), only.end(), column) != only.end())
            columns.append(QuoteIdent(f.Name));
        // Only data fields count, so the numbers match FColumns.
        ++column;
    }
    // Rows come in rowid order; RowIds, the rowid-to-row map and ReadSqlite's matching of known
    // rows all rely on it.
    return QStringLiteral("SELECT %1%2 FROM %3 ORDER BY %1")
        .arg(dialect.RowId(), columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QLatin1String(", ")),
             QuoteIdent(def.SqlName()));
}

} // namespace

namespace {

// A comparison of a table's rows with their fingerprints, made inside SQLite by a function of
// the connection: the rows pass through it in rowid order, and only those that changed come out.
struct TFingerprintScan {
    // RowIds and Hashes point at the cache's rows; Next is the row the next call expects and Most
    // the limit on changed rows.
    const std::vector<qint64>* RowIds = nullptr;
    const std::vector<quint64>* Hashes = nullptr;
    size_t Next = 0;
    size_t Most = 0;
    std::vector<std::pair<size_t, quint64>> Changed;   // row, its fingerprint now
};
// The SQL function is registered without user data, so the scan is found through this pointer, set
// only around Refresh's step loop; being per thread, scans on other threads do not meet.
thread_local TFingerprintScan* CurrentScan = nullptr;
const char* const ScanFunction = "vx_row_changed";

// Called by the scan statement for each table row with its rowid and then the data columns. It
// returns 0 for a row whose fingerprint matches and 1 otherwise, so only changed rows pass the
// WHERE; an error result stops the statement, and Refresh then returns false.
void RowChanged(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    TFingerprintScan* scan = CurrentScan;
    // Next advances on every call, so after the statement it must equal the number of known rows,
    // or rows were removed at the end.
    const size_t i = scan ? scan->Next++ : 0;
    // Rows added, removed or out of order, or too many changed: the table is read whole.
    if (!scan || argc < 1 || i >= scan->RowIds->size() || (*scan->RowIds)[i] != sqlite3_value_int64(argv[0])) {
        sqlite3_result_error(context, "rows moved", -1);
        return;
    }
    quint64 hash = RowSeed;
    for (int c = 1; c < argc; ++c)
        hash = MixValue(hash, argv[c], sqlite3_value_type(argv[c]));
    if (hash == (*scan->Hashes)[i]) {
        sqlite3_result_int(context, 0);
        return;
    }
    // Most changed rows are accepted; one more stops the scan.
    if (scan->Changed.size() >= scan->Most) {
        sqlite3_result_error(context, "many rows changed", -1);
        return;
    }
    scan->Changed.emplace_back(i, hash);
    sqlite3_result_int(context, 1);
}

// The first prepare on a connection fails because the function is unknown there; it is then
// registered, accepting any number of arguments (-1), and the prepare is tried again.
bool PrepareScan(sqlite3* handle, const QString& sql, TStatement& st)
{
    if (Prepare(handle, sql, st))
        return true;
    sqlite3_finalize(st.Stmt);
    st.Stmt = nullptr;
    // The function is the connection's from its first use on.
    if (sqlite3_create_function_v2(handle, ScanFunction, -1, SQLITE_UTF8, nullptr, RowChanged, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return Prepare(handle, sql, st);
}

} // namespace

TCacheData::TLogMark TCacheData::ReadLogMark(QSqlDatabase db, const TTableDef& def)
{
    return ReadLogMark(SqliteHandle(db), def);
}

// Returns the mark left as constructed when there is no handle, a transaction is open, the
// statement cannot be prepared or step fails, or fewer than all three triggers named by
// RowLogTriggers are in the schema. Otherwise Seq is the log's highest sequence (0 when empty) and
// Schema the schema version.
TCacheData::TLogMark TCacheData::ReadLogMark(sqlite3* handle, const TTableDef& def)
{
    TLogMark mark;
    // Entries of a transaction still open may be taken back, and their numbers given again.
    if (!handle || !sqlite3_get_autocommit(handle))
        return mark;
    const QStringList triggers = RowLogTriggers(def.SqlName());
    TStatement st;
    // One statement, so that the triggers, the log and the schema are seen at one moment.
    if (!Prepare(handle,
                 QStringLiteral("SELECT (SELECT count(*) FROM main.sqlite_master WHERE type = 'trigger' AND lower(name) IN (?1, ?2, ?3)), "
                                "(SELECT ifnull(max(seq), 0) FROM main.%1), (SELECT schema_version FROM main.pragma_schema_version)")
                     .arg(RowLogTable),
                 st))
        return mark;
    QList<QByteArray> names;
    for (const QString& t : triggers)
        names.append(t.toLower().toUtf8());
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(st.Stmt, i + 1, names[i].constData(), int(names[i].size()), SQLITE_STATIC);
    if (sqlite3_step(st.Stmt) != SQLITE_ROW || sqlite3_column_int(st.Stmt, 0) != 3)
        return mark;
    mark.Seq = sqlite3_column_int64(st.Stmt, 1);
    mark.Schema = sqlite3_column_int64(st.Stmt, 2);
    return mark;
}

// Brings the rows up to date from the log entries after Log.Seq; false sends the caller to another
// way. It gives up on a missing mark, a failed statement, more than Most changed rows, a row given
// another rowid, a changed schema, a gap after the mark, or a row added or removed.
bool TCacheData::RefreshFromLog(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect)
{
    sqlite3* handle = SqliteHandle(db);
    if (!handle || Log.Seq < 0)
        return false;
    // The entries after the mark that are this table's, the first one after it whatever its
    // table (its absence shows the log pruned past the mark), and where the log stands now.
    TStatement st;
    if (!Prepare(handle,
                 QStringLiteral("SELECT 0, seq, rid, tbl = ?2, moved FROM main.%1 WHERE seq > ?1 AND (tbl = ?2 OR seq = ?1 + 1) "
                                "UNION ALL SELECT 1, (SELECT ifnull(max(seq), 0) FROM main.%1), "
                                "(SELECT schema_version FROM main.pragma_schema_version), 0, NULL")
                     .arg(RowLogTable),
                 st))
        return false;
    const QByteArray name = RowLogName(def.SqlName()).toUtf8();
    sqlite3_bind_int64(st.Stmt, 1, Log.Seq);
    sqlite3_bind_text(st.Stmt, 2, name.constData(), int(name.size()), SQLITE_STATIC);
    // Each row costs a statement: many are compared faster whole.
    constexpr size_t Most = 64;
    std::vector<qint64> rowIds;
    bool next = false;
    TLogMark now;
    int rc;
    while ((rc = sqlite3_step(st.Stmt)) == SQLITE_ROW) {
        if (sqlite3_column_int(st.Stmt, 0) == 1) {
            now.Seq = sqlite3_column_int64(st.Stmt, 1);
            now.Schema = sqlite3_column_int64(st.Stmt, 2);
            continue;
        }
        // The entry right after the mark must be seen, whatever its table.
        next = next || sqlite3_column_int64(st.Stmt, 1) == Log.Seq + 1;
        // Entries of other tables count only for the gap check above.
        if (sqlite3_column_int(st.Stmt, 3) == 0)
            continue;
        // A row given another rowid moves in the rowid order: the table is read whole.
        if (rowIds.size() >= Most || sqlite3_column_type(st.Stmt, 4) != SQLITE_NULL)
            return false;
        rowIds.push_back(sqlite3_column_int64(st.Stmt, 2));
    }
    // A changed schema may have dropped the triggers or moved the rowids (VACUUM).
    if (rc != SQLITE_DONE || now.Seq < Log.Seq || now.Schema != Log.Schema)
        return false;
    // Nothing logged since the mark: the rows are current.
    if (now.Seq == Log.Seq)
        return true;
    if (!next)
        return false;
    std::sort(rowIds.begin(), rowIds.end());
    // A row changed several times is read once.
    rowIds.erase(std::unique(rowIds.begin(), rowIds.end()), rowIds.end());
    // The rows as they stand; a row added or removed has the table read whole.
    QStringList columns;
    for (const TFieldDef& f : def.Fields)
        if (f.Kind == TFieldKind::Data)
            columns.append(QuoteIdent(f.Name));
    const int n = int(columns.size());
    std::vector<std::vector<QVariant>> values;
    if (!rowIds.empty()) {
        TStatement rowSt;
        if (!Prepare(handle, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(n > 0 ? columns.join(QLatin1String(", ")) : dialect.RowId(), QuoteIdent(def.SqlName()), dialect.RowId()),
                     rowSt))
            return false;
        TLocked locked(handle);
        for (qint64 rowId : rowIds) {
            // RowOf < 0 means a row the cache does not hold (added), and a failed read means a
            // deleted row; either way the table is read whole.
            if (RowOf(rowId) < 0 || !ReadRowById(rowSt, rowId, n, values))
                return false;
        }
    }
    // With no data columns the rows hold nothing to put.
    if (n > 0)
        for (size_t k = 0; k < rowIds.size(); ++k)
            PutRow(rowIds[k], values[k], dialect);
    // Inside a transaction the new mark is not kept, since its entries may be taken back; the next
    // refresh then cannot use the log.
    Log = sqlite3_get_autocommit(handle) ? now : TLogMark();
    return true;
}

void TCacheData::ForgetLogInTransaction(QSqlDatabase db)
{
    sqlite3* handle = SqliteHandle(db);
    // A transaction open on the connection makes the current mark unreliable, so it is dropped.
    if (handle && !sqlite3_get_autocommit(handle))
        Log = TLogMark();
}

// Tries the log first, then a fingerprint scan of every row inside SQLite; false means the rows
// could not be brought up to date this way.
bool TCacheData::Refresh(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect)
{
    sqlite3* handle = SqliteHandle(db);
    // FStale is set by a partial read that met rows added or missing.
    if (!handle || FStale)
        return false;
    if (RefreshFromLog(db, def, dialect))
        return true;
    // Without the log the fingerprints of whole rows tell which changed (none for a reading of
    // some columns).
    if (FRowHashes.size() != RowIds.size())
        return false;
    // The mark is taken before the scan, so a change committed during the scan lies after the mark
    // and is looked at again next time.
    const TLogMark mark = ReadLogMark(db, def);
    QStringList columns;
    for (const TFieldDef& f : def.Fields)
        if (f.Kind == TFieldKind::Data)
            columns.append(QuoteIdent(f.Name));
    const QString list = columns.join(QLatin1String(", "));
    const QString table = QuoteIdent(def.SqlName());
    TStatement scanSt;
    // Selects the rowids of rows for which the function says changed; the function records them
    // itself, so the loop below only drains the statement.
    if (!PrepareScan(handle, QStringLiteral("SELECT %1 FROM %2 WHERE %3(%1%4) ORDER BY %1")
                                 .arg(dialect.RowId(), table, QLatin1String(ScanFunction), list.isEmpty() ? QString() : QStringLiteral(", ") + list),
                     scanSt))
        return false;
    TFingerprintScan scan;
    scan.RowIds = &RowIds;
    scan.Hashes = &FRowHashes;
    // Each changed row costs a pass over the changed columns: many are read faster whole.
    scan.Most = 64;
    TLocked locked(handle);
    // Set right before stepping and cleared right after, so RowChanged never sees another call's
    // scan.
    CurrentScan = &scan;
    int rc;
    while ((rc = sqlite3_step(scanSt.Stmt)) == SQLITE_ROW) {
    }
    CurrentScan = nullptr;
    // An error (moved or many changed rows) or fewer rows than known means the table must be read
    // whole.
    if (rc != SQLITE_DONE || scan.Next != RowIds.size())
        return false;
    // Nothing changed: only the mark is adopted.
    if (scan.Changed.empty()) {
        Log = mark;
        return true;
    }
    // The changed rows as Qt's driver gives them.
    const int n = int(columns.size());
    std::vector<std::vector<QVariant>> values;
    if (n > 0) {
        TStatement rowSt;
        if (!Prepare(handle, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(list, table, dialect.RowId()), rowSt))
            return false;
        // The changed rows are read as QVariants, as Qt's driver gives them, so that PutRow stores
        // them like rows appended by Load.
        for (const auto& [row, hash] : scan.Changed)
            if (!ReadRowById(rowSt, RowIds[row], n, values))
                return false;
    }
    for (size_t k = 0; k < scan.Changed.size(); ++k) {
        const auto& [row, hash] = scan.Changed[k];
        if (n > 0)
            PutRow(RowIds[row], values[k], dialect);
        // The fingerprint computed by the scan replaces the one PutRow derives from the values.
        FRowHashes[row] = hash;
    }
    Log = mark;
    return true;
}

// Reads the rows straight from SQLite: the values as Qt's driver would give them, without the
// QVariant and the UTF-16 copy of every cell. The statement gives the rowid and the columns
// listed. With known rows (the later columns of rows read before) each statement row goes to
// the row of its rowid, and a row on one side only leaves the reading stale.
void TCacheData::ReadSqlite(sqlite3* handle, const QString& sql, const TTableDef& def, const std::vector<int>& columns,
                            bool known)
{
    TStatement st;
    if (!Prepare(handle, sql, st))
        FailRead(def, handle);
    const int n = int(columns.size());
    // The fingerprint is of whole rows: none when some columns are left for later.
    const bool hashed = !known && n == int(FColumns.size());
    // Per read column: an interner for texts, and a map for values going through Append (blobs).
    std::vector<TUtf8Interner> interners(static_cast<size_t>(n));
    std::vector<QHash<QString, qint32>> others(static_cast<size_t>(n));
    TLocked locked(handle);
    if (known) {
        for (int c : columns)
            FColumns[size_t(c)].Reserve(RowCount());
    } else {
        // The largest rowid, which the b-tree knows at once, tells about how many rows come.
        TStatement last;
        if (Prepare(handle, QStringLiteral("SELECT max(rowid) FROM %1").arg(QuoteIdent(def.SqlName())), last)
            && sqlite3_step(last.Stmt) == SQLITE_ROW) {
            // Capped at 1 << 22, and at 0 for an empty table, so a very large rowid does not
            // reserve a huge amount of memory.
            const qint64 rows = std::clamp<qint64>(sqlite3_column_int64(last.Stmt, 0), 0, 1 << 22);
            RowIds.reserve(size_t(rows));
            if (hashed)
                FRowHashes.reserve(size_t(rows));
            for (int c : columns)
                FColumns[size_t(c)].Reserve(int(rows));
        }
    }
    size_t next = 0;   // known rows: the next one to fill
    // Known rows that the statement skipped get empty values in the new columns, and the data is
    // marked stale.
    const auto fillMissing = [&](size_t upTo) {
        for (; next < upTo; ++next) {
            for (int c : columns)
                FColumns[size_t(c)].AppendNull();
            FStale = true;
        }
    };
    for (;;) {
        const int rc = sqlite3_step(st.Stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            FailRead(def, handle);
        const qint64 id = sqlite3_column_int64(st.Stmt, 0);
        if (known) {
            size_t at = next;
            // Both sides are in rowid order, so skipped known rows lie before the match. Example:
            // known rowids {1, 2, 5} and the statement gives 1 then 5; at 5, rowid 2 is filled
            // with empties and the data marked stale, and 5 matches its row.
            while (at < RowIds.size() && RowIds[at] < id)
                ++at;
            fillMissing(at);
            // A rowid not among the known rows is a row added since the first read; it is skipped.
            if (next == RowIds.size() || RowIds[next] != id) {
                FStale = true;   // a row added since
                continue;
            }
            ++next;
        } else {
            RowIds.push_back(id);
        }
        quint64 hash = RowSeed;
        for (int k = 0; k < n; ++k) {
            TCacheColumn& column = FColumns[size_t(columns[size_t(k)])];
            // k + 1 because the statement's column 0 is the rowid.
            sqlite3_value* v = sqlite3_column_value(st.Stmt, k + 1);
            const int type = sqlite3_value_type(v);
            // The fingerprint as MixValue makes it, with each value taken once.
            switch (type) {
            case SQLITE_INTEGER: {
                const qint64 x = sqlite3_value_int64(v);
                hash = MixCell(hash, 1, quint64(x));
                column.AppendInt(x);
                break;
            }
            case SQLITE_FLOAT: {
                const double x = sqlite3_value_double(v);
                hash = MixCell(hash, 2, std::bit_cast<quint64>(x));
                column.AppendReal(x);
                break;
            }
            case SQLITE_NULL:
                hash = MixCell(hash, 0, 0);
                column.AppendNull();
                break;
            case SQLITE_BLOB:
                hash = MixValue(hash, v, type);
                column.Append(ValueVariant(v), others[size_t(k)]);
                break;
            default: {
                // The text is hashed from its UTF-8 bytes, for the fingerprint and for the
                // interner, so a repeated text is converted to UTF-16 only once.
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int bytes = sqlite3_value_bytes(v);
                const size_t textHash = qHashBits(p, size_t(bytes), 0);
                hash = MixCell(hash, 3, textHash);
                column.AppendTextId(interners[size_t(k)].Intern(p, bytes, textHash, [&] {
                    // The text as the driver converts it.
                    const void* wide = sqlite3_value_text16(v);
                    const int units = sqlite3_value_bytes16(v) / 2;
                    // The FDict index AddText returns becomes the interned id.
                    return column.AddText(QString(static_cast<const QChar*>(wide), units));
                }));
                break;
            }
            }
        }
        if (hashed)
            FRowHashes.push_back(hash);
    }
    // Known rows after the last statement row were missing too.
    if (known)
        fillMissing(RowIds.size());
}

std::shared_ptr<TCacheData> TCacheData::Empty(const TTableDef& def)
{
    // One empty column per data field, with its type and size; the kind is fixed by the first
    // values appended.
    auto data = std::make_shared<TCacheData>();
    for (const TFieldDef& f : def.Fields) {
        if (f.Kind != TFieldKind::Data)
            continue;
        TCacheColumn c;
        c.Type = f.Type;
        c.Size = f.Size;
        data->FColumns.push_back(std::move(c));
    }
    return data;
}

std::shared_ptr<TCacheData> TCacheData::Load(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect,
                                             const std::vector<int>& first)
{
    // On SQLite the rows are read from the raw handle and the connection's name kept for columns
    // left to a later read. Other drivers read every column through QSqlQuery, first being
    // ignored.
    if (sqlite3* handle = SqliteHandle(db)) {
        std::shared_ptr<TCacheData> data = Load(handle, def, dialect, first);
        data->SetRestSource(db);
        return data;
    }
    auto data = Empty(def);
    const int n = data->ColumnCount();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(SelectSql(def, dialect)) || !q.exec())
        throw EValtrixError(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(q.lastError())));
    std::vector<QHash<QString, qint32>> texts(static_cast<size_t>(n));
    while (q.next()) {
        data->RowIds.push_back(q.value(0).toLongLong());
        for (int c = 0; c < n; ++c)
            data->FColumns[size_t(c)].Append(q.value(c + 1), texts[size_t(c)]);
    }
    // A failure while stepping shows only after the loop ends.
    if (q.lastError().isValid())
        throw EValtrixError(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(%2)").arg(def.FileName, SqlErrorText(q.lastError())));
    q.finish();
    data->Complete(dialect);
    return data;
}

// first is filtered to valid column numbers, sorted and made unique; empty or complete means one
// read of all columns. Otherwise only those are read and FHave and FRest record what ReadRest must
// add. Example: 5 columns and first {3, 1, 9, 1} read columns 1 and 3.
std::shared_ptr<TCacheData> TCacheData::Load(sqlite3* handle, const TTableDef& def, const TSqlDialect& dialect,
                                             const std::vector<int>& first)
{
    auto data = Empty(def);
    const int n = data->ColumnCount();
    std::vector<int> columns;
    for (int c : first)
        if (c >= 0 && c < n)
            columns.push_back(c);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    if (columns.empty() || int(columns.size()) == n) {
        columns.resize(size_t(n));
        std::iota(columns.begin(), columns.end(), 0);
        data->ReadSqlite(handle, SelectSql(def, dialect), def, columns, false);
    } else {
        data->ReadSqlite(handle, SelectSql(def, dialect, columns), def, columns, false);
        data->FHave.assign(size_t(n), false);
        for (int c : columns)
            data->FHave[size_t(c)] = true;
        data->FRest = std::make_unique<TRest>();
        data->FRest->Def = def;
        data->FRest->Dialect = &dialect;
    }
    data->Complete(dialect);
    return data;
}

void TCacheData::SetRestSource(QSqlDatabase db)
{
    // Only the connection's name is kept; ReadRest looks it up when it runs.
    if (FRest)
        FRest->Connection = db.connectionName();
}

void TCacheData::ReadRest() const
{
    // The object is never made const: every user of the snapshot sees the columns appear alike.
    auto& self = const_cast<TCacheData&>(*this);
    // Reads the columns not read yet, matched by rowid to the known rows, finishes them, then
    // clears FHave and FRest so that the rest is marked as read.
    const TRest& rest = *FRest;
    std::vector<int> columns;
    for (size_t c = 0; c < FHave.size(); ++c)
        if (!Has(c))
            columns.push_back(int(c));
    const auto restart = [&] {
        for (int c : columns) {
            TCacheColumn fresh;
            fresh.Type = FColumns[size_t(c)].Type;
            fresh.Size = FColumns[size_t(c)].Size;
            self.FColumns[size_t(c)] = std::move(fresh);
        }
    };
    // Looks up the connection without opening it; a closed one raises an error naming the table's
    // file.
    const QSqlDatabase db = QSqlDatabase::database(rest.Connection, false);
    sqlite3* handle = db.isOpen() ? SqliteHandle(db) : nullptr;
    if (!handle)
        throw EValtrixError(QStringLiteral("Ошибка чтения таблицы [%1]!\r\n(Соединение с базой данных закрыто)").arg(rest.Def.FileName));
    try {
        self.ReadSqlite(handle, SelectSql(rest.Def, *rest.Dialect, columns), rest.Def, columns, true);
    } catch (...) {
        restart();   // read again at the next use
        throw;
    }
    for (int c : columns)
        self.FColumns[size_t(c)].Finish(*rest.Dialect);
    self.FHave.clear();
    self.FRest.reset();
}

std::vector<std::shared_ptr<TCacheData>> LoadTogether(QSqlDatabase db, bool inTransaction, const QString& alias,
                                                      const std::vector<const TTableDef*>& defs,
                                                      const std::vector<std::vector<int>>& first, const TSqlDialect& dialect)
{
    // One slot per definition, in the same order; a slot left null is read at its table's first
    // use.
    std::vector<std::shared_ptr<TCacheData>> result(defs.size());
    const int readers = std::min(QThread::idealThreadCount(), int(defs.size()));
    sqlite3* main = SqliteHandle(db);
    // Gives up, every slot null, with fewer than two readers, inside a transaction, or when the
    // connection is neither SQLite nor a server dialect.
    if (readers < 2 || inTransaction || (main && !sqlite3_get_autocommit(main)) || (!main && !dialect.IsServer()))
        return result;
    QByteArray path;
    if (main) {
        const char* file = sqlite3_db_filename(main, "main");
        // Without a file name there is nothing to open again.
        if (!file || !*file)
            return result;
        path = file;
    }
    // The largest first (by the values they hold), so that the readers end about together.
    std::vector<std::pair<qint64, size_t>> jobs;
    for (size_t k = 0; k < defs.size(); ++k) {
        const QString sql = QStringLiteral("SELECT max(%1) FROM %2").arg(dialect.RowId(), QuoteIdent(defs[k]->SqlName()));
        qint64 rows = 0;
        if (main) {
            TStatement st;
            if (Prepare(main, sql, st) && sqlite3_step(st.Stmt) == SQLITE_ROW)
                rows = sqlite3_column_int64(st.Stmt, 0);
        } else if (QSqlQuery q(db); q.exec(sql) && q.next()) {
            rows = q.value(0).toLongLong();
        }
        const size_t columns = first[k].empty() ? defs[k]->Fields.size() : first[k].size();
        // The weight is the largest rowid times the columns plus 1. Example: 10000 with 4 columns
        // weighs 50000.
        jobs.emplace_back(rows * qint64(columns + 1), k);
    }
    // Heaviest jobs first.
    std::sort(jobs.begin(), jobs.end(), std::greater<>());
    // Each reader claims the next job from this shared counter until none remain.
    std::atomic<size_t> next{0};
    // Each reader on a connection of its own: the file opened again to read, or the server
    // connected to again.
    auto readFile = [&] {
        sqlite3* handle = nullptr;
        // Each reader opens its own read-only connection used by one thread only; a failed open
        // may still give a handle, which is closed.
        if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle);
            return;
        }
        // Waits up to 5000 ms for a busy database.
        sqlite3_busy_timeout(handle, 5000);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);   // as the program's own connection
        sqlite3_exec(handle, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);   // one pass over each page: no use keeping them
        for (size_t k; (k = next++) < jobs.size();) {
            const TTableDef& def = *defs[jobs[k].second];
            try {
                // The mark is read before the rows, so a change committed in between lies after it
                // and is found at the next refresh.
                const TCacheData::TLogMark mark = TCacheData::ReadLogMark(handle, def);
                std::shared_ptr<TCacheData> data = TCacheData::Load(handle, def, dialect, first[jobs[k].second]);
                data->Log = mark;
                result[jobs[k].second] = std::move(data);
            } catch (...) {
                // Left to its first use.
            }
        }
        sqlite3_close_v2(handle);
    };
    auto readServer = [&] {
        // A counter shared by every call gives each server reader a connection name of its own.
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("vx_reader_%1").arg(++serial);
        try {
            QSqlDatabase connection = dialect.Connect(name, QString(), alias);
            for (size_t k; (k = next++) < jobs.size();) {
                try {
                    // The server path reads whole rows.
                    result[jobs[k].second] = TCacheData::Load(connection, *defs[jobs[k].second], dialect);
                } catch (...) {
                    // Left to its first use.
                }
            }
            connection.close();
        } catch (...) {
            // Not connected: the others read them, or their first uses.
        }
        QSqlDatabase::removeDatabase(name);
    };
    const std::function<void()> read = main ? std::function<void()>(readFile) : std::function<void()>(readServer);
    std::vector<std::thread> threads;
    // Starting a thread may fail; the readers already started and this thread then share the jobs.
    try {
        for (int i = 1; i < readers; ++i)
            threads.emplace_back(read);
    } catch (const std::system_error&) {
        // Fewer threads: the ones started and this one read them all.
    }
    // The calling thread is one of the readers, hence one thread fewer is started.
    read();
    for (std::thread& t : threads)
        t.join();
    return result;
}

// Finishes every read column, trims spare capacity and builds the rowid-to-row map.
void TCacheData::Complete(const TSqlDialect& dialect)
{
    for (size_t c = 0; c < FColumns.size(); ++c)
        if (Has(c))
            FColumns[c].Finish(dialect);
    // Trims only when capacity exceeds the size by more than an eighth plus 64.
    if (RowIds.capacity() > RowIds.size() + RowIds.size() / 8 + 64) {
        RowIds.shrink_to_fit();
        FRowHashes.shrink_to_fit();
    }
    // Rows by rowid: a plain array when the rowids leave few holes.
    const qint64 rows = qint64(RowIds.size());
    const qint64 last = rows == 0 ? 0 : RowIds.back();
    // A plain array when rowids are not negative and the last is at most 2 * rows + 1024. Example:
    // 1000 rows ending at rowid 2500 get an array of 2501 ints; ending at 5000, a hash.
    if (rows == 0 || (RowIds.front() >= 0 && last <= 2 * rows + 1024)) {
        // An empty table gets a one-slot array, so RowOf keeps using the array.
        FRowOfDense.assign(size_t(last + 1), -1);
        for (int i = 0; i < rows; ++i)
            FRowOfDense[size_t(RowIds[size_t(i)])] = i;
    } else {
        FRowOfSparse.reserve(rows);
        for (int i = 0; i < rows; ++i)
            FRowOfSparse.insert(RowIds[size_t(i)], i);
    }
}

size_t TCacheData::Bytes() const
{
    // An estimate from capacities, with a fixed per-entry overhead for hashes, including every
    // order, index and lookup built so far.
    size_t n = RowIds.capacity() * sizeof(qint64) + FRowOfDense.capacity() * sizeof(int) + size_t(FRowOfSparse.capacity()) * 24;
    for (const TCacheColumn& c : FColumns)
        n += c.Bytes();
    for (const auto& [key, order] : FOrders) {
        n += (order->Rows.capacity() + order->Position.capacity()) * sizeof(int);
        for (const auto& [column, index] : order->Indexes) {
            n += index.Bytes();
            index.ForEach([&n](const TCell&, const std::vector<int>& rows) { n += rows.capacity() * sizeof(int); });
        }
    }
    for (const auto& [column, lookup] : FLookups)
        n += lookup.Bytes();
    return n;
}

int TCacheData::RowOf(qint64 rowId) const
{
    // The array serves whenever it has slots or the hash is empty; a rowid outside it gives -1.
    if (!FRowOfDense.empty() || FRowOfSparse.isEmpty()) {
        if (rowId < 0 || rowId >= qint64(FRowOfDense.size()))
            return -1;
        return FRowOfDense[size_t(rowId)];
    }
    return FRowOfSparse.value(rowId, -1);
}

// Orders are built once per column list and case flag and kept until PutRow drops them. A
// case-insensitive request sorts by CompareOrderKey only when a String column is in the list;
// otherwise ranks, or cells for Mixed columns, are compared. Position is the inverse of Rows.
const std::shared_ptr<TCacheOrder>& TCacheData::Order(const std::vector<int>& columns, bool caseInsensitive)
{
    bool own = false;
    for (int c : columns)
        own = own || (caseInsensitive && Column(c).Type == TFieldType::String);
    auto key = std::make_pair(columns, own);
    auto it = FOrders.find(key);
    if (it != FOrders.end())
        return it->second;

    auto order = std::make_shared<TCacheOrder>();
    const int n = RowCount();
    order->Rows.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        order->Rows[size_t(i)] = i;
    // An empty column list keeps the rows in rowid order.
    if (!columns.empty()) {
        // Rows come in rowid order, so a stable sort leaves ties by rowid as the database does.
        if (own) {
            std::vector<std::vector<QVariant>> keys(columns.size());
            for (size_t k = 0; k < columns.size(); ++k) {
                keys[k].reserve(size_t(n));
                for (int i = 0; i < n; ++i)
                    keys[k].push_back(Column(columns[k]).Raw(i));
            }
            std::stable_sort(order->Rows.begin(), order->Rows.end(), [&](int a, int b) {
                for (size_t k = 0; k < columns.size(); ++k)
                    if (int c = CompareOrderKey(Column(columns[k]).Type, keys[k][size_t(a)], keys[k][size_t(b)]); c != 0)
                        return c < 0;
                return false;
            });
        } else {
            // By the rank of each row's value in its column where the column gives one.
            std::vector<std::vector<quint32>> ranks(columns.size());
            std::vector<std::vector<TCell>> keys(columns.size());
            for (size_t k = 0; k < columns.size(); ++k) {
                const TCacheColumn& c = Column(columns[k]);
                if (c.Ranks(ranks[k]))
                    continue;
                keys[k].reserve(size_t(n));
                for (int i = 0; i < n; ++i)
                    keys[k].push_back(c.Cell(i));
            }
            std::stable_sort(order->Rows.begin(), order->Rows.end(), [&](int a, int b) {
                for (size_t k = 0; k < columns.size(); ++k) {
                    // A column with ranks compares them; a Mixed column compares its cells.
                    if (!ranks[k].empty() || keys[k].empty()) {
                        const quint32 x = ranks[k].empty() ? 0 : ranks[k][size_t(a)], y = ranks[k].empty() ? 0 : ranks[k][size_t(b)];
                        if (x != y)
                            return x < y;
                        continue;
                    }
                    if (int c = CompareCells(keys[k][size_t(a)], keys[k][size_t(b)]); c != 0)
                        return c < 0;
                }
                return false;
            });
        }
    }
    order->Position.resize(size_t(n));
    // Position[row] is the place of that row in Rows.
    for (int i = 0; i < n; ++i)
        order->Position[size_t(order->Rows[size_t(i)])] = i;
    return FOrders.emplace(std::move(key), std::move(order)).first->second;
}

// Reads one row's data fields through Qt's driver; false when there are no data fields, the query
// fails or the row is gone.
bool TCacheData::ReadRow(QSqlDatabase db, const TTableDef& def, const TSqlDialect& dialect, qint64 rowId,
                         std::vector<QVariant>& raw)
{
    QStringList columns;
    for (const TFieldDef& f : def.Fields)
        if (f.Kind == TFieldKind::Data)
            columns.append(QuoteIdent(f.Name));
    if (columns.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(columns.join(QLatin1String(", ")), QuoteIdent(def.SqlName()), dialect.RowId())))
        return false;
    q.addBindValue(rowId);
    if (!q.exec() || !q.next())
        return false;
    raw.resize(size_t(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        raw[size_t(c)] = q.value(c);
    q.finish();
    return true;
}

// Applies a row read after a change: a new rowid is appended as the last row, a known one has its
// changed columns set. Finished columns, dropped orders, indexes and lookups, and a higher
// Revision follow.
void TCacheData::PutRow(qint64 rowId, const std::vector<QVariant>& raw, const TSqlDialect& dialect)
{
    int row = RowOf(rowId);
    // Fingerprints are kept when they exist, or when there are no rows yet.
    if (!FRowHashes.empty() || RowIds.empty()) {
        quint64 hash = RowSeed;
        for (const QVariant& v : raw)
            hash = MixVariant(hash, v);
        if (row < 0)
            FRowHashes.push_back(hash);
        else
            FRowHashes[size_t(row)] = hash;
    }
    // For a new row every column counts as changed.
    std::vector<bool> changed(FColumns.size(), row < 0);
    if (row < 0) {
        // A new row, last by rowid.
        row = RowCount();
        RowIds.push_back(rowId);
        QHash<QString, qint32> texts;
        for (size_t c = 0; c < FColumns.size(); ++c)
            if (Has(c))   // the others come with the rest of the rows
                FColumns[c].Append(raw[c], texts);
        // The array grows while the new rowid stays below its size + 1024 + 2 * rows; otherwise
        // every row moves to the hash. Example: array size 100 with 51 rows allows rowids up to
        // 1225, so 1500 switches to the hash.
        if (!FRowOfDense.empty() && rowId >= 0 && rowId < qint64(FRowOfDense.size()) + 1024 + 2 * qint64(RowIds.size())) {
            if (rowId >= qint64(FRowOfDense.size()))
                FRowOfDense.resize(size_t(rowId + 1), -1);
            FRowOfDense[size_t(rowId)] = row;
        } else {
            if (!FRowOfDense.empty()) {
                // Earlier rows move into the hash before the array is dropped, so RowOf finds
                // them.
                for (size_t i = 0; i + 1 < RowIds.size(); ++i)
                    FRowOfSparse.insert(RowIds[i], int(i));
                FRowOfDense.clear();
            }
            FRowOfSparse.insert(rowId, row);
        }
    } else {
        for (size_t c = 0; c < FColumns.size(); ++c) {
            // Values compare as cells, so replacing an integer 5 by 5.0 counts as unchanged.
            if (!Has(c) || TCell::FromVariant(raw[c]) == FColumns[c].Cell(row))
                continue;
            FColumns[c].Set(row, raw[c]);
            changed[c] = true;
        }
    }
    for (size_t c = 0; c < FColumns.size(); ++c)
        if (changed[c] && Has(c))
            FColumns[c].Finish(dialect);
    // Orders by a changed column and the indexes of changed columns are made again.
    for (auto it = FOrders.begin(); it != FOrders.end();) {
        bool touched = false;
        for (int c : it->first.first)
            touched = touched || changed[size_t(c)];
        // An order whose row count differs missed a new row and is dropped too.
        if (touched || RowCount() != int(it->second->Rows.size())) {
            it = FOrders.erase(it);
            continue;
        }
        for (auto index = it->second->Indexes.begin(); index != it->second->Indexes.end();)
            index = changed[size_t(index->first)] ? it->second->Indexes.erase(index) : std::next(index);
        ++it;
    }
    for (auto it = FLookups.begin(); it != FLookups.end();)
        it = changed[size_t(it->first)] ? FLookups.erase(it) : std::next(it);
    ++Revision;
}

// Per order and column, a map from key cell to the rows holding it, built on first use with
// KeyCell, so empty values index as '' or 0; each list follows the order. A key with no rows gets
// the static empty list.
const std::vector<int>& TCacheData::IndexRows(TCacheOrder& order, int column, const TCell& key)
{
    static const std::vector<int> none;
    auto it = order.Indexes.find(column);
    if (it == order.Indexes.end()) {
        TCellIndex index;
        const TCacheColumn& c = Column(column);
        for (int row : order.Rows)
            index.Insert(c.KeyCell(row)).first->push_back(row);
        it = order.Indexes.emplace(column, std::move(index)).first;
    }
    const std::vector<int>* found = it->second.Find(key);
    return found ? *found : none;
}

// The first row, in rowid order, whose value equals the key; a Null key and empty values never
// match, since cells are used rather than key cells.
int TCacheData::LookupRow(int column, const TCell& key)
{
    if (key.Class == TCell::TClass::Null)
        return -1;
    auto it = FLookups.find(column);
    if (it == FLookups.end()) {
        TCellMap<int> index;
        const TCacheColumn& c = Column(column);
        for (int row = 0; row < RowCount(); ++row) {
            TCell cell = c.Cell(row);
            if (cell.Class == TCell::TClass::Null)
                continue;
            auto [value, made] = index.Insert(std::move(cell));
            if (made)
                *value = row;   // the first row of a key stays
        }
        it = FLookups.emplace(column, std::move(index)).first;
    }
    const int* found = it->second.Find(key);
    return found ? *found : -1;
}

bool TCacheData::Eval(const TMemFilter& f, int term, int row) const
{
    // And and Or evaluate their second operand only when needed.
    const TMemFilter::TTerm& t = f.Terms[size_t(term)];
    switch (t.Kind) {
    case TBoundTerm::TKind::And:
        return Eval(f, t.A, row) && Eval(f, t.B, row);
    case TBoundTerm::TKind::Or:
        return Eval(f, t.A, row) || Eval(f, t.B, row);
    case TBoundTerm::TKind::Not:
        return !Eval(f, t.A, row);
    case TBoundTerm::TKind::Constant:
        return t.Result;
    case TBoundTerm::TKind::FieldValue: {
        const TCacheColumn& c = Column(t.A);
        // Equality and inequality use Equals and its fast paths.
        if (t.Op == TFilterOp::Eq)
            return c.Equals(row, t.Value);
        if (t.Op == TFilterOp::Ne)
            return !c.Equals(row, t.Value);
        return Holds(t.Op, c.Compare(row, t.Value));
    }
    case TBoundTerm::TKind::FieldField:
        // Field against field compares key cells, so empty fields count as '' or 0.
        return Holds(t.Op, CompareCells(Column(t.A).KeyCell(row), Column(t.B).KeyCell(row)));
    }
    return false;
}

bool TCacheData::Matches(const TMemFilter& filter, int row) const
{
    // A filter without terms accepts every row.
    return filter.Root < 0 || Eval(filter, filter.Root, row);
}

// The rows of the order that pass the filter, in the order's sequence.
std::vector<int> TCacheData::Select(TCacheOrder& order, const TMemFilter& filter)
{
    std::vector<int> rows;
    // Without a filter the result is a copy of every row of the order.
    if (filter.Root < 0)
        return order.Rows;
    const std::vector<int>* candidates = &order.Rows;
    // The equality with the fewest rows narrows the walk; the whole filter still decides.
    for (const auto& [column, key] : filter.Keys) {
        const std::vector<int>& keyed = IndexRows(order, column, key);
        // Index lists keep the order's sequence, so the narrowed rows come out in order.
        if (keyed.size() < candidates->size())
            candidates = &keyed;
        // An equality no row satisfies leaves nothing to evaluate.
        if (candidates->empty())
            break;
    }
    for (int row : *candidates)
        if (Eval(filter, filter.Root, row))
            rows.push_back(row);
    return rows;
}

} // namespace vx
