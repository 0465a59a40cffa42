#pragma once
#include "core/engine/vxfMatListItem.h"
#include <QString>
#include <functional>

// The order file: one order record (header, rates, notes, positions) in the typed stream.
// Files of every version since the first load, whatever their extension ("vfo370", and "vfo"
// of the previous generation); saving always writes the current version.

namespace vx {

class TSpecStream;
class TvxfOrder;

// Writes the order record in the current version, whatever the order's Version holds.
void WriteOrder(TSpecStream& s, const TvxfOrder& order);
// Reads an order record into the order; the record must end the stream. A file of an older
// version is loaded after the user agreed (converted becomes true); a refused conversion and a
// file of a newer version end the load after the first seven fields. Damaged data raise
// EDamagedData; the order then holds what was read before, whole positions only.
void ReadOrder(TSpecStream& s, TvxfOrder& order, bool& converted);

// Raises EDamagedData when data follow the end of a file's record.
void RequireEndOfRecord(const TSpecStream& s);
// The VAT rate of an order or selection: outside 0–100 % it can only come from damage, and it
// would print absurd totals.
float ReadVatRate(TSpecStream& s);
// The failure text of a damaged file: its name and what is wrong.
QString DamagedFileText(const QString& fileName, const QString& detail);

// The rate list as a count and its currency item records; reading empties the list first.
void WriteRates(TSpecStream& s, const TRateList& rates);
void ReadRates(TSpecStream& s, TRateList& rates, const QString& version);

// Whether a file of the given version is read on: the current version is; an older one after
// the user agreed to the conversion question (converted becomes true); a newer one, or one of
// the same key written differently, is refused with the warning. The question takes the file's
// and the current version, the warning the current and the file's one. Raises for a version
// text that is not a date.
bool AcceptFileVersion(const QString& fileVersion, const QString& currentVersion, const QString& question,
                       const QString& newerWarning, bool& converted);

// Writes the stream into the file through a temporary file beside it, flushed before it takes
// the file's place, so that a failure leaves the previous file untouched. The failure is shown
// as the message with its text for "%1"; false then.
bool SaveStreamToFile(const TSpecStream& s, const QString& fileName, const QString& failureMessage);

// Saves an order or selection file: write fills the stream, which is then saved as above. A
// failure while writing is shown as the message with its text for "%1"; false then.
bool SaveRecordFile(const QString& fileName, const QString& failureMessage,
                    const std::function<void(TSpecStream& s)>& write);
// The kind of record file a load expects: the signature the file starts with, and what the
// refusal of another file calls it ("заказа", "выборки").
struct TRecordKind {
    QString Signature;
    QString Noun;
};

// The refusal of a file that does not start with the kind's signature.
QString NotRecordFileText(const QString& fileName, const TRecordKind& kind);

// Loads an order or selection file: the file's bytes are handed to read as a stream. A file
// that does not start with the kind's signature (an empty one too) is refused with one plain
// message naming it, before anything is read. Damaged data are shown as the message with the
// file's name and what is wrong for "%1", or handed back in damage without a word when asked
// for; any other failure is shown with its text. False after a failure.
bool LoadRecordFile(const QString& fileName, const TRecordKind& kind, const QString& failureMessage,
                    const std::function<void(TSpecStream& s)>& read, QString* damage = nullptr);

} // namespace vx
