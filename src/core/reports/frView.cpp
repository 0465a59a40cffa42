#include "core/reports/frView.h"
#include "core/reports/ReportFont.h"
#include "core/reports/frReportContext.h"
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr double GapX = 0.5;            // mm between a memo's frame and its text
constexpr double GapY = 0.3;
constexpr double MeasureScale = 1200 / 25.4;   // pixels per mm the heights are measured at

} // namespace

QRect TfrView::PixelRect(double scaleX, double scaleY, QPointF offset) const
{
    const int left = qRound(Rect.left() * scaleX + offset.x());
    const int top = qRound(Rect.top() * scaleY + offset.y());
    return QRect(left, top, qRound(Rect.width() * scaleX), qRound(Rect.height() * scaleY));
}

void TfrView::DrawBackground(QPainter& painter, const QRect& r) const
{
    if (Fill.isValid())
        painter.fillRect(r, Fill);
}

void TfrView::DrawFrame(QPainter& painter, const QRect& r, double scaleX) const
{
    if (!Frame)
        return;
    QPen pen(FrameColor);
    pen.setWidthF(std::max(1.0, FrameWidth * scaleX));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF tl(r.left(), r.top()), tr(r.left() + r.width(), r.top());
    const QPointF bl(r.left(), r.top() + r.height()), br(r.left() + r.width(), r.top() + r.height());
    // One path per frame keeps documents of thousands of cells small.
    if (Frame == frAll) {
        painter.drawRect(QRectF(tl, br));
        return;
    }
    QLineF lines[4];
    int n = 0;
    if (Frame & frLeft)
        lines[n++] = QLineF(tl, bl);
    if (Frame & frTop)
        lines[n++] = QLineF(tl, tr);
    if (Frame & frRight)
        lines[n++] = QLineF(tr, br);
    if (Frame & frBottom)
        lines[n++] = QLineF(bl, br);
    painter.drawLines(lines, n);
}

void TfrView::Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const
{
    const QRect r = PixelRect(scaleX, scaleY, offset);
    DrawBackground(painter, r);
    DrawFrame(painter, r, scaleX);
}

QFont TfrMemoView::PixelFont(double pixelsPerMm) const
{
    QFont f(FontFamily.isEmpty() ? ReportFontFamily() : FontFamily);
    f.setPixelSize(std::max(1, int(std::lround(PointsToMm(FontSize) * pixelsPerMm))));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int TfrMemoView::TextFlags() const
{
    return int(Align) | (WordWrap ? int(Qt::TextWordWrap) : 0);
}

double TfrMemoView::NeededHeight() const
{
    if (Text.isEmpty())
        return Rect.height();
    const QFontMetricsF fm(PixelFont(MeasureScale));
    const double width = std::max(1.0, (Rect.width() - 2 * GapX) * MeasureScale);
    const QRectF br = fm.boundingRect(QRectF(0, 0, width, 1e7), TextFlags(), Text);
    return std::max(Rect.height(), br.height() / MeasureScale + 2 * GapY);
}

void TfrMemoView::Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const
{
    const QRect r = PixelRect(scaleX, scaleY, offset);
    DrawBackground(painter, r);
    if (!Text.isEmpty()) {
        // No clipping: stretched memos fit their text, and a clip path per cell would double
        // the size of long documents.
        painter.setFont(PixelFont(scaleY));
        painter.setPen(Color);
        const QRectF inner(r.left() + GapX * scaleX, r.top() + GapY * scaleY, r.width() - 2 * GapX * scaleX,
                           r.height() - 2 * GapY * scaleY);
        // A page shown while the report is still being built does not know the page count.
        if (Text.contains(TotalMarker))
            painter.drawText(inner, TextFlags(), QString(Text).replace(TotalMarker, QStringLiteral("…")));
        else
            painter.drawText(inner, TextFlags(), Text);
    }
    DrawFrame(painter, r, scaleX);
}

void TfrLineView::Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const
{
    painter.save();
    QPen pen(FrameColor);
    pen.setWidthF(std::max(1.0, FrameWidth * scaleX));
    painter.setPen(pen);
    painter.drawLine(QPointF(Rect.left() * scaleX + offset.x(), Rect.top() * scaleY + offset.y()),
                     QPointF(Rect.right() * scaleX + offset.x(), Rect.bottom() * scaleY + offset.y()));
    painter.restore();
}

bool TfrPictureView::LoadPicture(const QString& fileName)
{
    QImage image;
    if (!image.load(fileName))
        return false;
    Picture = image;
    return true;
}

void TfrPictureView::Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const
{
    const QRect r = PixelRect(scaleX, scaleY, offset);
    DrawBackground(painter, r);
    if (!Picture.isNull() && r.width() > 0 && r.height() > 0) {
        QRect target = r;
        if (KeepAspect) {
            const QSize s = Picture.size().scaled(r.size(), Qt::KeepAspectRatio);
            target = QRect(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(),
                           s.height());
        }
        painter.drawImage(target, Picture);
    }
    DrawFrame(painter, r, scaleX);
}

void TfrMemoView::Prepare(TfrReport& report)
{
    Text = ExpandMemo(report, Memo, Format);
}

} // namespace vx
