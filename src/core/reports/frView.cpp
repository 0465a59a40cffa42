/*
 * Draws report objects with a QPainter and measures how tall memo texts need to be. Memos turn
 * their font settings into QFonts kept in a per-thread cache, and the number of each font keys the
 * cached heights and laid-out texts. DrawLaidOutText lays out a text once per font, size, flags
 * and resolution. It then draws the glyph runs itself, or hands them to the innermost TfrTextBatch
 * on the same painter. A batch groups glyphs by font and colour and, on Flush, draws one run per
 * group or passes the group to the PDF text layer. TfrView::Draw paints fill, content and frame in
 * that order.
 */
#include "core/reports/frView.h"
#include "core/reports/PdfTextLayer.h"
#include "core/reports/ReportFont.h"
#include "core/reports/frReportContext.h"
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// NeededHeight and DrawContent both take these gaps off the memo's rectangle, so the width that is
// measured matches the width that is drawn.
constexpr double GapX = 0.5;            // mm between a memo's frame and its text
constexpr double GapY = 0.3;
// This is 1200 dpi, about 47.24 pixels per mm. It is above the hinting threshold of 20 in
// PixelFontId, so heights are measured with hinted fonts.
constexpr double MeasureScale = 1200 / 25.4;   // pixels per mm the heights are measured at

// Style holds bits set in PixelFontId: 1 bold, 2 italic, 4 underline, 8 hinted.
struct TFontKey {
    QString Family;
    int Pixels;
    int Style;
    friend bool operator==(const TFontKey&, const TFontKey&) = default;
};
size_t qHash(const TFontKey& k, size_t seed = 0) { return qHashMulti(seed, k.Family, k.Pixels, k.Style); }

// Sizes are rounded to 1/64 pixel, so tiny floating-point differences still hit the same entry.
// Height measurements store 0 for Dpi and Height.
struct TTextKey {
    int FontId;
    int Dpi;
    qint64 Width, Height;   // 1/64 pixel
    int Flags;
    QString Text;
    friend bool operator==(const TTextKey&, const TTextKey&) = default;
};
size_t qHash(const TTextKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.FontId, k.Dpi, k.Width, k.Height, k.Flags, k.Text);
}

// A text laid out in a rectangle: its glyph runs relative to the rectangle's top left corner,
// clipped to the rectangle when it overflows it.
struct TLaidOutText {
    QList<QGlyphRun> Runs;
    bool Clipped = false;
};

// Fonts, measured heights and laid out texts of the report's memos, kept between cells, pages
// and reports.
struct TTextCache {
    // FontIds maps a key to its index in Fonts. An index stays valid only until the whole cache is
    // reset in PixelFontId.
    QHash<TFontKey, int> FontIds;
    std::vector<QFont> Fonts;
    QHash<TTextKey, double> Heights;
    QHash<TTextKey, TLaidOutText> Layouts;
};

TTextCache& TextCache()
{
    // Each thread has its own cache, so font numbers belong to the thread that made them.
    thread_local TTextCache cache;
    return cache;
}

// A text laid out as QPainter::drawText lays it out in a rectangle (word wrap, lines on whole
// pixels, the lines that start inside the rectangle).
TLaidOutText LayOutText(const QPaintDevice* device, const QFont& font, const QSizeF& size, int flags,
                        const QString& text)
{
    QString laidOut = text;
    // Newlines become line separators, so the text stays one paragraph that QTextLayout breaks at
    // them.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, const_cast<QPaintDevice*>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font, device).leading();
    // Without word wrap the line width is one no text reaches, so lines break only at the
    // separators.
    const qreal lineWidth = (flags & Qt::TextWordWrap) ? size.width() : qreal(0x01000000);
    // Starting at minus the leading means the first line gets no leading above it.
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        // Rounding up puts every line's top on a whole pixel.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();   // not rounded up as QTextLine::height()
        width = std::max(width, line.naturalTextWidth());
        // The line that crosses the bottom is still laid out, and the ones after it are not. For
        // example, with a height of 20 and 12-pixel lines without leading, two lines are laid out
        // and the second marks the text as clipped.
        if (height >= size.height())
            break;
    }
    layout.endLayout();
    qreal yoff = 0;
    // Vertical alignment uses the whole block's height, so an overflowing bottom-aligned text gets
    // a negative offset.
    if (flags & Qt::AlignBottom)
        yoff = size.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (size.height() - height) / 2;
    // The widest line fixes the block's left edge, which is used only for the clipping test.
    qreal boundsLeft = 0;
    if (flags & Qt::AlignRight)
        boundsLeft = size.width() - width;
    else if (flags & Qt::AlignHCenter)
        boundsLeft = (size.width() - width) / 2;
    TLaidOutText result;
    result.Clipped = !QRectF(QPointF(0, 0), size).contains(QRectF(boundsLeft, yoff, width, height));
    QList<QGlyphRun>& runs = result.Runs;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is aligned by its own advance, not by the block's width.
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = size.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            xoff = (size.width() - line.horizontalAdvance()) / 2;
        // The run is a copy, so shifting its positions leaves the layout untouched.
        for (QGlyphRun run : line.glyphRuns()) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p += QPointF(xoff, yoff);
            run.setPositions(positions);
            runs.append(run);
        }
    }
    return result;
}

// This is the innermost live batch on this thread. Batches nest through Outer, so they must end in
// reverse order of creation.
thread_local TfrTextBatch* CurrentBatch = nullptr;

} // namespace

TPdfTextLayer*& PdfTextLayerInUse()
{
    // Returned by reference, so callers set and clear the layer through this call.
    thread_local TPdfTextLayer* layer = nullptr;
    return layer;
}

struct TfrTextBatch::TGroup {
    QRawFont Font;
    QColor Color;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
};

// The world transform is recorded because glyph positions are stored in the coordinates that held
// when the batch was made.
TfrTextBatch::TfrTextBatch(QPainter& painter)
    : Painter(painter), Transform(painter.worldTransform()), Outer(CurrentBatch)
{
    CurrentBatch = this;
}

TfrTextBatch::~TfrTextBatch()
{
    // Flushing before restoring Outer draws this batch's texts before any of the outer batch.
    Flush();
    CurrentBatch = Outer;
}

// Returning false tells the caller to draw the run itself. This happens for decorated or
// right-to-left runs, and once the painter's transform differs from the recorded one.
bool TfrTextBatch::Add(const QPointF& origin, const QGlyphRun& run)
{
    // Decorations are drawn over a run's whole width, so decorated runs stay apart.
    if (run.underline() || run.overline() || run.strikeOut() || run.isRightToLeft()
        || Painter.worldTransform() != Transform)
        return false;
    // The colour is the pen's at the moment of adding, not at Flush.
    const QColor color = Painter.pen().color();
    const QRawFont font = run.rawFont();
    auto group = std::find_if(Groups.begin(), Groups.end(),
                              [&](const TGroup& g) { return g.Color == color && g.Font == font; });
    // Each new font and colour pair gets its own group, found by a linear search.
    if (group == Groups.end()) {
        Groups.push_back({font, color, {}, {}});
        group = Groups.end() - 1;
    }
    group->Glyphs.append(run.glyphIndexes());
    for (const QPointF& p : run.positions())
        group->Positions.append(p + origin);
    return true;
}

void TfrTextBatch::Flush()
{
    if (Groups.empty())
        return;
    const QPen pen = Painter.pen();
    // The PDF layer is used only with an untransformed painter at full opacity. Within that, it
    // gets only opaque colours in fonts it accepts; every other group is drawn as one glyph run.
    TPdfTextLayer* layer = Transform.isIdentity() && Painter.opacity() == 1 ? PdfTextLayerInUse() : nullptr;
    for (const TGroup& g : Groups) {
        if (layer && g.Color.alpha() == 255 && layer->Accepts(g.Font)) {
            layer->Add(g.Font, g.Color, g.Glyphs, g.Positions);
            continue;
        }
        QGlyphRun run;
        run.setRawFont(g.Font);
        run.setGlyphIndexes(g.Glyphs);
        run.setPositions(g.Positions);
        Painter.setPen(g.Color);
        // The positions are already absolute, so the run is drawn at the origin.
        Painter.drawGlyphRun(QPointF(0, 0), run);
    }
    Painter.setPen(pen);
    Groups.clear();
}

void DrawLaidOutText(QPainter& painter, const QRectF& rect, int flags, const QString& text, int fontId)
{
    // Justified and right-to-left texts go the painter's own way.
    if ((flags & Qt::AlignJustify) || text.isRightToLeft()) {
        painter.drawText(rect, flags, text);
        return;
    }
    // The same texts come back on page after page: each is laid out once per font, size and
    // device resolution.
    TTextCache& cache = TextCache();
    const QPaintDevice* device = painter.device();
    // The resolution is part of the key, because layouts depend on the device's metrics.
    const TTextKey key{fontId, device ? device->logicalDpiY() : 0, std::llround(rect.width() * 64),
                       std::llround(rect.height() * 64), flags, text};
    auto it = cache.Layouts.constFind(key);
    if (it == cache.Layouts.constEnd()) {
        // Past 20000 layouts the cache is emptied rather than trimmed.
        if (cache.Layouts.size() > 20000)
            cache.Layouts.clear();
        it = cache.Layouts.insert(key, LayOutText(device, painter.font(), rect.size(), flags, text));
    }
    if (it->Clipped) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    // Clipped texts are drawn at once inside their clip, because a later flush would draw them
    // without it. Batches of other painters are not used.
    TfrTextBatch* batch = it->Clipped || !CurrentBatch || &CurrentBatch->Painter != &painter ? nullptr : CurrentBatch;
    for (const QGlyphRun& run : it->Runs)
        if (!batch || !batch->Add(rect.topLeft(), run))
            painter.drawGlyphRun(rect.topLeft(), run);
    if (it->Clipped)
        painter.restore();
}

// Position and size are rounded separately, so cells of equal width get equal pixel widths
// wherever they lie. For example, left 2.5 mm and width 3.5 mm at scale 2 give left 5 and width 7.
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
    // Frames are at least one pixel wide at any zoom.
    pen.setWidthF(std::max(1.0, FrameWidth * scaleX));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The corners use left + width instead of QRect::right(), which is one pixel less.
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
    for (const TLayer layer : {TLayer::Fill, TLayer::Content, TLayer::Frame})
        DrawLayer(painter, layer, scaleX, scaleY, offset);
}

void TfrView::DrawLayer(QPainter& painter, TLayer layer, double scaleX, double scaleY, QPointF offset) const
{
    const QRect r = PixelRect(scaleX, scaleY, offset);
    switch (layer) {
    case TLayer::Fill: DrawBackground(painter, r); break;
    case TLayer::Content: DrawContent(painter, r, scaleX, scaleY); break;
    case TLayer::Frame: DrawFrame(painter, r, scaleX); break;
    }
}

QFont TfrMemoView::PixelFont(double pixelsPerMm) const
{
    return TextCache().Fonts[size_t(PixelFontId(pixelsPerMm))];
}

// Pixel size is the point size in mm times pixels per mm, at least 1. For example, 9 pt at
// MeasureScale gives 3.175 mm × 47.24 ≈ 150 pixels.
int TfrMemoView::PixelFontId(double pixelsPerMm) const
{
    TTextCache& cache = TextCache();
    // Printers and PDF get whole-pixel glyph advances at their resolution, which write shorter
    // documents; the screen keeps the outlines' own advances, so that zooming scales the lines.
    const bool hinted = pixelsPerMm >= 20;
    const TFontKey key{FontFamily.isEmpty() ? ReportFontFamily() : FontFamily,
                       std::max(1, int(std::lround(PointsToMm(FontSize) * pixelsPerMm))),
                       (Bold ? 1 : 0) | (Italic ? 2 : 0) | (Underline ? 4 : 0) | (hinted ? 8 : 0)};
    auto it = cache.FontIds.constFind(key);
    if (it != cache.FontIds.constEnd())
        return *it;
    // Zooming a preview makes new sizes without end: the caches start again now and then.
    if (cache.Fonts.size() >= 1024)
        cache = TTextCache();
    QFont f(key.Family);
    f.setPixelSize(key.Pixels);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setHintingPreference(hinted ? QFont::PreferFullHinting : QFont::PreferNoHinting);
    cache.Fonts.push_back(f);
    const int id = int(cache.Fonts.size()) - 1;
    cache.FontIds.insert(key, id);
    return id;
}

int TfrMemoView::TextFlags() const
{
    return int(Align) | (WordWrap ? int(Qt::TextWordWrap) : 0);
}

// An empty text keeps the template height. Otherwise the text is measured in a box 1e7 pixels
// tall, converted back to mm and given both vertical gaps, never less than Rect's height. For
// example, 300 pixels give 300 / 47.24 + 0.6 ≈ 6.95 mm.
double TfrMemoView::NeededHeight() const
{
    if (Text.isEmpty())
        return Rect.height();
    const int fontId = PixelFontId(MeasureScale);
    const double width = std::max(1.0, (Rect.width() - 2 * GapX) * MeasureScale);
    // The same texts come back row after row (article names, counts): each is measured once.
    TTextCache& cache = TextCache();
    const TTextKey key{fontId, 0, std::llround(width * 64), 0, TextFlags(), Text};
    auto it = cache.Heights.constFind(key);
    if (it != cache.Heights.constEnd())
        return std::max(Rect.height(), *it / MeasureScale + 2 * GapY);
    const QFontMetricsF fm(cache.Fonts[size_t(fontId)]);
    const double textHeight = fm.boundingRect(QRectF(0, 0, width, 1e7), TextFlags(), Text).height();
    // Past 50000 heights the cache is emptied.
    if (cache.Heights.size() > 50000)
        cache.Heights.clear();
    cache.Heights.insert(key, textHeight);
    return std::max(Rect.height(), textHeight / MeasureScale + 2 * GapY);
}

void TfrMemoView::DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const
{
    if (Text.isEmpty())
        return;
    // Stretched memos fit their text; only a text that overflows its memo is clipped to it.
    painter.setFont(PixelFont(scaleY));
    painter.setPen(Color);
    const QRectF inner(r.left() + GapX * scaleX, r.top() + GapY * scaleY, r.width() - 2 * GapX * scaleX,
                       r.height() - 2 * GapY * scaleY);
    // A page shown while the report is still being built does not know the page count.
    if (Text.contains(TotalMarker))
        painter.drawText(inner, TextFlags(), QString(Text).replace(TotalMarker, QStringLiteral("…")));
    else
        DrawLaidOutText(painter, inner, TextFlags(), Text, PixelFontId(scaleY));
}

// The line runs from Rect's top-left to its bottom-right corner. It is not rounded to pixels as
// PixelRect does. The painter is saved so the pen does not leak into later drawing.
void TfrLineView::DrawLayer(QPainter& painter, TLayer layer, double scaleX, double scaleY, QPointF offset) const
{
    if (layer != TLayer::Frame)
        return;
    painter.save();
    QPen pen(FrameColor);
    pen.setWidthF(std::max(1.0, FrameWidth * scaleX));
    painter.setPen(pen);
    painter.drawLine(QPointF(Rect.left() * scaleX + offset.x(), Rect.top() * scaleY + offset.y()),
                     QPointF(Rect.right() * scaleX + offset.x(), Rect.bottom() * scaleY + offset.y()));
    painter.restore();
}

// On failure, Picture keeps its previous image.
bool TfrPictureView::LoadPicture(const QString& fileName)
{
    QImage image;
    if (!image.load(fileName))
        return false;
    Picture = image;
    return true;
}

void TfrPictureView::DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const
{
    Q_UNUSED(scaleX);
    Q_UNUSED(scaleY);
    if (!Picture.isNull() && r.width() > 0 && r.height() > 0) {
        QRect target = r;
        if (KeepAspect) {
            // The picture is scaled to fit and centred, and odd leftovers are split by integer
            // division.
            const QSize s = Picture.size().scaled(r.size(), Qt::KeepAspectRatio);
            target = QRect(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(),
                           s.height());
        }
        painter.drawImage(target, Picture);
    }
}

// The text is evaluated for the current row with the memo's own format.
void TfrMemoView::Prepare(TfrReport& report)
{
    Text = ExpandMemo(report, Memo, Format);
}

} // namespace vx
