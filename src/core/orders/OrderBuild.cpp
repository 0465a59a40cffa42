/*
 * Builds a whole order from parsed input the way the order window does: defaults, then the header,
 * the rate check and the pricing context, then the positions one by one. Every optional input
 * field falls back to a value from the order, the position or the settings, so the input needs to
 * name only what differs. Any failure raises, and the partly built order is freed as the exception
 * leaves.
 */
#include "core/orders/OrderBuild.h"
#include "core/config/vxfSetup.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/model/vxfOrder.h"
#include "core/orders/FittingsApply.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/OrderJson.h"
#include "core/orders/OrderProps.h"
#include "core/orders/PositionBuild.h"

namespace vx {

namespace {

TSashChoice SashChoice(const TSashInput& in, const TvxfFlugel& sash)
{
    // The sash choice is taken whole from the input; only Dorn falls back to the sash's current
    // value when the input leaves it out.
    TSashChoice c = in.Choice;
    c.Dorn = in.Dorn.value_or(sash.Dorn);
    return c;
}

void SetFittings(TvxfConstruction& pos, const TFittingsInput& in)
{
    const TvxfSetup& s = Setup();
    TFurnChoice c;
    c.Color = in.Color.value_or(pos.Color);
    c.Falz = in.Falz.value_or(pos.Falz);
    c.StulpType = in.StulpType.value_or(pos.StulpType);
    c.OpenType = in.OpenType.value_or(pos.OpenType);
    // Profile width and thickness fall back to the settings' defaults, not to the position's
    // values as the other fields do.
    c.ProfWidth = in.ProfWidth.value_or(s.DefProfWidth);
    c.Thickness = in.Thickness.value_or(s.DefProfThickness);
    c.Left = SashChoice(in.Left, *pos.LeftFlugel);
    c.Right = SashChoice(in.Right, *pos.RightFlugel);
    ApplyFittings(pos, in.FurnSys.value_or(pos.FurnSys), in.ProfSys.value_or(pos.ProfSys), c);
}

} // namespace

std::unique_ptr<TvxfOrder> BuildOrder(const TOrderJsonInput& input)
{
    auto order = std::make_unique<TvxfOrder>();
    SetNewOrderDefaults(*order);
    ApplyOrderHeader(input.Header, *order);
    // The order properties dialog's OK refuses these; the positions would be priced with them.
    const QString ratesProblem = ValidateOrderRates(ReadOrderProps(*order));
    if (!ratesProblem.isEmpty())
        throw EValtrixError(ratesProblem);
    // Published before any position is built, so the positions are priced in the order's currency
    // and rates.
    PublishOrderContext(*order);
    // The object type used for positions whose input names none.
    const int defaultObjType = Setup().DefFurnSysGroup == 1 ? 1 : 0;
    for (const TPositionJsonInput& in : input.Positions) {
        auto pos = std::make_unique<TvxfConstruction>(order.get());
        TPositionInput p;
        // The default number is derived from the count of positions added so far, so each position
        // in the input gets a different one.
        p.PosNo = in.PosNo.value_or(DefaultPosNo(order->PositionCount()));
        p.ObjType = uint8_t(in.ObjType.value_or(defaultObjType));
        p.Name = in.Name.value_or(DefaultPositionName(p.ObjType, in.Shape.Figure));
        p.Num = in.Num.value_or(1);
        p.Shape = CompleteShape(in.Shape, p.ObjType);
        try {
            // The position is added only after it is built and its fittings are set. Any exception
            // from either step is raised again with the position number appended.
            BuildPosition(TNewPositionContext::OfOrder(*order), p, *pos);
            pos->Active = in.Active.value_or(true);
            if (in.Fittings)
                SetFittings(*pos, *in.Fittings);
        } catch (const std::exception& e) {
            throw EValtrixError(QStringLiteral("%1\r\n[Позиция: %2]").arg(ExceptionText(e), p.PosNo));
        }
        order->AddPosition(std::move(pos));
    }
    // Saving refuses an order without a number.
    if (order->OrderNo.trimmed().isEmpty())
        throw EValtrixError(QStringLiteral("Не указан номер заказа!"));
    return order;
}

} // namespace vx
