/*
 * Builds the catalog filters and lists used when choosing a sash's furniture, handles the property
 * choices of its components, and produces the specification page of a position. The filter
 * functions combine an object type's group codes, a system's group and family and a material into
 * filter strings; FilteredRows applies one to a table, reads key and name, restores the table's
 * previous filter and only then drops rows an admit test rejects. Properties go from component
 * PropKeys through ReadPropRows and BuildPropRows into per-part rows whose choices
 * StorePropChoices writes as "part=valueID" lines and RestorePropChoices reads back. SpecRows
 * lists the furniture items of the left sash, then the right, summing their cost.
 */
#include "core/orders/SetFurnLogic.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/SetResolution.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Formats.h"
#include <algorithm>

namespace vx {

QString& PartOf(TFurnComponents& c, int part)
{
    // Any part number not listed falls to the complect field.
    switch (part) {
    case fpHandle: return c.Handle;
    case fpHinge: return c.Hinge;
    case fpLock: return c.Lock;
    case fpCylinder: return c.Cylinder;
    case fpDrive: return c.Drive;
    case fpLatch: return c.Latch;
    default: return c.Complect;
    }
}

QString PartOf(const TFurnComponents& c, int part)
{
    // The const overload reuses the writable one and returns a copy, so the components are not
    // changed.
    return PartOf(const_cast<TFurnComponents&>(c), part);
}

TGroupCodes GroupCodesOf(int objType)
{
    // Object type 1 gets its own, longer code lists; every other type shares the second set.
    if (objType == 1)
        return {{11, 12}, {31, 33, 34, 32}, {21, 22}, {41, 43, 44, 42}};
    return {{10, 12}, {30, 32}, {20, 22}, {40, 42}};
}

std::array<int, 3> ComplectSubGroups(int layout, bool rightSash)
{
    switch (layout) {
    // The left sash of layout 0 repeats 11 so the three-slot subgroup filter still works; other
    // layouts give zeros.
    case 0: return rightSash ? std::array<int, 3>{22, 23, 24} : std::array<int, 3>{11, 11, 11};
    case 1: return rightSash ? std::array<int, 3>{21, 21, 21} : std::array<int, 3>{12, 13, 14};
    default: return {0, 0, 0};
    }
}

bool IsMainSash(int layout, bool rightSash)
{
    // In layout 1 the right sash is the main one; in every other layout the left.
    return layout == 1 ? rightSash : !rightSash;
}

TSystemGroup SystemGroupOf(int commonGrp)
{
    // The family is the group rounded down to hundreds, e.g. 1234 gives 1200.
    return {commonGrp, commonGrp / 100 * 100};
}

QString GroupCondition(const QList<int>& groups)
{
    QStringList parts;
    for (int g : groups)
        parts.append(QStringLiteral("Group=%1").arg(g));
    // A single group needs no brackets: {45} gives "Group=45", {41, 43} gives "(Group=41 or
    // Group=43)".
    if (parts.size() == 1)
        return parts.front();
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

namespace {

QString CommonGrpCondition(TSystemGroup sys)
{
    // A row matches the exact group, its family, or 0 for rows common to all systems.
    return QStringLiteral("(CommonGrp=%1 or CommonGrp=%2 or CommonGrp=%3)").arg(sys.Group).arg(sys.Family).arg(0);
}

QString MaterialCondition(int material)
{
    // Rows of the given material and rows with material 0 both match.
    return QStringLiteral("(Material=%1 or Material=%2)").arg(material).arg(0);
}

QString ComponentFilter(TSystemGroup sys, const QString& groups, int material)
{
    return QStringLiteral("%1 and %2 and Use=1 and %3").arg(CommonGrpCondition(sys), groups, MaterialCondition(material));
}

} // namespace

QString FurnSysListFilter()
{
    return QStringLiteral("Group=%1 and Use=%2").arg(1).arg(1);
}

QString ProfSysListFilter(const QString& furnSys)
{
    // A blank system gives an empty filter, which FilteredRows treats as no filtering.
    if (furnSys.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const int id = furnSys.trimmed().toInt(&ok);
    // The id is rounded down to hundreds, e.g. "1234" gives FurnSysID='1200'; text that is not a
    // number gives 0.
    return QStringLiteral("FurnSysID='%1'").arg(ok ? id / 100 * 100 : 0);
}

QString ColorListFilter(const QString& furnSys)
{
    QString id = furnSys;
    // Single quotes are doubled so the value stays inside the quoted literal, e.g. O'X becomes
    // 'O''X'.
    id.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("System='%1'").arg(id);
}

QString ComplectFilter(TSystemGroup sys, int complectGroup, const std::array<int, 3>& sub, int material)
{
    // The chosen complect group or group 12 is accepted, each with the three subgroups from
    // ComplectSubGroups.
    return QStringLiteral("%1 and (Group=%2 or Group=%3) and (SubGroup=%4 or SubGroup=%5 or SubGroup=%6) and Use=1 and %7")
        .arg(CommonGrpCondition(sys))
        .arg(complectGroup)
        .arg(12)
        .arg(sub[0])
        .arg(sub[1])
        .arg(sub[2])
        .arg(MaterialCondition(material));
}

QString HandleListFilter(TSystemGroup sys, const TGroupCodes& codes, int material)
{
    return ComponentFilter(sys, GroupCondition(codes.Handle), material);
}

QString HingeFilter(TSystemGroup sys, const TGroupCodes& codes, int material)
{
    // Only the first hinge code is used, together with 22.
    return ComponentFilter(sys, GroupCondition({codes.Hinge.front(), 22}), material);
}

QString LockFilter(TSystemGroup sys, const TGroupCodes& codes, int handleGroup, int material)
{
    // Handle groups 33 and 34 each replace the lock list with their own; any other handle uses the
    // object type's lock codes.
    if (handleGroup == 33)
        return ComponentFilter(sys, GroupCondition({41, 43, 42}), material);
    if (handleGroup == 34)
        return ComponentFilter(sys, GroupCondition({41, 44, 42}), material);
    return ComponentFilter(sys, GroupCondition(codes.Lock), material);
}

QString CylinderFilter(TSystemGroup sys, int material)
{
    return ComponentFilter(sys, GroupCondition({45}), material);
}

QString DriveFilter(TSystemGroup sys, int material)
{
    return ComponentFilter(sys, GroupCondition({50}), material);
}

QString LatchFilter(TSystemGroup sys)
{
    // The latch filter has no material condition.
    return QStringLiteral("%1 and Group=%2 and Use=1").arg(CommonGrpCondition(sys)).arg(46);
}

QList<TLookupRow> FilteredRows(TTable& table, const QString& filter, const QString& keyField, const QString& nameField,
                             const std::function<bool(const QString&)>& admit)
{
    QList<TLookupRow> keys;
    auto read = [&] {
        TField* key = table.FieldByName(keyField);
        TField* name = table.FieldByName(nameField);
        for (table.First(); !table.Eof(); table.Next())
            keys.append({key->AsString(), name->AsString()});
    };
    // With no filter the table is read as it is currently filtered.
    if (filter.isEmpty()) {
        // The table's own view (a parameter list's code range) stays as it is.
        read();
    } else {
        // The old filter text and state are saved so they can be put back whether or not reading
        // succeeded.
        const QString oldFilter = table.Filter();
        const bool oldFiltered = table.Filtered();
        try {
            table.SetFilter(filter);
            table.SetFiltered(true);
            read();
        } catch (const std::exception&) {
            // A filter the table refuses is switched off and cleared: the list stays empty.
            keys.clear();
        }
        // Filtering is switched off before the old text is set, then the old state is applied.
        try {
            table.SetFiltered(false);
            table.SetFilter(oldFilter);
            table.SetFiltered(oldFiltered);
        } catch (const std::exception&) {
            // When the old filter cannot be put back the table is left unfiltered with no filter
            // text.
            table.SetFiltered(false);
            table.SetFilter(QString());
        }
    }
    // The admit test looks things up in the same table: only after the filter is gone.
    if (admit)
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const TLookupRow& r) { return !admit(r.Key); }),
                   keys.end());
    return keys;
}

int ComponentPropKey(const QString& id)
{
    // Zero when the id is empty or FindComplect fails; otherwise PropKey is read from T_FrnComp's
    // current row.
    if (id.isEmpty() || !FindComplect(id))
        return 0;
    return DM().T_FrnComp.FieldByName(QStringLiteral("PropKey"))->AsInteger();
}

QList<TLookupRow> ComplectRows(const QString& filter, const TvxfFlugel& sash)
{
    // Only complects ComplectFitsSash accepts for this sash are kept.
    return FilteredRows(DM().T_FrnComp, filter, QStringLiteral("ID"), QStringLiteral("Name"),
                        [&sash](const QString& id) { return ComplectFitsSash(sash, id); });
}

QString NoFittingComplectNote(const QString& filter, const TvxfFlugel& sash)
{
    // A note appears only when the filter finds complects but none fits; no complects at all, or a
    // fitting one, gives an empty text.
    if (!ComplectRows(filter, sash).isEmpty()
        || FilteredRows(DM().T_FrnComp, filter, QStringLiteral("ID"), QStringLiteral("Name")).isEmpty())
        return QString();
    int32_t w = 0, h = 0;
    // A sash without an outline is reported as 0 x 0.
    if (sash.HasOutline())
        sash.Size(w, h);
    return QStringLiteral("Ни один комплект системы не подходит к размерам створки %1 x %2 мм.").arg(w).arg(h);
}

// --- Properties

QString PropQuerySql(const std::array<int, FurnPartCount>& k)
{
    // FrnProp is joined to SysProp by ID, and the keys fill the IN list in order.
    return QStringLiteral("select T1.\"ID\", T1.\"GroupName\", T1.\"ValueName\", T.\"Default\", T.\"PropKey\"\n"
                          "from \":ZNDB_Catalog:FrnProp.DB\" T, \":ZNDB_Catalog:SysProp.DB\" T1\n"
                          "where\n"
                          "T.\"ID\" = T1.\"ID\"\n"
                          "and\n"
                          "T.\"PropKey\" IN (%1, %2, %3, %4, %5, %6, %7)")
        .arg(k[0]).arg(k[1]).arg(k[2]).arg(k[3]).arg(k[4]).arg(k[5]).arg(k[6]);
}

QList<TPropQueryRow> ReadPropRows(const std::array<int, FurnPartCount>& keys)
{
    QList<TPropQueryRow> rows;
    // When every key is zero no query runs and the list is empty.
    if (std::all_of(keys.begin(), keys.end(), [](int k) { return k == 0; }))
        return rows;
    TQuery q(&DM().DB_Catalog);
    q.SetSQL(PropQuerySql(keys));
    q.Open();
    TField* id = q.Fields(0);
    TField* groupName = q.Fields(1);
    TField* valueName = q.Fields(2);
    TField* def = q.Fields(3);
    TField* propKey = q.Fields(4);
    for (q.First(); !q.Eof(); q.Next())
        rows.append({id->AsInteger(), groupName->AsString(), valueName->AsString(), def->AsInteger() == 1,
                     propKey->AsInteger()});
    q.Close();
    return rows;
}

TPropCategories BuildPropRows(const QList<TPropQueryRow>& rows, const std::array<int, FurnPartCount>& keys)
{
    TPropCategories result;
    for (int c = 0; c < FurnPartCount; ++c) {
        // A part with key 0 keeps an empty list.
        if (keys[size_t(c)] == 0)
            continue;
        QList<TPropRow>& list = result[size_t(c)];
        int defaultOf = -1;
        for (const TPropQueryRow& r : rows) {
            if (r.PropKey != keys[size_t(c)])
                continue;
            // The group is the value ID rounded down to tens, e.g. 4537 gives 4530; consecutive
            // rows of one group share a row, while a group that reappears after another starts a
            // new one.
            const int group = r.ID / 10 * 10;
            if (list.isEmpty() || list.back().GroupID != group) {
                list.append({group, r.GroupName, {}, {}, 0});
                defaultOf = -1;
            }
            TPropRow& row = list.back();
            row.Values.append(r.ValueName);
            row.ValueIDs.append(r.ID);
            // The first default value of a group becomes its chosen index; later defaults are
            // ignored.
            if (r.Default && defaultOf < 0)
                row.Value = defaultOf = int(row.Values.size()) - 1;
        }
    }
    return result;
}

void RestorePropChoices(TPropCategories& categories, const QStringList& lines)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool okTag = false, okId = false;
        const int tag = line.left(eq).trimmed().toInt(&okTag);
        const int id = line.mid(eq + 1).trimmed().toInt(&okId);
        // Lines without "=", with text that is not a number, or with a part outside the part range
        // are skipped.
        if (!okTag || !okId || tag < 0 || tag >= FurnPartCount)
            continue;
        for (TPropRow& row : categories[size_t(tag)]) {
            // A value is applied only to the row of its own group, e.g. "2=4537" chooses 4537 in
            // the 4530 row of part 2; an unknown ID leaves the choice.
            if (row.GroupID != id / 10 * 10)
                continue;
            const int index = int(row.ValueIDs.indexOf(id));
            if (index >= 0)
                row.Value = index;
        }
    }
}

QStringList StorePropChoices(const TPropCategories& categories)
{
    QStringList lines;
    for (int c = 0; c < FurnPartCount; ++c)
        for (const TPropRow& row : categories[size_t(c)])
            if (row.Value >= 0 && row.Value < row.ValueIDs.size())
                lines.append(QStringLiteral("%1=%2").arg(c).arg(row.ValueIDs[row.Value]));
    return lines;
}

// --- Specification page

QString FixedText(double value, int decimals)
{
    // Fixed decimals, then the point is swapped for the configured separator, e.g. 12.5 with 1
    // decimal and "," gives "12,5".
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return text;
}

namespace {

void AddSashRows(const TvxfFlugel* sash, QList<TSpecRow>& rows, TMoney& total)
{
    // A missing sash or one without furniture adds nothing.
    if (!sash || !sash->FurnComp)
        return;
    // Numbering restarts for each sash as "1.", "2.", and so on.
    int number = 0;
    for (const auto& item : sash->FurnComp->Items) {
        const TArticleInfo info = ArticleInfo(item->Article, true);
        const TMoney price = ArticlePrice(item->Article, true);
        // Priced as the sash's material list prices it, so the total is the position's cost.
        const TMoney cost = price.mulDouble(MaterialQuantity(*item));
        total += cost;
        TSpecRow row;
        row.Item = item.get();
        row.Cost = cost;
        row.Texts = {QStringLiteral("%1.").arg(++number),
                     info.ProdArticle,
                     info.ProdArticle2,
                     item->Length != 0 ? FixedText(item->Length, 1) : QString(),
                     QString::number(item->SideNo),
                     QString::number(item->Count),
                     info.Name,
                     price.toString(4, FormatSettings().DecimalSeparator),
                     cost.toString(4, FormatSettings().DecimalSeparator),
                     item->ComplectKey,
                     item->Note};
        rows.append(row);
    }
}

} // namespace

QList<TSpecRow> SpecRows(const TvxfConstruction& position, TMoney& total)
{
    QList<TSpecRow> rows;
    // The total is reset, so it covers only this position.
    total = TMoney();
    AddSashRows(position.LeftFlugel.get(), rows, total);
    // The right sash counts only when the position has two sashes.
    const TvxfFlugel* right = position.HasTwoFlugels() ? position.RightFlugel.get() : nullptr;
    if (right && right->FurnComp && !right->FurnComp->Items.empty()) {
        TSpecRow gap;
        // The gap row has one blank text per column and no item, separating the two sashes' rows.
        for (int i = 0; i < 11; ++i)
            gap.Texts.append(QString());
        rows.append(gap);
        AddSashRows(right, rows, total);
    }
    return rows;
}

void AddHandItem(TvxfFurnComp& comp, const QString& article, int sideNo, const QString& note, int count)
{
    // Hand items have no component and no length: an equal one only grows in count.
    comp.AddItem(article, QString(), QString(), false, 0, note, count, sideNo);
}

bool DeleteItem(TvxfConstruction& position, const TvxfFurnItem* item)
{
    // Both sashes are searched and the item is matched by pointer; the first match is removed and
    // false means it was found in neither.
    for (TvxfFlugel* sash : {position.LeftFlugel.get(), position.RightFlugel.get()}) {
        if (!sash || !sash->FurnComp)
            continue;
        auto& items = sash->FurnComp->Items;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == item) {
                items.erase(it);
                return true;
            }
    }
    return false;
}

TSashChoice ChoiceOfSash(const TvxfFlugel* sash)
{
    TSashChoice c;
    // A missing sash gives a default choice.
    if (!sash)
        return c;
    c.Dorn = sash->Dorn;
    // Without furniture only the sash's Dorn is taken.
    if (const TvxfFurnComp* comp = sash->FurnComp.get()) {
        c.Components = comp->Components();
        c.HeightUserDefined = comp->HeightUserDefined;
        c.UserHandleHeight = comp->UserHandleHeight;
        c.Props = comp->Props;
        c.ExtraComplects = comp->ExtraComplects;
    }
    return c;
}

} // namespace vx
