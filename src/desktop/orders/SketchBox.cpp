/*
 * Fills the whole widget white, then hands the painter and the widget's rectangle to the owning
 * order form, which draws the sketch.
 */
#include "desktop/orders/SketchBox.h"
#include "desktop/orders/OrderForm.h"
#include <QPainter>

namespace vx {

TSketchBox::TSketchBox(TOrderForm* form) : QWidget(form), Form(form)
{
    setAutoFillBackground(false);
}

void TSketchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Form->PaintBoxPaint(painter, rect());
}

} // namespace vx
