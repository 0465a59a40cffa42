#pragma once
#include <QString>

// Loading an order or selection file whole, for the commands that work on it. The model counts
// a file whose conversion was refused (or that a newer version wrote) as loaded with its header
// only; here that is a failure, since going on with such a document would lose its contents.

namespace vx {

class TvxfOrder;
class TvxfOrderSelection;

// True when the order file was read whole: its version current or converted
// with the user's agreement. Damaged data are shown, or handed back in damage without a word
// when asked for; every other reason has been shown.
bool LoadWholeOrder(TvxfOrder& order, const QString& fileName, QString* damage = nullptr);

// The same for a selection file. The order files of its items are read once without a word
// (older ones as converted): the first damaged or unreadable one is shown and fails the load,
// since its positions would be left out of the totals.
bool LoadWholeSelection(TvxfOrderSelection& selection, const QString& fileName);

} // namespace vx
