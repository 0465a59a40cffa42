/*
 * Adds fittings items to a sash complect beside its set rows: the parts of composite elements, and
 * the strike plates and accessories of the items the complect already holds. Each adder walks the
 * complect's items, finds the catalog rows of an item's article and filters them by stulp type,
 * side, complect key, colour or properties. It then calls AddItem with the row's number times the
 * item's count. Rows come from a static per-table memo of an article's rows when that memo can
 * answer and every value is plain; otherwise they come from a filter on the table itself.
 */
#include "core/engine/FurnAdditions.h"
#include "core/engine/ArticleSelection.h"
#include "core/engine/CatalogRows.h"
#include "core/engine/CatalogService.h"
#include "core/engine/TableMemo.h"
#include "core/engine/vxfFurnComp.h"

namespace vx {

namespace {

const QString MsgCompositeEmpty = QStringLiteral("В составе составного элемента [%1] содержится пустой элемент!");
const QString MsgAccessoryOverflow = QStringLiteral("Количество артикула [%1] выходит за допустимые пределы!");
const QString StrikePlateOwner = QStringLiteral("Подбор ответных планок");

// One FrnSchl row, filled by ReadRows through the field map in AddStrikePlates or copied from a
// memo row.
struct TSchlRow {
    QString Item;
    int32_t Number = 0, PropKey = 0;
};

// One FrnAbd or FrnDop row; PropKey stays 0 for FrnAbd, because neither its field map nor its memo
// copy sets it.
struct TAccessoryRow {
    QString AccessoryID;
    int32_t Number = 0, PropKey = 0;
};

// The fields of an item that the strike-plate and accessory steps read, taken before they add.
struct TSourceItem {
    QString Article, Origin, Note, ComplectKey;
    int32_t Count = 0, SideNo = 0;
};

TSourceItem SourceOf(const TvxfFurnItem& item)
{
    return {item.Article, item.Origin, item.Note, item.ComplectKey, item.Count, item.SideNo};
}

// The rows of an article in FrnSchl, FrnDop or FrnAbd, read once per reading of the table with
// the values their filters compare: the strike plates and accessories of an item are the rows
// the filter texts below show, in the same order.
struct TKeyedRow {
    QString Item;                 // Item or AccessoryID
    int32_t Number = 0, PropKey = 0;
    double StulpType = 0, ItemSideNo = 0;
    QString ItemComplectID, Color;
};

// The memo's answer for one article: when Located is false the table holds no row for it and Rows
// is left unset.
struct TArticleRows {
    bool Located = false;
    bool Plain = true;            // every compared value of the kind of its field
    std::shared_ptr<const std::vector<TKeyedRow>> Rows;
};

size_t ExtraBytes(const TArticleRows& rows)
{
    return vx::ExtraBytes(rows.Rows);
}

using TArticleRowsMemo = TKeyedMemo<QString, TArticleRows>;

// The rows of the article, or none when the memo cannot answer (the table is read each time).
const TArticleRows* ArticleRows(TArticleRowsMemo& memo, TTable& table, const QString& article, const char* itemField,
                                bool plates, bool colors)
{
    // When the memo cannot serve this table, callers fall back to Locate and a table filter.
    if (!memo.Usable(table))
        return nullptr;
    if (const TArticleRows* kept = memo.Find(article))
        return kept;
    // An entry is stored even when the article is absent, so later items with that article are
    // skipped without another Locate.
    TArticleRows entry;
    entry.Located = table.Locate(QStringLiteral("CatalogID"), article);
    if (entry.Located) {
        TText text;
        text << QLatin1String("CatalogID = '");
        text.Quote(article) << QLatin1String("'");
        // The filter is held for the scope of this block, while the loop below walks the article's
        // rows.
        TTableFilter filter(table, text.Text);
        TField* item = table.FieldByName(QLatin1String(itemField));
        TField* number = table.FieldByName(QStringLiteral("Number"));
        // PropKey, StulpType and ItemComplectID are read only for FrnSchl and FrnDop (plates
        // true), and Color only for FrnAbd; ItemSideNo is read for all three.
        TField* propKey = plates ? table.FieldByName(QStringLiteral("PropKey")) : nullptr;
        const int stulpType = plates ? table.FieldByName(QStringLiteral("StulpType"))->Index() : -1;
        const int sideNo = table.FieldByName(QStringLiteral("ItemSideNo"))->Index();
        const int complectId = plates ? table.FieldByName(QStringLiteral("ItemComplectID"))->Index() : -1;
        const int color = colors ? table.FieldByName(QStringLiteral("Color"))->Index() : -1;
        std::vector<TKeyedRow> rows;
        for (table.First(); !table.Eof(); table.Next()) {
            TKeyedRow row;
            row.Item = item->AsString();
            row.Number = number->AsInteger();
            if (propKey)
                row.PropKey = propKey->AsInteger();
            // One row whose stored value is not plain clears Plain for the whole article, which
            // sends every later lookup of it through the table filter.
            bool plain = StoredNumber(table.StoredValue(sideNo), row.ItemSideNo);
            if (plates)
                plain = plain && StoredNumber(table.StoredValue(stulpType), row.StulpType)
                     && StoredText(table.StoredValue(complectId), row.ItemComplectID);
            if (colors)
                plain = plain && StoredText(table.StoredValue(color), row.Color);
            entry.Plain = entry.Plain && plain;
            rows.push_back(std::move(row));
        }
        entry.Rows = std::make_shared<const std::vector<TKeyedRow>>(std::move(rows));
    }
    return &memo.Insert(article, std::move(entry));
}

// PlateFilter's rows.
bool PlateAdmits(const TKeyedRow& row, const TSourceItem& src, int32_t stulpType)
{
    // A zero stulp type or side and an empty complect ID match any value, as the "=0" and "=''"
    // terms of PlateFilter do; for example, a row with StulpType 0, ItemSideNo 2 and no complect
    // ID admits an item on side 2 under any stulp type.
    return (row.StulpType == stulpType || row.StulpType == 0) && (row.ItemSideNo == src.SideNo || row.ItemSideNo == 0)
        && (row.ItemComplectID == src.ComplectKey || row.ItemComplectID.isEmpty());
}

QString PlateFilter(const TSourceItem& src, int32_t stulpType)
{
    // "CatalogID = '%s' and (StulpType=%d or StulpType=%d) and (ItemSideNo=%d or ItemSideNo=%d)
    // and (ItemComplectID='%s' or ItemComplectID='%s')"
    TText t;
    t << QLatin1String("CatalogID = '");
    t.Quote(src.Article) << QLatin1String("' and (StulpType=") << stulpType << QLatin1String(" or StulpType=0) and (ItemSideNo=")
        << src.SideNo << QLatin1String(" or ItemSideNo=0) and (ItemComplectID='");
    t.Quote(src.ComplectKey) << QLatin1String("' or ItemComplectID='')");
    return t.Text;
}

} // namespace

// An element with no composite rows adds nothing. Each part's article comes from SelectArticleWith
// with the context's direction, stulp type, sizes and parameters, and the part is added under
// componentId with the row's number times quantity.
void ExpandCompositeWith(const TResolveContext& ctx, const QString& elementId, const TItemInfo* known,
                         const QString& componentId, int32_t quantity, int group, int32_t sideNo)
{
    const auto rows = ReadCompositeRows(elementId);
    if (!rows)
        return;
    const TItemInfo element = ElementInfo(elementId, known);

    TvxfFurnComp& comp = *ctx.Comp;
    for (const TItoIRow& row : *rows) {
        // An empty part raises at once, even in a row that the property or stulp check would skip.
        if (row.Item.isEmpty())
            Raise(MsgCompositeEmpty.arg(element.Name));
        // The row's own side wins and 0 takes the caller's side; for example, row side 0 with
        // sideNo 3 gives 3.
        const int32_t side = row.ItemSideNo != 0 ? row.ItemSideNo : sideNo;
        if (!PropAllowed(row.PropKey, comp.Props, group) || !StulpAdmits(row.StulpType, ctx.StulpType))
            continue;
        TArticleRequest r;
        r.ElementId = row.Item;
        r.OwnerName = element.Name;
        r.ProfSys = comp.ProfSys;
        r.AlertText = row.AlertIfNoArt;
        r.Required = row.Required == 1;
        r.Direction = ctx.Direction;
        r.StulpType = ctx.StulpType;
        r.ProfWidthValue = ctx.ProfWidthValue;
        r.Color = ElementColor(ctx, row.ColorCondition);
        r.WeightValue = ctx.WeightValue;
        r.Params = ctx.Params;
        int32_t hh = 0;
        QString article;
        // A part whose article cannot be chosen is skipped without error.
        if (!SelectArticleWith(r, nullptr, hh, article))
            continue;
        int32_t count;
        if (!MulOk(row.Number, quantity, count))
            Raise(MsgAccessoryOverflow.arg(article));
        // The origin text is kept in the debug mode only.
        const bool debug = DebugMode();
        comp.AddItem(article, componentId,
                     debug ? QStringLiteral("Комплект:%1 -> Элемент:%2 -> Элемент:%3 -> Артикул:%4")
                                 .arg(componentId, elementId, row.Item, article)
                           : QString(),
                     debug, 0, row.Note, count, side);
    }
}


void AddStrikePlates(const TResolveContext& ctx)
{
    TvxfFurnComp& comp = *ctx.Comp;
    TTable& schl = DM().T_FrnSchl;
    // The memo is static, so an article's FrnSchl rows are reused across calls for as long as the
    // memo stays usable.
    static TArticleRowsMemo memo;
    // The count is fixed before the loop, so only the items present on entry are visited, not the
    // plates that this pass adds.
    const size_t count = comp.Items.size();
    for (size_t i = 0; i < count; ++i) {
        const TSourceItem src = SourceOf(*comp.Items[i]);
        std::vector<TSchlRow> rows;
        const TArticleRows* kept = ArticleRows(memo, schl, src.Article, "Item", true, false);
        if (kept && !kept->Located)
            continue;
        if (kept && kept->Plain) {
            for (const TKeyedRow& row : *kept->Rows)
                if (PlateAdmits(row, src, ctx.StulpType))
                    rows.push_back({row.Item, row.Number, row.PropKey});
        } else {
            // Without a memo answer the table is located first; with a non-plain entry the article
            // is known to be present, so only the filter is applied.
            if (!kept && !schl.Locate(QStringLiteral("CatalogID"), src.Article))
                continue;
            using R = TSchlRow;
            static const TFieldMap<R> map[] = {
                {"Item", nullptr, nullptr, &R::Item}, {"Number", &R::Number}, {"PropKey", &R::PropKey}};
            TTableFilter filter(schl, PlateFilter(src, ctx.StulpType));
            rows = ReadRows(schl, map);
        }
        for (const TSchlRow& row : rows) {
            if (!PropAllowed(row.PropKey, comp.Props, 0))
                continue;
            const TItemInfo info = ReadItemInfo(row.Item);
            // Only plates with a common group are checked against the complect's fittings system.
            // A FurnSys that is not a number takes the plate's own group and so always passes. For
            // example, CommonGrp 1200 admits FurnSys "1203" (1200 = 1200), while CommonGrp 1203
            // rejects "1204".
            if (info.Found && info.CommonGrp != 0) {
                bool ok = false;
                int32_t g = comp.FurnSys.trimmed().toInt(&ok);
                if (!ok)
                    g = info.CommonGrp;
                // A group of its own must match exactly; a family (hundreds) matches its systems.
                if (info.CommonGrp % 100 != 0 ? info.CommonGrp != g : g / 100 * 100 != info.CommonGrp / 100 * 100)
                    continue;
            }
            // Plates are required, carry no width or weight value, and reuse the FrnItem row read
            // above.
            TArticleRequest r;
            r.ElementId = row.Item;
            r.OwnerName = StrikePlateOwner;
            r.ProfSys = comp.ProfSys;
            r.Required = true;
            r.Direction = ctx.Direction;
            r.StulpType = ctx.StulpType;
            r.ProfWidthValue = 0;
            r.WeightValue = 0;
            r.Params = ctx.Params;
            int32_t hh = 0;
            QString article;
            if (!SelectArticleWith(r, &info, hh, article))
                continue;
            int32_t n;
            // The plate count is the row's number times the source item's count; for example, 2
            // per item × 3 items gives 6.
            if (!MulOk(row.Number, src.Count, n))
                Raise(MsgAccessoryOverflow.arg(article));
            const bool debug = DebugMode();
            comp.AddItem(article, src.ComplectKey,
                         debug ? QStringLiteral("%1 -> Элемент:%2 -> Артикул:%3").arg(src.Origin, row.Item, article) : QString(),
                         debug, 0, src.Note, n, src.SideNo);
        }
    }
}

void AddAccessories(const TResolveContext& ctx, bool byColor)
{
    TvxfFurnComp& comp = *ctx.Comp;
    // FrnAbd rows are matched by colour and side only; FrnDop rows use the same stulp, side and
    // complect terms as strike plates, plus properties.
    TTable& table = byColor ? DM().T_FrnAbd : DM().T_FrnDop;
    using R = TAccessoryRow;
    static const TFieldMap<R> abdMap[] = {{"AccessoryID", nullptr, nullptr, &R::AccessoryID}, {"Number", &R::Number}};
    static const TFieldMap<R> dopMap[] = {
        {"AccessoryID", nullptr, nullptr, &R::AccessoryID}, {"Number", &R::Number}, {"PropKey", &R::PropKey}};
    // Each table has its own static memo, because the two read different fields into the same
    // entry type.
    static TArticleRowsMemo abdMemo, dopMemo;
    const size_t count = comp.Items.size();
    for (size_t i = 0; i < count; ++i) {
        const TSourceItem src = SourceOf(*comp.Items[i]);
        std::vector<TAccessoryRow> rows;
        const TArticleRows* kept =
            byColor ? ArticleRows(abdMemo, table, src.Article, "AccessoryID", false, true)
                    : ArticleRows(dopMemo, table, src.Article, "AccessoryID", true, false);
        if (kept && !kept->Located)
            continue;
        if (kept && kept->Plain) {
            if (byColor) {
                // The colour's rows, else the colourless ones.
                for (const QString& color : {ctx.FurnColor, QString()}) {
                    for (const TKeyedRow& row : *kept->Rows)
                        if (row.Color == color && (row.ItemSideNo == src.SideNo || row.ItemSideNo == 0))
                            rows.push_back({row.Item, row.Number, 0});
                    if (!rows.empty())
                        break;
                }
            } else {
                for (const TKeyedRow& row : *kept->Rows)
                    if (PlateAdmits(row, src, ctx.StulpType))
                        rows.push_back({row.Item, row.Number, row.PropKey});
            }
        } else if (!kept && !table.Locate(QStringLiteral("CatalogID"), src.Article)) {
            continue;
        } else if (byColor) {
            // "CatalogID = '%s' and Color='%s' and (ItemSideNo=%d or ItemSideNo=%d)", then Color=''
            TText head, main, fallback;
            head << QLatin1String("CatalogID = '");
            head.Quote(src.Article) << QLatin1String("' and Color='");
            main.Text = head.Text;
            main.Quote(ctx.FurnColor) << QLatin1String("' and (ItemSideNo=") << src.SideNo << QLatin1String(" or ItemSideNo=0)");
            TTableFilter filter(table, main.Text);
            rows = ReadRows(table, abdMap);
            if (rows.empty()) {
                fallback.Text = head.Text;
                fallback << QLatin1String("' and (ItemSideNo=") << src.SideNo << QLatin1String(" or ItemSideNo=0)");
                filter.Apply(fallback.Text);
                rows = ReadRows(table, abdMap);
            }
        } else {
            TTableFilter filter(table, PlateFilter(src, ctx.StulpType));
            rows = ReadRows(table, dopMap);
        }
        for (const TAccessoryRow& row : rows) {
            // Properties are checked only for FrnDop; FrnAbd rows hold PropKey 0 here.
            if (!byColor && !PropAllowed(row.PropKey, comp.Props, 0))
                continue;
            int32_t n;
            if (!MulOk(row.Number, src.Count, n))
                Raise(MsgAccessoryOverflow.arg(row.AccessoryID));
            const bool debug = DebugMode();
            // Accessories are added by their AccessoryID as it stands, with no article selection,
            // under the source item's complect key, note and side.
            comp.AddItem(row.AccessoryID, src.ComplectKey,
                         debug ? QStringLiteral("%1 -> Артикул:%2").arg(src.Origin, row.AccessoryID) : QString(), debug, 0,
                         src.Note, n, src.SideNo);
        }
    }
}

void ExpandComposite(const TResolveContext& context, const QString& elementId, const QString& componentId,
                     int32_t quantity, int group, int32_t sideNo)
{
    ExpandCompositeWith(context, elementId, nullptr, componentId, quantity, group, sideNo);
}

} // namespace vx
