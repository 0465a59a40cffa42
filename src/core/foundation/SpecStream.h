#pragma once
#include "core/foundation/DateTime.h"
#include "core/foundation/Error.h"
#include "core/foundation/Money.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

namespace vx {

// Tags of the 16-byte tagged values.
enum TValueTag : uint16_t {
    vtEmpty = 0, vtNull = 1, vtSmallint = 2, vtInteger = 3, vtSingle = 4, vtDouble = 5,
    vtCurrency = 6, vtDate = 7, vtBoolean = 11, vtShortInt = 16, vtByte = 17, vtWord = 18,
    vtLongWord = 19, vtInt64 = 20, vtUInt64 = 21
};

// Data that no file of ours holds: the stream ends inside a value, a text is longer than the
// rest of the stream, a value is of no known kind or impossible for its field. The loaders
// report the file as damaged.
class EDamagedData : public EValtrixError {
public:
    using EValtrixError::EValtrixError;
};

// The largest amount a file may hold: sums of amounts near the end of the 64-bit range
// overflow at once, so such an amount comes only from damage.
constexpr double MaxStoredMoney = 9.2e14;

// A growable in-memory byte stream of values: strings as a 32-bit count and Windows-1251
// bytes, every other value as a 16-byte tagged image. Files are built in one and written in
// one piece; loading copies the whole file into one first.
class TSpecStream {
public:
    TSpecStream() = default;
    explicit TSpecStream(QByteArray bytes) : Bytes(std::move(bytes)) {}

    // Raw stream access.
    qint64 Position() const { return Pos; }
    qint64 Size() const { return Bytes.size(); }
    void Seek(qint64 pos) { Pos = pos < 0 ? 0 : pos; }
    bool AtEnd() const { return Pos >= Bytes.size(); }
    qint64 Remaining() const { return Pos >= Bytes.size() ? 0 : Bytes.size() - Pos; }
    qint64 Read(char* data, qint64 count);
    void Write(const char* data, qint64 count);
    void Clear() { Bytes.clear(); Pos = 0; }
    const QByteArray& Data() const { return Bytes; }
    // Replaces the content with another stream's bytes and rewinds.
    void CopyFrom(const TSpecStream& other) { Bytes = other.Bytes; Pos = 0; }

    void WriteValue(const QString& value);
    void WriteValue(const char* value) = delete;  // say QString or QStringLiteral
    void WriteValue(int32_t value);               // tag 3
    void WriteValue(double value);                // tag 5
    void WriteValue(float value) { WriteValue(double(value)); }
    void WriteValue(TMoney value);                // tag 6
    void WriteValue(TDateTime value);             // tag 7
    void WriteValue(bool value);                  // tag 11
    void WriteByteValue(uint8_t value);           // tag 17
    void WriteTagged(uint16_t tag, const char payload[8]);

    // Each reader takes the next value as the caller's kind with the ordinary conversions. A
    // value cut off by the end of the stream, a text longer than the rest, an unknown kind, a
    // number that is not finite or does not fit the caller's kind, and an amount beyond
    // MaxStoredMoney raise EDamagedData.
    QString ReadString();
    int32_t ReadInt();
    double ReadDouble();
    float ReadSingle();
    TMoney ReadMoney();
    TDateTime ReadDate();
    bool ReadBool();
    uint8_t ReadByte();          // accepts tag 17 or 3

    void ReadValue(QString& v) { v = ReadString(); }
    void ReadValue(int32_t& v) { v = ReadInt(); }
    void ReadValue(double& v) { v = ReadDouble(); }
    void ReadValue(float& v) { v = ReadSingle(); }
    void ReadValue(TMoney& v) { v = ReadMoney(); }
    void ReadValue(TDateTime& v) { v = ReadDate(); }
    void ReadValue(bool& v) { v = ReadBool(); }
    void ReadValue(uint8_t& v) { v = ReadByte(); }

    // Loading: the whole file into the stream, position 0. Saving: the whole stream into a
    // temporary file beside the target, flushed, then put in place of the target; a failure
    // leaves the previous file untouched. Both throw EValtrixError with the system's text.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

private:
    struct TTagged {
        uint16_t Tag = 0;
        unsigned char Payload[8] = {};
    };
    TTagged ReadTagged()
    {
        constexpr uint32_t KnownTags = 1u << vtEmpty | 1u << vtNull | 1u << vtSmallint | 1u << vtInteger | 1u << vtSingle |
                                       1u << vtDouble | 1u << vtCurrency | 1u << vtDate | 1u << vtBoolean |
                                       1u << vtShortInt | 1u << vtByte | 1u << vtWord | 1u << vtLongWord | 1u << vtInt64 |
                                       1u << vtUInt64;
        if (Remaining() < 16)
            RaiseEndOfData();
        const char* image = Bytes.constData() + Pos;
        Pos += 16;
        TTagged t;
        std::memcpy(&t.Tag, image, 2);   // little-endian, as the files are
        std::memcpy(t.Payload, image + 8, 8);
        if (t.Tag >= 32 || !(KnownTags >> t.Tag & 1u))
            RaiseUnknownTag(t.Tag);
        return t;
    }
    static long double Numeric(const TTagged& t);
    [[noreturn]] void RaiseImpossible() const;
    [[noreturn]] void RaiseEndOfData();
    [[noreturn]] void RaiseUnknownTag(uint16_t tag) const;
    [[noreturn]] void RaiseLongString(int32_t n) const;

    QByteArray Bytes;
    qint64 Pos = 0;
};

} // namespace vx
