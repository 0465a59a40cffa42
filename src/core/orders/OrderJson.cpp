/*
 * Checks order build input given as JSON and writes orders and selections out as JSON and as plain
 * text. ParseOrderInput only checks: it runs every header value through HeaderValue with no order
 * and keeps the raw header object. ApplyOrderHeader later sets those values on an order. The
 * HeaderFields table gives each header field its name, kind, member pointer and whether input may
 * set it. Both reading and HeaderJson go through it, so a field added there is read and written
 * alike. Text output appends to one TTextLines, and MatListText keeps a cache of article names for
 * each text.
 */
#include "core/orders/OrderJson.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Formats.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace vx {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void Fail(const QString& path, const QString& what)
{
    // Every reader below stops through this throw with the field's full path and a reason. A bad
    // value is never returned in part or replaced by a default.
    throw EOrderInputError(QStringLiteral("Ошибка во входных данных: поле \"%1\": %2").arg(path, what));
}

QString Join(const QString& path, const QString& name)
{
    // An empty path stands for the document root. Joining "header" and "OrderNo" gives
    // "header.OrderNo", and joining onto the root gives just "OrderNo".
    return path.isEmpty() ? name : path + QLatin1Char('.') + name;
}

void CheckKeys(const QJsonObject& object, const QString& path, const QStringList& allowed)
{
    // Only keys not in the allowed list fail here, each named by its full path. A listed key that
    // is absent is not an error at this point.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!allowed.contains(it.key()))
            Fail(Join(path, it.key()), QStringLiteral("неизвестное поле"));
}

QJsonObject ObjectOf(const QJsonValue& v, const QString& path)
{
    if (!v.isObject())
        Fail(path, QStringLiteral("ожидается объект"));
    return v.toObject();
}

QJsonArray ArrayOf(const QJsonValue& v, const QString& path)
{
    if (!v.isArray())
        Fail(path, QStringLiteral("ожидается массив"));
    return v.toArray();
}

QString TextOf(const QJsonValue& v, const QString& path)
{
    if (!v.isString())
        Fail(path, QStringLiteral("ожидается строка"));
    return v.toString();
}

int32_t IntOf(const QJsonValue& v, const QString& path)
{
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || d < std::numeric_limits<int32_t>::min()
        || d > std::numeric_limits<int32_t>::max())
        Fail(path, QStringLiteral("ожидается целое число"));
    return int32_t(d);
}

double NumberOf(const QJsonValue& v, const QString& path)
{
    // Infinity and NaN are refused, so later range checks can compare values directly.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        Fail(path, QStringLiteral("ожидается число"));
    return v.toDouble();
}

float FloatOf(const QJsonValue& v, const QString& path)
{
    const double d = NumberOf(v, path);
    // A magnitude beyond the largest float, such as 1e39, fails instead of becoming infinity when
    // narrowed. Smaller values only lose precision.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        Fail(path, QStringLiteral("число вне допустимого диапазона"));
    return float(d);
}

bool BoolOf(const QJsonValue& v, const QString& path)
{
    if (!v.isBool())
        Fail(path, QStringLiteral("ожидается true или false"));
    return v.toBool();
}

QStringList TextsOf(const QJsonValue& v, const QString& path)
{
    QStringList out;
    const QJsonArray a = ArrayOf(v, path);
    for (int i = 0; i < a.size(); ++i)
        out << TextOf(a[i], QStringLiteral("%1[%2]").arg(path).arg(i));
    return out;
}

QDate DateOf(const QJsonValue& v, const QString& path)
{
    // The text must match the two-digit day, two-digit month and four-digit year pattern with
    // dots. Text that does not match, or names a day the calendar lacks, gives an invalid QDate
    // and fails below.
    const QDate d = QDate::fromString(TextOf(v, path), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        Fail(path, QStringLiteral("ожидается дата в виде \"дд.мм.гггг\""));
    return d;
}

// ---------------------------------------------------------------------------------------------
// Header fields by name: how each is checked, set and written.

enum class EKind { Text, Int, Float, Bool, Date, DateTime, Notes, Rates };

// One row per header field. Only the member pointer that matches Kind is set and the rest stay
// null. Date and DateTime share the Date pointer, while Notes and Rates have no pointer and are
// reached by name in the switches.
struct THeaderField {
    const char* Name;
    EKind Kind;
    bool Input;    // accepted in the build input
    QString TvxfOrder::*Text = nullptr;
    int32_t TvxfOrder::*Int = nullptr;
    float TvxfOrder::*Float = nullptr;
    bool TvxfOrder::*Bool = nullptr;
    TDateTime TvxfOrder::*Date = nullptr;
};

const QList<THeaderField>& HeaderFields()
{
    using O = TvxfOrder;
    // The table is built on the first call and returned by reference, so pointers from
    // FindHeaderField stay valid for the program's life. Rows with Input false are written out but
    // refused in build input.
    static const QList<THeaderField> fields{
        {"Signature", EKind::Text, false, &O::Signature},
        {"Version", EKind::Text, false, &O::Version},
        {"Reserved1", EKind::Int, false, nullptr, &O::Reserved1},
        {"Reserved2", EKind::Int, false, nullptr, &O::Reserved2},
        {"Created", EKind::DateTime, false, nullptr, nullptr, nullptr, nullptr, &O::Created},
        {"Modified", EKind::DateTime, false, nullptr, nullptr, nullptr, nullptr, &O::Modified},
        {"Reserved3", EKind::Int, false, nullptr, &O::Reserved3},
        {"OrderNo", EKind::Text, true, &O::OrderNo},
        {"AltOrderNo", EKind::Text, true, &O::AltOrderNo},
        {"Customer", EKind::Text, true, &O::Customer},
        {"ObjectName", EKind::Text, true, &O::ObjectName},
        {"Address", EKind::Text, true, &O::Address},
        {"Phones", EKind::Text, true, &O::Phones},
        {"Rem", EKind::Text, true, &O::Rem},
        {"RegDate", EKind::Date, true, nullptr, nullptr, nullptr, nullptr, &O::RegDate},
        {"RegDateSet", EKind::Bool, true, nullptr, nullptr, nullptr, &O::RegDateSet},
        {"ProfSys", EKind::Text, true, &O::ProfSys},
        {"InnerProfColor", EKind::Text, true, &O::InnerProfColor},
        {"OuterProfColor", EKind::Text, true, &O::OuterProfColor},
        {"FurnSys", EKind::Text, true, &O::FurnSys},
        {"FurnColor", EKind::Text, true, &O::FurnColor},
        {"Handle", EKind::Text, true, &O::Handle},
        {"Material", EKind::Int, true, nullptr, &O::Material},
        {"FalzType", EKind::Int, true, nullptr, &O::FalzType},
        {"DornType", EKind::Int, true, nullptr, &O::DornType},
        {"StulpFalzType", EKind::Int, true, nullptr, &O::StulpFalzType},
        {"FlugelType", EKind::Int, true, nullptr, &O::FlugelType},
        {"PriceGrpNo", EKind::Int, true, nullptr, &O::PriceGrpNo},
        {"NDSTax", EKind::Float, true, nullptr, nullptr, &O::NDSTax},
        {"TotalNDS", EKind::Bool, true, nullptr, nullptr, nullptr, &O::TotalNDS},
        {"ShowIncludingNDS", EKind::Bool, true, nullptr, nullptr, nullptr, &O::ShowIncludingNDS},
        {"Rates", EKind::Rates, true},
        {"Currency", EKind::Int, true, nullptr, &O::Currency},
        {"Notes", EKind::Notes, true},
    };
    return fields;
}

const THeaderField* FindHeaderField(const QString& name)
{
    // A linear, case-sensitive match on the exact name that returns null for unknown names.
    // Callers must also test Input themselves.
    for (const THeaderField& f : HeaderFields())
        if (name == QLatin1String(f.Name))
            return &f;
    return nullptr;
}

TRateList RatesOf(const QJsonValue& v, const QString& path)
{
    TRateList rates;
    const QJsonArray a = ArrayOf(v, path);
    for (int i = 0; i < a.size(); ++i) {
        // Each item must be an object with exactly ID and Rate. Extra keys fail in CheckKeys and a
        // missing key fails just below. Duplicate IDs are not checked.
        const QString p = QStringLiteral("%1[%2]").arg(path).arg(i);
        const QJsonObject o = ObjectOf(a[i], p);
        CheckKeys(o, p, {QStringLiteral("ID"), QStringLiteral("Rate")});
        if (!o.contains(QStringLiteral("ID")) || !o.contains(QStringLiteral("Rate")))
            Fail(p, QStringLiteral("ожидаются поля ID и Rate"));
        auto item = std::make_unique<TvxfCurrencyItem>();
        item->ID = IntOf(o.value(QStringLiteral("ID")), Join(p, QStringLiteral("ID")));
        item->Rate = FloatOf(o.value(QStringLiteral("Rate")), Join(p, QStringLiteral("Rate")));
        // A rate of 0 or below would price the currency's articles at nothing or below.
        if (!(item->Rate > 0))
            Fail(Join(p, QStringLiteral("Rate")), QStringLiteral("курс валюты %1 должен быть больше нуля").arg(item->ID));
        rates.push_back(std::move(item));
    }
    return rates;
}

// Checks one header value, and sets it when an order is given.
void HeaderValue(const THeaderField& f, const QJsonValue& v, const QString& path, TvxfOrder* order)
{
    // The value is always checked. Only a non-null order is written to, so ParseOrderInput passes
    // null to validate and ApplyOrderHeader passes the order to set. Each case checks completely
    // before it assigns, so a failing field leaves its member unchanged.
    switch (f.Kind) {
    case EKind::Text: {
        const QString t = TextOf(v, path);
        if (order)
            order->*f.Text = t;
        break;
    }
    case EKind::Int: {
        const int32_t i = IntOf(v, path);
        if (order)
            order->*f.Int = i;
        break;
    }
    case EKind::Float: {
        const float x = FloatOf(v, path);
        // The percentage range applies only to the NDSTax member, picked out by comparing member
        // pointers. 0 and 100 pass, while 100.5 and -1 fail.
        if (f.Float == &TvxfOrder::NDSTax && !(x >= 0 && x <= 100))
            Fail(path, QStringLiteral("ожидается число от 0 до 100"));
        if (order)
            order->*f.Float = x;
        break;
    }
    case EKind::Bool: {
        const bool b = BoolOf(v, path);
        if (order)
            order->*f.Bool = b;
        break;
    }
    case EKind::Date:
    case EKind::DateTime: {
        const QDate d = DateOf(v, path);
        // Both date kinds read a date-only string and store TDateTime::FromDate of it, so input
        // never supplies a time. The DateTime rows are output-only anyway.
        if (order)
            order->*f.Date = TDateTime::FromDate(d);
        break;
    }
    case EKind::Notes: {
        const QStringList lines = TextsOf(v, path);
        if (order)
            order->Notes = lines;
        break;
    }
    case EKind::Rates: {
        TRateList rates = RatesOf(v, path);
        // The order's whole rate list is replaced, never merged. A rejected item throws inside
        // RatesOf before the move, so the old list survives.
        if (order)
            order->Rates = std::move(rates);
        break;
    }
    }
}

void ParseSash(const QJsonValue& v, const QString& path, TSashInput& sash)
{
    // Writes into a sash the caller owns rather than returning a new one. A key that is absent
    // leaves that member as it was.
    const QJsonObject o = ObjectOf(v, path);
    CheckKeys(o, path,
              {"Complect", "Hinge", "Handle", "Lock", "Cylinder", "Drive", "Latch", "HeightUserDefined",
               "UserHandleHeight", "Props", "ExtraComplects", "Dorn"});
    TFurnComponents& c = sash.Choice.Components;
    // Maps the JSON names to the component strings, so the seven identical reads share one loop.
    const std::pair<const char*, QString*> ids[] = {{"Complect", &c.Complect}, {"Hinge", &c.Hinge},
                                                    {"Handle", &c.Handle},     {"Lock", &c.Lock},
                                                    {"Cylinder", &c.Cylinder}, {"Drive", &c.Drive},
                                                    {"Latch", &c.Latch}};
    for (const auto& [name, target] : ids)
        if (o.contains(QLatin1String(name)))
            *target = TextOf(o.value(QLatin1String(name)), Join(path, QLatin1String(name)));
    if (o.contains(QStringLiteral("HeightUserDefined")))
        sash.Choice.HeightUserDefined = BoolOf(o.value(QStringLiteral("HeightUserDefined")),
                                               Join(path, QStringLiteral("HeightUserDefined")));
    if (o.contains(QStringLiteral("UserHandleHeight")))
        sash.Choice.UserHandleHeight = IntOf(o.value(QStringLiteral("UserHandleHeight")),
                                             Join(path, QStringLiteral("UserHandleHeight")));
    if (o.contains(QStringLiteral("Props"))) {
        const QString p = Join(path, QStringLiteral("Props"));
        sash.Choice.Props = TextsOf(o.value(QStringLiteral("Props")), p);
        for (int i = 0; i < sash.Choice.Props.size(); ++i) {
            const QString& line = sash.Choice.Props[i];
            // A property line is the group digit, "=" and the property's ID.
            if (line.size() < 3 || !line[0].isDigit() || line[1] != QLatin1Char('='))
                Fail(QStringLiteral("%1[%2]").arg(p).arg(i), QStringLiteral("ожидается строка вида \"группа=ID\""));
        }
    }
    if (o.contains(QStringLiteral("ExtraComplects")))
        sash.Choice.ExtraComplects = TextsOf(o.value(QStringLiteral("ExtraComplects")),
                                             Join(path, QStringLiteral("ExtraComplects")));
    if (o.contains(QStringLiteral("Dorn")))
        sash.Dorn = IntOf(o.value(QStringLiteral("Dorn")), Join(path, QStringLiteral("Dorn")));
}

TFittingsInput ParseFittings(const QJsonValue& v, const QString& path)
{
    const QJsonObject o = ObjectOf(v, path);
    CheckKeys(o, path,
              {"FurnSys", "ProfSys", "Color", "Falz", "StulpType", "OpenType", "ProfWidth", "Thickness", "left",
               "right"});
    TFittingsInput f;
    // Each helper fills its optional only when the key exists. The caller can therefore tell a
    // missing field from one given with a zero or empty value.
    auto text = [&](const char* name, std::optional<QString>& target) {
        if (o.contains(QLatin1String(name)))
            target = TextOf(o.value(QLatin1String(name)), Join(path, QLatin1String(name)));
    };
    auto integer = [&](const char* name, std::optional<int32_t>& target) {
        if (o.contains(QLatin1String(name)))
            target = IntOf(o.value(QLatin1String(name)), Join(path, QLatin1String(name)));
    };
    auto real = [&](const char* name, std::optional<float>& target) {
        if (o.contains(QLatin1String(name)))
            target = FloatOf(o.value(QLatin1String(name)), Join(path, QLatin1String(name)));
    };
    text("FurnSys", f.FurnSys);
    text("ProfSys", f.ProfSys);
    text("Color", f.Color);
    integer("Falz", f.Falz);
    integer("StulpType", f.StulpType);
    integer("OpenType", f.OpenType);
    real("ProfWidth", f.ProfWidth);
    real("Thickness", f.Thickness);
    if (o.contains(QStringLiteral("left")))
        ParseSash(o.value(QStringLiteral("left")), Join(path, QStringLiteral("left")), f.Left);
    if (o.contains(QStringLiteral("right")))
        ParseSash(o.value(QStringLiteral("right")), Join(path, QStringLiteral("right")), f.Right);
    return f;
}

TShapeInput ParseShape(const QJsonValue& v, const QString& path)
{
    const QJsonObject o = ObjectOf(v, path);
    CheckKeys(o, path, {"Figure", "Width", "Height", "HX", "HY", "Radius"});
    TShapeInput s;
    if (o.contains(QStringLiteral("Figure"))) {
        s.Figure = IntOf(o.value(QStringLiteral("Figure")), Join(path, QStringLiteral("Figure")));
        // Only shapes numbered 0 to 7 are accepted. Sizes get no range check here.
        if (s.Figure < 0 || s.Figure > 7)
            Fail(Join(path, QStringLiteral("Figure")), QStringLiteral("ожидается число от 0 до 7"));
    }
    // Width, Height and HY must be whole numbers, while HX and Radius below accept any finite
    // number.
    const std::pair<const char*, std::optional<int32_t>*> ints[] = {
        {"Width", &s.Width}, {"Height", &s.Height}, {"HY", &s.HY}};
    for (const auto& [name, target] : ints)
        if (o.contains(QLatin1String(name)))
            *target = IntOf(o.value(QLatin1String(name)), Join(path, QLatin1String(name)));
    if (o.contains(QStringLiteral("HX")))
        s.HX = NumberOf(o.value(QStringLiteral("HX")), Join(path, QStringLiteral("HX")));
    if (o.contains(QStringLiteral("Radius")))
        s.Radius = NumberOf(o.value(QStringLiteral("Radius")), Join(path, QStringLiteral("Radius")));
    return s;
}

TPositionJsonInput ParsePosition(const QJsonValue& v, const QString& path)
{
    const QJsonObject o = ObjectOf(v, path);
    CheckKeys(o, path, {"PosNo", "Name", "Num", "ObjType", "Active", "shape", "fittings"});
    TPositionJsonInput p;
    if (o.contains(QStringLiteral("PosNo")))
        p.PosNo = TextOf(o.value(QStringLiteral("PosNo")), Join(path, QStringLiteral("PosNo")));
    if (o.contains(QStringLiteral("Name")))
        p.Name = TextOf(o.value(QStringLiteral("Name")), Join(path, QStringLiteral("Name")));
    if (o.contains(QStringLiteral("Num")))
        p.Num = IntOf(o.value(QStringLiteral("Num")), Join(path, QStringLiteral("Num")));
    if (o.contains(QStringLiteral("ObjType"))) {
        p.ObjType = IntOf(o.value(QStringLiteral("ObjType")), Join(path, QStringLiteral("ObjType")));
        // Any other value fails with a message that names the two allowed values.
        if (*p.ObjType != 0 && *p.ObjType != 1)
            Fail(Join(path, QStringLiteral("ObjType")), QStringLiteral("ожидается 0 (окно) или 1 (дверь с порогом)"));
    }
    if (o.contains(QStringLiteral("Active")))
        p.Active = BoolOf(o.value(QStringLiteral("Active")), Join(path, QStringLiteral("Active")));
    if (o.contains(QStringLiteral("shape")))
        p.Shape = ParseShape(o.value(QStringLiteral("shape")), Join(path, QStringLiteral("shape")));
    if (o.contains(QStringLiteral("fittings")))
        p.Fittings = ParseFittings(o.value(QStringLiteral("fittings")), Join(path, QStringLiteral("fittings")));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Writing

// A single-precision value as its shortest decimal form, so that 98.5 stays 98.5 and 0.1 is
// not written as 0.10000000149.
QJsonValue FloatJson(float f)
{
    char buf[32];
    // With no precision given, to_chars writes the shortest decimal that reads back as the same
    // float, and 32 characters hold any such form. strtod then gives the double nearest that
    // decimal, so 0.1f is written as 0.1 instead of its exact widened value.
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return QJsonValue(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
}

QJsonValue DateJson(TDateTime t, bool withTime)
{
    // Output-only date-time fields keep their time, and dates such as RegDate are written without
    // one, in the same day.month.year order that DateOf reads.
    return withTime ? t.toQDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                    : t.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QJsonArray TextsJson(const QStringList& lines)
{
    QJsonArray a;
    for (const QString& l : lines)
        a.append(l);
    return a;
}

QJsonArray RatesJson(const TRateList& rates)
{
    QJsonArray a;
    for (const auto& r : rates)
        a.append(QJsonObject{{"ID", r->ID}, {"Rate", FloatJson(r->Rate)}});
    return a;
}

QJsonObject HeaderJson(const TvxfOrder& order)
{
    QJsonObject o;
    // Every table row is written, output-only ones included. Each is converted by its kind, with
    // floats through FloatJson.
    for (const THeaderField& f : HeaderFields()) {
        QJsonValue v;
        switch (f.Kind) {
        case EKind::Text: v = order.*f.Text; break;
        case EKind::Int: v = order.*f.Int; break;
        case EKind::Float: v = FloatJson(order.*f.Float); break;
        case EKind::Bool: v = order.*f.Bool; break;
        case EKind::Date: v = DateJson(order.*f.Date, false); break;
        case EKind::DateTime: v = DateJson(order.*f.Date, true); break;
        case EKind::Notes: v = TextsJson(order.Notes); break;
        case EKind::Rates: v = RatesJson(order.Rates); break;
        }
        o.insert(QLatin1String(f.Name), v);
    }
    return o;
}

QJsonArray PointJson(double x, double y)
{
    return QJsonArray{x, y};
}

QJsonValue FurnCompJson(const TvxfFurnComp* c)
{
    // A sash without a furniture component still gets the key, with null as its value.
    if (!c)
        return QJsonValue::Null;
    QJsonArray items;
    for (const auto& i : c->Items)
        items.append(QJsonObject{{"Article", i->Article},
                                 {"Length", FloatJson(i->Length)},
                                 {"Count", i->Count},
                                 {"Origin", i->Origin},
                                 {"Note", i->Note},
                                 {"SideNo", i->SideNo},
                                 {"Reserved1", i->Reserved1},
                                 {"Reserved2", i->Reserved2},
                                 {"Reserved3", i->Reserved3},
                                 {"ComplectKey", i->ComplectKey}});
    return QJsonObject{{"FurnSys", c->FurnSys},
                       {"ProfSys", c->ProfSys},
                       {"Color", c->Color},
                       {"Complect", c->Complect},
                       {"Hinge", c->Hinge},
                       {"Handle", c->Handle},
                       {"Lock", c->Lock},
                       {"Cylinder", c->Cylinder},
                       {"Drive", c->Drive},
                       {"Latch", c->Latch},
                       {"ComplectImage", c->ComplectImage},
                       {"HandleImage", c->HandleImage},
                       {"HingeImage", c->HingeImage},
                       {"DriveImage", c->DriveImage},
                       {"Image5", c->Image5},
                       {"HandleScrColor", c->HandleScrColor},
                       {"HingeScrColor", c->HingeScrColor},
                       {"DriveScrColor", c->DriveScrColor},
                       {"ScrColor4", c->ScrColor4},
                       {"UserHandleHeight", c->UserHandleHeight},
                       {"HeightUserDefined", c->HeightUserDefined},
                       {"Props", TextsJson(c->Props)},
                       {"ExtraComplects", TextsJson(c->ExtraComplects)},
                       {"Tag1", c->Tag1},
                       {"Tag2", c->Tag2},
                       {"Items", items}};
}

QJsonObject SashJson(const TvxfFlugel& f)
{
    int32_t w = 0, h = 0;
    f.Size(w, h);
    QJsonArray points;
    for (const auto& p : f.Points)
        points.append(PointJson(p->X, p->Y));
    QJsonArray lines;
    // Sides are walked by index up to SideCount. Length and Angle come from the sash's own methods
    // and are not stored in the line.
    for (int i = 0; i < f.SideCount(); ++i) {
        const TvxfLine& l = *f.Line(i);
        lines.append(QJsonObject{{"R1", FloatJson(l.R1)},
                                 {"R2", FloatJson(l.R2)},
                                 {"Center", QJsonArray{FloatJson(l.Center.X), FloatJson(l.Center.Y)}},
                                 {"OpenMode", l.OpenMode},
                                 {"RotSide", l.RotSide},
                                 {"Handled", l.Handled},
                                 {"Banded", l.Banded},
                                 {"Drived", l.Drived},
                                 {"HandleHeight", l.HandleHeight},
                                 {"HandleMark", PointJson(l.HandleMark.x(), l.HandleMark.y())},
                                 {"Length", f.SideLength(i)},
                                 {"Angle", f.CornerAngle(i)}});
    }
    return QJsonObject{{"Dorn", f.Dorn},
                       {"Width", w},
                       {"Height", h},
                       {"Points", points},
                       {"Lines", lines},
                       {"FurnComp", FurnCompJson(f.FurnComp.get())},
                       {"MatList", MatListToJson(f.MatList)}};
}

QJsonObject PositionJson(const TvxfConstruction& p)
{
    int32_t w = 0, h = 0;
    p.Size(w, h);
    // Both sash objects are dereferenced and written, so a position must hold both. The second is
    // written even when HasTwoFlugels is false.
    return QJsonObject{{"Active", p.Active},
                       {"PosNo", p.PosNo},
                       {"Name", p.Name},
                       {"Num", p.Num},
                       {"ObjType", int(p.ObjType)},
                       {"FurnSys", p.FurnSys},
                       {"ProfSys", p.ProfSys},
                       {"Color", p.Color},
                       {"Falz", p.Falz},
                       {"StulpType", p.StulpType},
                       {"OpenType", p.OpenType},
                       {"ProfWidth", FloatJson(p.ProfWidth)},
                       {"Thickness", FloatJson(p.Thickness)},
                       {"ExtraLines", TextsJson(p.ExtraLines)},
                       {"Cost", MoneyJson(p.Cost)},
                       {"Layout", int(p.Layout)},
                       {"Width", w},
                       {"Height", h},
                       {"sashes", QJsonArray{SashJson(*p.LeftFlugel), SashJson(*p.RightFlugel)}}};
}

// ---------------------------------------------------------------------------------------------
// Text

QString Money2(TMoney v)
{
    // Amounts in the text output have two decimals.
    return FormatNumber(v, 2);
}

// Writes seven significant digits as QString::number(q, 'g', 7) gives them into out, which
// has room for NumberChars characters, and returns their count. The standard conversion rounds
// the same way except at an exact tie (eight digits ending in 5), where Qt rounds up; such
// values, and the ones that are not finite, go through Qt.
qsizetype WriteQuantity(QChar* out, float q)
{
    const double d = q;
    char buf[40];
    auto latin1 = [out](const char* b, const char* e) {
        QChar* o = out;
        for (const char* c = b; c < e; ++c)
            *o++ = QLatin1Char(*c);
        return qsizetype(e - b);
    };
    // Both signs of zero compare equal to 0 and are written as "0".
    if (d == 0) {
        static constexpr char zero[] = "0";
        return latin1(zero, zero + 1);
    }
    // Whole quantities, the usual ones, have no digits to round.
    if (std::fabs(d) < 1e7 && std::trunc(d) == d) {
        // With |d| below 1e7, a whole value has at most seven digits, as 'g' with precision 7
        // would print without an exponent. For example, 12.0 is written as "12".
        const auto r = std::to_chars(buf, buf + sizeof buf, qint64(d));
        return latin1(buf, r.ptr);
    }
    if (std::isfinite(d)) {
        // Scientific form with no precision gives the shortest digits of the widened float.
        // Counting them shows an exact tie: 1234567.5 is stored exactly and gives "1.2345675e+06",
        // which has eight digits ending in 5, so it goes to Qt. 2.5 has two digits and stays here
        // as "2,5".
        const auto exact = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        int digits = 0;
        char last = 0;
        for (const char* c = buf; c < exact.ptr && *c != 'e'; ++c)
            if (*c >= '0' && *c <= '9') {
                ++digits;
                last = *c;
            }
        if (digits != 8 || last != '5') {
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 7);
            // The decimal point becomes a comma, as the Qt path below does too, so both paths
            // print alike.
            for (char* c = buf; c < r.ptr; ++c)
                if (*c == '.')
                    *c = ',';
            return latin1(buf, r.ptr);
        }
    }
    // Infinity, NaN and exact ties take this path. The copy is cut to NumberChars so it never
    // writes past the room the caller made.
    const QString text = QString::number(d, 'g', 7).replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype n = qMin(text.size(), NumberChars);
    std::copy_n(text.constData(), n, out);
    return n;
}

// Lines of a text, each ended by a line break, written into one string as they come.
struct TTextLines {
    QString Text;
    TTextLines& operator<<(const QString& line)
    {
        // Each << adds the line and then a line break, so the text always ends with one.
        Text += line;
        Text += QLatin1Char('\n');
        return *this;
    }
};

// names: the catalog names looked up so far for one text (a large order repeats its articles).
void MatListText(TTextLines& out, const TMatList& list, const QString& indent, QHash<QString, QString>& names)
{
    // Lines are written straight into out.Text, with no temporary string for each line.
    QString& text = out.Text;
    for (const auto& m : list) {
        auto name = names.constFind(m->Article);
        if (name == names.constEnd())
            name = names.insert(m->Article, ArticleName(m->Article, true));
        // "%1%2  %3  %4 x %5 = %6\n" with the article left-justified to 14 characters, written
        // in place: the line is made room for at its longest and cut to what it took.
        const QString& article = m->Article;
        const QString& title = name.value();
        // The fixed parts are two "  " (4 characters), " x " (3), " = " (3) and the line break
        // (1), which makes the 11. Each of the three numbers is allowed NumberChars, and the
        // article counts at least 14 because it is padded to that width.
        const qsizetype longest =
            indent.size() + qMax<qsizetype>(14, article.size()) + title.size() + 3 * NumberChars + 11;
        const qsizetype start = text.size();
        // Capacity at least doubles when it must grow, which keeps many appended lines cheap. It
        // grows only when the room left is less than this line's longest size.
        if (text.capacity() - start < longest)
            text.reserve(qMax(2 * text.capacity(), start + longest));
        text.resize(start + longest);
        // d points into the resized buffer. Nothing may reallocate text between here and the final
        // resize, or d would be left pointing into freed memory.
        QChar* d = text.data() + start;
        auto put = [&d](QStringView part) { d = std::copy(part.begin(), part.end(), d); };
        put(indent);
        put(article);
        // Articles shorter than 14 are padded with spaces. Longer ones are written whole, not cut.
        for (qsizetype i = article.size(); i < 14; ++i)
            *d++ = QLatin1Char(' ');
        put(u"  ");
        put(title);
        put(u"  ");
        // Each number writer returns how many characters it wrote, and d moves on by that count.
        d += WriteQuantity(d, m->Quantity);
        put(u" x ");
        d += WriteNumber(d, m->NetPrice, 2);
        put(u" = ");
        d += WriteNumber(d, m->Sum, 2);
        *d++ = QLatin1Char('\n');
        // The string is cut back to what was written, dropping the unused part of the longest-case
        // room.
        text.resize(d - text.constData());
    }
}

} // namespace

TOrderJsonInput ParseOrderInput(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray head = json.left(error.offset);
        const int line = int(head.count('\n')) + 1;
        throw EOrderInputError(QStringLiteral("Ошибка во входных данных: неверный JSON в строке %1 (%2)")
                                   .arg(line)
                                   .arg(error.errorString()));
    }
    if (!doc.isObject())
        throw EOrderInputError(QStringLiteral("Ошибка во входных данных: ожидается объект JSON"));
    const QJsonObject root = doc.object();
    // The root may hold only header and positions. Both are optional, so {} gives empty input.
    CheckKeys(root, QString(), {QStringLiteral("header"), QStringLiteral("positions")});
    TOrderJsonInput in;
    if (root.contains(QStringLiteral("header"))) {
        // The header stays as a raw JSON object for ApplyOrderHeader. Here it is only checked.
        in.Header = ObjectOf(root.value(QStringLiteral("header")), QStringLiteral("header"));
        for (auto it = in.Header.begin(); it != in.Header.end(); ++it) {
            const QString path = Join(QStringLiteral("header"), it.key());
            const THeaderField* f = FindHeaderField(it.key());
            // Unknown names and output-only fields such as Signature fail alike.
            if (!f || !f->Input)
                Fail(path, QStringLiteral("неизвестное поле"));
            HeaderValue(*f, it.value(), path, nullptr);
        }
    }
    if (root.contains(QStringLiteral("positions"))) {
        const QJsonArray a = ArrayOf(root.value(QStringLiteral("positions")), QStringLiteral("positions"));
        for (int i = 0; i < a.size(); ++i)
            in.Positions << ParsePosition(a[i], QStringLiteral("positions[%1]").arg(i));
    }
    return in;
}

void ApplyOrderHeader(const QJsonObject& header, TvxfOrder& order)
{
    // Unknown and output-only keys are skipped without error, since ParseOrderInput refuses them
    // first. Values are checked again and may still throw, and fields applied before the failure
    // stay set.
    for (auto it = header.begin(); it != header.end(); ++it) {
        const THeaderField* f = FindHeaderField(it.key());
        if (f && f->Input)
            HeaderValue(*f, it.value(), Join(QStringLiteral("header"), it.key()), &order);
    }
}

QString MoneyJson(TMoney value)
{
    // Money is written as a string with four decimals and a point as separator, not as a JSON
    // number.
    return value.toString(4, QLatin1Char('.'));
}

QJsonArray MatListToJson(const TMatList& list)
{
    QJsonArray a;
    for (const auto& m : list)
        a.append(QJsonObject{{"Article", m->Article},
                             {"Quantity", FloatJson(m->Quantity)},
                             {"Price", MoneyJson(m->Price)},
                             {"ExtraRate", FloatJson(m->ExtraRate)},
                             {"Discount", MoneyJson(m->Discount)},
                             {"NetPrice", MoneyJson(m->NetPrice)},
                             {"Sum", MoneyJson(m->Sum)}});
    return a;
}

QJsonObject OrderToJson(const TvxfOrder& order)
{
    QJsonArray positions;
    for (int i = 0; i < order.PositionCount(); ++i)
        positions.append(PositionJson(*order.Position(i)));
    // The totals come from the order's own methods, not from the positions written here.
    return QJsonObject{{"header", HeaderJson(order)},
                       {"totals", QJsonObject{{"PositionsTotal", MoneyJson(order.PositionsTotal())},
                                              {"VatAmount", MoneyJson(order.VatAmount())},
                                              {"GrossTotal", MoneyJson(order.GrossTotal())}}},
                       {"positions", positions}};
}

QString OrderToText(const TvxfOrder& order)
{
    TTextLines out;
    QHash<QString, QString> names;
    const QString currency = CurrencyName(order.Currency);
    out << QStringLiteral("Заказ № %1 от %2").arg(order.OrderNo, order.RegDate.date().toString(QStringLiteral("dd.MM.yyyy")));
    // Empty customer, object and address lines are left out. The number, date and currency lines
    // are always written.
    if (!order.Customer.isEmpty())
        out << QStringLiteral("Заказчик: %1").arg(order.Customer);
    if (!order.ObjectName.isEmpty())
        out << QStringLiteral("Объект: %1").arg(order.ObjectName);
    if (!order.Address.isEmpty())
        out << QStringLiteral("Адрес: %1").arg(order.Address);
    out << QStringLiteral("Валюта: %1").arg(currency);
    for (int i = 0; i < order.PositionCount(); ++i) {
        const TvxfConstruction& p = *order.Position(i);
        int32_t w = 0, h = 0;
        p.Size(w, h);
        out << QString();
        out << QStringLiteral("Позиция %1: %2, %3 x %4 мм, %5 шт.%6")
                   .arg(p.PosNo, p.Name)
                   .arg(w)
                   .arg(h)
                   .arg(p.Num)
                   .arg(p.Active ? QString() : QStringLiteral(" (не включена в расчет)"));
        out << QStringLiteral("  Фурнитура: %1; профиль: %2; цвет: %3")
                   .arg(SystemName(p.FurnSys), ProfSysName(p.ProfSys), ColorName(p.Color));
        const TvxfFlugel* sashes[] = {p.LeftFlugel.get(), p.RightFlugel.get()};
        // A single-sash position lists only the left sash, under a heading that does not name a
        // side.
        for (int s = 0; s < (p.HasTwoFlugels() ? 2 : 1); ++s) {
            const TvxfFlugel& f = *sashes[s];
            int32_t sw = 0, sh = 0;
            f.Size(sw, sh);
            QString head = p.HasTwoFlugels() ? (s == 0 ? QStringLiteral("  Левая створка") : QStringLiteral("  Правая створка"))
                                             : QStringLiteral("  Створка");
            head += QStringLiteral(" %1 x %2 мм").arg(sw).arg(sh);
            // The complect name is shown only when the sash has a component with a non-empty
            // complect. The complect's ID follows in brackets.
            if (f.FurnComp && !f.FurnComp->Complect.isEmpty()) {
                QString name;
                ComplectNameOpt(f.FurnComp->Complect, name);
                head += QStringLiteral(": %1 (%2)").arg(name, f.FurnComp->Complect);
            }
            out << head;
            MatListText(out, f.MatList, QStringLiteral("    "), names);
        }
        out << QStringLiteral("  Цена: %1 %2; стоимость: %3 %2")
                   .arg(Money2(p.Cost), currency, Money2(p.Cost.mulDouble(p.Num)));
    }
    out << QString();
    out << QStringLiteral("Итого: %1 %2").arg(Money2(order.PositionsTotal()), currency);
    // The VAT line and the gross line are always written, whatever TotalNDS and ShowIncludingNDS
    // hold. The rate prints in the shortest form, so 20 shows as "20".
    out << QStringLiteral("НДС %1%: %2 %3").arg(QString::number(double(order.NDSTax)), Money2(order.VatAmount()), currency);
    out << QStringLiteral("Всего: %1 %2").arg(Money2(order.GrossTotal()), currency);
    return out.Text;
}

namespace {

TMoney MatListTotal(const TMatList& list)
{
    // An empty list gives a default-constructed TMoney.
    TMoney sum;
    for (const auto& m : list)
        sum += m->Sum;
    return sum;
}

} // namespace

// The materials are passed in separately, and the written Total is their sum, not a value stored
// in the selection.
QJsonObject SelectionToJson(const TvxfOrderSelection& s, const TMatList& materials)
{
    QJsonArray items;
    for (int i = 0; i < s.ItemCount(); ++i) {
        const TvxfOrderSelectionItem& it = *s.Item(i);
        items.append(QJsonObject{{"Active", it.Active},
                                 {"OrderNo", it.OrderNo},
                                 {"PosNo", it.PosNo},
                                 {"Width", FloatJson(it.Width)},
                                 {"Height", FloatJson(it.Height)},
                                 {"Num", it.Num},
                                 {"Name", it.Name},
                                 {"OrderFile", it.OrderFile}});
    }
    const QJsonObject header{{"Signature", s.Signature},
                             {"Version", s.Version},
                             {"Reserved1", s.Reserved1},
                             {"Reserved2", s.Reserved2},
                             {"Created", DateJson(s.Created, true)},
                             {"Modified", DateJson(s.Modified, true)},
                             {"Reserved3", s.Reserved3},
                             {"SelectionNo", s.SelectionNo},
                             {"RegDate", DateJson(s.RegDate, false)},
                             {"Name", s.Name},
                             {"Rates", RatesJson(s.Rates)},
                             {"Currency", s.Currency},
                             {"PriceGrpNo", s.PriceGrpNo},
                             {"NDSTax", FloatJson(s.NDSTax)},
                             {"RoundMode", int(s.RoundMode)},
                             {"Notes", TextsJson(s.Notes)}};
    return QJsonObject{{"header", header},
                       {"items", items},
                       {"MatList", MatListToJson(materials)},
                       {"Total", MoneyJson(MatListTotal(materials))}};
}

QString SelectionToText(const TvxfOrderSelection& s, const TMatList& materials)
{
    TTextLines out;
    const QString currency = CurrencyName(s.Currency);
    out << QStringLiteral("Выборка № %1 от %2").arg(s.SelectionNo, s.RegDate.date().toString(QStringLiteral("dd.MM.yyyy")));
    if (!s.Name.isEmpty())
        out << QStringLiteral("Наименование: %1").arg(s.Name);
    out << QString() << QStringLiteral("Позиции:");
    for (int i = 0; i < s.ItemCount(); ++i) {
        const TvxfOrderSelectionItem& it = *s.Item(i);
        // Width and height are floats printed with no decimals. The order file follows each item
        // in square brackets.
        out << QStringLiteral("  Заказ %1, позиция %2: %3, %4 x %5 мм, %6 шт.%7 [%8]")
                   .arg(it.OrderNo, it.PosNo, it.Name)
                   .arg(double(it.Width), 0, 'f', 0)
                   .arg(double(it.Height), 0, 'f', 0)
                   .arg(it.Num)
                   .arg(it.Active ? QString() : QStringLiteral(" (не включена в расчет)"), it.OrderFile);
    }
    out << QString() << QStringLiteral("Материалы:");
    // This cache belongs to this text alone, as in OrderToText.
    QHash<QString, QString> names;
    MatListText(out, materials, QStringLiteral("  "), names);
    out << QString() << QStringLiteral("Итого: %1 %2").arg(Money2(MatListTotal(materials)), currency);
    return out.Text;
}

} // namespace vx
