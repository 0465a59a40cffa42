/*
 * Applies a fittings choice to a position the way the fittings dialog does, but without its
 * window. ApplyFittings first asks MissingComplectMessage for a missing main complect and checks
 * the chosen properties, raising before the position is touched. Only after both checks pass does
 * ChangeOrRestore run SetFittings on the position.
 */
#include "core/orders/FittingsApply.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/orders/PositionBuild.h"

namespace vx {

int32_t CodeOfText(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored. Text such as "12a", or a number beyond the int32 range,
    // fails the conversion and gives 0.
    const int32_t code = text.trimmed().toInt(&ok);
    return ok ? code : 0;
}

QString MissingComplectMessage(const TvxfConstruction& position, const TFurnChoice& choice)
{
    // With one sash only the left complect counts; the right one is not looked at.
    if (!position.HasTwoFlugels())
        return choice.Left.Components.Complect.isEmpty() ? QStringLiteral("Не указан комплект фурнитуры!") : QString();
    if (choice.Left.Components.Complect.isEmpty())
        return QStringLiteral("Не указан левый комплект фурнитуры!");
    if (choice.Right.Components.Complect.isEmpty())
        return QStringLiteral("Не указан правый комплект фурнитуры!");
    return QString();
}

void ApplyFittings(TvxfConstruction& position, const QString& furnSys, const QString& profSys,
                   const TFurnChoice& choice)
{
    const QString missing = MissingComplectMessage(position, choice);
    if (!missing.isEmpty())
        throw EValtrixError(missing);
    // A property ID the catalog lacks would let every alternative of its family through.
    CheckProps(choice.Left.Props);
    // The right sash's properties are checked only when the position has two sashes, the same rule
    // as the complect check.
    if (position.HasTwoFlugels())
        CheckProps(choice.Right.Props);
    ChangeOrRestore(position, [&] { position.SetFittings(furnSys, profSys, choice); });
}

} // namespace vx
