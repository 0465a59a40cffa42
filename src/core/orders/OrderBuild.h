#pragma once
#include <memory>

namespace vx {

class TvxfOrder;
struct TOrderJsonInput;

// A new order from the build input, as the order window makes one: the new order's defaults,
// then the header fields the input gives, the order published as the pricing context, then each
// position as the position dialog's OK builds it and, when it has fittings, as the fittings
// dialog's apply sets them. A VAT rate or rate the properties dialog refuses raises before any
// position is built; a failing position raises "%s\r\n[Позиция: %s]"; an order without a
// number raises "Не указан номер заказа!" as saving does. No order is given back then. Needs
// the settings and the data module with the catalog open.
std::unique_ptr<TvxfOrder> BuildOrder(const TOrderJsonInput& input);

} // namespace vx
