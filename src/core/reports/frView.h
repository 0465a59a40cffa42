#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;

namespace vx {

class TfrReport;

enum TfrFrameSide { frLeft = 1, frTop = 2, frRight = 4, frBottom = 8, frAll = 15 };

// A report object. Prepared pages hold copies with page positions.
class TfrView {
public:
    virtual ~TfrView() = default;
    virtual std::unique_ptr<TfrView> Clone() const = 0;
    virtual QString TypeName() const = 0;

    QString Name;
    QRectF Rect;                 // mm: in its band in a template, on the page when prepared
    int Frame = 0;               // TfrFrameSide bits
    double FrameWidth = 0.2;     // mm
    QColor FrameColor = Qt::black;
    QColor Fill;                 // invalid: transparent
    bool Stretched = false;      // grows with its text and fills the band's height

    // Evaluates the content for the current row; the height the content needs, in mm.
    virtual void Prepare(TfrReport& report) { Q_UNUSED(report); }
    virtual double NeededHeight() const { return Rect.height(); }
    // Draws at the page's scale (pixels per mm) and offset (pixels).
    virtual void Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const;
    // The text an export writes for the object; empty for graphics.
    virtual QString PlainText() const { return QString(); }

protected:
    QRect PixelRect(double scaleX, double scaleY, QPointF offset) const;
    void DrawBackground(QPainter& painter, const QRect& r) const;
    void DrawFrame(QPainter& painter, const QRect& r, double scaleX) const;
};

// Text with [expression] placeholders.
class TfrMemoView : public TfrView {
public:
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrMemoView>(*this); }
    QString TypeName() const override { return QStringLiteral("memo"); }

    QString Memo;                 // as written in the template
    QString Text;                 // evaluated
    QString FontFamily;
    double FontSize = 9;          // points
    bool Bold = false, Italic = false, Underline = false;
    QColor Color = Qt::black;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    // Value format of the placeholders: "" as the value reads, "N2" number with two decimals and
    // thousands separators, "M" money as the program writes amounts ("M0".."M4" decimals), "D"
    // short date; a trailing "Z" leaves a zero empty.
    QString Format;

    void Prepare(TfrReport& report) override;
    double NeededHeight() const override;
    void Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const override;
    QString PlainText() const override { return Text; }

    QFont PixelFont(double pixelsPerMm) const;
    int TextFlags() const;
};

class TfrLineView : public TfrView {
public:
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrLineView>(*this); }
    QString TypeName() const override { return QStringLiteral("line"); }
    void Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const override;
};

// A rectangle: frame and fill only.
class TfrShapeView : public TfrView {
public:
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrShapeView>(*this); }
    QString TypeName() const override { return QStringLiteral("rect"); }
};

class TfrPictureView : public TfrView {
public:
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrPictureView>(*this); }
    QString TypeName() const override { return QStringLiteral("picture"); }
    QImage Picture;
    bool KeepAspect = true;
    // False when the file cannot be read as a picture (the picture stays as it was).
    bool LoadPicture(const QString& fileName);
    void Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const override;
};

} // namespace vx
