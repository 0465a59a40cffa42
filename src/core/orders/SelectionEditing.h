#pragma once
#include "core/config/vxfSetup.h"
#include "core/foundation/DateTime.h"
#include "core/orders/OrderSaving.h"
#include <QList>
#include <QString>
#include <QStringList>

// What the selection window does to a selection, without the window: a new selection's
// defaults, adding the positions of order files, the header as its dialog edits it, and saving.

namespace vx {

class TvxfOrder;
class TvxfOrderSelection;

// The file name of a selection that was never saved; shown as the window's caption.
inline const QString NewSelectionFileName = QStringLiteral("NewSel.vfs370");

// A new selection: the settings' currency and VAT rate, price group 0, one rate per row of the
// currency table.
void SetNewSelectionDefaults(TvxfOrderSelection& selection);

// Amounts are shown in the selection's currency: its name as the currency text and its own
// number of decimals (2 for a currency the table lacks, 0 for a negative count).
void PublishSelectionMoneyFormat(const TvxfOrderSelection& selection);

// What adding an order did to one item: appended, or an item of the same order and position
// numbers overwritten.
struct TSelectionItemChange {
    int Index = -1;
    bool Added = false;
    bool operator==(const TSelectionItemChange&) const = default;
};

// Every position of the order, included or not, in list order: an item with the same order and
// position numbers (ignoring case) is overwritten, any other appended as included. Sizes are the
// position's overall width and height in mm; the file is kept in its stored form.
QList<TSelectionItemChange> AddOrderToSelection(TvxfOrderSelection& selection, const TvxfOrder& order,
                                                const QString& fileName);

// Each file in turn, loaded with its own messages; a file read only in part adds what was read.
QList<TSelectionItemChange> AddOrderFiles(TvxfOrderSelection& selection, const QStringList& files);

// A row chosen in the registry: the order's number and its file in stored form.
struct TSelectedOrder {
    QString No;
    QString OrderFile;
};

// The orders of the registry rows in turn; a file that is not there is reported, naming the
// row's number and the path, and skipped.
QList<TSelectionItemChange> AddSelectedOrders(TvxfOrderSelection& selection, const QList<TSelectedOrder>& rows);

// The header as the properties dialog edits it.
struct TSelectionProps {
    QString SelectionNo;
    TDateTime RegDate;
    QString Name;
    int PriceGrpNo = 0;
    float NDSTax = 0;
    int RoundMode = 0;
    QStringList Notes;
    // The working copies of the rates, in list order, and the entry chosen in the currency list
    // (-1 for none).
    QList<TRateEntry> Rates;
    int CurrencyIndex = -1;
};

TSelectionProps ReadSelectionProps(const TvxfOrderSelection& selection);
// "Не указан номер выборки!" for a number of blanks only, empty otherwise.
QString ValidateSelectionNo(const QString& selectionNo);
// Number and name trimmed; the rates replaced; without a chosen currency entry the selection
// keeps its currency.
void WriteSelectionProps(const TSelectionProps& props, TvxfOrderSelection& selection);

// A selection as its window keeps it: the selection, its file and the state of its changes.
struct TSelectionDocument {
    TvxfOrderSelection* Selection = nullptr;
    QString FileName = NewSelectionFileName;   // full path once saved or loaded
    bool IsNew = true;                         // never saved or loaded
    bool Saved = true;                         // no unsaved changes
    QString LoadedNo;                          // the number when last loaded or saved
};

// The selection number with the characters a file name must not hold replaced by "_".
QString DefaultSelectionFileName(const TvxfOrderSelection& selection);

// Saves the selection: to the target (save as), or with an empty target to its current file,
// moved to a name chosen after a changed number when the user wants it (the chooser starts in
// the selections directory). A selection without a number is refused with
// "Не указан номер выборки!" and the properties are asked for. False when nothing was saved or
// the rename was cancelled; the document then keeps its unsaved changes.
bool SaveSelection(TSelectionDocument& doc, const QString& target, const TOrderSaveHooks& hooks);

} // namespace vx
