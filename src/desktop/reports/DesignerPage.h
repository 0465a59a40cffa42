#pragma once
#include "desktop/reports/ReportDesign.h"
#include <QWidget>
#include <optional>

namespace vx {

// The design page: the page with its margins, the bands one under another, each under a
// caption strip, and their objects drawn as they print (memos show their template text, the
// sketch its placeholder). Objects are placed, selected, moved and resized with the mouse and
// the keys; names from the data tree are dropped into memos.
class TDesignerPage : public QWidget {
    Q_OBJECT
public:
    explicit TDesignerPage(TReportDesign& design, QWidget* parent = nullptr);

    // The kind a click places next; none: selecting.
    void SetInsertKind(std::optional<TDesignObjectKind> kind) { FInsert = kind; setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor); }
    std::optional<TDesignObjectKind> InsertKind() const { return FInsert; }
    void SetZoom(double zoom);
    double Zoom() const { return FZoom; }
    bool ShowGrid = true;

    // Where things lie, in widget pixels.
    QRect BandRect(int band) const;        // the band's area under its caption
    QRect BandCaptionRect(int band) const;
    QRect ObjectRect(const TDesignRef& ref) const;
    QPoint Origin() const;                 // the page's top left corner
    double PixelsPerMm() const;
    // A widget point as a band and a position in it (mm); band -1 outside every band.
    int BandAtPixel(QPoint p, QPointF* local = nullptr) const;
    QSize sizeHint() const override;
    // A text dropped at the point (a name from the data tree): added to the memo there, or a
    // new memo in the band; a dataset's name binds the data band. False where it does not fit.
    bool DropText(QPoint pos, const QString& text);
    // Tab and Shift+Tab: the next or the previous object of the template, band by band.
    void SelectNext(bool forward);

Q_SIGNALS:
    // A memo was double clicked: its text is to be edited.
    void EditText();
    void InsertDone();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class TDrag { None, Move, Resize, BandHeight };
    void Relayout();
    QPointF DragDelta(QPoint now) const;

    TReportDesign& D;
    std::optional<TDesignObjectKind> FInsert;
    double FZoom = 1.5;
    TDrag FDrag = TDrag::None;
    QPoint FPressAt;
    QPoint FNow;
    int FDragBand = -1;
};

} // namespace vx
