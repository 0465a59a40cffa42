/*
 * Reads old table files record by record and turns their raw field bytes into Qt values. The
 * library parses the header and hands over each raw record, and the decoders here turn the bytes
 * into values. The constructor checks the header, the field list and the file size before any
 * record is read, so a cut or damaged file fails early. Every failure ends in EValtrixError, with
 * text built by ParadoxReadErrorText that names the file. The library's error callback writes into
 * TImpl::LastError, which record() clears before each read.
 */
#include "core/db/ParadoxTable.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/Error.h"
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cstring>

extern "C" {
#include <paradox.h>
}

namespace vx {

namespace {

// True for a size of zero, so a zero-length run counts as empty.
bool AllZero(const unsigned char* data, int size)
{
    for (int i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Integers are stored big-endian with the sign bit flipped, so that the bytes sort as the values.
quint64 BigEndian(const unsigned char* data, int size)
{
    // Folds the bytes most significant first: bytes 01 02 give 0x0102.
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | data[i];
    return v;
}

qint32 DecodeLong(const unsigned char* data)
{
    // Flipping the top bit gives the signed value: bytes 80 00 00 01 give 1, and 7F FF FF FF give
    // 0xFFFFFFFF, which is -1.
    return qint32(quint32(BigEndian(data, 4)) ^ 0x80000000u);
}

// Doubles: a positive value has its sign bit set, a negative one has every bit inverted.
double DecodeDouble(const unsigned char* data)
{
    // A stored 0xBFF0000000000000 has the sign bit set, so clearing it gives 0x3FF0000000000000,
    // which is 1.0.
    quint64 bits = BigEndian(data, 8);
    if (bits & 0x8000000000000000ull)
        bits ^= 0x8000000000000000ull;
    else
        bits = ~bits;
    // memcpy reinterprets the bits as a double without breaking aliasing rules.
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Day numbers count from 1 January of the year 1 as day 1.
constexpr qint64 JulianDayBeforeYearOne = 1721425;

QDate DecodeDate(qint64 dayNumber)
{
    // Day number 1 becomes Julian day 1721426.
    return QDate::fromJulianDay(dayNumber + JulianDayBeforeYearOne);
}

} // namespace

QString ParadoxReadErrorText(const QString& fileName, const QString& reason)
{
    // The file name comes first and the reason second, so the reason text cannot be taken as a
    // placeholder.
    return QStringLiteral("Ошибка чтения файла [%1]!\r\n(%2)").arg(fileName, reason);
}

QString DecodeParadoxBcdText(const unsigned char* data, int declaredDecimals)
{
    // Seventeen bytes: one sign-and-scale byte, then 16 bytes holding 32 decimal digits, two per
    // byte.
    constexpr int Size = 17, Digits = 32;
    if (AllZero(data, Size))
        return {};
    // The sign byte's top bit marks a positive value, and its low six bits hold the count of
    // decimals.
    const bool positive = (data[0] & 0x80) != 0;
    int decimals = data[0] & 0x3F;
    if (decimals > Digits)   // the count is not kept in the sign byte: trust the header
        decimals = qBound(0, declaredDecimals, Digits);
    QString integer, fraction;
    for (int i = 0; i < Digits; ++i) {
        // Even positions take the high nibble, so digit 0 is the high half of byte 1 and digit 1
        // is its low half.
        int nibble = (i % 2 == 0) ? data[1 + i / 2] >> 4 : data[1 + i / 2] & 0x0F;
        if (!positive)
            nibble = 0x0F - nibble;
        if (nibble > 9)
            throw EValtrixError(QStringLiteral("недопустимая цифра в десятичном поле"));
        const QChar digit(u'0' + nibble);
        // The last `decimals` digits are the fraction. Leading zeros of the integer part are
        // dropped: with 2 decimals and digits ...00012345 the result is "123" and "45".
        if (i < Digits - decimals) {
            if (!integer.isEmpty() || nibble != 0)
                integer += digit;
        } else {
            fraction += digit;
        }
    }
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    QString text = integer;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    // A negative all-zero value such as "0.00" gets no minus sign.
    const bool zero = integer == QLatin1String("0") && fraction.count(u'0') == fraction.size();
    if (!positive && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QVariant DecodeParadoxField(const TParadoxField& field, const unsigned char* data)
{
    // Checking for all-zero bytes first means a stored zero number and a blank field both come
    // back null.
    if (field.Size <= 0 || AllZero(data, field.Size))
        return {};
    switch (TParadoxType(field.Type)) {
    case TParadoxType::Alpha: {
        // Text ends at the first NUL, or fills the whole field when it has none.
        const void* end = std::memchr(data, 0, size_t(field.Size));
        const qsizetype length = end ? static_cast<const unsigned char*>(end) - data : field.Size;
        return FromCp1251(reinterpret_cast<const char*>(data), length);
    }
    case TParadoxType::Date: {
        const QDate date = DecodeDate(DecodeLong(data));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case TParadoxType::Short:
        return int(qint16(quint16(BigEndian(data, 2)) ^ 0x8000u));
    case TParadoxType::Long:
    case TParadoxType::AutoInc:
        return int(DecodeLong(data));
    case TParadoxType::Currency:
    case TParadoxType::Number:
        return DecodeDouble(data);
    case TParadoxType::Logical:
        // The top bit is masked off, so only the low seven bits decide true or false.
        return (data[0] & 0x7F) != 0;
    case TParadoxType::Time:
        return QTime::fromMSecsSinceStartOfDay(DecodeLong(data));
    case TParadoxType::Timestamp: {
        const double ms = DecodeDouble(data);
        // The double holds milliseconds from the same day origin. For 2*86400000 + 3600000 ms the
        // result is day 2 at 01:00.
        const qint64 whole = qint64(ms);
        const qint64 days = whole / 86400000;
        return QDateTime(DecodeDate(days), QTime::fromMSecsSinceStartOfDay(int(whole % 86400000)));
    }
    case TParadoxType::Bcd:
        // Goes through the exact text, so the header's decimal count is used when the sign byte
        // gives none.
        return DecodeParadoxBcdText(data, field.Decimals).toDouble();
    case TParadoxType::Bytes:
        return QByteArray(reinterpret_cast<const char*>(data), field.Size);
    default:
        return {};
    }
}

struct TParadoxTable::TImpl {
    pxdoc_t* Doc = nullptr;
    QString LastError;
    QByteArray Buffer;

    // Keeps only the first non-warning message. record() clears it before each read so that a
    // message belongs to that read.
    static void ErrorHandler(pxdoc_t*, int type, const char* msg, void* data)
    {
        auto* self = static_cast<TImpl*>(data);
        if (type != PX_Warning && self->LastError.isEmpty())
            self->LastError = QString::fromLocal8Bit(msg);
    }
    ~TImpl()
    {
        // The constructor deletes and nulls Doc when opening fails, so a document that was never
        // opened is not closed here.
        if (Doc) {
            PX_close(Doc);
            PX_delete(Doc);
        }
    }
};

void TParadoxTable::fail(const QString& reason) const
{
    // Only the file name, not its directory, goes into the message.
    throw EValtrixError(ParadoxReadErrorText(QFileInfo(FileName).fileName(), reason));
}

TParadoxTable::TParadoxTable(const QString& fileName)
    : FileName(fileName), Impl(std::make_unique<TImpl>())
{
    // The static initializer boots the library once per process, however many tables are opened.
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted);

    QFileInfo info(fileName);
    if (!info.isFile())
        fail(QStringLiteral("файл не найден"));
    // Impl is passed as the callback data, so library errors land in this table's LastError.
    Impl->Doc = PX_new3(&TImpl::ErrorHandler, nullptr, nullptr, nullptr, Impl.get());
    if (!Impl->Doc)
        fail(QStringLiteral("недостаточно памяти"));
    if (PX_open_file(Impl->Doc, QFile::encodeName(fileName).constData()) < 0) {
        const QString reason = Impl->LastError.isEmpty() ? QStringLiteral("файл не является таблицей")
                                                         : Impl->LastError;
        PX_delete(Impl->Doc);
        Impl->Doc = nullptr;
        // Impl is already a built member, so throwing here still runs ~TImpl.
        fail(reason);
    }
    const pxhead_t* head = Impl->Doc->px_head;
    if (!head)
        fail(QStringLiteral("заголовок таблицы не прочитан"));
    if (head->px_encryption != 0)
        fail(QStringLiteral("таблица защищена паролем"));
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        fail(QStringLiteral("файл не является таблицей данных"));

    RecordSize = PX_get_recordsize(Impl->Doc);
    RecordCount = PX_get_num_records(Impl->Doc);
    const int numFields = PX_get_num_fields(Impl->Doc);
    if (RecordSize <= 0 || numFields <= 0 || RecordCount < 0)
        fail(QStringLiteral("заголовок таблицы поврежден"));

    // The field sizes must add up to the record size, because record() decodes fields at
    // consecutive offsets.
    int total = 0;
    for (int i = 0; i < numFields; ++i) {
        const pxfield_t* f = PX_get_field(Impl->Doc, i);
        if (!f || !f->px_fname || f->px_flen <= 0)
            fail(QStringLiteral("описание полей повреждено"));
        TParadoxField field;
        field.Name = FromCp1251(QByteArray(f->px_fname));
        field.Type = static_cast<unsigned char>(f->px_ftype);
        field.Size = f->px_flen;
        field.Decimals = f->px_fdc;
        total += field.Size;
        Fields.append(field);
    }
    if (total != RecordSize)
        fail(QStringLiteral("размер записи не совпадает с описанием полей"));

    // The library reads past the end of a cut file without a word: check the size ourselves.
    const qint64 blockSize = qint64(head->px_maxtablesize) * 1024;
    const qint64 needed = qint64(head->px_headersize) + qint64(head->px_fileblocks) * blockSize;
    if (blockSize <= 0 || info.size() < needed)
        fail(QStringLiteral("файл обрезан или поврежден"));
    // Six bytes of each block are not used for records here. A 2048-byte block with 100-byte
    // records holds (2048-6)/100 = 20 records.
    const qint64 perBlock = (blockSize - 6) / RecordSize;
    if (qint64(RecordCount) > perBlock * qint64(head->px_fileblocks))
        fail(QStringLiteral("число записей в заголовке больше, чем вмещают блоки файла"));

    // One buffer is reused for every record read.
    Impl->Buffer.resize(RecordSize);
}

TParadoxTable::~TParadoxTable() = default;

int TParadoxTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariantList TParadoxTable::record(int recno)
{
    if (recno < 0 || recno >= RecordCount)
        fail(QStringLiteral("нет записи с номером %1").arg(recno + 1));
    char* buffer = Impl->Buffer.data();
    // Zeroing the buffer means bytes the library leaves unwritten decode as empty fields.
    std::memset(buffer, 0, size_t(RecordSize));
    Impl->LastError.clear();
    if (!PX_get_record(Impl->Doc, recno, buffer) || !Impl->LastError.isEmpty())
        fail(QStringLiteral("запись %1 не прочитана: %2")
                 .arg(recno + 1)
                 .arg(Impl->LastError.isEmpty() ? QStringLiteral("ошибка библиотеки") : Impl->LastError));

    QVariantList values;
    values.reserve(Fields.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    int offset = 0;
    for (const TParadoxField& field : Fields) {
        try {
            values.append(DecodeParadoxField(field, bytes + offset));
        } catch (const EValtrixError& e) {
            // Rethrows a decoding error with the record number and the field name added.
            fail(QStringLiteral("запись %1, поле %2: %3").arg(recno + 1).arg(field.Name, e.message()));
        }
        offset += field.Size;
    }
    return values;
}

} // namespace vx
