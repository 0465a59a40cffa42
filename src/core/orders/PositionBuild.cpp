/*
 * Turns the input for a new position into a built construction: default names, numbers and sizes,
 * a completed shape, a size check, and the build itself, which is undone if anything fails.
 * CompleteShape derives the shape sizes the input leaves out from those it gives. BuildPosition
 * raises a too-small arch radius, checks the shape with PositionSizeProblem, copies the order's
 * technical defaults into the position and builds its geometry. All of that runs inside
 * ChangeOrRestore, so a failure leaves the position as it was.
 */
#include "core/orders/PositionBuild.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/SpecStream.h"
#include "core/model/vxfOrder.h"
#include <cmath>

namespace vx {

TNewPositionContext TNewPositionContext::OfOrder(const TvxfOrder& order)
{
    TNewPositionContext c;
    c.TTechDefaults::operator=(order.TechDefaults());
    c.PositionCount = order.PositionCount();
    return c;
}

QString ShapeKitName(int figure)
{
    // Figures 1 and 2, 3 and 4, and 5 and 6 share a kit name; any other value, including 0 and
    // values above 7, gives the standard kit.
    switch (figure) {
    case 1:
    case 2: return QStringLiteral("Комплект штульповый");
    case 3:
    case 4: return QStringLiteral("Комплект трапеция");
    case 5:
    case 6: return QStringLiteral("Комплект треугольный");
    case 7: return QStringLiteral("Комплект арка");
    default: return QStringLiteral("Комплект стандартный");
    }
}

QString DefaultPositionName(int objType, int figure)
{
    return (objType == 1 ? QStringLiteral("Дверь с порогом: ") : QStringLiteral("Окно: ")) + ShapeKitName(figure);
}

QString DefaultPosNo(int positionCount)
{
    // The next number, zero-padded to three digits: with 4 positions it gives "005". From 999
    // positions on, the number grows past three digits.
    return QString::asprintf("%.3d", positionCount + 1);
}

int DefaultPositionWidth(int objType)
{
    return objType == 1 ? 900 : 700;
}

int DefaultPositionHeight(int objType)
{
    return objType == 1 ? 2100 : 1400;
}

namespace {

// Computed sizes are shown with at most 8 decimals.
double Round8(double v)
{
    return std::round(v * 1e8) / 1e8;
}

double ArchRadius(double b, double x)
{
    // The radius of the circle through the two bottom corners and the top. Width 1000 and rise 250
    // give (250000 + 62500) / 500 = 625. A width or rise of 0 or below gives 0.
    return b > 0 && x > 0 ? Round8((b * b / 4 + x * x) / (2 * x)) : 0.0;
}

double ArchRise(double b, double r)
{
    const double half = b / 2;
    // The inverse of ArchRadius: width 1000 and radius 625 give 625 - sqrt(390625 - 250000) = 625
    // - 375 = 250. A radius shorter than half the width has no such circle and gives 0.
    return b > 0 && r * r >= half * half ? Round8(r - std::sqrt(r * r - half * half)) : 0.0;
}

// A size as the fields show it: no trailing zeros, the decimal comma.
QString Millimetres(double v)
{
    // For example, 350.5 shows as "350,5" with a comma separator, and 350.0 shows as "350".
    return QString::number(v).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

} // namespace

TShapeRecord CompleteShape(const TShapeInput& in, int objType)
{
    TShapeRecord s;
    s.Figure = uint8_t(in.Figure);
    // Missing sizes take the object type's defaults: 900 x 2100 for type 1, 700 x 1400 for any
    // other.
    s.Width = in.Width.value_or(DefaultPositionWidth(objType));
    s.Height = in.Height.value_or(DefaultPositionHeight(objType));
    switch (in.Figure) {
    case 1:
    case 2:
        // When only Y is given, X is the rest of B: B 1000 and Y 400 give X 600. A Y of B or more
        // gives X half of B, and the size check then reports the mismatch.
        if (in.HX && in.HY) {
            s.HX = *in.HX;
            s.HY = *in.HY;
        } else if (in.HY) {
            s.HY = *in.HY;
            s.HX = *in.HY < s.Width ? s.Width - *in.HY : s.Width / 2;
        } else {
            s.HX = in.HX ? *in.HX : double(s.Width / 2);
            s.HY = s.Width > s.HX ? int32_t(s.Width - s.HX) : s.Width - s.Width / 2;
        }
        break;
    case 3:
    case 4: s.HX = in.HX ? *in.HX : double(s.Height / 2); break;
    case 7: {
        double r = 0, x = 0;
        // A given rise and radius are kept as they are. A radius alone yields the rise, and a rise
        // of at most half of B yields the radius. Anything else becomes a half circle: B 1000
        // gives radius and rise 500.
        if (in.HX && in.Radius) {
            x = *in.HX;
            r = *in.Radius;
        } else if (in.Radius) {
            r = *in.Radius;
            x = ArchRise(s.Width, r);
        } else if (in.HX && *in.HX <= s.Width / 2.0) {
            x = *in.HX;
            r = ArchRadius(s.Width, x);
        } else {
            r = x = s.Width / 2.0;   // a half circle
        }
        s.HX = x;
        s.Radius1 = s.Radius2 = float(r);
        break;
    }
    default: break;
    }
    return s;
}

void ApplyRadiusMinimum(TShapeRecord& shape)
{
    if (shape.Figure != 7)
        return;
    const double half = shape.Width / 2.0;
    // A radius below half of B cannot span the width, so the arch becomes a half circle even over
    // a given rise: B 1000 with radius 400 becomes radius 500 and rise 500.
    if (double(shape.Radius1) < half) {
        shape.Radius1 = shape.Radius2 = float(half);
        shape.HX = half;
    }
}

QString PositionSizeProblem(const TShapeRecord& s, int32_t num)
{
    // The checks run in a fixed order, and only the first failing one is reported.
    if (num <= 0)
        return QStringLiteral("Количество должно быть больше нуля!");
    if (s.Figure > 7)
        return QStringLiteral("Неизвестный тип изделия!");
    if (s.Width <= 0 || s.Height <= 0)
        return QStringLiteral("Размеры B и H должны быть больше нуля!");
    if (s.Width < MinPositionSize || s.Width > MaxPositionSize || s.Height < MinPositionSize || s.Height > MaxPositionSize)
        return QStringLiteral("Размеры B и H должны быть от %1 до %2 мм (задано %3 x %4 мм)!")
            .arg(MinPositionSize)
            .arg(MaxPositionSize)
            .arg(s.Width)
            .arg(s.Height);
    if ((s.Figure == 1 || s.Figure == 2) && (s.HX <= 0 || s.HY <= 0))
        return QStringLiteral("Ширина каждой створки (размеры X и Y) должна быть больше нуля!");
    // The sashes are built X and Y wide; B would be silently lost if they disagreed.
    if ((s.Figure == 1 || s.Figure == 2) && s.HX + s.HY != double(s.Width))
        return QStringLiteral("Сумма размеров X и Y (%1 + %2 = %3 мм) должна быть равна размеру B (%4 мм)!")
            .arg(Millimetres(s.HX))
            .arg(s.HY)
            .arg(Millimetres(s.HX + s.HY))
            .arg(s.Width);
    // For figures 3 and 4, X may equal H but not exceed it.
    if ((s.Figure == 3 || s.Figure == 4) && (s.HX <= 0 || s.HX > s.Height))
        return QStringLiteral("Размер X должен быть больше нуля и не больше размера H!");
    // Corners at a rise of 0 or below would put the arch above the height.
    if (s.Figure == 7 && !(s.HX > 0))
        return QStringLiteral("Высота арки X должна быть больше нуля!");
    // A rise equal to H is refused as well.
    if (s.Figure == 7 && s.HX >= s.Height)
        return QStringLiteral("Высота арки X должна быть меньше размера H!");
    return QString();
}

void ChangeOrRestore(TvxfConstruction& position, const std::function<void()>& change)
{
    TSpecStream backup;
    position.Backup(backup);   // raises with its own message; nothing changed yet
    try {
        change();
    } catch (const std::exception& e) {
        QString text = ExceptionText(e);
        try {
            position.Restore(backup);
        } catch (const std::exception& restoreFailure) {
            text += QStringLiteral("\r\n") + ExceptionText(restoreFailure);
        }
        throw EValtrixError(text);
    }
}

void BuildPosition(const TNewPositionContext& order, const TPositionInput& input, TvxfConstruction& position)
{
    ChangeOrRestore(position, [&] {
        // The shape is copied so that raising the radius minimum does not change the caller's
        // input.
        TShapeRecord shape = input.Shape;
        // The minimum is applied before the check, so a too-small arch radius is corrected rather
        // than reported.
        ApplyRadiusMinimum(shape);
        const QString problem = PositionSizeProblem(shape, input.Num);
        if (!problem.isEmpty())
            throw EValtrixError(problem);
        position.PosNo = input.PosNo;
        position.Name = input.Name;
        position.Num = input.Num;
        position.Layout = TvxfConstruction::LayoutOfFigure(shape.Figure);
        // Any object type other than 1 is stored as 0.
        position.ObjType = input.ObjType == 1 ? 1 : 0;
        // Systems, colour and fold and opening types come from the order context, not from the
        // input.
        position.ProfSys = order.ProfSys;
        position.FurnSys = order.FurnSys;
        position.Color = order.FurnColor;
        position.Falz = order.FalzType;
        position.StulpType = order.StulpFalzType;
        position.OpenType = order.FlugelType;
        // The geometry is built last, from the corrected shape and the order's default dorn type.
        position.BuildGeometry(shape, order.DornType);
    });
}

} // namespace vx
