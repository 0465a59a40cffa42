#include "core/reports/vxfFRDrawView.h"
#include <QFontMetrics>
#include <QPainter>

namespace vx {

void TvxfFRDrawView::DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const
{
    if (Bound) {
        if (DrawRoutine && r.width() > 0 && r.height() > 0) {
            // The routine draws as on a page of 96 dots per inch (its pens, margins and texts in
            // screen pixels): scaled, the sketch keeps its proportions at every zoom and on every
            // device.
            const double k = scaleX * 25.4 / 96;
            painter.save();
            painter.translate(r.topLeft());
            painter.scale(k, k);
            DrawRoutine(painter, QRect(0, 0, int(r.width() / k), int(r.height() / k)), BoundData);
            painter.restore();
        }
    } else {
        painter.save();
        QFont font(ReportFontFamily());
        font.setBold(true);
        font.setPixelSize(qMax(1, qRound(10 * 25.4 / 72 * scaleY)));
        painter.setFont(font);
        painter.setPen(Qt::red);
        const QFontMetrics fm(font, painter.device());
        const int w = fm.horizontalAdvance(SketchPlaceholder);
        const int h = fm.height();
        // Halves toward zero, as integer division gives them.
        painter.drawText(QRect(r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, w, h),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, SketchPlaceholder);
        painter.restore();
    }
}

} // namespace vx
