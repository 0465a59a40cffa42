/*
 * Implements the "shape" command, which builds one position's outline from the figure, width,
 * height, hx, hy and radius options and prints its overall size and flap count, then for each flap
 * its size and every side with length, kind and corner angle. No positional arguments are taken,
 * and width and height are required; the other options default to 0. ApplyRadiusMinimum adjusts
 * the shape first, and PositionSizeProblem may refuse it with an error before any geometry is
 * built.
 */
#include "cli/CliCommon.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/orders/PositionBuild.h"

using namespace vx;
using namespace vx::cli;

namespace {

int ShapeCommand(const QStringList& args)
{
    TArgs a(args);
    a.AllowOnly({QStringLiteral("figure"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("hx"),
                 QStringLiteral("hy"), QStringLiteral("radius")});
    a.ExpectPositional(0, 0);
    if (!a.Has(QStringLiteral("width")) || !a.Has(QStringLiteral("height")))
        throw EUsage(QStringLiteral("Не заданы --width и --height"));
    auto o = [&a](const char* name, const char* fallback) { return a.Value(QString::fromLatin1(name), QString::fromLatin1(fallback)); };
    TShapeRecord shape;
    // The figure number is narrowed to 8 bits, so 263 becomes 7.
    shape.Figure = uint8_t(o("figure", "0").toInt());
    shape.Width = o("width", "").toInt();
    shape.Height = o("height", "").toInt();
    shape.HX = o("hx", "0").toDouble();
    shape.HY = o("hy", "0").toInt();
    // One radius serves both Radius1 and Radius2.
    shape.Radius1 = shape.Radius2 = o("radius", "0").toFloat();
    // The outline the position dialog's OK would build, or its refusal.
    ApplyRadiusMinimum(shape);
    const QString problem = PositionSizeProblem(shape, 1);
    if (!problem.isEmpty())
        throw EValtrixError(problem);
    TvxfConstruction pos;
    pos.BuildGeometry(shape, 0);
    int32_t w, h;
    pos.Size(w, h);
    Out(QStringLiteral("Позиция: %1 x %2 мм, створок: %3").arg(w).arg(h).arg(pos.HasTwoFlugels() ? 2 : 1));
    int n = 0;
    // FirstFlugel and NextFlugel take no cursor argument, so the iteration state lives in pos;
    // nothing inside the loop may start another walk over pos.
    for (TvxfFlugel* f = pos.FirstFlugel(); f; f = pos.NextFlugel()) {
        f->Size(w, h);
        Out(QStringLiteral("Створка %1: %2 x %3 мм").arg(++n).arg(w).arg(h));
        for (int i = 0; i < f->SideCount(); ++i) {
            // The first test that holds names the side, so a side that is both a full semicircle
            // and an arc prints as a semicircle.
            QString kind = f->IsFullSemicircle(i) ? QStringLiteral("полуокружность")
                         : f->IsArc(i)            ? QStringLiteral("дуга")
                         : f->IsEllipse(i)        ? QStringLiteral("эллипс")
                                                  : QStringLiteral("прямая");
            // Lengths print with one decimal and angles with two, for example "сторона 1: 1200.0
            // мм, прямая, угол 90.00°".
            Out(QStringLiteral("  сторона %1: %2 мм, %3, угол %4°")
                    .arg(i + 1)
                    .arg(f->SideLength(i), 0, 'f', 1)
                    .arg(kind)
                    .arg(f->CornerAngle(i), 0, 'f', 2));
        }
    }
    return 0;
}

const TCommandRegistration Registration(
    "shape", "shape --figure N --width MM --height MM [--hx MM] [--hy MM] [--radius MM]\n"
             "      контур позиции: размеры, стороны, углы",
    ShapeCommand, "shape --figure 7 --width 1200 --height 1500 --radius 600");

} // namespace
