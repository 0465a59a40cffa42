/*
 * Draws a sash onto a QPainter, mapping each model point as origin + point × scale. The outline is
 * built side by side from straight lines and arcs and closed. When the sash has a furniture
 * complect, each opening side gets two lines from its ends to the midpoint of its rotation side.
 * ComplectImage values 1 to 5 add a horizontal bar at the sash's centre with arrowheads and end
 * ticks. The painter's state is saved and restored around the drawing.
 */
#include "core/engine/vxfConstruction.h"
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace vx {

namespace {


// Qt angles: degrees counter-clockwise with Y up, as Direction gives them.
void AddSide(QPainterPath& path, const TvxfLine& l, double scale, QPointF origin)
{
    QPointF s = origin + QPointF(l.StartPoint->X, l.StartPoint->Y) * scale;
    QPointF e = origin + QPointF(l.EndPoint->X, l.EndPoint->Y) * scale;
    // Only the first side moves the pen. Each later side continues from the current point, so
    // sides are expected in order around the sash.
    if (path.elementCount() == 0)
        path.moveTo(s);
    // R1 of zero marks a straight side.
    if (l.R1 == 0) {
        path.lineTo(e);
        return;
    }
    QPointF c = origin + QPointF(l.Center.X, l.Center.Y) * scale;
    double r = std::hypot(s.x() - c.x(), s.y() - c.y());
    // A start point on the centre gives no radius, so the side is drawn straight.
    if (r < 1e-9) {
        path.lineTo(e);
        return;
    }
    double a0 = Direction(c, s), a1 = Direction(c, e);
    // The arc runs from start to end clockwise on the drawing, over the side opposite the centre.
    double sweep = a1 - a0;
    // Forces the sweep into (-360, 0]. For example, a0 = 90 and a1 = 0 give -90, while a0 = 0 and
    // a1 = 90 give 90 - 360 = -270. Equal angles give -360, a full circle.
    if (sweep >= 0)
        sweep -= 360;
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), a0, sweep);
}

void Arrow(QPainter& p, QPointF tip, double dirX, double head)
{
    // Two strokes run back from the tip, opposite dirX, and ±0.6 × head vertically. dirX = -1
    // makes the head point left.
    p.drawLine(tip, tip + QPointF(-dirX * head, -head * 0.6));
    p.drawLine(tip, tip + QPointF(-dirX * head, head * 0.6));
}

} // namespace

void TvxfFlugel::Draw(QPainter& painter, double scale, QPointF origin) const
{
    // Fewer than three corners, or side and corner counts that differ, draw nothing.
    if (Points.size() < 3 || Lines.size() != Points.size())
        return;
    QPainterPath outline;
    for (const auto& l : Lines)
        if (l->StartPoint && l->EndPoint)
            AddSide(outline, *l, scale, origin);
    outline.closeSubpath();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    if (FurnComp) {
        QPen thin = painter.pen();
        thin.setWidth(1);
        painter.setPen(thin);
        for (const auto& l : Lines) {
            if (!l->OpenMode || !Line(l->RotSide) || !l->StartPoint || !l->EndPoint)
                continue;
            QPointF tip = origin + SideMidpoint(l->RotSide) * scale;
            painter.drawLine(origin + QPointF(l->StartPoint->X, l->StartPoint->Y) * scale, tip);
            painter.drawLine(tip, origin + QPointF(l->EndPoint->X, l->EndPoint->Y) * scale);
        }
        int image = FurnComp->ComplectImage;
        // Image 1 draws a left arrow, 2 a right arrow and 3 both. Image 4 draws a left arrow with
        // a tick at the right end, and 5 a right arrow with a tick at the left end. Sizes are
        // model lengths times scale.
        if (image >= 1 && image <= 5) {
            QPointF c = origin + BoundsTenths().center() * scale;
            double half = 1300 * scale / 2, head = 150 * scale, bar = 150 * scale;
            QPointF left = c - QPointF(half, 0), right = c + QPointF(half, 0);
            painter.drawLine(left, right);
            if (image == 1 || image == 3 || image == 4)
                Arrow(painter, left, -1, head);
            if (image == 2 || image == 3 || image == 5)
                Arrow(painter, right, 1, head);
            if (image == 4)
                painter.drawLine(right - QPointF(0, bar), right + QPointF(0, bar));
            if (image == 5)
                painter.drawLine(left - QPointF(0, bar), left + QPointF(0, bar));
        }
    }
    painter.restore();
}

} // namespace vx
