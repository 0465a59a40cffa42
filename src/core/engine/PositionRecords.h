#pragma once
#include "core/engine/FileVersion.h"
#include <QString>
#include <QStringList>

// The records of a position in the order-file encoding: position, sash, corner, side,
// complect and item. Which fields a record holds depends on the version date of the file;
// writing always gives the current version.

namespace vx {

class TSpecStream;
class TvxfConstruction;
class TvxfFlugel;
class TvxfFurnComp;
struct TvxfFurnItem;
struct TvxfLine;
struct TvxfPoint;

inline const QString OrderFileVersion = QStringLiteral("26.12.2019");

// A text list as one string: every line followed by CR LF; read back split at CR LF, CR or LF.
QString TextListToString(const QStringList& lines);
QStringList TextListFromString(const QString& text);

// A count of records that follow in the stream. Raises EDamagedData when it is negative or when
// the rest of the stream cannot hold that many records of at least recordBytes each.
int32_t ReadRecordCount(TSpecStream& s, qint64 recordBytes);
// The fewest bytes a position record of any version takes.
constexpr qint64 PositionRecordMinBytes = 328;

void WritePoint(TSpecStream& s, const TvxfPoint& point);
void ReadPoint(TSpecStream& s, TvxfPoint& point);
void WriteLine(TSpecStream& s, const TvxfLine& line);
void ReadLine(TSpecStream& s, TvxfLine& line);
void WriteFurnItem(TSpecStream& s, const TvxfFurnItem& item);
void ReadFurnItem(TSpecStream& s, TvxfFurnItem& item, const TFileVersion& version);
void WriteFurnComp(TSpecStream& s, const TvxfFurnComp& comp);
void ReadFurnComp(TSpecStream& s, TvxfFurnComp& comp, const TFileVersion& version);
void WriteFlugel(TSpecStream& s, const TvxfFlugel& flugel);
// Empties the sash's corners, sides and material list and replaces its complect.
void ReadFlugel(TSpecStream& s, TvxfFlugel& flugel, const TFileVersion& version);

void WritePosition(TSpecStream& s, const TvxfConstruction& position);
// Reads a position record of the given version into an existing position (its order stays).
// Data no position of ours holds (a negative number of pieces, sides without their corners)
// raise EDamagedData, as the stream's own faults do.
void ReadPosition(TSpecStream& s, TvxfConstruction& position, const QString& version);

} // namespace vx
