/*
 * Turns a sash's furniture complect into article items. ApplySideRules copies the complect's side
 * rules (opening, rotation side, handle, band, drive) onto the sash's lines, and ComplectFitsSash
 * tests those rows against the sash's geometry. ResolveComplect builds a TResolveContext from the
 * construction, its order and the sash. It resolves the main complect, then the handle, hinge,
 * lock, cylinder, drive and latch components as groups 1 to 6, then the extra complects. Each
 * applicable set row yields a quantity, a length and an article, and composite elements expand.
 * Strike plates and accessories are added last, zero-count items dropped, and the rest sorted by
 * article.
 */
#include "core/engine/SetResolution.h"
#include "core/engine/ArticleSelection.h"
#include "core/engine/CatalogRows.h"
#include "core/engine/CatalogService.h"
#include "core/engine/FurnAdditions.h"
#include "core/engine/TableMemo.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/engine/vxfOrderBase.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include <algorithm>

namespace vx {

namespace {

// ---------------------------------------------------------------------------------------------
// Messages.

const QString ElementPrefix = QStringLiteral(
    "В БД наборов фурнитуры в комплекте [%1]\r\nсодержится элемент фурнитуры [%2],\r\n");
// In every message %1 is the component's name and %2 the element's name. %3, where present, is the
// condition's number. TSetRowScope fills them in.
const QString ConditionPrefix = ElementPrefix + QStringLiteral("для которого определены условия установки, зависящие от\r\n");
const QString PrinciplePrefix = ElementPrefix + QStringLiteral("который использует принцип расчета, зависящий от\r\n");

const QString MsgComplectMissing = QStringLiteral("Комплект фурнитуры [%1] не найден в документации!");
const QString MsgNoTFlugel = QStringLiteral("Не допускается установка комплекта [%1] на T-образную створку!");
const QString MsgEmptyElement = QStringLiteral("В БД наборов фурнитуры в комплекте\r\n[%1] содержится пустой элемент!");
const QString MsgUseIfArt = ElementPrefix + QStringLiteral(
    "для которого определена ссылка на артикул смежной штульповой створки.\r\n"
    "Комплект для смежной створки еще не определен. Установите сначала комплект на соседнюю створку!");
const QString MsgSideLength = ConditionPrefix + QStringLiteral(
    "длины стороны, на которую он устанавливается.\r\nНомер %3-ой расчетной стороны в условиях определен неверно!");
const QString MsgSideRadius = ConditionPrefix + QStringLiteral(
    "радиуса стороны, на которую он устанавливается.\r\nНомер %3-ой расчетной стороны в условиях определен неверно!");
const QString MsgAngle = ConditionPrefix + QStringLiteral(
    "параметров угла, на который он устанавливается.\r\nНомер расчетного угла в условиях определен неверно!");
const QString MsgAdjacentSide = ConditionPrefix + QStringLiteral(
    "длины стороны смежной створки.\r\nНомер стороны смежной створки в условиях определен неверно!");
const QString MsgNoAdjacent = ConditionPrefix + QStringLiteral(
    "длины стороны смежной створки.\r\nСмежная створка не установлена. Установите сначала створку.");
const QString MsgCalcSide = PrinciplePrefix + QStringLiteral(
    "параметров стороны, на которую он устанавливается.\r\nНомер %3-ой расчетной стороны определен неверно!");
const QString MsgCalcAngle = PrinciplePrefix + QStringLiteral(
    "угла, на котором он устанавливается.\r\nНомер расчетного угла определен неверно!");
const QString MsgScaleStep = ElementPrefix + QStringLiteral("имеющий масштабирование и шаг равный нулю!");
const QString MsgMinLen = ElementPrefix + QStringLiteral(
    "имеющий недопустимое расчетное значение длины %3 (Мин. допустимая длина = %4)!\r\n"
    "(Одна из возможных причин - установлена недопустимая высота ручки при расчете тяги)");
const QString MsgQuantityOverflow = ElementPrefix + QStringLiteral("количество которого выходит за допустимые пределы!");
const QString MsgNoDornMass = QStringLiteral("Не определена величина 'Дормасс'!");
const QString MsgFalz = QStringLiteral("В документации не установлены\r\nпараметры фальца %1/%2-%3!");
const QString MsgNoPosition = QStringLiteral("Комплект фурнитуры не принадлежит створке позиции!");

// ---------------------------------------------------------------------------------------------
// Sash measures; side and corner numbers count from 1.

bool ValidSide(const TvxfFlugel& f, int n)
{
    // Side and corner numbers in the tables count from 1. The sash's methods take them from 0.
    return n >= 1 && n <= f.SideCount();
}

bool ValidCorner(const TvxfFlugel& f, int n)
{
    return n >= 1 && n <= int(f.Points.size());
}

double SideL(const TvxfFlugel& f, int n)
{
    return f.SideLength(n - 1);
}

int32_t SideR(const TvxfFlugel& f, int n)
{
    // R1 is divided by 10 and rounded half away from zero: for example, R1 = 1235 gives 123.5,
    // which rounds to 124.
    return RoundHalfAway(double(f.Line(n - 1)->R1) / 10.0);
}

double CornerA(const TvxfFlugel& f, int n)
{
    return f.CornerAngle(n - 1);
}
// ---------------------------------------------------------------------------------------------
// The steps of resolving one component's set rows.

// The component's name; raises when the component is missing or refuses a T-shaped sash.
QString LocateComponent(const TResolveContext& ctx, const QString& componentId)
{
    // An empty ID raises the same "not found" message as an unknown one.
    if (componentId.isEmpty())
        Raise(MsgComplectMissing.arg(componentId));
    const TComplectFacts facts = ComplectFacts(componentId);
    if (!facts.Found)
        Raise(MsgComplectMissing.arg(componentId));
    // OpenType 2 is refused unless the component allows a T-shaped sash.
    if (ctx.Params.OpenType == 2 && facts.TFlugelAvailable == 0)
        Raise(MsgNoTFlugel.arg(componentId));
    return facts.Name;
}

// One set row under resolution, with its element's row read once, when a message or the
// element kind needs it, and the messages that name the component and the element.
class TSetRowScope {
public:
    // Holds references only, so the context, name and row must outlive the scope.
    TSetRowScope(const TResolveContext& ctx, const QString& compName, const TSetRow& row)
        : Ctx(ctx), Sash(*ctx.Sash), CompName(compName), Row(row)
    {
    }

    const TItemInfo& Element()
    {
        // The element's row is read at most once, on the first call, whether a message or the
        // caller needs it.
        if (!InfoRead) {
            Info = ReadItemInfo(Row.Item);
            InfoRead = true;
        }
        return Info;
    }
    // Both reads of the element name go through Element(), so raising a message also reads the
    // element's row.
    [[noreturn]] void Fail(const QString& message) { Raise(message.arg(CompName, Element().Name)); }
    [[noreturn]] void FailNo(const QString& message, int which)
    {
        Raise(message.arg(CompName, Element().Name, QString::number(which)));
    }

    const TResolveContext& Ctx;
    const TvxfFlugel& Sash;
    const QString& CompName;
    const TSetRow& Row;

private:
    TItemInfo Info;
    bool InfoRead = false;
};

// A row that depends on an article of the adjacent sash applies when that sash's complect
// holds it.
bool AdjacentArticleAdmits(TSetRowScope& s)
{
    const TSetRow& row = s.Row;
    const TResolveContext& ctx = s.Ctx;
    // With UseIfArt set, a missing adjacent sash or adjacent complect raises instead of skipping
    // the row. An adjacent complect without that article only excludes the row.
    if (!row.UseIfArt.isEmpty()) {
        if (!ctx.Adjacent || !ctx.Adjacent->FurnComp)
            s.Fail(MsgUseIfArt);
        if (ctx.Adjacent->FurnComp->FindItem(row.UseIfArt) < 0)
            return false;
    }
    return true;
}

bool SashSizeAdmits(const TSetRow& row, const TResolveContext& ctx)
{
    // A maximum of 0 means no upper bound, while the minimum is always tested. For example, W = 85
    // with FFBMin 40 and FFBMax 80 excludes the row.
    if ((row.FFBMax > 0 && row.FFBMax < ctx.W) || ctx.W < row.FFBMin)
        return false;
    if ((row.FFHMax > 0 && row.FFHMax < ctx.H) || ctx.H < row.FFHMin)
        return false;
    return true;
}

// Side length and radius conditions on this sash.
bool SideLengthFails(TSetRowScope& s, int no, int32_t min, int32_t max, int which)
{
    // With both limits zero there is no condition, and the side number is not even checked.
    // `which` is 1 or 2, for the message.
    if (min == 0 && max == 0)
        return false;
    if (!ValidSide(s.Sash, no))
        s.FailNo(MsgSideLength, which);
    const double l = SideL(s.Sash, no);
    return (max > 0 && max < l) || min > l;
}

bool SideRadiusFails(TSetRowScope& s, int no, int32_t min, int32_t max, int32_t type, int which)
{
    const TvxfFlugel& sash = s.Sash;
    // A type of 2 or more is a kind condition, so it runs even with no radius limits.
    if (min == 0 && max == 0 && type < 2)
        return false;
    if (!ValidSide(sash, no))
        s.FailNo(MsgSideRadius, which);
    const int32_t r = SideR(sash, no);
    if ((max > 0 && max < r) || min > r)
        return true;
    // An even non-zero type lists the accepted arc kinds in its bits: 2 a full semicircle, 4 a
    // partial arc, 8 an ellipse. For example, type 6 accepts a semicircle or a partial arc. An odd
    // type skips the kind test.
    if (type != 0 && (type & 1) == 0) {
        const bool kindOk = (sash.IsFullSemicircle(no - 1) && (type & 2))
                         || (sash.IsPartialArc(no - 1) && (type & 4)) || (sash.IsEllipse(no - 1) && (type & 8));
        return !kindOk;
    }
    return false;
}

bool AngleFails(TSetRowScope& s)
{
    const TSetRow& row = s.Row;
    if (row.FFAMin != 0 || row.FFAMax != 0) {
        if (!ValidCorner(s.Sash, row.FFANo))
            s.Fail(MsgAngle);
        const double a = CornerA(s.Sash, row.FFANo);
        if ((row.FFAMax > 0 && row.FFAMax < a) || row.FFAMin > a)
            return true;
    }
    return false;
}

bool AdjacentSideFails(TSetRowScope& s, int no, int32_t min, int32_t max)
{
    const TResolveContext& ctx = s.Ctx;
    if (min == 0 && max == 0)
        return false;
    // A length limit on the adjacent sash raises when there is none, rather than excluding the
    // row.
    if (!ctx.Adjacent)
        s.Fail(MsgNoAdjacent);
    if (!ValidSide(*ctx.Adjacent, no))
        s.Fail(MsgAdjacentSide);
    const double l = SideL(*ctx.Adjacent, no);
    return (max > 0 && max < l) || min > l;
}

// Whether the row applies to the sash, its conditions tested in this order: properties, the
// adjacent sash's article, the sash's size, side lengths, radii and angle, the stulp type and
// the adjacent sash's sides. A condition naming a side or corner the sash lacks raises.
bool RowApplies(TSetRowScope& s, int group)
{
    const TSetRow& row = s.Row;
    const TResolveContext& ctx = s.Ctx;
    // `group` is 0 for a complect and 1 to 6 for the component kinds, and is passed on to
    // PropAllowed.
    if (!PropAllowed(row.PropKey, ctx.Comp->Props, group))
        return false;
    if (!AdjacentArticleAdmits(s))
        return false;
    if (!SashSizeAdmits(row, ctx))
        return false;
    if (SideLengthFails(s, row.FFL1No, row.FFL1Min, row.FFL1Max, 1)
        || SideLengthFails(s, row.FFL2No, row.FFL2Min, row.FFL2Max, 2))
        return false;
    if (SideRadiusFails(s, row.FFR1No, row.FFR1Min, row.FFR1Max, row.FFR1Type, 1)
        || SideRadiusFails(s, row.FFR2No, row.FFR2Min, row.FFR2Max, row.FFR2Type, 2))
        return false;
    if (AngleFails(s))
        return false;
    if (!StulpAdmits(row.StulpType, ctx.StulpType))
        return false;
    if (AdjacentSideFails(s, row.FFL21No, row.FFL21Min, row.FFL21Max)
        || AdjacentSideFails(s, row.FFL22No, row.FFL22Min, row.FFL22Max))
        return false;
    return true;
}

// Measures for the article's condition.
TArticleMeasures ConditionMeasures(TSetRowScope& s)
{
    const TSetRow& row = s.Row;
    const TvxfFlugel& sash = s.Sash;
    TArticleMeasures m;
    m.W = s.Ctx.W;
    m.H = s.Ctx.H;
    m.Condition = row.Condition;
    // Conditions 4, 6, 8 and 10 need the first calculation side, and 5, 6, 9 and 10 the second; 6
    // and 10 need both. Condition 7 needs the corner. Any other condition sees only W and H.
    if (row.Condition == 4 || row.Condition == 6 || row.Condition == 8 || row.Condition == 10) {
        if (!ValidSide(sash, row.Side1No))
            s.FailNo(MsgCalcSide, 1);
        m.L1 = SideL(sash, row.Side1No);
        m.R1 = SideR(sash, row.Side1No);
    }
    if (row.Condition == 5 || row.Condition == 6 || row.Condition == 9 || row.Condition == 10) {
        if (!ValidSide(sash, row.Side2No))
            s.FailNo(MsgCalcSide, 2);
        m.L2 = SideL(sash, row.Side2No);
        m.R2 = SideR(sash, row.Side2No);
    }
    if (row.Condition == 7) {
        if (!ValidCorner(sash, row.AngleNo))
            s.Fail(MsgCalcAngle);
        m.A = CornerA(sash, row.AngleNo);
    }
    return m;
}

// The row's number, scaled by the sash's width or height or by a side's length, times the
// context's multiplier. Raises when it overflows.
int32_t RowQuantity(TSetRowScope& s)
{
    const TSetRow& row = s.Row;
    const TResolveContext& ctx = s.Ctx;
    const TvxfFlugel& sash = s.Sash;
    // A ScaleCondition other than 1 to 4 leaves Number unscaled, multiplied only by the context's
    // multiplier.
    int32_t q = row.Number;
    bool ok = true;
    auto scaled = [&](int32_t d, bool below) {
        int32_t r = 0;
        if (!row.ScaleScheme.isEmpty()) {
            // With a scheme, the result is ScaleCount × ScaleNum + Number, and both steps are
            // overflow-checked.
            ok = MulOk(ScaleCount(row.ScaleScheme, d), row.ScaleNum, r) && AddOk(r, row.Number, r);
            return r;
        }
        if (row.ScaleStep < 1)
            s.Fail(MsgScaleStep);
        // Below the scale start, the result is Number itself, without ScaleNum.
        if (below)
            return row.Number;
        int64_t diff = int64_t(d) - row.ScaleStart;
        // The division truncates. For example, d = 150, ScaleStart 100, ScaleStep 20, Number 1 and
        // ScaleNum 2 give 50 / 20 + 1 + 1 = 4 steps, so v = 8.
        int64_t steps = diff / row.ScaleStep + row.Number + 1;
        int64_t v = steps * row.ScaleNum;
        ok = steps >= INT32_MIN && steps <= INT32_MAX && v >= INT32_MIN && v <= INT32_MAX;
        return int32_t(v);
    };
    switch (row.ScaleCondition) {
    case 1:
    case 2: {
        const int32_t d = row.ScaleCondition == 1 ? ctx.W : ctx.H;
        q = scaled(d, d < row.ScaleStart);
        break;
    }
    case 3:
    case 4: {
        const int which = row.ScaleCondition == 3 ? 1 : 2;
        const int no = which == 1 ? row.Side1No : row.Side2No;
        if (!ValidSide(sash, no))
            s.FailNo(MsgCalcSide, which);
        const double l = SideL(sash, no);
        if (!row.ScaleScheme.isEmpty()) {
            // A side's length is rounded to a whole number for the scheme, and the scheme path
            // never uses the below-start shortcut.
            q = scaled(RoundHalfAway(l), false);
        } else if (row.ScaleStep < 1) {
            s.Fail(MsgScaleStep);
        } else if (row.ScaleStart > l) {
            q = row.Number;
        } else {
            // The distance past the start is rounded before the division. A side exactly at
            // ScaleStart counts Number + 1 steps.
            const int64_t steps = int64_t(RoundHalfAway(l - row.ScaleStart)) / row.ScaleStep + row.Number + 1;
            const int64_t v = steps * row.ScaleNum;
            ok = v >= INT32_MIN && v <= INT32_MAX;
            q = int32_t(v);
        }
        break;
    }
    default:
        break;
    }
    // Every overflow, in scaling or in the final multiplication by Multiplier, raises the same
    // message.
    if (!ok || !MulOk(q, ctx.Multiplier, q))
        s.Fail(MsgQuantityOverflow);
    return q;
}

// The element's length by the row's formula, 0 without one. Raises below the row's minimum.
double RowLength(TSetRowScope& s)
{
    const TSetRow& row = s.Row;
    double length = 0;
    // A length exists only when UseLen is 1 and a formula is given. The message shows the computed
    // length to one decimal.
    if (row.UseLen == 1 && !row.LenFormula.isEmpty()) {
        length = s.Sash.EvaluateFormula(row.LenFormula);
        if (row.MinLen > length)
            Raise(MsgMinLen.arg(s.CompName, s.Element().Name, QString::asprintf("%.1f", length),
                                QString::number(row.MinLen)));
    }
    return length;
}

// Adds the article chosen for the row's element, and puts the handle height the article
// defines on the handle side unless the user set the height.
void AddElementArticle(TSetRowScope& s, const QString& componentId, const TArticleMeasures& m, int32_t q,
                       double length, bool userHeight)
{
    const TSetRow& row = s.Row;
    const TResolveContext& ctx = s.Ctx;
    TvxfFurnComp& comp = *ctx.Comp;
    TArticleRequest r;
    r.ElementId = row.Item;
    r.OwnerName = s.CompName;
    r.ProfSys = comp.ProfSys;
    r.AlertText = row.AlertIfNoArt;
    r.Required = row.Required == 1;
    r.Direction = ctx.Direction;
    r.StulpType = ctx.StulpType;
    r.DefineHandleHeight = row.DefineHandleHeight == 1;
    r.ProfWidthValue = ctx.ProfWidthValue;
    r.Color = ElementColor(ctx, row.ColorCondition);
    r.WeightValue = ctx.WeightValue;
    r.Params = ctx.Params;
    r.Measures = m;
    int32_t handleHeight = 0;
    QString article;
    // Nothing is added when no article is selected, and then the handle height is not touched
    // either.
    if (SelectArticleWith(r, &s.Element(), handleHeight, article)) {
        // An article's handle height is applied only when the user set none and the article gives
        // a non-zero height.
        if (!userHeight && handleHeight != 0) {
            // HandleSideNo counts from 1. When the row's side does not exist, the sash's handled
            // side is used. A negative answer means none, and nothing is set.
            int side = row.HandleSideNo - 1;
            if (!ctx.Sash->Line(side))
                side = ctx.Sash->HandledSide();
            if (side >= 0)
                ctx.Sash->SetHandleHeight(side, handleHeight, SideHandleDirect(componentId, side + 1));
        }
        // The descriptive text and the debug flag are passed only in debug mode.
        const bool debug = DebugMode();
        comp.AddItem(article, componentId,
                     debug ? QStringLiteral("Комплект:%1 -> Элемент:%2 -> Артикул:%3").arg(componentId, row.Item, article)
                           : QString(),
                     debug, float(length), row.Note, q, row.ItemSideNo);
    }
}

} // namespace

bool ComplectFitsSash(const TvxfFlugel& sash, const QString& complectId)
{
    // `kept` holds the rows for the whole loop.
    const auto kept = ReadSideRows(complectId);
    const std::vector<TSideRow>& rows = *kept;
    const int sides = sash.SideCount();
    // The rule rows must number exactly the sash's sides. For example, a four-side rule set
    // rejects a triangular sash.
    if (int(rows.size()) != sides)
        return false;
    for (const TSideRow& row : rows) {
        const int n = row.Side;
        if (!ValidSide(sash, n))
            return false;
        // Length is rounded to a whole number, and the corner tested is the one with the side's
        // number. All bounds are inclusive.
        const int32_t l = RoundHalfAway(SideL(sash, n));
        const int32_t r = SideR(sash, n);
        const double a = CornerA(sash, n);
        if (row.MinSize > l || row.MaxSize < l || row.MinAngle > a || row.MaxAngle < a || row.MinRadius > r
            || row.MaxRadius < r)
            return false;
        // Each arc kind the side has must be allowed by its flag.
        if (sash.IsFullSemicircle(n - 1) && row.FullRadius == 0)
            return false;
        if (sash.IsPartialArc(n - 1) && row.HalfRadius == 0)
            return false;
        if (sash.IsEllipse(n - 1) && row.EllipseRadius == 0)
            return false;
    }
    return true;
}

void ApplySideRules(TvxfFurnComp& c)
{
    ReadCatalogTables();
    const TCatalogScope scope;
    // With nothing chosen the complect is reset, and the sash's lines are left alone.
    if (c.NothingChosen()) {
        c.Reset();
        return;
    }
    c.HandleScrColor = ComplectScrColor(c.Handle);
    c.HandleImage = ComplectImage(c.Handle);
    c.DriveScrColor = ComplectScrColor(c.Drive);
    c.DriveImage = ComplectImage(c.Drive);
    c.ComplectImage = ComplectImage(c.Complect);
    // Without a hinge component, the hinge colour comes from the main complect and the image is
    // 20.
    if (!c.Hinge.isEmpty()) {
        c.HingeScrColor = ComplectScrColor(c.Hinge);
        c.HingeImage = ComplectImage(c.Hinge);
    } else {
        c.HingeScrColor = ComplectScrColor(c.Complect);
        c.HingeImage = 20;
    }

    TvxfFlugel* sash = c.Owner;
    // Without an owner sash, only the colours and images are updated.
    if (!sash)
        return;
    // An empty main complect clears every side's opening, handle, band and drive rules.
    if (c.Complect.isEmpty()) {
        for (const auto& line : sash->Lines) {
            line->OpenMode = false;
            line->RotSide = -1;
            line->HandleHeight = 0;
            line->Handled = line->Banded = line->Drived = false;
        }
        return;
    }
    // Read first: the handle direction look-up moves the side-rule table's cursor.
    const auto kept = ReadSideRows(c.Complect);
    const std::vector<TSideRow>& rows = *kept;
    // A handle counts as shown when a handle component is chosen, or when the complect's image is
    // one of the five that draw a handle bar in the sketch.
    const bool handleShown = !c.Handle.isEmpty() || (c.ComplectImage >= 1 && c.ComplectImage <= 5);
    for (const TSideRow& row : rows) {
        const int i = row.Side - 1;
        TvxfLine* line = sash->Line(i);
        // Rule rows naming a side the sash lacks are ignored.
        if (!line)
            continue;
        line->OpenMode = row.OpenMode == 1;
        // A side that does not open keeps whatever RotSide it had.
        if (line->OpenMode)
            line->RotSide = row.RotSide - 1;
        line->Handled = row.Handled == 1 && handleShown;
        if (!line->Handled) {
            sash->SetHandleHeight(i, 0, 0);
        } else {
            // Without a user height the handle goes at half the side's length: for example, a side
            // of 1401 gives 700.5, which rounds to 701.
            const int32_t height =
                c.HeightUserDefined ? c.UserHandleHeight : RoundHalfAway(sash->SideLength(i) / 2.0);
            sash->SetHandleHeight(i, height, SideHandleDirect(c.Complect, i + 1));
        }
        line->Banded = row.Banded == 1;
        line->Drived = row.Drived == 1;
    }
}

// Each row that applies gives its article, then the parts of a composite element; the steps run
// in this order because each may raise, and the first fault is the one reported.
void ResolveSetElements(const TResolveContext& ctx, const QString& componentId, int group, bool userHeight)
{
    const QString compName = LocateComponent(ctx, componentId);
    const auto rows = ReadSetRows(componentId);
    for (const TSetRow& row : *rows) {
        // An empty element raises for the whole component, even after earlier rows have added
        // items.
        if (row.Item.isEmpty())
            Raise(MsgEmptyElement.arg(compName));
        TSetRowScope s(ctx, compName, row);
        if (!RowApplies(s, group))
            continue;
        const TArticleMeasures m = ConditionMeasures(s);
        const int32_t q = RowQuantity(s);
        const double length = RowLength(s);
        // A virtual element adds no article of its own but still expands its parts.
        if (!s.Element().Virtual)
            AddElementArticle(s, componentId, m, q, length, userHeight);
        ExpandCompositeWith(ctx, row.Item, &s.Element(), componentId, q, group, row.ItemSideNo);
    }
}

bool ResolveComplect(TvxfFurnComp& c)
{
    ReadCatalogTables();
    const TCatalogScope scope;
    TvxfFlugel* sash = c.Owner;
    // The sash must belong to a construction, whose settings fill the context.
    if (!sash || !sash->Owner)
        Raise(MsgNoPosition);
    TvxfConstruction& k = *sash->Owner;

    TResolveContext ctx;
    ctx.Comp = &c;
    ctx.Sash = sash;
    // An adjacent sash is looked up only for Layout below 2. Otherwise there is none and the stulp
    // type is 6.
    ctx.Adjacent = k.Layout < 2 ? sash->AdjacentFlugel() : nullptr;

    TSashParams& p = ctx.Params;
    p.ProfWidth = k.ProfWidth;
    p.Thickness = k.Thickness;
    const TFalzParams falz = FalzParams(k.Falz, false);
    p.DornMass = DornMass(sash->Dorn, false);
    p.OpenType = OpenTypeOf(k.OpenType, false);
    p.FalzLuft = falz.FalzLuft;
    p.FalzSize = falz.FalzSize;
    p.FalzPos = falz.FalzPos;
    // Written as a negation, so a NaN also raises.
    if (!(p.DornMass > 0))
        Raise(MsgNoDornMass);
    // Every rebate value must be at least 1, and the message shows all three.
    if (p.FalzLuft < 1 || p.FalzSize < 1 || p.FalzPos < 1)
        Raise(MsgFalz.arg(p.FalzLuft).arg(p.FalzSize).arg(p.FalzPos));

    if (c.Complect.isEmpty())
        Raise(MsgComplectMissing.arg(c.Complect));
    const TComplectFacts main = ComplectFacts(c.Complect);
    if (!main.Found)
        Raise(MsgComplectMissing.arg(c.Complect));
    ctx.Direction = main.Direct;

    if (k.Order) {
        ctx.OuterColor = k.Order->OuterProfColor;
        ctx.InnerColor = k.Order->InnerProfColor;
    }
    ctx.FurnColor = c.Color;
    ctx.StulpType = k.Layout >= 2 ? 6 : StulpTypeOf(k.StulpType, false);

    int32_t w = 0, h = 0;
    sash->Size(w, h);
    // Size is taken in tenths and rounded half away: for example, w = 1235 gives 123.5, which
    // rounds to 124.
    ctx.W = RoundHalfAway(w / 10.0);
    ctx.H = RoundHalfAway(h / 10.0);
    ctx.Multiplier = 1;
    ctx.ProfWidthValue = 100;
    ctx.WeightValue = 0;

    // Only the main complect honours the user's handle height. The components below pass false.
    ResolveSetElements(ctx, c.Complect, 0, c.HeightUserDefined);
    const std::pair<const QString*, int> components[] = {{&c.Handle, 1}, {&c.Hinge, 2},    {&c.Lock, 3},
                                                         {&c.Cylinder, 4}, {&c.Drive, 5}, {&c.Latch, 6}};
    for (const auto& [id, group] : components)
        if (!id->isEmpty())
            ResolveSetElements(ctx, *id, group, false);
    // The list may not change under the walk: resolving only adds items, never complects.
    const QStringList extras = c.ExtraComplects;
    for (const QString& extra : extras)
        if (!extra.isEmpty())
            ResolveSetElements(ctx, extra, 0, false);

    AddStrikePlates(ctx);
    AddAccessories(ctx, true);
    AddAccessories(ctx, false);

    // Items whose count came out zero are dropped before the sort.
    std::erase_if(c.Items, [](const std::unique_ptr<TvxfFurnItem>& item) { return item->Count == 0; });
    // Byte order of the stored code page.
    std::vector<std::pair<QByteArray, std::unique_ptr<TvxfFurnItem>>> keyed;
    keyed.reserve(c.Items.size());
    for (auto& item : c.Items)
        keyed.emplace_back(ToCp1251(item->Article), std::move(item));
    // Byte arrays are compared, so the order follows CP1251 byte values. Stability keeps items
    // with equal articles in the order they were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The vector keeps its size after the erase, so each sorted item moves back into a slot by
    // index.
    for (size_t i = 0; i < keyed.size(); ++i)
        c.Items[i] = std::move(keyed[i].second);
    return true;
}

} // namespace vx
