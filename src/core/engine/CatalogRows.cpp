/*
 * Reads catalog rows by key from the shared DM tables FrnItem, FrnSide, FrnSet, FrnItoI and
 * FrnComp for the fittings resolution. Each reader keeps its results in its own static TKeyedMemo,
 * consulted and filled only while the memo reports itself usable for that table; otherwise the
 * rows are read afresh and not kept. Row lists come back as shared pointers to const vectors, so
 * every caller of a key shares one list. The filtered reads show their filter through
 * TTableFilter, which puts back the table's earlier filter when the read ends.
 */
#include "core/engine/CatalogRows.h"
#include "core/engine/TableMemo.h"

namespace vx {

namespace {

// %1 takes the element id; ElementInfo raises this text when the element has no FrnItem row.
const QString MsgElementMissing = QStringLiteral("Элемент фурнитуры [%1] не найден в документации!");

} // namespace

namespace {

// Positions the table on the row with the id and copies it. On a miss it returns the default
// TItemInfo with Found false.
TItemInfo ReadItemInfoNow(TTable& t, const QString& id)
{
    TItemInfo info;
    if (!t.Locate(QStringLiteral("ID"), id))
        return info;
    static const char* const names[] = {"Name", "HasFalzLuft", "HasFalzSize", "HasFalzPos", "HasDornMass",
                                        "HasProfSys", "HasColor", "CheckWeight", "CheckThickness", "CheckProfWidth",
                                        "CheckStulpType", "CheckDirect", "Virtual", "CommonGrp"};
    // Static because TFieldRefs keeps a reference to names, and so that fields are looked up again
    // only when the table or its field layout changes. Indices into f follow the order of names.
    static TFieldRefs refs(names);
    TField* const* f = refs.Of(t);
    // A flag is set only when the field holds exactly 1, so 2 or -1 read as false.
    auto flag = [f](int i) { return f[i]->AsInteger() == 1; };
    info.Found = true;
    info.Name = f[0]->AsString();
    info.HasFalzLuft = flag(1);
    info.HasFalzSize = flag(2);
    info.HasFalzPos = flag(3);
    info.HasDornMass = flag(4);
    info.HasProfSys = flag(5);
    info.HasColor = flag(6);
    info.CheckWeight = flag(7);
    info.CheckThickness = flag(8);
    info.CheckProfWidth = flag(9);
    info.CheckStulpType = flag(10);
    info.CheckDirect = flag(11);
    info.Virtual = flag(12);
    info.CommonGrp = f[13]->AsInteger();
    return info;
}

// Rows of a key read once per reading of the table: looked up by the key, shared by the callers.
template <typename Row>
using TRowsMemo = TKeyedMemo<QString, std::shared_ptr<const std::vector<Row>>>;

// On a miss, or when the memo is not usable, calls read() and wraps its rows. They are stored only
// if the memo was usable.
template <typename Row, typename Read>
std::shared_ptr<const std::vector<Row>> KeptRows(TRowsMemo<Row>& memo, TTable& table, const QString& key, Read read)
{
    // Taken once, before read() sets a filter on the table, so the same answer decides both the
    // look-up and the insert.
    const bool usable = memo.Usable(table);
    if (usable)
        if (const auto* kept = memo.Find(key))
            return *kept;
    auto rows = std::make_shared<const std::vector<Row>>(read());
    if (usable)
        memo.Insert(key, rows);
    return rows;
}

} // namespace

// Misses are kept too: an unknown id yields the stored Found=false record without touching the
// table again.
TItemInfo ReadItemInfo(const QString& id)
{
    static TKeyedMemo<QString, TItemInfo> memo;
    TTable& t = DM().T_FrnItem;
    const bool usable = memo.Usable(t);
    if (usable)
        if (const TItemInfo* kept = memo.Find(id))
            return *kept;
    TItemInfo info = ReadItemInfoNow(t, id);
    if (usable)
        memo.Insert(id, info);
    return info;
}

// A known record skips the table read, but it is still checked: a known record with Found false
// raises as well.
TItemInfo ElementInfo(const QString& id, const TItemInfo* known)
{
    const TItemInfo info = known ? *known : ReadItemInfo(id);
    if (!info.Found)
        Raise(MsgElementMissing.arg(id));
    return info;
}

std::shared_ptr<const std::vector<TSideRow>> ReadSideRows(const QString& complectId)
{
    using R = TSideRow;
    // An entry with one nullptr fills the double member (the angles); one with two nullptrs fills
    // the text member. ReadRows tries the int member, then the double, then the text.
    static const TFieldMap<R> map[] = {
        {"Side", &R::Side},         {"MinSize", &R::MinSize},       {"MaxSize", &R::MaxSize},
        {"MinAngle", nullptr, &R::MinAngle}, {"MaxAngle", nullptr, &R::MaxAngle},
        {"MinRadius", &R::MinRadius}, {"MaxRadius", &R::MaxRadius}, {"FullRadius", &R::FullRadius},
        {"HalfRadius", &R::HalfRadius}, {"EllipseRadius", &R::EllipseRadius}, {"OpenMode", &R::OpenMode},
        {"RotSide", &R::RotSide},   {"Handled", &R::Handled},       {"Banded", &R::Banded},
        {"Drived", &R::Drived},
    };
    TTable& t = DM().T_FrnSide;
    static TRowsMemo<R> memo;
    // Runs only on a miss. For the id A'1 the filter is ID='A''1'. The filter stays in force while
    // ReadRows walks the rows and is restored when the lambda returns.
    return KeptRows(memo, t, complectId, [&] {
        TText text;
        text << QLatin1String("ID='");
        text.Quote(complectId) << QLatin1String("'");
        TTableFilter filter(t, text.Text);
        return ReadRows(t, map);
    });
}

std::shared_ptr<const std::vector<TSetRow>> ReadSetRows(const QString& componentId)
{
    using R = TSetRow;
    static const TFieldMap<R> map[] = {
        {"Item", nullptr, nullptr, &R::Item}, {"PropKey", &R::PropKey}, {"Number", &R::Number},
        {"Side1No", &R::Side1No}, {"Side2No", &R::Side2No}, {"AngleNo", &R::AngleNo},
        {"FFBMin", &R::FFBMin}, {"FFBMax", &R::FFBMax}, {"FFHMin", &R::FFHMin}, {"FFHMax", &R::FFHMax},
        {"FFL1No", &R::FFL1No}, {"FFL1Min", &R::FFL1Min}, {"FFL1Max", &R::FFL1Max},
        {"FFL2No", &R::FFL2No}, {"FFL2Min", &R::FFL2Min}, {"FFL2Max", &R::FFL2Max},
        {"FFL21No", &R::FFL21No}, {"FFL21Min", &R::FFL21Min}, {"FFL21Max", &R::FFL21Max},
        {"FFL22No", &R::FFL22No}, {"FFL22Min", &R::FFL22Min}, {"FFL22Max", &R::FFL22Max},
        {"FFANo", &R::FFANo}, {"FFAMin", nullptr, &R::FFAMin}, {"FFAMax", nullptr, &R::FFAMax},
        {"FFR1No", &R::FFR1No}, {"FFR1Min", &R::FFR1Min}, {"FFR1Max", &R::FFR1Max}, {"FFR1Type", &R::FFR1Type},
        {"FFR2No", &R::FFR2No}, {"FFR2Min", &R::FFR2Min}, {"FFR2Max", &R::FFR2Max}, {"FFR2Type", &R::FFR2Type},
        {"Condition", &R::Condition}, {"ScaleCondition", &R::ScaleCondition}, {"ScaleStep", &R::ScaleStep},
        {"ScaleStart", &R::ScaleStart}, {"ScaleNum", &R::ScaleNum},
        {"ScaleScheme", nullptr, nullptr, &R::ScaleScheme}, {"ColorCondition", &R::ColorCondition},
        {"DefineHandleHeight", &R::DefineHandleHeight}, {"HandleSideNo", &R::HandleSideNo},
        {"StulpType", &R::StulpType}, {"Required", &R::Required}, {"UseLen", &R::UseLen},
        {"LenFormula", nullptr, nullptr, &R::LenFormula}, {"Note", nullptr, nullptr, &R::Note},
        {"AlertIfNoArt", nullptr, nullptr, &R::AlertIfNoArt}, {"MinLen", &R::MinLen},
        {"UseIfArt", nullptr, nullptr, &R::UseIfArt}, {"ItemSideNo", &R::ItemSideNo},
    };
    TTable& t = DM().T_FrnSet;
    static TRowsMemo<R> memo;
    return KeptRows(memo, t, componentId, [&] {
        TText text;
        text << QLatin1String("ID = '");
        text.Quote(componentId) << QLatin1String("'");
        TTableFilter filter(t, text.Text);
        return ReadRows(t, map);
    });
}

// A null result means not a composite; an element that is found gives a list, even an empty one.
// Callers must tell null apart from empty.
std::shared_ptr<const std::vector<TItoIRow>> ReadCompositeRows(const QString& elementId)
{
    TTable& itoi = DM().T_FrnItoI;
    using R = TItoIRow;
    static const TFieldMap<R> map[] = {
        {"Item", nullptr, nullptr, &R::Item}, {"PropKey", &R::PropKey}, {"Number", &R::Number},
        {"StulpType", &R::StulpType}, {"ColorCondition", &R::ColorCondition}, {"Required", &R::Required},
        {"AlertIfNoArt", nullptr, nullptr, &R::AlertIfNoArt}, {"Note", nullptr, nullptr, &R::Note},
        {"ItemSideNo", &R::ItemSideNo},
    };
    // None when the element is not found: not a composite.
    static TKeyedMemo<QString, std::shared_ptr<const std::vector<R>>> memo;
    const bool usable = memo.Usable(itoi);
    if (usable)
        if (const auto* kept = memo.Find(elementId))
            return *kept;
    std::shared_ptr<const std::vector<R>> rows;
    // Only ids that Locate finds are filtered and read. A miss leaves rows null, and that null is
    // kept in the memo like any other result.
    if (itoi.Locate(QStringLiteral("ID"), elementId)) {
        TText text;
        text << QLatin1String("ID = '");
        text.Quote(elementId) << QLatin1String("'");
        TTableFilter filter(itoi, text.Text);
        rows = std::make_shared<const std::vector<R>>(ReadRows(itoi, map));
    }
    if (usable)
        memo.Insert(elementId, rows);
    return rows;
}

// A complect that is not found is kept with Found false and the default field values from
// TComplectFacts.
TComplectFacts ComplectFacts(const QString& id)
{
    static TKeyedMemo<QString, TComplectFacts> memo;
    TTable& t = DM().T_FrnComp;
    const bool usable = memo.Usable(t);
    if (usable)
        if (const TComplectFacts* kept = memo.Find(id))
            return *kept;
    TComplectFacts facts;
    if (t.Locate(QStringLiteral("ID"), id)) {
        static const char* const names[] = {"Name", "TFlugelAvailable", "Direct", "ScrColor", "Image"};
        static TFieldRefs refs(names);
        TField* const* f = refs.Of(t);
        facts.Found = true;
        facts.Name = f[0]->AsString();
        facts.TFlugelAvailable = f[1]->AsInteger();
        facts.Direct = f[2]->AsInteger();
        facts.ScrColor = f[3]->AsInteger();
        facts.Image = f[4]->AsInteger();
    }
    if (usable)
        memo.Insert(id, facts);
    return facts;
}

} // namespace vx
