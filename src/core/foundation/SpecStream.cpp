/*
 * Serializes values into and out of the in-memory byte stream of TSpecStream. Writers put bytes at
 * Pos, overwriting or appending: strings as a little-endian 32-bit count followed by Windows-1251
 * bytes, every other value as a 16-byte image with the tag in its first two bytes and the payload
 * in its last eight. Readers take an image through ReadTagged, convert any known numeric tag
 * through Numeric, and raise EDamagedData out of line, naming the offset where the value started.
 * Short decoded strings pass through a per-thread cache keyed by their bytes. Files move in and
 * out of the stream whole.
 */
#include "core/foundation/SpecStream.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include <QFile>
#include <cmath>
#include <cstring>
#include <limits>

namespace vx {

namespace {
template <typename T> T LoadLE(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T)); // x86 and ARM are little-endian, as the files are
    return v;
}

template <typename T> void StoreLE(char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Rounded ties to even, as the variant conversion does; false when the value is not finite or
// does not fit.
bool ToInt32(long double v, int32_t& out)
{
    if (!std::isfinite(double(v)))
        return false;
    // nearbyint rounds in the current mode, which is ties-to-even by default: 2.5 gives 2 and 3.5
    // gives 4, while 2147483647.6 gives 2147483648, which the bound check then refuses.
    const long double r = std::nearbyint(v);
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
        return false;
    out = int32_t(r);
    return true;
}
} // namespace

qint64 TSpecStream::Read(char* data, qint64 count)
{
    // At the end, or at a position beyond it, this yields 0 bytes and leaves Pos unchanged.
    qint64 n = qMin(count, Remaining());
    if (n <= 0)
        return 0;
    std::memcpy(data, Bytes.constData() + Pos, size_t(n));
    Pos += n;
    return n;
}

void TSpecStream::Write(const char* data, qint64 count)
{
    if (count <= 0)
        return;
    // After a Seek beyond the end, the gap is filled with zero bytes: size 10, Pos 14 and 3 bytes
    // give size 17, with bytes 10 to 13 zero.
    if (Pos > Bytes.size())
        Bytes.resize(Pos, '\0');
    // The part that falls inside the current bytes overwrites them, and the rest is appended.
    qint64 overlap = qMin(count, Bytes.size() - Pos);
    if (overlap > 0)
        std::memcpy(Bytes.data() + Pos, data, size_t(overlap));
    if (count > overlap)
        Bytes.append(data + overlap, count - overlap);
    Pos += count;
}

void TSpecStream::WriteValue(const QString& value)
{
    if (Pos == Bytes.size()) {
        // Appending, the usual case: encode straight into the stream.
        const qsizetype start = Pos;
        // Growth at least doubles the capacity, so a run of appended strings reallocates only now
        // and then: capacity 100, Pos 98 and a 10-character text need 112 and get 200.
        if (Bytes.capacity() < start + 4 + value.size())
            Bytes.reserve(qMax<qsizetype>(2 * Bytes.capacity(), start + 4 + value.size()));
        // Makes room for the count and one byte per UTF-16 unit of the text; the length the
        // encoder returns both fills the count and trims the array.
        Bytes.resize(start + 4 + value.size());
        qsizetype n = ToCp1251(value, Bytes.data() + start + 4);
        StoreLE<int32_t>(Bytes.data() + start, int32_t(n));
        Bytes.truncate(start + 4 + n);
        Pos = start + 4 + n;
        return;
    }
    // When not at the end, the text is encoded on its own and goes through Write, which overwrites
    // and extends as needed.
    QByteArray bytes = ToCp1251(value);
    char count[4];
    StoreLE<int32_t>(count, int32_t(bytes.size()));
    Write(count, 4);
    Write(bytes.constData(), bytes.size());
}

void TSpecStream::WriteTagged(uint16_t tag, const char payload[8])
{
    // Bytes 2 to 7 stay zero; ReadTagged takes the tag from bytes 0 and 1 and the payload from
    // bytes 8 to 15.
    char image[16] = {};
    StoreLE<uint16_t>(image, tag);
    std::memcpy(image + 8, payload, 8);
    Write(image, 16);
}

void TSpecStream::WriteValue(int32_t value)
{
    char p[8] = {};
    StoreLE<int32_t>(p, value);
    WriteTagged(vtInteger, p);
}

void TSpecStream::WriteValue(double value)
{
    char p[8] = {};
    StoreLE<double>(p, value);
    WriteTagged(vtDouble, p);
}

void TSpecStream::WriteValue(TMoney value)
{
    char p[8] = {};
    // Stores the money's raw scaled integer, which ReadMoney takes back unchanged for tag 6.
    StoreLE<int64_t>(p, value.raw());
    WriteTagged(vtCurrency, p);
}

void TSpecStream::WriteValue(TDateTime value)
{
    char p[8] = {};
    StoreLE<double>(p, value.Value);
    WriteTagged(vtDate, p);
}

void TSpecStream::WriteValue(bool value)
{
    char p[8] = {};
    // True is stored as all ones in 16 bits; Numeric reads any nonzero value back as -1, and
    // ReadBool reads it as true.
    StoreLE<uint16_t>(p, value ? 0xFFFF : 0);
    WriteTagged(vtBoolean, p);
}

void TSpecStream::WriteByteValue(uint8_t value)
{
    char p[8] = {};
    p[0] = char(value);
    WriteTagged(vtByte, p);
}

namespace {
// The texts of a file repeat (article, system and colour codes, the same names over and over):
// the short ones are decoded once and shared, which saves an allocation per value on loading
// and per value again on freeing. Direct-mapped by a hash of the bytes; a slot keeps its bytes
// to compare.
class TShortTexts {
public:
    static constexpr qsizetype MaxBytes = 32;

    QString Decode(const char* data, qsizetype size)
    {
        // Texts longer than MaxBytes bypass the table and are decoded on every read.
        if (size > MaxBytes)
            return FromCp1251(data, size);
        TSlot& slot = FSlots[SlotOf(data, size)];
        // A slot's Size starts at -1, so an unused slot never matches; a different text that
        // hashes to the same slot replaces the one it holds.
        if (slot.Size == size && std::memcmp(slot.Bytes, data, size_t(size)) == 0)
            return slot.Text;
        slot.Text = FromCp1251(data, size);
        slot.Size = size;
        std::memcpy(slot.Bytes, data, size_t(size));
        return slot.Text;
    }

private:
    static constexpr int SlotBits = 9;
    static constexpr int SlotCount = 1 << SlotBits;

    static uint64_t Word(const char* p, int bytes)
    {
        uint64_t w = 0;
        std::memcpy(&w, p, size_t(bytes));
        return w;
    }

    // A hash of up to MaxBytes bytes read a word at a time; the last word and the short cases
    // overlap the ones before rather than read past the text.
    static int SlotOf(const char* data, qsizetype size)
    {
        constexpr uint64_t Mul = 0x9E3779B97F4A7C15ull;
        uint64_t h = uint64_t(size) * Mul;
        if (size >= 8) {
            // For 20 bytes the loop hashes the words at 0 and 8 and stops before 16, and the final
            // word covers bytes 12 to 19; for exactly 16 bytes the loop takes only the word at 0
            // and the final word covers 8 to 15.
            for (qsizetype i = 0; i + 8 < size; i += 8)
                h = (h ^ Word(data + i, 8)) * Mul;
            h = (h ^ Word(data + size - 8, 8)) * Mul;
        } else if (size >= 4) {
            // Texts of 4 to 7 bytes use their first and last four bytes, which overlap below
            // eight: bytes 0 to 3 and 1 to 4 for a five-byte text.
            h = (h ^ (Word(data, 4) << 32 | Word(data + size - 4, 4))) * Mul;
        } else if (size > 0) {
            // Texts of 1 to 3 bytes use their first, middle and last byte; an empty text keeps
            // only the size term.
            h = (h ^ (uint64_t(uint8_t(data[0])) << 16 | uint64_t(uint8_t(data[size / 2])) << 8 | uint8_t(data[size - 1]))) * Mul;
        }
        // The top SlotBits bits after a final mix select a slot from 0 to SlotCount - 1.
        return int((h ^ (h >> 31)) * Mul >> (64 - SlotBits));
    }

    struct TSlot {
        qsizetype Size = -1;
        char Bytes[MaxBytes];
        QString Text;
    };
    TSlot FSlots[SlotCount];
};

TShortTexts& ShortTexts()
{
    // Each thread gets its own table, so Decode touches no shared state.
    thread_local TShortTexts texts;
    return texts;
}
} // namespace

// The errors are raised out of line, which keeps the readers' usual path short.
void TSpecStream::RaiseEndOfData()
{
    // Later reads see AtEnd and a Remaining of 0 instead of reading into the short rest; the
    // message gives the stream size as the position.
    Pos = qMax(Pos, Bytes.size());   // the short rest counts as read
    throw EDamagedData(QStringLiteral("Неожиданный конец данных в позиции %1!").arg(Bytes.size()));
}

void TSpecStream::RaiseUnknownTag(uint16_t tag) const
{
    // Pos - 16 is where the tag image started, because ReadTagged has already stepped over it;
    // RaiseImpossible and ReadMoney report the position the same way.
    throw EDamagedData(QStringLiteral("Неизвестный тип значения в потоке (%1) в позиции %2!").arg(tag).arg(Pos - 16));
}

void TSpecStream::RaiseLongString(int32_t n) const
{
    // A negative count reports 0 as read; otherwise the report gives the bytes left after the
    // count.
    throw EDamagedData(QStringLiteral("Ошибка чтения строки из потока!\r\nЗаказано: [%1 символов], Считано: [%2 символов]!")
                           .arg(n)
                           .arg(n < 0 ? 0 : Remaining()));
}

QString TSpecStream::ReadString()
{
    if (Remaining() < 4)
        RaiseEndOfData();
    const int32_t n = LoadLE<int32_t>(reinterpret_cast<const unsigned char*>(Bytes.constData() + Pos));
    Pos += 4;
    // A zero count gives an empty string without touching the cache.
    if (n == 0)
        return QString();
    if (n < 0 || n > Remaining())
        RaiseLongString(n);
    const char* start = Bytes.constData() + Pos;
    // All n bytes are consumed even when a zero byte ends the text early: count 6 with 'A', 'B'
    // and four zero bytes decodes two bytes and moves Pos by 6.
    Pos += n;
    // A zero byte ends the text.
    const void* zero = std::memchr(start, 0, size_t(n));
    qint64 len = zero ? static_cast<const char*>(zero) - start : n;
    return ShortTexts().Decode(start, len);
}

void TSpecStream::RaiseImpossible() const
{
    throw EDamagedData(QStringLiteral("Недопустимое числовое значение в потоке в позиции %1!").arg(Pos - 16));
}

long double TSpecStream::Numeric(const TTagged& t)
{
    const unsigned char* p = t.Payload;
    switch (t.Tag) {
    case vtSmallint: return LoadLE<int16_t>(p);
    case vtInteger: return LoadLE<int32_t>(p);
    case vtSingle: return LoadLE<float>(p);
    case vtDouble:
    case vtDate: return LoadLE<double>(p);
    case vtCurrency: return static_cast<long double>(LoadLE<int64_t>(p)) / TMoney::Scale;
    case vtBoolean: return LoadLE<uint16_t>(p) != 0 ? -1 : 0;
    case vtShortInt: return LoadLE<int8_t>(p);
    case vtByte: return p[0];
    case vtWord: return LoadLE<uint16_t>(p);
    case vtLongWord: return LoadLE<uint32_t>(p);
    case vtInt64: return LoadLE<int64_t>(p);
    case vtUInt64: return LoadLE<uint64_t>(p);
    // vtEmpty and vtNull, the only other tags ReadTagged lets through, count as 0.
    default: return 0;
    }
}

int32_t TSpecStream::ReadInt()
{
    TTagged t = ReadTagged();
    // Tag 3 is taken as stored, skipping the round trip through long double.
    if (t.Tag == vtInteger)
        return LoadLE<int32_t>(t.Payload);
    int32_t v;
    if (!ToInt32(Numeric(t), v))
        RaiseImpossible();
    return v;
}

double TSpecStream::ReadDouble()
{
    TTagged t = ReadTagged();
    // A double goes through the long double and back unchanged.
    const double v = t.Tag == vtDouble ? LoadLE<double>(t.Payload) : double(Numeric(t));
    // This also refuses an infinity or NaN stored under tag 5 itself.
    if (!std::isfinite(v))
        RaiseImpossible();
    return v;
}

float TSpecStream::ReadSingle()
{
    const double v = ReadDouble();
    // Finite doubles beyond float's range, such as 1e39, are refused rather than converted.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        RaiseImpossible();
    return float(v);
}

TMoney TSpecStream::ReadMoney()
{
    TTagged t = ReadTagged();
    const long double v = Numeric(t);
    // The bound applies to every tag, tag 6 included, before either conversion.
    if (!std::isfinite(double(v)) || std::fabs(double(v)) > MaxStoredMoney)
        throw EDamagedData(QStringLiteral("Недопустимая денежная величина в потоке в позиции %1!").arg(Pos - 16));
    // Tag 6 keeps its raw integer exactly; every other tag is scaled and rounded half to even.
    if (t.Tag == vtCurrency)
        return TMoney::FromRaw(LoadLE<int64_t>(t.Payload));
    return TMoney::FromRaw(RoundHalfEven(v * TMoney::Scale));
}

TDateTime TSpecStream::ReadDate()
{
    // Any numeric tag is accepted, not only tag 7, with the checks of ReadDouble.
    return {ReadDouble()};
}

bool TSpecStream::ReadBool()
{
    TTagged t = ReadTagged();
    // Any nonzero payload byte counts as true, whatever the tag, so a Double of 0.5 reads as true;
    // Empty and Null read as false.
    for (unsigned char b : t.Payload)
        if (b != 0)
            return true;
    return false;
}

uint8_t TSpecStream::ReadByte()
{
    TTagged t = ReadTagged();
    // Tags 17 and 3 give the low payload byte as it stands, so Integer 300 gives 44; other tags
    // are converted to int32 and cut to their low 8 bits, so Double 257.0 gives 1.
    if (t.Tag == vtByte || t.Tag == vtInteger)
        return t.Payload[0];
    int32_t v;
    if (!ToInt32(Numeric(t), v))
        RaiseImpossible();
    return uint8_t(v);
}

void TSpecStream::LoadFromFile(const QString& fileName)
{
    RequireRegularFile(fileName);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EValtrixError(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(fileName, f.errorString()));
    // The file is read in full into a local first, so a failed open or read leaves the current
    // bytes and position as they were.
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EValtrixError(QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(fileName, f.errorString()));
    Bytes = std::move(all);
    Pos = 0;
}

void TSpecStream::SaveToFile(const QString& fileName) const
{
    // The whole array is written, regardless of Pos.
    WriteFileDurably(fileName, Bytes);
}

} // namespace vx
