#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

namespace vx {

// Reads the members of a zip archive held in memory (what an .xlsx workbook is): stored and
// deflated members, names found in any letter case. Damage, encryption and members larger than
// the limit are refused with EValtrixError.
class TZipReader {
public:
    // Reads the archive's directory; raises when the bytes are not a zip archive.
    TZipReader(QByteArray bytes, qint64 maxMemberBytes);

    bool Contains(const QString& name) const;
    // The member unpacked and checked against its CRC; raises when it is missing or damaged.
    QByteArray Read(const QString& name) const;

private:
    struct TEntry {
        QString Name;
        quint16 Flags = 0;
        quint16 Method = 0;
        quint32 Crc = 0;
        quint32 PackedSize = 0;
        quint32 Size = 0;
        quint32 LocalOffset = 0;
    };
    QByteArray FBytes;
    qint64 FMaxMemberBytes;
    QHash<QString, TEntry> FEntries;   // lower-case name -> entry
};

} // namespace vx
