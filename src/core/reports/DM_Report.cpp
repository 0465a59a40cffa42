/*
 * Supplies the order and selection reports with data. The single instance returned by DM_Report()
 * holds a source (an order or an order selection), a cursor over its positions, the current sash
 * complect and item, and a material list. AttachReport registers five datasets whose callbacks
 * move these cursors, and it routes the report's value, function and before-print hooks to this
 * object. GetValue resolves a variable by its prefix against the firm setup and whichever cursors
 * are set, and UserFunction serves the _INIT_ and lookup functions. SetSource clears the attached
 * report, so AttachReport must be called after it.
 */
#include "core/reports/DM_Report.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/engine/vxfSizing.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/Expression.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/reports/AmountInWords.h"
#include "core/reports/vxfFRDrawView.h"
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

namespace vx {

namespace {

QString Upper(const QString& s) { return s.toUpper(); }

// A single-precision field as the decimal it was entered as (1585.2, not 1585.19995117188).
double FloatValue(float f) { return QString::number(double(f), 'g', 7).toDouble(); }

// The comparison is exact and case-sensitive, so callers pass names already upper-cased by
// GetValue or UserFunction.
bool Is(const QString& name, const char* wanted) { return name == QLatin1String(wanted); }

// A catalog field of an article as stored; empty when the article or the field is missing.
QVariant CatalogValue(const QString& article, const QString& field)
{
    // The field is read from T_Catalog right after FindArticle, so the value comes from the record
    // FindArticle settled on.
    if (article.isEmpty() || !FindArticle(article))
        return QString();
    TField* f = DM().T_Catalog.FindField(field);
    // An empty field is an empty text, not an unknown name.
    const QVariant value = f ? f->AsVariant() : QVariant();
    return value.isValid() ? value : QVariant(QString());
}

// The field names of the "_FCIS_" and "_OMS_" forms.
QString CatalogFieldOf(const QString& suffix)
{
    // Keys are the upper-case suffix after the prefix: "_FCIS_PRODARTICLE2" gives "PRODARTICLE2",
    // which maps to ProdArticle2. An unknown suffix gives an empty name, which callers treat as no
    // match.
    static const QHash<QString, QString> fields = {
        {QStringLiteral("ARTICLE"), QStringLiteral("Article")},
        {QStringLiteral("PRODARTICLE"), QStringLiteral("ProdArticle")},
        {QStringLiteral("PRODARTICLE1"), QStringLiteral("ProdArticle1")},
        {QStringLiteral("PRODARTICLE2"), QStringLiteral("ProdArticle2")},
        {QStringLiteral("PRODARTICLE3"), QStringLiteral("ProdArticle3")},
        {QStringLiteral("NAME"), QStringLiteral("Name")},
        {QStringLiteral("SHORTNAME"), QStringLiteral("ShortName")},
        {QStringLiteral("GOST"), QStringLiteral("GOST")},
        {QStringLiteral("UNIT"), QStringLiteral("Unit")},
        {QStringLiteral("PRINTABLE"), QStringLiteral("Printable")},
    };
    return fields.value(suffix);
}

// The path is resolved before the test, so a stored relative path counts if it resolves to an
// existing file.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(ResolvePath(path)).isFile(); }

// The IDs of the complect's properties found in the system properties table, each once.
QString PropertyList(const TvxfFurnComp& comp, bool printableOnly)
{
    QStringList ids;
    TTable& t = DM().T_SysProp;
    // Entries are joined and split again, so one entry may hold several ';'-separated tokens.
    const QStringList tokens = comp.Props.join(QLatin1Char(';')).split(QLatin1Char(';'));
    for (const QString& raw : tokens) {
        // Each trimmed token loses its first two characters, and the rest must be an integer ID
        // found in T_SysProp. For example, entries "ab5;ab7" and "ab5" give "5;7" when both IDs
        // exist. printableOnly keeps only rows whose Printable field is 1.
        const QString id = raw.trimmed().mid(2);
        bool ok = false;
        const int key = id.toInt(&ok);
        if (!ok || ids.contains(id) || !t.Locate(QStringLiteral("ID"), key))
            continue;
        if (printableOnly && t.FieldByName(QStringLiteral("Printable"))->AsInteger() != 1)
            continue;
        ids << id;
    }
    return ids.join(QLatin1Char(';'));
}

// An empty list gives one empty token, not none.
QStringList TrimmedTokens(const QString& list)
{
    QStringList out;
    for (const QString& t : list.split(QLatin1Char(';')))
        out << t.trimmed();
    return out;
}

} // namespace

// The dataset callbacks only move cursors on this object; the report decides when to call them.
TDM_Report::TDM_Report()
{
    frdOrderPosSpec.Name = QStringLiteral("frdOrderPosSpec");
    frdOrderPosSpec.OnFirst = [this] { OrderPosFirst(); };
    frdOrderPosSpec.OnNext = [this] { OrderPosNext(); };
    // The end of the positions is a null current position, which OrderPosNext leaves when no
    // active position remains.
    frdOrderPosSpec.OnCheckEOF = [this] { return FPosition == nullptr; };

    frdSelPosSpec.Name = QStringLiteral("frdSelPosSpec");
    frdSelPosSpec.OnFirst = [this] { SelPosFirst(); };
    frdSelPosSpec.OnNext = [this] { SelPosNext(); };
    frdSelPosSpec.OnCheckEOF = [this] { return FSelItem == nullptr; };

    frdFrameFurnCompSpec.Name = QStringLiteral("frdFrameFurnCompSpec");
    // Walks the sashes of the current position. The walk ends at the first sash without a
    // complect, and each new complect restarts the item index at 0.
    frdFrameFurnCompSpec.OnFirst = [this] {
        TvxfFlugel* f = FPosition ? FPosition->FirstFlugel() : nullptr;
        FComplect = f ? f->FurnComp.get() : nullptr;
        FItemIndex = 0;
    };
    frdFrameFurnCompSpec.OnNext = [this] {
        // Once the walk has ended, further steps do not move the sash cursor again.
        TvxfFlugel* f = FPosition && FComplect ? FPosition->NextFlugel() : nullptr;
        FComplect = f ? f->FurnComp.get() : nullptr;
        FItemIndex = 0;
    };
    frdFrameFurnCompSpec.OnPrior = [] {};
    frdFrameFurnCompSpec.OnCheckEOF = [this] { return FComplect == nullptr; };

    frdFurnCompItemSpec.Name = QStringLiteral("frdFurnCompItemSpec");
    // Items are walked by index into the current complect; without a complect this dataset is at
    // its end.
    frdFurnCompItemSpec.OnFirst = [this] { FItemIndex = 0; };
    frdFurnCompItemSpec.OnNext = [this] { ++FItemIndex; };
    frdFurnCompItemSpec.OnPrior = [this] { --FItemIndex; };
    frdFurnCompItemSpec.OnCheckEOF = [this] {
        return !FComplect || FItemIndex < 0 || FItemIndex >= int(FComplect->Items.size());
    };

    frdOrderMatList.Name = QStringLiteral("frdOrderMatList");
    frdOrderMatList.OnFirst = [this] { FMatIndex = 0; };
    frdOrderMatList.OnNext = [this] { ++FMatIndex; };
    frdOrderMatList.OnPrior = [this] { --FMatIndex; };
    // The material list exists only after an _INIT_ function has built it; until then the dataset
    // is at its end.
    frdOrderMatList.OnCheckEOF = [this] { return !FMatList || FMatIndex < 0 || FMatIndex >= int(FMatList->size()); };
}

TDM_Report::~TDM_Report() = default;

// One instance serves the whole program; it is created on first use.
TDM_Report& DM_Report()
{
    static TDM_Report provider;
    return provider;
}

// ---------------------------------------------------------------------------------------------
// Sources

void TDM_Report::SetSource(TvxfOrder* order)
{
    ClearSource();
    FOrder = order;
}

void TDM_Report::SetSource(TvxfOrderSelection* selection)
{
    ClearSource();
    FSelection = selection;
}

void TDM_Report::AttachReport(TfrReport* report)
{
    FReport = report;
    if (!report)
        return;
    for (TfrUserDataset* ds : {&frdOrderPosSpec, &frdSelPosSpec, &frdFrameFurnCompSpec, &frdFurnCompItemSpec,
                               &frdOrderMatList})
        report->Datasets.insert(ds->Name, ds);
    report->OnGetValue = [this](const QString& name, QVariant& value) { GetValue(name, value); };
    report->OnBeforePrint = [this](TfrView& view) { BeforePrint(view); };
    report->OnUserFunction = [this](const QString& name, const QStringList& params, QVariant& value) {
        return UserFunction(name, params, value);
    };
}

void TDM_Report::ClearSource()
{
    FOrder = nullptr;
    FSelection = nullptr;
    // -1 lets the next walk start at index 0.
    FPosIndex = -1;
    FPosition = nullptr;
    FSelItem = nullptr;
    FComplect = nullptr;
    FItemIndex = 0;
    FMatList.reset();
    FMatIndex = 0;
    // FPosition may point into an order held by FLoaded, so both are reset together.
    FLoaded.clear();
    FReport = nullptr;
}

void TDM_Report::SetPosition(TvxfConstruction* position)
{
    FPosition = position;
    FComplect = nullptr;
    FItemIndex = 0;
}

void TDM_Report::OrderPosFirst()
{
    FPosIndex = -1;
    OrderPosNext();
}

void TDM_Report::OrderPosNext()
{
    // The position is cleared first, so running off the end leaves the dataset at its end.
    SetPosition(nullptr);
    if (!FOrder)
        return;
    for (int i = FPosIndex + 1; i < FOrder->PositionCount(); ++i)
        if (FOrder->Position(i)->Active) {
            FPosIndex = i;
            SetPosition(FOrder->Position(i));
            return;
        }
    // The index is parked past the last position, so later OrderPosNext calls stay at the end.
    FPosIndex = FOrder->PositionCount();
}

// Orders are cached by their expanded path until the source is cleared. A file that is missing or
// fails to load is cached as null, so it is not read again and callers get null.
TvxfOrder* TDM_Report::LoadedOrder(const QString& storedPath)
{
    const QString path = ExpandPath(RunPaths().OrdersDir, storedPath);
    auto it = FLoaded.find(path);
    if (it != FLoaded.end())
        return it->second.get();
    std::unique_ptr<TvxfOrder> order;
    if (IsFile(path)) {
        order = std::make_unique<TvxfOrder>();
        if (!order->LoadFromFile(ResolvePath(path)))
            order.reset();
    }
    return FLoaded.emplace(path, std::move(order)).first->second.get();
}

void TDM_Report::SelectSelectionItem(int index)
{
    FPosIndex = index;
    FSelItem = FSelection ? FSelection->Item(index) : nullptr;
    // The position is looked up by the item's number in the item's order. An item whose order
    // could not be loaded has no position.
    TvxfOrder* order = FSelItem ? LoadedOrder(FSelItem->OrderFile) : nullptr;
    SetPosition(order ? order->FindPosition(FSelItem->PosNo) : nullptr);
}

void TDM_Report::SelPosFirst()
{
    FPosIndex = -1;
    SelPosNext();
}

// This is the same walk as OrderPosNext, run over the selection's active items; each step may load
// an order file.
void TDM_Report::SelPosNext()
{
    FSelItem = nullptr;
    SetPosition(nullptr);
    if (!FSelection)
        return;
    for (int i = FPosIndex + 1; i < FSelection->ItemCount(); ++i)
        if (FSelection->Item(i)->Active) {
            SelectSelectionItem(i);
            return;
        }
    FPosIndex = FSelection->ItemCount();
}

// ---------------------------------------------------------------------------------------------
// Variables

void TDM_Report::GetValue(const QString& rawName, QVariant& value)
{
    // Names are case-insensitive because they are upper-cased once here. Each resolver below
    // returns false for names outside its prefix, so the next one is tried. A name that no
    // resolver matches leaves value untouched.
    const QString name = Upper(rawName);
    if (FirmVariable(name, value))
        return;
    if (FOrder && OrderVariable(name, value))
        return;
    // For a selection item, _POS_ORDERNO comes from the item itself, and position variables come
    // from the position found in the item's loaded order.
    if (FSelItem) {
        if (Is(name, "_POS_ORDERNO")) {
            value = FSelItem->OrderNo;
            return;
        }
        if (FPosition && PositionVariable(name, value))
            return;
    }
    // With an order source, the position is the one reached by frdOrderPosSpec.
    if (FOrder && FPosition && PositionVariable(name, value))
        return;
    if (FSelection && SelectionVariable(name, value))
        return;
    // Material and item variables are read only while their index lies inside the list, that is,
    // while their dataset is not at its end.
    if (FMatList && FMatIndex >= 0 && FMatIndex < int(FMatList->size()) && MaterialVariable(name, value))
        return;
    if (FComplect && ComplectVariable(name, value))
        return;
    if (FComplect && FItemIndex >= 0 && FItemIndex < int(FComplect->Items.size()))
        ItemVariable(name, value);
}

bool TDM_Report::FirmVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_VXF_")))
        return false;
    // The configuration name is answered even when no setup is available.
    if (Is(name, "_VXF_CONFIGNAME")) {
        value = RunPaths().ConfigName;
        return true;
    }
    if (!HasSetup())
        return false;
    const TvxfSetup& s = Setup();
    // The pointers refer into the setup obtained above and are used only within this call.
    const QHash<QString, const QString*> fields = {
        {QStringLiteral("_VXF_FIRMNAME"), &s.FirmName},         {QStringLiteral("_VXF_ADDRESS"), &s.FirmAddress},
        {QStringLiteral("_VXF_JUSTADDRESS"), &s.FirmJustAddress}, {QStringLiteral("_VXF_ZIPCODE"), &s.FirmZipCode},
        {QStringLiteral("_VXF_PHONE_1"), &s.FirmPhone1},         {QStringLiteral("_VXF_PHONE_2"), &s.FirmPhone2},
        {QStringLiteral("_VXF_PHONE_3"), &s.FirmPhone3},         {QStringLiteral("_VXF_FAX"), &s.FirmFax},
        {QStringLiteral("_VXF_EMAIL"), &s.FirmEMail},            {QStringLiteral("_VXF_INTERNET"), &s.FirmInternet},
        {QStringLiteral("_VXF_INN"), &s.FirmINN},                {QStringLiteral("_VXF_ACCOUNT"), &s.FirmAccount},
        {QStringLiteral("_VXF_DIRECTOR"), &s.FirmDirector},      {QStringLiteral("_VXF_BOOKKEEPER"), &s.FirmBookKeeper},
    };
    if (const QString* f = fields.value(name)) {
        value = *f;
        return true;
    }
    if (Is(name, "_VXF_PHONES")) {
        value = s.FirmPhones();
        return true;
    }
    return false;
}

bool TDM_Report::OrderVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_ORDER_")))
        return false;
    const TvxfOrder& o = *FOrder;
    // Date variables give only the date part of the registration time. Codes for the system,
    // colour, profile system and currency are turned into their names.
    if (Is(name, "_ORDER_NO")) value = o.OrderNo;
    else if (Is(name, "_ORDER_ALTNO")) value = o.AltOrderNo;
    else if (Is(name, "_ORDER_CUSTOMER")) value = o.Customer;
    else if (Is(name, "_ORDER_OBJ")) value = o.ObjectName;
    else if (Is(name, "_ORDER_ADDRESS")) value = o.Address;
    else if (Is(name, "_ORDER_PHONE")) value = o.Phones;
    else if (Is(name, "_ORDER_REMARK")) value = o.Rem;
    else if (Is(name, "_ORDER_DATE")) value = o.RegDate.date();
    else if (Is(name, "_ORDER_FURNSYS")) value = SystemName(o.FurnSys);
    else if (Is(name, "_ORDER_FURNCOLOR")) value = ColorName(o.FurnColor);
    else if (Is(name, "_ORDER_PROFSYS")) value = ProfSysName(o.ProfSys);
    else if (Is(name, "_ORDER_PRICEGROUPNO")) value = int(o.PriceGrpNo);
    else if (Is(name, "_ORDER_GETTOTALNDS")) value = o.TotalNDS;
    else if (Is(name, "_ORDER_SHOWINCLUDENDS")) value = o.ShowIncludingNDS;
    else if (Is(name, "_ORDER_NDSTAX")) value = FloatValue(o.NDSTax);
    else if (Is(name, "_ORDER_CURRENCY")) value = CurrencyName(o.Currency);
    else return false;
    return true;
}

bool TDM_Report::PositionVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_POS_")))
        return false;
    const TvxfConstruction& p = *FPosition;
    if (Is(name, "_POS_NO")) value = p.PosNo;
    else if (Is(name, "_POS_NAME")) value = p.Name;
    else if (Is(name, "_POS_NUMBER")) value = int(p.Num);
    else if (Is(name, "_POS_OBJECTTYPE")) value = int(p.ObjType);
    else if (Is(name, "_POS_NOTE")) value = p.ExtraLines.join(QStringLiteral("\r\n"));
    else if (Is(name, "_POS_PROFSYS")) value = ProfSysName(p.ProfSys);
    else if (Is(name, "_POS_FURNSYS")) value = SystemName(p.FurnSys);
    else if (Is(name, "_POS_COLOR")) value = ColorName(p.Color);
    else return false;
    return true;
}

bool TDM_Report::SelectionVariable(const QString& name, QVariant& value)
{
    if (!name.startsWith(QLatin1String("_SEL_")))
        return false;
    const TvxfOrderSelection& s = *FSelection;
    if (Is(name, "_SEL_NO")) value = s.SelectionNo;
    else if (Is(name, "_SEL_DATE")) value = s.RegDate.date();
    else if (Is(name, "_SEL_NAME")) value = s.Name;
    else if (Is(name, "_SEL_NOTE")) value = s.Notes.join(QStringLiteral("\r\n"));
    else if (Is(name, "_SEL_PRICEGROUPNO")) value = int(s.PriceGrpNo);
    else if (Is(name, "_SEL_NDSTAX")) value = FloatValue(s.NDSTax);
    else if (Is(name, "_SEL_CURRENCY")) value = CurrencyName(s.Currency);
    else if (Is(name, "_SEL_ORDERLIST")) {
        // Orders are listed in item order. A file repeated by adjacent items is listed once, but
        // the same file appearing again after a different one is listed again. Files that fail to
        // load are left out, and the numbers are joined by commas.
        QStringList numbers;
        QString previous;
        for (int i = 0; i < s.ItemCount(); ++i) {
            const QString path = ExpandPath(RunPaths().OrdersDir, s.Item(i)->OrderFile);
            if (i > 0 && path == previous)
                continue;
            previous = path;
            if (const TvxfOrder* o = LoadedOrder(s.Item(i)->OrderFile))
                numbers << o->OrderNo;
        }
        value = numbers.join(QLatin1Char(','));
    } else
        return false;
    return true;
}

bool TDM_Report::MaterialVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_OMS_")))
        return false;
    // This is called only with FMatIndex inside the list, as GetValue checks.
    const TvxfMatListItem& m = *(*FMatList)[size_t(FMatIndex)];
    const QString suffix = name.mid(5);
    if (Is(name, "_OMS_ID"))
        value = m.Article;
    else if (Is(name, "_OMS_NAME") || Is(name, "_OMS_UNIT")) {
        const bool isName = Is(name, "_OMS_NAME");
        // An article missing from the catalog stops the report with an error instead of printing
        // an empty name or unit.
        if (!FindArticle(m.Article))
            throw EValtrixError(QStringLiteral("В каталоге отсутствуют данные для [%1]!\r\n(Поиск [%2] через [Код])")
                                    .arg(m.Article, isName ? QStringLiteral("Наименование") : QStringLiteral("Ед.изм")));
        value = DM().T_Catalog.FieldByName(isName ? QStringLiteral("Name") : QStringLiteral("Unit"))->AsString();
    } else if (suffix.startsWith(QLatin1String("ARTICLE")) || suffix.startsWith(QLatin1String("PRODARTICLE"))) {
        // Suffixes such as ARTICLE or PRODARTICLE2 read that catalog field of the article. A
        // suffix without a mapped field is reported as unknown.
        const QString field = CatalogFieldOf(suffix);
        if (field.isEmpty())
            return false;
        value = CatalogValue(m.Article, field);
    } else if (Is(name, "_OMS_NUMBER"))
        value = FloatValue(m.Quantity);
    else if (Is(name, "_OMS_PRICE"))
        value = m.NetPrice.toDouble();
    else if (Is(name, "_OMS_COST"))
        value = m.Sum.toDouble();
    else
        return false;
    return true;
}

bool TDM_Report::ComplectVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_CFCS_")))
        return false;
    const TvxfFurnComp& c = *FComplect;
    const TvxfFlugel* sash = c.Owner;
    if (Is(name, "_CFCS_FALZSIZE_WIDTH") || Is(name, "_CFCS_FALZSIZE_HEIGHT")) {
        // The size and handle variables need the owning sash; without one the name is reported as
        // unknown.
        if (!sash)
            return false;
        int32_t w = 0, h = 0;
        sash->Size(w, h);
        value = Is(name, "_CFCS_FALZSIZE_WIDTH") ? int(w) : int(h);
    } else if (Is(name, "_CFCS_HANDLEHEIGHT")) {
        if (!sash)
            return false;
        // A sash without a handled side reports a handle height of 0.
        value = sash->HandledSide() >= 0 ? int(sash->HandleHeight()) : 0;
    } else if (Is(name, "_CFCS_FURNSYS"))
        value = SystemName(c.FurnSys);
    else if (Is(name, "_CFCS_PROFSYS"))
        value = ProfSysName(c.ProfSys);
    else if (Is(name, "_CFCS_FURNCOLOR"))
        value = ColorName(c.Color);
    else if (Is(name, "_CFCS_COMPLECTNAME") || Is(name, "_CFCS_PRINTABLE")) {
        QString printName;
        // One lookup serves both variables: ComplectPrint returns the printable flag and fills in
        // the print name.
        const bool printable = ComplectPrint(c.Complect, printName);
        if (Is(name, "_CFCS_PRINTABLE"))
            value = printable;
        else
            value = printName;
    } else if (Is(name, "_CFCS_PROPERTY"))
        value = PropertyList(c, true);
    else if (Is(name, "_CFCS_ALLPROPERTY"))
        value = PropertyList(c, false);
    else
        return false;
    return true;
}

bool TDM_Report::ItemVariable(const QString& name, QVariant& value) const
{
    if (!name.startsWith(QLatin1String("_FCIS_")))
        return false;
    // This is called only with FItemIndex inside the complect's items, as GetValue checks.
    const TvxfFurnItem& item = *FComplect->Items[size_t(FItemIndex)];
    const QString suffix = name.mid(6);
    // _FCIS_ID is tested before the catalog suffixes, so it gives the item's own article. Other
    // mapped suffixes, such as NAME or UNIT, read the catalog record of that article.
    if (Is(name, "_FCIS_INDEX"))
        value = FItemIndex;
    else if (Is(name, "_FCIS_ID"))
        value = item.Article;
    else if (!CatalogFieldOf(suffix).isEmpty())
        value = CatalogValue(item.Article, CatalogFieldOf(suffix));
    else if (Is(name, "_FCIS_SIDENO"))
        value = int(item.SideNo);
    else if (Is(name, "_FCIS_PARENTCOMPLECT"))
        value = item.ComplectKey;
    else if (Is(name, "_FCIS_PARENTCOMPLECT_NAME")) {
        QString complectName;
        // An unknown parent complect stops the report with an error.
        if (!ComplectNameOpt(item.ComplectKey, complectName))
            throw EValtrixError(QStringLiteral("В БД комплектов фурнитур отсутствуют\r\nданные для комплекта [%1]")
                                    .arg(item.ComplectKey));
        value = complectName;
    } else if (Is(name, "_FCIS_LENGTH"))
        value = FloatValue(item.Length);
    else if (Is(name, "_FCIS_COUNT"))
        value = int(item.Count);
    else if (Is(name, "_FCIS_HISTORY"))
        value = item.Origin;
    else if (Is(name, "_FCIS_COMMENT"))
        value = item.Note;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Functions

QString TDM_Report::Param(const QStringList& params, int index)
{
    // Parameters are expressions in the report's syntax, evaluated to text. A missing or blank
    // parameter, no attached report, or an evaluation error gives empty text.
    if (index >= params.size() || params[index].trimmed().isEmpty() || !FReport)
        return QString();
    try {
        return ExprValueText(FReport->Evaluate(params[index]));
    } catch (const std::exception&) {
        return QString();
    }
}

void TDM_Report::InitMatList(bool selection, const QString& mode)
{
    // An existing list is reused, and the index restarts at the first item.
    if (FMatList)
        FMatList->clear();
    else
        FMatList = std::make_unique<TMatList>();
    FMatIndex = 0;
    TMatList& list = *FMatList;
    try {
        // Asking for a selection's materials without a selection source, or an order's without an
        // order, leaves the list empty.
        if (selection && FSelection)
            FSelection->CollectMaterials(&list);
        else if (!selection && FOrder)
            FOrder->CollectMaterials(&list);
        // Any mode other than SORT_BY_NAME sorts by article. Both sorts are stable, so items with
        // equal keys keep their collection order.
        if (mode == QLatin1String("SORT_BY_NAME")) {
            // Names are read before sorting: a missing article stops the sort before it moves
            // anything, instead of in the middle of it.
            std::vector<std::pair<QByteArray, TvxfMatListItem*>> keyed;
            keyed.reserve(list.size());
            for (const auto& m : list)
                keyed.emplace_back(ToCp1251(ArticleName(m->Article)), m.get());
            std::vector<size_t> order(list.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&keyed](size_t a, size_t b) { return keyed[a].first < keyed[b].first; });
            TMatList sorted;
            sorted.reserve(list.size());
            // The items are moved into sorted order and then swapped in for the emptied list.
            for (size_t i : order)
                sorted.push_back(std::move(list[i]));
            list.swap(sorted);
        } else {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return ByArticle(*a, *b) < 0; });
        }
    } catch (const EValtrixError& e) {
        // Errors are shown to the user and not passed on. The list keeps what was collected; an
        // error while reading names leaves it unsorted.
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

bool TDM_Report::UserFunction(const QString& rawName, const QStringList& params, QVariant& value)
{
    const QString name = Upper(rawName);
    // Any name containing _INIT_ counts as handled, even one that is neither of the two known
    // names.
    if (name.contains(QLatin1String("_INIT_"))) {
        if (Is(name, "_INIT_ORDERMATLIST"))
            InitMatList(false, Param(params, 0));
        else if (Is(name, "_INIT_SELMATLIST"))
            InitMatList(true, Param(params, 0));
        return true;
    }
    if (Is(name, "_LOADLOGO")) {
        // The picture object is found by the name LogoPicture, and the file is resolved under the
        // catalog folder. A missing object, setup or file leaves the picture as it is.
        auto* logo = FReport ? dynamic_cast<TfrPictureView*>(FReport->FindObject(QStringLiteral("LogoPicture"))) : nullptr;
        if (logo && HasSetup() && !Setup().ReportLogo.isEmpty()) {
            const QString file = ResolvePath(JoinConfigPath(RunPaths().CatalogDir, Setup().ReportLogo));
            if (QFileInfo(file).isFile())
                logo->LoadPicture(file);
        }
        return true;
    }
    if (Is(name, "_MONEYBYWORD_RUS")) {
        // No amount in words is produced for a selection source; the result is empty text.
        if (FSelection) {
            value = QString();
            return true;
        }
        TMoney amount;
        // An unparsable amount counts as zero, which reads as "Ноль" followed by the currency's
        // plural genitive word. Without an order, currency 0 supplies the word forms.
        if (!TMoney::TryParse(Param(params, 0), amount))
            amount = TMoney();
        value = AmountInWords(CurrencyWordForms(FOrder ? FOrder->Currency : 0), amount);
        return true;
    }
    if (Is(name, "_GETCATALOG_FIELDBYID")) {
        const QString id = Param(params, 0), field = Param(params, 1);
        if (id.isEmpty() || field.isEmpty() || !FindArticle(id) || !DM().T_Catalog.FindField(field))
            value = QStringLiteral("???");
        else
            value = DM().T_Catalog.FindField(field)->AsString();
        return true;
    }
    if (Is(name, "_GETCATALOG_FIELDLISTBYID") || Is(name, "_GETSYSPROP_FIELDLISTBYID")) {
        const QString ids = Param(params, 0), fields = Param(params, 1);
        QString delimiter = Param(params, 2);
        if (ids.isEmpty() || fields.isEmpty()) {
            value = QStringLiteral("???");
            return true;
        }
        if (delimiter.isEmpty())
            delimiter = QStringLiteral("\r\n");
        const QStringList fieldList = TrimmedTokens(fields);
        // In the catalog variant, each ID gives one part. The part is that article's field values
        // concatenated with no separator; a field name not in the catalog is written as itself,
        // and an unknown article gives an empty part. Parts are joined by the delimiter, which is
        // "\r\n" by default.
        if (Is(name, "_GETCATALOG_FIELDLISTBYID")) {
            QStringList parts;
            for (const QString& id : TrimmedTokens(ids)) {
                QString part;
                if (FindArticle(id))
                    for (const QString& f : fieldList) {
                        TField* field = DM().T_Catalog.FindField(f);
                        part += field ? field->AsString() : f;
                    }
                parts << part;
            }
            value = parts.join(delimiter);
        } else {
            // The system property variant skips IDs that are not integers or are not found. Across
            // all IDs, it keeps each distinct non-empty value once.
            TTable& t = DM().T_SysProp;
            QStringList entries;
            for (const QString& id : TrimmedTokens(ids)) {
                bool ok = false;
                const int key = id.toInt(&ok);
                if (!ok || !t.Locate(QStringLiteral("ID"), key))
                    continue;
                for (const QString& f : fieldList) {
                    TField* field = t.FindField(f);
                    const QString v = field ? field->AsString() : f;
                    // An empty value would only leave a doubled delimiter behind.
                    if (!v.isEmpty() && !entries.contains(v))
                        entries << v;
                }
            }
            value = entries.join(delimiter);
        }
        return true;
    }
    if (Is(name, "_REPLACESTR")) {
        const QString text = Param(params, 0), oldText = Param(params, 1), newText = Param(params, 2);
        // Empty text or an empty search string gives empty text.
        value = text.isEmpty() || oldText.isEmpty() ? QString() : ReplaceText(text, oldText, newText);
        return true;
    }
    if (Is(name, "_GETFURNITEM_FIELDBYID")) {
        const QString id = Param(params, 0), field = Param(params, 1);
        TTable& t = DM().T_FrnItem;
        if (id.isEmpty() || field.isEmpty() || !t.Locate(QStringLiteral("ID"), id) || !t.FindField(field))
            value = QStringLiteral("???");
        else
            value = t.FindField(field)->AsString();
        return true;
    }
    // An unknown name is left to the report.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sketch objects

void TDM_Report::BeforePrint(TfrView& view)
{
    // Each sketch view is bound to the position that is current when it is printed, so a view in a
    // per-position band draws that position.
    if (auto* sketch = dynamic_cast<TvxfFRDrawView*>(&view))
        sketch->Bind(&TDM_Report::DrawConstruction, FPosition);
}

void TDM_Report::DrawConstruction(QPainter& canvas, const QRect& rect, void* data)
{
    // The data pointer is the position bound in BeforePrint; with no current position nothing is
    // drawn.
    if (!data)
        return;
    const auto& construction = *static_cast<const TvxfConstruction*>(data);
    // The sketch object hands a rectangle of a page at 96 dots per inch, as the order window
    // draws the sketch on the screen.
    canvas.save();
    // The painter state is saved around the drawing, so the font and pen set here do not carry
    // over to later views.
    QFont font(ReportFontFamily());
    font.setPixelSize(11);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    DrawConstructionSketch(canvas, rect, construction, AllSizeOptions);
    canvas.restore();
}

} // namespace vx
