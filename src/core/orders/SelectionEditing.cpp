/*
 * Carries out what the selection window does to a TvxfOrderSelection without the window: defaults
 * and money format for a new selection, merging order positions into its items, copying the header
 * to and from the properties dialog, and saving. AddSelectedOrders turns registry rows into paths
 * and passes each file to AddOrderFiles, which loads one order at a time and hands it to
 * AddOrderToSelection; each level returns the item changes so the caller can refresh its list.
 * ReadSelectionProps and WriteSelectionProps bracket the dialog's editing of a copy. SaveSelection
 * works on a TSelectionDocument and marks it saved, recording the saved number, only once the
 * selection has been written.
 */
#include "core/orders/SelectionEditing.h"
#include "core/config/ConfigList.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QFileInfo>

namespace vx {

namespace {

// Paths differing only in case count as one file, so a rename that changes only letter case does
// not move the file.
bool SameFile(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void SetNewSelectionDefaults(TvxfOrderSelection& selection)
{
    const TvxfSetup& s = Setup();
    selection.Currency = s.CurCurrency;
    selection.NDSTax = s.NDSTax;
    selection.PriceGrpNo = 0;
    // The rate list is filled from the currency table, so the new selection starts with the
    // current rates.
    LoadRates(selection.Rates);
}

void PublishSelectionMoneyFormat(const TvxfOrderSelection& selection)
{
    QString name;
    int decimals = 2;
    // Either lookup may throw; both values then fall back together, so a half-read currency is
    // never published.
    try {
        name = CurrencyName(selection.Currency);
        decimals = CurrencyDec(selection.Currency);
    } catch (const std::exception&) {
        // A catalog that cannot answer leaves the plain format.
        name.clear();
        decimals = 2;
    }
    TFormatSettings& f = FormatSettings();
    // An empty name becomes a single blank, so the currency text is never empty.
    f.CurrencyString = name.isEmpty() ? QStringLiteral(" ") : name;
    // A negative decimal count from the catalog is clamped, e.g. -1 gives 0.
    f.CurrencyDecimals = qMax(0, decimals);
}

QList<TSelectionItemChange> AddOrderToSelection(TvxfOrderSelection& selection, const TvxfOrder& order,
                                                const QString& fileName)
{
    QList<TSelectionItemChange> changes;
    // The stored form is computed once from the absolute path, relative to the orders directory,
    // and shared by every item of this order.
    const QString stored = StorePath(RunPaths().OrdersDir, QFileInfo(fileName).absoluteFilePath());
    for (int i = 0; i < order.PositionCount(); ++i) {
        const TvxfConstruction& p = *order.Position(i);
        int32_t width = 0, height = 0;
        // A position whose size cannot be computed is still added, with 0 x 0, rather than
        // stopping the merge.
        try {
            p.Size(width, height);
        } catch (const std::exception&) {
            width = height = 0;
        }
        TSelectionItemChange change;
        // FindItem gives a negative index when no item has this order and position number, which
        // is what marks the item as added.
        change.Index = selection.FindItem(order.OrderNo, p.PosNo);
        change.Added = change.Index < 0;
        TvxfOrderSelectionItem* item = nullptr;
        if (change.Added) {
            item = selection.AddItem(std::make_unique<TvxfOrderSelectionItem>());
            // The new item is taken to be the last one, so its index is the count minus one.
            change.Index = selection.ItemCount() - 1;
        } else {
            item = selection.Item(change.Index);
        }
        // Only these fields are written, on both paths; anything else an existing item holds is
        // left as it was.
        item->OrderNo = order.OrderNo;
        item->PosNo = p.PosNo;
        item->Width = float(width);
        item->Height = float(height);
        item->Num = p.Num;
        item->Name = p.Name;
        item->OrderFile = stored;
        changes.append(change);
    }
    return changes;
}

QList<TSelectionItemChange> AddOrderFiles(TvxfOrderSelection& selection, const QStringList& files)
{
    QList<TSelectionItemChange> changes;
    TWaitCursor wait;
    for (const QString& file : files) {
        // A fresh order per file, so no position of an earlier file carries into the next.
        TvxfOrder order;
        // A file that fails has shown its message; the positions read before it still count.
        order.LoadFromFile(file);
        changes += AddOrderToSelection(selection, order, file);
    }
    return changes;
}

QList<TSelectionItemChange> AddSelectedOrders(TvxfOrderSelection& selection, const QList<TSelectedOrder>& rows)
{
    QList<TSelectionItemChange> changes;
    for (const TSelectedOrder& row : rows) {
        // The stored path is expanded and then resolved; an empty path or one that is not a
        // regular file is reported and the row skipped, the other rows still go on.
        const QString path = ExpandPath(RunPaths().OrdersDir, row.OrderFile);
        if (path.isEmpty() || !QFileInfo(ResolvePath(path)).isFile()) {
            ShowError(QStringLiteral("Невозможно найти файл заказа № %1!\r\nФайл: %2.").arg(row.No, path));
            continue;
        }
        // Each row is loaded on its own; the changes are joined in row order.
        changes += AddOrderFiles(selection, {ResolvePath(path)});
    }
    return changes;
}

TSelectionProps ReadSelectionProps(const TvxfOrderSelection& selection)
{
    TSelectionProps p;
    p.SelectionNo = selection.SelectionNo;
    p.RegDate = selection.RegDate;
    p.Name = selection.Name;
    p.PriceGrpNo = selection.PriceGrpNo;
    p.NDSTax = selection.NDSTax;
    p.RoundMode = selection.RoundMode;
    p.Notes = selection.Notes;
    // Null rate entries are left out of the dialog's copy.
    for (const auto& item : selection.Rates)
        if (item)
            p.Rates.append(TRateEntry{item->ID, item->Rate});
    p.CurrencyIndex = RateIndex(&selection.Rates, selection.Currency);
    return p;
}

QString ValidateSelectionNo(const QString& selectionNo)
{
    // Trimmed first, so a number of only blanks such as "   " is refused.
    return selectionNo.trimmed().isEmpty() ? QStringLiteral("Не указан номер выборки!") : QString();
}

void WriteSelectionProps(const TSelectionProps& p, TvxfOrderSelection& selection)
{
    selection.SelectionNo = p.SelectionNo.trimmed();
    selection.Name = p.Name.trimmed();
    selection.RegDate = p.RegDate;
    selection.Notes = p.Notes;
    selection.PriceGrpNo = p.PriceGrpNo;
    selection.NDSTax = p.NDSTax;
    // Clamped to 0..255 before narrowing to a byte, e.g. 300 gives 255 and -1 gives 0.
    selection.RoundMode = uint8_t(qBound(0, p.RoundMode, 255));
    // The rates are rebuilt from the copies in their order, so CurrencyIndex points at the same
    // entry in both lists.
    selection.ClearRates();
    for (const TRateEntry& r : p.Rates) {
        auto item = std::make_unique<TvxfCurrencyItem>();
        item->ID = r.ID;
        item->Rate = r.Rate;
        selection.Rates.push_back(std::move(item));
    }
    // An index of -1 or past the end leaves the current currency.
    if (p.CurrencyIndex >= 0 && p.CurrencyIndex < p.Rates.size())
        selection.Currency = p.Rates.at(p.CurrencyIndex).ID;
}

QString DefaultSelectionFileName(const TvxfOrderSelection& selection)
{
    return SafeFileName(selection.SelectionNo);
}

bool SaveSelection(TSelectionDocument& doc, const QString& target, const TOrderSaveHooks& hooks)
{
    TvxfOrderSelection& selection = *doc.Selection;
    // The number is checked before any file is touched; the properties hook is optional.
    if (selection.SelectionNo.isEmpty()) {
        ShowError(ValidateSelectionNo(QString()));
        if (hooks.ShowOrderProperties)
            hooks.ShowOrderProperties();
        return false;
    }

    // Save as: the target is resolved to an absolute path, its directory created, and only a
    // successful write moves the document to it.
    if (!target.isEmpty()) {
        const QString file = QFileInfo(ResolvePath(target)).absoluteFilePath();
        ForceDirectories(QFileInfo(file).absolutePath());
        if (!selection.SaveToFile(file))
            return false;
        doc.FileName = file;
        doc.IsNew = false;
    } else {
        QString chosen = doc.FileName;
        // The rename question is asked only when the number differs from the one last loaded or
        // saved, ignoring case, and the user agrees.
        if (selection.SelectionNo.compare(doc.LoadedNo, Qt::CaseInsensitive) != 0
            && Confirm(QStringLiteral("Изменился номер выборки. Переименовать файл согласно нового номера?"))) {
            // The chooser starts in the selections directory, or in the file's own directory when
            // none is configured.
            const QString dir = RunPaths().SelectionDir.isEmpty() ? QFileInfo(doc.FileName).absolutePath()
                                                                  : ResolvePath(RunPaths().SelectionDir);
            // Without a chooser hook, or when the user cancels, the save stops before anything is
            // written.
            chosen = hooks.ChooseFileName ? hooks.ChooseFileName(DefaultSelectionFileName(selection), dir) : QString();
            if (chosen.isEmpty())
                return false;
            chosen = QFileInfo(ResolvePath(chosen)).absoluteFilePath();
        }
        // The selection is always written to its current file first; a chosen new name is reached
        // by moving that file afterwards.
        if (!selection.SaveToFile(doc.FileName))
            return false;
        if (!SameFile(chosen, doc.FileName)) {
            ForceDirectories(QFileInfo(chosen).absolutePath());
            // A failed move is reported but the save still succeeds; the file keeps its old name.
            if (ReplaceFile(doc.FileName, chosen))
                doc.FileName = chosen;
            else
                ShowError(QStringLiteral("Ошибка переноса файла!"));
        }
    }
    // Recording the saved number means the next save asks about renaming only after another change
    // of number.
    doc.Saved = true;
    doc.LoadedNo = selection.SelectionNo;
    return true;
}

} // namespace vx
