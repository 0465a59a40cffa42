/*
 * Parses a zip archive held wholly in memory. The constructor finds the end-of-central-directory
 * record, walks the central directory and indexes each entry by its lower-cased name. Read then
 * finds that entry's local header, unpacks stored or raw-deflated data with zlib and checks both
 * the size and the CRC-32. All multi-byte fields are read little-endian through U16 and U32, and
 * every fault is raised through Damaged as an EValtrixError. Two entries whose names differ only
 * in case share one key, and the later one wins.
 */
#include "core/foundation/ZipReader.h"
#include "core/foundation/Error.h"
#include <zlib.h>

namespace vx {

namespace {

// Never returns, so every structural fault of the archive ends here and callers need no path after
// it.
[[noreturn]] void Damaged(const QString& why)
{
    throw EValtrixError(QStringLiteral("Архив zip поврежден (%1).").arg(why));
}

quint16 U16(const QByteArray& b, qint64 at)
{
    // Little-endian, with the byte at at as the low half: bytes 0x50 0x4b give 0x4b50. Nothing is
    // bounds-checked here, so callers range-check offsets before reading.
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

quint32 U32(const QByteArray& b, qint64 at)
{
    // Low word at at, high word at at + 2.
    return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}

// Standard zip record signatures, as they read little-endian from the first four bytes of the end
// record, a central directory entry and a local header.
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
// Fixed sizes of those three records before their variable-length name, extra and comment fields.
constexpr qint64 EndSize = 22;
constexpr qint64 CentralSize = 46;
constexpr qint64 LocalSize = 30;

} // namespace

TZipReader::TZipReader(QByteArray bytes, qint64 maxMemberBytes)
    : FBytes(std::move(bytes)), FMaxMemberBytes(maxMemberBytes)
{
    const qint64 size = FBytes.size();
    // The end record stands last, followed only by a comment of at most 64 KiB.
    qint64 end = -1;
    // Scans backwards from the last place a 22-byte end record can start, reaching at most 65535
    // bytes further back. A candidate counts only when its comment length at offset 20 makes it
    // end exactly at the archive's end, which rejects signature bytes that turn up inside a
    // comment or data. For input shorter than 22 bytes the loop never runs.
    for (qint64 at = size - EndSize; at >= 0 && at >= size - EndSize - 65535; --at)
        if (U32(FBytes, at) == EndSignature && at + EndSize + U16(FBytes, at + 20) == size) {
            end = at;
            break;
        }
    if (end < 0)
        Damaged(QStringLiteral("нет оглавления"));
    // Entry count at offset 10, directory size at 12 and directory start at 16 of the end record.
    const int count = U16(FBytes, end + 10);
    const qint64 dirSize = U32(FBytes, end + 12);
    qint64 at = U32(FBytes, end + 16);
    // Offsets 4 and 6 hold disk numbers, and anything but 0 means a spanned archive. The directory
    // must also end no later than the end record.
    if (U16(FBytes, end + 4) != 0 || U16(FBytes, end + 6) != 0 || at + dirSize > end)
        Damaged(QStringLiteral("многотомный архив или неверное оглавление"));
    for (int i = 0; i < count; ++i) {
        // Each entry is checked against end before its fields are read, so a count larger than the
        // directory really holds ends in Damaged.
        if (at + CentralSize > end || U32(FBytes, at) != CentralSignature)
            Damaged(QStringLiteral("неверная запись оглавления"));
        TEntry e;
        e.Flags = U16(FBytes, at + 8);
        e.Method = U16(FBytes, at + 10);
        e.Crc = U32(FBytes, at + 16);
        e.PackedSize = U32(FBytes, at + 20);
        e.Size = U32(FBytes, at + 24);
        const qint64 nameLength = U16(FBytes, at + 28);
        // Skips the fixed part plus the name, the extra field (length at 30) and the comment
        // (length at 32). For example, at 1000 with a 12-byte name, a 9-byte extra field and no
        // comment gives 1000 + 46 + 12 + 9 = 1067.
        const qint64 next = at + CentralSize + nameLength + U16(FBytes, at + 30) + U16(FBytes, at + 32);
        e.LocalOffset = U32(FBytes, at + 42);
        if (next > end)
            Damaged(QStringLiteral("неверная запись оглавления"));
        e.Name = QString::fromUtf8(FBytes.constData() + at + CentralSize, nameLength);
        // Keyed by lower case, so Contains and Read find a member whatever case the caller writes.
        FEntries.insert(e.Name.toLower(), e);
        at = next;
    }
}

bool TZipReader::Contains(const QString& name) const
{
    return FEntries.contains(name.toLower());
}

QByteArray TZipReader::Read(const QString& name) const
{
    const auto it = FEntries.constFind(name.toLower());
    if (it == FEntries.constEnd())
        Damaged(QStringLiteral("нет части %1").arg(name));
    const TEntry& e = *it;
    // Bit 0 of the general-purpose flags marks an encrypted member.
    if (e.Flags & 1)
        Damaged(QStringLiteral("часть %1 зашифрована").arg(name));
    // 0xFFFFFFFF in a size field marks a Zip64 entry, whose real sizes are kept elsewhere. Such
    // entries are refused together with members over the caller's limit, before any buffer is
    // allocated.
    if (e.PackedSize == 0xFFFFFFFFu || e.Size == 0xFFFFFFFFu || qint64(e.Size) > FMaxMemberBytes)
        Damaged(QStringLiteral("часть %1 слишком велика").arg(name));
    const qint64 local = e.LocalOffset;
    if (local + LocalSize > FBytes.size() || U32(FBytes, local) != LocalSignature)
        Damaged(QStringLiteral("часть %1 не найдена на месте").arg(name));
    // The local header has its own name length (offset 26) and extra length (offset 28), which may
    // differ from the central directory's, so they are read again here.
    const qint64 data = local + LocalSize + U16(FBytes, local + 26) + U16(FBytes, local + 28);
    if (data + qint64(e.PackedSize) > FBytes.size())
        Damaged(QStringLiteral("часть %1 обрезана").arg(name));

    QByteArray out;
    // Method 0 is stored data: packed and unpacked sizes must match, and the bytes are copied as
    // they lie.
    if (e.Method == 0) {
        if (e.PackedSize != e.Size)
            Damaged(QStringLiteral("часть %1 повреждена").arg(name));
        out = FBytes.mid(data, e.Size);
    } else if (e.Method == 8) {
        // One byte more than announced, so that a longer stream shows.
        out.resize(qsizetype(e.Size) + 1);
        z_stream s{};
        // Negative window bits select raw deflate without a zlib header, which is how zip members
        // hold it.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            Damaged(QStringLiteral("распаковка не началась"));
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(FBytes.constData() + data));
        s.avail_in = e.PackedSize;
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = e.Size + 1;
        // One Z_FINISH call suffices because all input and a buffer one byte larger than needed
        // are given. Only Z_STREAM_END with exactly Size bytes out is accepted, so both a
        // truncated stream and an overlong one fail.
        const int rc = inflate(&s, Z_FINISH);
        const uLong produced = s.total_out;
        // Frees zlib's state before any throw below.
        inflateEnd(&s);
        if (rc != Z_STREAM_END || produced != e.Size)
            Damaged(QStringLiteral("часть %1 повреждена").arg(name));
        // Drops the spare byte again.
        out.resize(qsizetype(e.Size));
    } else {
        Damaged(QStringLiteral("часть %1 сжата неизвестным способом").arg(name));
    }
    // CRC-32 of the unpacked bytes must equal the directory's, which also catches altered bytes in
    // stored members.
    if (crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != e.Crc)
        Damaged(QStringLiteral("часть %1 повреждена").arg(name));
    return out;
}

} // namespace vx
