/*
 * Keeps a selection of positions from several order files: each item names an order file and a
 * position number, and the selection reads those positions back by loading the orders. Loading
 * goes through TOrderFileCache, which lives for one call and holds only the last order file.
 * Refresh and CollectMaterials therefore load each run of consecutive items with the same file
 * once, and load again whenever the file changes. The selection file is written and read field by
 * field in one fixed order, shared by SaveToStream/LoadFromStream and by the item's Write/Read
 * pair. A field added to one side must go into the other at the same place.
 */
#include "core/model/vxfOrderSelection.h"
#include "core/config/ConfigList.h"
#include "core/engine/CatalogService.h"
#include "core/engine/PositionRecords.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/OrderFile.h"
#include "core/model/SortKeys.h"
#include "core/model/vxfOrder.h"
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace vx {

namespace {

// Handed to ReadRecordCount together with the stored item count when a selection is loaded.
constexpr qint64 ItemRecordBytes = 4 * 16 + 4 * 4;

// Every file lookup and the run comparison in OrderNumbers go through this expanded form rather
// than the stored text.
QString ExpandedOrderFile(const TvxfOrderSelectionItem& item)
{
    return ExpandPath(RunPaths().OrdersDir, item.OrderFile);
}

// An empty path counts as no file without being resolved.
bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(ResolvePath(path)).isFile();
}

// The order of the last file asked for, loaded again only when the file changes: items are
// expected grouped by file. A file that is missing or fails to load yields no positions.
class TOrderFileCache {
public:
    // Started makes the first call load even when the path is empty and so equals the default
    // Path. Each change of path drops the previous order, so items alternating between two files
    // load each file again at every switch. A missing file or a failed load leaves Loaded false,
    // and every position asked of that file answers nullptr until the path changes.
    TvxfConstruction* Find(const QString& path, const QString& posNo)
    {
        if (!Started || path != Path) {
            Started = true;
            Path = path;
            Order = std::make_unique<TvxfOrder>();
            Loaded = IsFile(path) && Order->LoadFromFile(path);
        }
        return Loaded ? Order->FindPosition(posNo) : nullptr;
    }
    // Only meaningful after Find has been called; before that there is no order to give.
    const TvxfOrder& Current() const { return *Order; }

private:
    bool Started = false;
    bool Loaded = false;
    QString Path;
    std::unique_ptr<TvxfOrder> Order;
};

} // namespace

void TvxfOrderSelectionItem::Write(TSpecStream& s) const
{
    s.WriteValue(Active);
    s.WriteValue(OrderNo);
    s.WriteValue(PosNo);
    s.WriteValue(Width);
    s.WriteValue(Height);
    s.WriteValue(Num);
    s.WriteValue(Name);
    s.WriteValue(OrderFile);
}

// Reads the fields in the same order Write puts them. Negative sizes or pieces stop the read with
// EDamagedData before the name and file are read, so such an item is never added to the list.
void TvxfOrderSelectionItem::Read(TSpecStream& s)
{
    Active = s.ReadBool();
    OrderNo = s.ReadString();
    PosNo = s.ReadString();
    Width = s.ReadSingle();
    Height = s.ReadSingle();
    Num = s.ReadInt();
    if (Width < 0 || Height < 0 || Num < 0)
        throw EDamagedData(QStringLiteral("Данные повреждены: размеры [%1 x %2] или количество [%3] элемента выборки меньше нуля!")
                               .arg(double(Width))
                               .arg(double(Height))
                               .arg(Num));
    Name = s.ReadString();
    OrderFile = s.ReadString();
}

// ---------------------------------------------------------------------------------------------

TvxfOrderSelection::TvxfOrderSelection()
{
    // One clock read, so Created and Modified start equal; the registration date keeps only the
    // day.
    const TDateTime now = TDateTime::FromQDateTime(QDateTime::currentDateTime());
    Created = now;
    Modified = now;
    RegDate = TDateTime::FromDate(QDate::currentDate());
}

TvxfOrderSelection::~TvxfOrderSelection() = default;

TvxfOrderSelectionItem* TvxfOrderSelection::Item(int index) const
{
    // RemoveItem and MoveItem use this check to decide when to raise.
    return index >= 0 && index < ItemCount() ? FItems[size_t(index)].get() : nullptr;
}

TvxfOrderSelectionItem* TvxfOrderSelection::AddItem(std::unique_ptr<TvxfOrderSelectionItem> item)
{
    if (!item)
        throw EValtrixError(QStringLiteral("Элемент выборки не задан!"));
    // Owner is set here, so items read from a file get their back pointer too.
    item->Owner = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TvxfOrderSelection::RemoveItem(int index)
{
    if (!Item(index))
        throw EValtrixError(QStringLiteral("Индекс элемента выборки вне допустимого диапазона (%1)!").arg(index));
    FItems.erase(FItems.begin() + index);
}

void TvxfOrderSelection::MoveItem(int from, int to)
{
    // The message names the target index when the source index is valid, and the source index
    // otherwise.
    if (!Item(from) || !Item(to))
        throw EValtrixError(QStringLiteral("Индекс элемента выборки вне допустимого диапазона (%1)!").arg(Item(from) ? to : from));
    // Rotating by one step moves the item and shifts the ones between. For A B C D, from 1 to 3
    // gives A C D B, and from 3 to 1 gives A D B C. Equal indices leave the list as it is.
    if (from < to)
        std::rotate(FItems.begin() + from, FItems.begin() + from + 1, FItems.begin() + to + 1);
    else if (from > to)
        std::rotate(FItems.begin() + to, FItems.begin() + from, FItems.begin() + from + 1);
}

int TvxfOrderSelection::ActiveCount() const
{
    int n = 0;
    for (const auto& item : FItems)
        n += item->Active ? 1 : 0;
    return n;
}

TvxfCurrencyItem* TvxfOrderSelection::Rate(int index) const
{
    return index >= 0 && index < RateCount() ? Rates[size_t(index)].get() : nullptr;
}

int TvxfOrderSelection::FindItem(const QString& orderNo, const QString& posNo) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        const TvxfOrderSelectionItem& item = *FItems[size_t(i)];
        if (QString::compare(item.OrderNo, orderNo, Qt::CaseInsensitive) == 0
            && QString::compare(item.PosNo, posNo, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing file gives a result with no order at all. A file that exists but fails to load gives
// an order with no position, and so does an order that lacks the position number.
TLoadedPosition TvxfOrderSelection::LoadItemPosition(const TvxfOrderSelectionItem& item) const
{
    TLoadedPosition result;
    const QString path = ExpandedOrderFile(item);
    if (!IsFile(path))
        return result;
    result.Order = std::make_unique<TvxfOrder>();
    if (result.Order->LoadFromFile(path))
        result.Position = result.Order->FindPosition(item.PosNo);
    return result;
}

// The cache lives only for this call, so a later Refresh reads the files again. Items whose file
// or position is not found are skipped and keep their old values.
void TvxfOrderSelection::Refresh(bool takeActive)
{
    TWaitCursor wait;
    TOrderFileCache cache;
    for (const auto& item : FItems) {
        const TvxfConstruction* p = cache.Find(ExpandedOrderFile(*item), item->PosNo);
        if (!p)
            continue;
        if (takeActive)
            item->Active = p->Active;
        // The order number comes from the loaded order itself, not from the position, so the item
        // follows a renumbered order.
        item->OrderNo = cache.Current().OrderNo;
        item->PosNo = p->PosNo;
        item->Num = p->Num;
        item->Name = p->Name;
        item->Width = 0;
        item->Height = 0;
    }
}

// Compares each item's expanded file with the previous item's. Files a, a, b, a give three
// numbers: those of the first, third and fourth items. An empty selection gives an empty text.
QString TvxfOrderSelection::OrderNumbers() const
{
    QStringList numbers;
    QString previous;
    for (int i = 0; i < ItemCount(); ++i) {
        const QString path = ExpandedOrderFile(*FItems[size_t(i)]);
        if (i == 0 || path != previous)
            numbers << FItems[size_t(i)]->OrderNo;
        previous = path;
    }
    return numbers.join(QLatin1Char(','));
}

void TvxfOrderSelection::CollectMaterials(TMatList* target) const
{
    if (!target)
        return;
    {
        // The wait cursor covers only the file loading, not the sort and pricing that follow.
        TWaitCursor wait;
        TOrderFileCache cache;
        for (const auto& item : FItems) {
            if (!item->Active)
                continue;
            if (const TvxfConstruction* p = cache.Find(ExpandedOrderFile(*item), item->PosNo))
                p->CollectMaterials(*target);
        }
    }
    // The sort and the pricing cover the whole target, including lines it held before the call.
    // The stable sort keeps lines with the same article in the order they were merged.
    std::stable_sort(target->begin(), target->end(),
                     [](const auto& a, const auto& b) { return ByArticle(*a, *b) < 0; });
    // Example: a catalog price of 12.5 and a quantity of 4 give a sum of 50. Price and net price
    // are both set to the catalog price, so whatever net price a line carried is replaced.
    for (const auto& m : *target) {
        m->Price = ArticlePrice(m->Article);
        m->NetPrice = m->Price;
        m->Sum = m->NetPrice.mulDouble(double(m->Quantity));
    }
}

void TvxfOrderSelection::SortByOrderPos()
{
    SortByTextKeys<2>(FItems, [](const TvxfOrderSelectionItem& i) { return std::array<QString, 2>{i.OrderNo, i.PosNo}; });
}

void TvxfOrderSelection::SortByPosOrder()
{
    SortByTextKeys<2>(FItems, [](const TvxfOrderSelectionItem& i) { return std::array<QString, 2>{i.PosNo, i.OrderNo}; });
}

void TvxfOrderSelection::SortByName()
{
    SortByTextKeys<3>(FItems,
                      [](const TvxfOrderSelectionItem& i) { return std::array<QString, 3>{i.Name, i.OrderNo, i.PosNo}; });
}

void TvxfOrderSelection::SortByFile()
{
    SortByTextKeys<3>(FItems, [](const TvxfOrderSelectionItem& i) {
        return std::array<QString, 3>{i.OrderFile, i.OrderNo, i.PosNo};
    });
}

// ---------------------------------------------------------------------------------------------

void TvxfOrderSelection::SaveToStream(TSpecStream& s) const
{
    // The field order here is the file format, and LoadFromStream reads exactly this sequence. The
    // version written is always the current constant, whatever Version holds.
    s.WriteValue(SelectionSignature);
    s.WriteValue(SelectionFileVersion);
    s.WriteValue(Reserved1);
    s.WriteValue(Reserved2);
    s.WriteValue(Created);
    s.WriteValue(Modified);
    s.WriteValue(Reserved3);
    s.WriteValue(SelectionNo);
    s.WriteValue(RegDate);
    s.WriteValue(Name);
    WriteRates(s, Rates);
    s.WriteValue(Currency);
    s.WriteValue(PriceGrpNo);
    s.WriteValue(NDSTax);
    // The rounding mode goes out as a single byte, and the notes as one joined text.
    s.WriteByteValue(RoundMode);
    s.WriteValue(TextListToString(Notes));
    // The item count comes before the items, so the reader knows how many records follow.
    s.WriteValue(int32_t(FItems.size()));
    for (const auto& item : FItems)
        item->Write(s);
}

void TvxfOrderSelection::LoadFromStream(TSpecStream& s, bool* converted)
{
    // Cleared first, so every early return reports no conversion.
    if (converted)
        *converted = false;
    // A wrong signature shows an error and returns without raising, so the caller sees a load that
    // changed nothing.
    if (s.ReadString() != SelectionSignature) {
        ShowError(QStringLiteral("Данный файл не является файлом Kestra Tessaron!"));
        return;
    }
    Version = s.ReadString();
    bool agreed = false;
    const bool accepted = AcceptFileVersion(
        Version, SelectionFileVersion,
        QStringLiteral("Необходимо конвертировать файл выборки!\r\nЗагружаемая версия: %1\r\nТекущая версия: %2"),
        QStringLiteral("Вы пытаетесь открыть выборку, созданную более новой версией программы, чем текущая.\r\n"
                       "Данный модуль поддерживает файлы выборки\r\nверсии не старше: %1!\r\nЗагружаемая версия: %2"),
        agreed);
    if (converted)
        *converted = agreed;
    // A refused version stops here and leaves the header fields untouched.
    if (!accepted)
        return;
    // Fields are assigned as they are read, so a failure later in the stream leaves the earlier
    // ones already replaced.
    Reserved1 = s.ReadInt();
    Reserved2 = s.ReadInt();
    Created = s.ReadDate();
    Modified = s.ReadDate();
    Reserved3 = s.ReadInt();
    SelectionNo = s.ReadString();
    RegDate = s.ReadDate();
    Name = s.ReadString();
    ReadRates(s, Rates, Version);
    Currency = s.ReadInt();
    PriceGrpNo = s.ReadInt();
    NDSTax = ReadVatRate(s);
    RoundMode = s.ReadByte();
    Notes = TextListFromString(s.ReadString());
    // Old items are dropped only once the header has been read. Items then go in one by one
    // through AddItem, so those read before a damaged one stay in the list with their owner set.
    FItems.clear();
    const int32_t n = ReadRecordCount(s, ItemRecordBytes);
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<TvxfOrderSelectionItem>();
        item->Read(s);
        AddItem(std::move(item));
    }
    RequireEndOfRecord(s);
}

bool TvxfOrderSelection::SaveToFile(const QString& fileName)
{
    // Version is updated before writing, so after a save it names the current format even when the
    // file was loaded from an older one.
    Version = SelectionFileVersion;
    return SaveRecordFile(fileName, QStringLiteral("Ошибка сохранения выборки!\r\n(%1)"),
                          [this](TSpecStream& s) { SaveToStream(s); });
}

bool TvxfOrderSelection::LoadFromFile(const QString& fileName, bool* converted)
{
    // Cleared here as well, because LoadRecordFile may refuse the file before LoadFromStream ever
    // runs.
    if (converted)
        *converted = false;
    return LoadRecordFile(fileName, {SelectionSignature, QStringLiteral("выборки")},
                          QStringLiteral("Ошибка загрузки выборки!\r\n(%1)"), [&](TSpecStream& s) { LoadFromStream(s, converted); });
}

} // namespace vx
