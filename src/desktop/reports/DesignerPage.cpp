/*
 * Draws a report template as a page in widget pixels and turns mouse, key and drop input into
 * edits made through TReportDesign. All positions are millimetres scaled by PixelsPerMm: the bands
 * lie one under another from the top margin, each below an 18-pixel caption strip, and objects sit
 * relative to their band's area. A press picks a drag mode (resize, band height or move), or
 * places an object, or changes the selection. Moves only record the pointer so that paintEvent can
 * draw the selection shifted, and the release applies the snapped change to the design. The
 * design's Changed signal resizes the widget, and its SelectionChanged signal repaints it.
 */
#include "desktop/reports/DesignerPage.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/reports/ReportDataOffer.h"
#include "core/reports/ReportFont.h"
#include "core/reports/vxfFRDrawView.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vx {

namespace {

constexpr int PageGap = 16;       // pixels around the page
constexpr int CaptionHeight = 18; // the strip above each band
constexpr int Handle = 6;         // the resize handle of a selected object

// Sizes in millimetres of a new object, whose top left corner goes where the user clicked; a line
// starts with no height.
QSizeF DefaultSize(TDesignObjectKind kind)
{
    switch (kind) {
    case TDesignObjectKind::Memo: return {30, 5};
    case TDesignObjectKind::Line: return {30, 0};
    case TDesignObjectKind::Rect: return {30, 10};
    case TDesignObjectKind::Picture: return {30, 20};
    case TDesignObjectKind::Sketch: return {60, 40};
    }
    // Fallback for a kind value outside the listed cases.
    return {30, 5};
}

} // namespace

TDesignerPage::TDesignerPage(TReportDesign& design, QWidget* parent) : QWidget(parent), D(design)
{
    setObjectName(QStringLiteral("DesignerPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    // Any design change can alter band heights, so the widget size is recomputed.
    connect(&D, &TReportDesign::Changed, this, [this] { Relayout(); });
    connect(&D, &TReportDesign::SelectionChanged, this, qOverload<>(&QWidget::update));
    Relayout();
}

double TDesignerPage::PixelsPerMm() const
{
    // At zoom 1.5 and 96 dpi: 1.5 * 96 / 25.4 ≈ 5.67 pixels per millimetre.
    return FZoom * logicalDpiX() / 25.4;
}

void TDesignerPage::SetZoom(double zoom)
{
    // Changes under a thousandth are ignored so no relayout is done for nothing.
    zoom = std::clamp(zoom, 0.3, 4.0);
    if (std::abs(zoom - FZoom) < 1e-3)
        return;
    FZoom = zoom;
    Relayout();
}

QPoint TDesignerPage::Origin() const
{
    return QPoint(PageGap, PageGap);
}

QSize TDesignerPage::sizeHint() const
{
    const TfrReport& r = D.Report();
    const double k = PixelsPerMm();
    const int n = int(r.Bands.size());
    // Index n is one past the last band; the page grows beyond its set height when the margins
    // plus this offset are larger, and each band adds a caption strip in pixels on top.
    const double contentMm = r.Page.Top + D.BandTop(n) + r.Page.Bottom;
    const int height = int(std::max(r.Page.Height, contentMm) * k) + n * CaptionHeight;
    return QSize(int(r.Page.Width * k) + 2 * PageGap, height + 2 * PageGap);
}

void TDesignerPage::Relayout()
{
    // The minimum size keeps a layout from shrinking the widget below the page.
    resize(sizeHint());
    setMinimumSize(sizeHint());
    update();
}

QRect TDesignerPage::BandCaptionRect(int band) const
{
    const TfrReport& r = D.Report();
    const double k = PixelsPerMm();
    // Origin, plus the top margin and the band's offset scaled, plus one caption strip for every
    // band above: band 2 with Top 10 and BandTop 30 at 5.67 px/mm gives 16 + 227 + 36 = 279.
    const int top = Origin().y() + int(std::lround((r.Page.Top + D.BandTop(band)) * k)) + band * CaptionHeight;
    return QRect(Origin().x() + int(std::lround(r.Page.Left * k)), top,
                 int(std::lround((r.Page.Width - r.Page.Left - r.Page.Right) * k)), CaptionHeight);
}

QRect TDesignerPage::BandRect(int band) const
{
    const QRect caption = BandCaptionRect(band);
    const double h = D.Report().Bands[size_t(band)]->Height * PixelsPerMm();
    // The body starts just under the caption and is at least one pixel high, so a zero-height band
    // still has a bottom edge to drag.
    return QRect(caption.left(), caption.bottom() + 1, caption.width(), std::max(1, int(std::lround(h))));
}

QRect TDesignerPage::ObjectRect(const TDesignRef& ref) const
{
    const TfrView* v = D.Object(ref);
    if (!v)
        return {};
    const QRect band = BandRect(ref.Band);
    const double k = PixelsPerMm();
    // Normalizing keeps a rectangle stored with negative width or height on screen as a positive
    // one.
    const QRectF r = v->Rect.normalized();
    return QRect(band.left() + int(std::lround(r.x() * k)), band.top() + int(std::lround(r.y() * k)),
                 int(std::lround(r.width() * k)), int(std::lround(r.height() * k)));
}

int TDesignerPage::BandAtPixel(QPoint p, QPointF* local) const
{
    const double k = PixelsPerMm();
    for (int i = 0; i < int(D.Report().Bands.size()); ++i) {
        const QRect caption = BandCaptionRect(i);
        const QRect band = BandRect(i);
        // A point on the caption belongs to the band; its millimetre y is clamped to 0 so a click
        // there places at the band's top, while x is left unclamped and can be negative in the
        // margin.
        if (p.y() >= caption.top() && p.y() <= band.bottom()) {
            if (local)
                *local = QPointF((p.x() - band.left()) / k, std::max(0, p.y() - band.top()) / k);
            return i;
        }
    }
    // Only points above the first caption or below the last band get -1, since each caption begins
    // right under the band before it.
    return -1;
}

QPointF TDesignerPage::DragDelta(QPoint now) const
{
    const double k = PixelsPerMm();
    // The pointer's travel since the press, converted to millimetres and snapped per axis by the
    // design.
    return QPointF(D.Snapped((now.x() - FPressAt.x()) / k), D.Snapped((now.y() - FPressAt.y()) / k));
}

void TDesignerPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const TfrReport& r = D.Report();
    const double k = PixelsPerMm();
    const QSize hint = sizeHint();
    // The page's height comes from sizeHint, so it grows with bands that go past the set page
    // height.
    const QRect page(Origin(), QSize(int(std::lround(r.Page.Width * k)), hint.height() - 2 * PageGap));
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(page, Qt::white);
    // The margins.
    QPen marginPen(QColor(160, 160, 200), 1, Qt::DashLine);
    p.setPen(marginPen);
    const int left = page.left() + int(std::lround(r.Page.Left * k));
    const int right = page.left() + int(std::lround((r.Page.Width - r.Page.Right) * k));
    p.drawLine(left, page.top(), left, page.bottom());
    p.drawLine(right, page.top(), right, page.bottom());

    QFont captionFont = font();
    captionFont.setPixelSize(11);
    for (int i = 0; i < int(r.Bands.size()); ++i) {
        const TfrBand& band = *r.Bands[size_t(i)];
        const QRect caption = BandCaptionRect(i);
        const QRect area = BandRect(i);
        // A band is highlighted as selected only while no objects are selected.
        const bool selectedBand = D.SelectedBand() == i && D.Selection().isEmpty();
        p.fillRect(caption, selectedBand ? QColor(200, 215, 240) : QColor(232, 232, 232));
        p.setPen(QColor(120, 120, 120));
        p.drawRect(caption.adjusted(0, 0, -1, 0));
        p.setFont(captionFont);
        p.setPen(Qt::black);
        QString text = BandCaption(band.Type);
        if (!band.DatasetName.isEmpty())
            text += QStringLiteral(": ") + band.DatasetName;
        if (band.Repeat)
            text += QStringLiteral(" (повторять)");
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        // The grid.
        if (ShowGrid && D.GridStep > 0) {
            // When a grid step would be under 6 pixels, dots are drawn every fifth step: a 1 mm
            // step at 5.67 px/mm becomes 5 mm.
            const double step = D.GridStep * k < 6 ? D.GridStep * 5 : D.GridStep;
            p.setPen(QColor(215, 215, 225));
            for (double y = 0; y <= band.Height + 1e-6; y += step)
                for (double x = 0; x <= (area.width() / k) + 1e-6; x += step)
                    p.drawPoint(QPointF(area.left() + x * k, area.top() + y * k));
        }
        // The objects, drawn by the engine's own code with the memos' template texts.
        p.save();
        // The clip reaches a little past the band so frames on its edges stay visible while
        // objects beyond it are cut.
        p.setClipRect(area.adjusted(-1, -1, 2, 2));
        for (const auto& o : band.Objects) {
            // A clone is drawn so that showing the template text in place of the memo's text
            // leaves the design untouched.
            std::unique_ptr<TfrView> copy = o->Clone();
            if (auto* m = dynamic_cast<TfrMemoView*>(copy.get()))
                m->Text = m->Memo;
            copy->Draw(p, k, k, QPointF(area.left(), area.top()));
            // A picture with no image gets a dotted box with its name, or a generic word when it
            // has none.
            if (auto* picture = dynamic_cast<TfrPictureView*>(copy.get()); picture && picture->Picture.isNull()) {
                // The object's index is its offset inside the band's Objects vector.
                const QRect pr = ObjectRect(TDesignRef{i, int(&o - &band.Objects[0])});
                p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
                p.drawRect(pr.adjusted(0, 0, -1, -1));
                p.setFont(captionFont);
                p.drawText(pr, Qt::AlignCenter | Qt::TextWordWrap, picture->Name.isEmpty() ? QStringLiteral("Рисунок") : picture->Name);
            }
            // Lines are excluded from the dotted outline.
            if (o->Frame == 0 && !dynamic_cast<TfrLineView*>(o.get())) {
                // Frameless objects show where they are.
                const QRect orect = ObjectRect(TDesignRef{i, int(&o - &band.Objects[0])});
                p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(orect.adjusted(0, 0, -1, -1));
            }
        }
        p.restore();
        // The band's bottom edge, dragged to change its height.
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        p.drawLine(area.left(), area.bottom(), area.right(), area.bottom());
    }

    // The selection, shifted while it is dragged.
    QPointF delta;
    // The offset exists only during a move or resize drag; otherwise the selection is drawn where
    // it is.
    if (FDrag == TDrag::Move || FDrag == TDrag::Resize)
        delta = DragDelta(FNow);
    for (const TDesignRef& ref : D.Selection()) {
        QRect sr = ObjectRect(ref);
        if (FDrag == TDrag::Move)
            sr.translate(int(std::lround(delta.x() * k)), int(std::lround(delta.y() * k)));
        else if (FDrag == TDrag::Resize)
            sr.adjust(0, 0, int(std::lround(delta.x() * k)), int(std::lround(delta.y() * k)));
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sr.adjusted(-1, -1, 0, 0));
        // The handle square is centred on the bottom right corner.
        p.fillRect(QRect(sr.right() - Handle / 2, sr.bottom() - Handle / 2, Handle, Handle), QColor(0, 90, 200));
    }
    if (FDrag == TDrag::BandHeight && FDragBand >= 0) {
        p.setPen(QPen(QColor(0, 90, 200), 1));
        // While the band edge is dragged only a guide line follows the pointer; the height changes
        // on release.
        p.drawLine(page.left(), FNow.y(), page.right(), FNow.y());
    }
}

void TDesignerPage::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken so arrow keys, Delete and Tab reach this widget.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    FPressAt = FNow = pos;
    QPointF local;
    const int band = BandAtPixel(pos, &local);
    // Insert mode places one object and returns to selecting, even when the click missed every
    // band and nothing was added; InsertDone tells the owner either way.
    if (FInsert) {
        if (band >= 0) {
            const QSizeF size = DefaultSize(*FInsert);
            D.AddObject(band, *FInsert, QRectF(local, size));
        }
        SetInsertKind(std::nullopt);
        Q_EMIT InsertDone();
        return;
    }
    // The resize handle of a selected object.
    for (const TDesignRef& ref : D.Selection()) {
        const QRect r = ObjectRect(ref);
        // The grab area is 12 pixels square around the bottom right corner; it is tested before
        // band edges and objects so it wins over both.
        if (QRect(r.right() - Handle, r.bottom() - Handle, 2 * Handle, 2 * Handle).contains(pos)) {
            FDrag = TDrag::Resize;
            return;
        }
    }
    // The band's bottom edge.
    for (int i = 0; i < int(D.Report().Bands.size()); ++i)
        if (std::abs(pos.y() - BandRect(i).bottom()) <= 2 && pos.x() >= BandRect(i).left() && pos.x() <= BandRect(i).right()) {
            D.SelectBand(i);
            FDrag = TDrag::BandHeight;
            FDragBand = i;
            return;
        }
    TDesignRef hit;
    // Objects are scanned from last to first, so the one drawn on top wins; rectangles are widened
    // by 2 pixels so thin lines can be hit, and the band loop stops at the first hit.
    for (int i = 0; i < int(D.Report().Bands.size()) && !hit.IsValid(); ++i)
        for (int o = int(D.Report().Bands[size_t(i)]->Objects.size()) - 1; o >= 0; --o)
            if (ObjectRect(TDesignRef{i, o}).adjusted(-2, -2, 2, 2).contains(pos)) {
                hit = TDesignRef{i, o};
                break;
            }
    if (hit.IsValid()) {
        QList<TDesignRef> selection = D.Selection();
        // With Shift or Ctrl the object is toggled in the selection and no drag starts.
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            if (selection.contains(hit))
                selection.removeAll(hit);
            else
                selection << hit;
            D.Select(selection);
            return;
        }
        // Pressing an object already selected keeps the whole selection, so the group moves
        // together.
        if (!selection.contains(hit))
            D.Select({hit});
        FDrag = TDrag::Move;
        return;
    }
    // A press on an empty spot selects the band under it; outside every band -1 is passed.
    D.SelectBand(band);
}

void TDesignerPage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Without a drag only the cursor changes; here the band edge test ignores x, unlike the press.
    if (FDrag == TDrag::None) {
        bool edge = false;
        for (int i = 0; i < int(D.Report().Bands.size()); ++i)
            edge = edge || std::abs(pos.y() - BandRect(i).bottom()) <= 2;
        setCursor(FInsert ? Qt::CrossCursor : edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // During a drag only the pointer is stored and the page repainted; the design changes on
    // release.
    FNow = pos;
    update();
}

void TDesignerPage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The drag mode is cleared before the edits, so a repaint caused by the design's signals draws
    // no pending offset.
    const TDrag drag = FDrag;
    FDrag = TDrag::None;
    if (drag == TDrag::Move || drag == TDrag::Resize) {
        const QPointF delta = DragDelta(pos);
        // A snapped delta of zero makes no edit, so a simple click on an object changes nothing.
        if (delta.x() != 0 || delta.y() != 0) {
            if (drag == TDrag::Move)
                D.MoveSelected(delta.x(), delta.y());
            else
                D.ResizeSelected(delta.x(), delta.y());
        }
    } else if (drag == TDrag::BandHeight && FDragBand >= 0) {
        // The new height is the distance from the band's top to the release point in millimetres,
        // snapped and kept at 0 or above.
        const double h = D.Snapped((pos.y() - BandRect(FDragBand).top()) / PixelsPerMm());
        D.SetBandHeight(FDragBand, std::max(0.0, h));
    }
    FDragBand = -1;
    update();
}

void TDesignerPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Only a single selected memo asks for its text to be edited.
    if (D.Selection().size() == 1 && dynamic_cast<TfrMemoView*>(D.Object(D.Selection().first())))
        Q_EMIT EditText();
}

// Tab is caught here because QWidget::event uses it to move focus before keyPressEvent is called.
bool TDesignerPage::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Backtab, or Tab with Shift, goes backward.
            SelectNext(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(event);
}

void TDesignerPage::SelectNext(bool forward)
{
    QList<TDesignRef> all;
    for (int b = 0; b < int(D.Report().Bands.size()); ++b)
        for (int o = 0; o < int(D.Report().Bands[size_t(b)]->Objects.size()); ++o)
            all << TDesignRef{b, o};
    if (all.isEmpty())
        return;
    // Stepping starts from the last selected object; with none selected it starts at the first or
    // the last object.
    const int current = D.Selection().isEmpty() ? -1 : int(all.indexOf(D.Selection().last()));
    const int n = int(all.size());
    // The order wraps: with 5 objects, forward from 4 gives 0, and backward from 0 gives (0 + 4) %
    // 5 = 4.
    const int next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
    D.Select({all[next]});
}

void TDesignerPage::keyPressEvent(QKeyEvent* event)
{
    if (D.Selection().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A grid step; with Ctrl a tenth of a millimetre; with Shift the size instead of the place.
    const double step = (event->modifiers() & Qt::ControlModifier) || !D.Snap ? 0.1 : D.GridStep;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    // Delete removes the selection and Escape clears it; any other key goes to QWidget.
    case Qt::Key_Delete: D.RemoveSelected(); return;
    case Qt::Key_Escape: D.Select({}); return;
    default: QWidget::keyPressEvent(event); return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        D.ResizeSelected(dx, dy);
    else
        D.MoveSelected(dx, dy);
}

void TDesignerPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Only text can be dropped; the band is checked while the drag moves.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TDesignerPage::dragMoveEvent(QDragMoveEvent* event)
{
    // Outside every band the drop is refused, so the cursor shows no drop there.
    if (event->mimeData()->hasText() && BandAtPixel(event->position().toPoint()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignerPage::dropEvent(QDropEvent* event)
{
    if (DropText(event->position().toPoint(), event->mimeData()->text()))
        event->acceptProposedAction();
}

bool TDesignerPage::DropText(QPoint pos, const QString& text)
{
    QPointF local;
    const int band = BandAtPixel(pos, &local);
    // An empty text or a point outside the bands is refused.
    if (band < 0 || text.isEmpty())
        return false;
    // A dataset binds the data band it is dropped on.
    for (const TfrOfferedName& ds : ReportDataOffer().Datasets)
        if (ds.Name == text) {
            if (!IsDataBand(D.Report().Bands[size_t(band)]->Type))
                return false;
            D.SetBandDataset(band, text);
            D.SelectBand(band);
            return true;
        }
    // Memos are searched from last to first as for clicks, but without the 2-pixel margin; only
    // memos take the text.
    for (int o = int(D.Report().Bands[size_t(band)]->Objects.size()) - 1; o >= 0; --o) {
        const TDesignRef ref{band, o};
        if (ObjectRect(ref).contains(pos) && dynamic_cast<TfrMemoView*>(D.Object(ref))) {
            D.AppendToMemo(ref, text);
            D.Select({ref});
            return true;
        }
    }
    // Elsewhere in the band the text becomes a new memo of the default size at the drop point.
    D.AddObject(band, TDesignObjectKind::Memo, QRectF(local, DefaultSize(TDesignObjectKind::Memo)), text);
    return true;
}

} // namespace vx
