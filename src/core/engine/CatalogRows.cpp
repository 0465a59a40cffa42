#include "core/engine/CatalogRows.h"

namespace vx {

namespace {

const QString MsgElementMissing = QStringLiteral("Элемент фурнитуры [%1] не найден в документации!");

} // namespace

TItemInfo ReadItemInfo(const QString& id)
{
    TItemInfo info;
    TTable& t = DM().T_FrnItem;
    if (!t.Locate(QStringLiteral("ID"), id))
        return info;
    static const char* const names[] = {"Name", "HasFalzLuft", "HasFalzSize", "HasFalzPos", "HasDornMass",
                                        "HasProfSys", "HasColor", "CheckWeight", "CheckThickness", "CheckProfWidth",
                                        "CheckStulpType", "CheckDirect", "Virtual", "CommonGrp"};
    static TFieldRefs refs(names);
    TField* const* f = refs.Of(t);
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

TItemInfo ElementInfo(const QString& id, const TItemInfo* known)
{
    const TItemInfo info = known ? *known : ReadItemInfo(id);
    if (!info.Found)
        Raise(MsgElementMissing.arg(id));
    return info;
}

std::vector<TSideRow> ReadSideRows(const QString& complectId)
{
    using R = TSideRow;
    static const TFieldMap<R> map[] = {
        {"Side", &R::Side},         {"MinSize", &R::MinSize},       {"MaxSize", &R::MaxSize},
        {"MinAngle", nullptr, &R::MinAngle}, {"MaxAngle", nullptr, &R::MaxAngle},
        {"MinRadius", &R::MinRadius}, {"MaxRadius", &R::MaxRadius}, {"FullRadius", &R::FullRadius},
        {"HalfRadius", &R::HalfRadius}, {"EllipseRadius", &R::EllipseRadius}, {"OpenMode", &R::OpenMode},
        {"RotSide", &R::RotSide},   {"Handled", &R::Handled},       {"Banded", &R::Banded},
        {"Drived", &R::Drived},
    };
    TTable& t = DM().T_FrnSide;
    TText text;
    text << QLatin1String("ID='");
    text.Quote(complectId) << QLatin1String("'");
    TTableFilter filter(t, text.Text);
    return ReadRows(t, map);
}

std::vector<TSetRow> ReadSetRows(const QString& componentId)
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
    TText text;
    text << QLatin1String("ID = '");
    text.Quote(componentId) << QLatin1String("'");
    TTableFilter filter(t, text.Text);
    return ReadRows(t, map);
}

std::vector<TItoIRow> ReadCompositeRows(const QString& elementId)
{
    TTable& itoi = DM().T_FrnItoI;
    using R = TItoIRow;
    static const TFieldMap<R> map[] = {
        {"Item", nullptr, nullptr, &R::Item}, {"PropKey", &R::PropKey}, {"Number", &R::Number},
        {"StulpType", &R::StulpType}, {"ColorCondition", &R::ColorCondition}, {"Required", &R::Required},
        {"AlertIfNoArt", nullptr, nullptr, &R::AlertIfNoArt}, {"Note", nullptr, nullptr, &R::Note},
        {"ItemSideNo", &R::ItemSideNo},
    };
    TText text;
    text << QLatin1String("ID = '");
    text.Quote(elementId) << QLatin1String("'");
    TTableFilter filter(itoi, text.Text);
    return ReadRows(itoi, map);
}

} // namespace vx
