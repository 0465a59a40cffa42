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
    // Draws at the page's scale (pixels per mm) and offset (pixels): the fill, the content and
    // the frame. A page draws each layer of all its objects before the next one, so that fills
    // never hide texts or frames, and the printer's pen changes twice a page, not twice a cell.
    void Draw(QPainter& painter, double scaleX, double scaleY, QPointF offset) const;
    enum class TLayer { Fill, Content, Frame };
    virtual void DrawLayer(QPainter& painter, TLayer layer, double scaleX, double scaleY, QPointF offset) const;
    // The text an export writes for the object; empty for graphics.
    virtual QString PlainText() const { return QString(); }

protected:
    virtual void DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const
    {
        Q_UNUSED(painter);
        Q_UNUSED(r);
        Q_UNUSED(scaleX);
        Q_UNUSED(scaleY);
    }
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
    QString PlainText() const override { return Text; }

    QFont PixelFont(double pixelsPerMm) const;
    // The font's number among the fonts of all memos, for the caches of laid out texts.
    int PixelFontId(double pixelsPerMm) const;
    int TextFlags() const;

protected:
    void DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const override;
};

class TfrLineView : public TfrView {
public:
    std::unique_ptr<TfrView> Clone() const override { return std::make_unique<TfrLineView>(*this); }
    QString TypeName() const override { return QStringLiteral("line"); }
    // The line lies with the frames.
    void DrawLayer(QPainter& painter, TLayer layer, double scaleX, double scaleY, QPointF offset) const override;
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
    QString FileName;    // as the template names it, relative to the template's folder
    bool KeepAspect = true;
    // False when the file cannot be read as a picture (the picture stays as it was).
    bool LoadPicture(const QString& fileName);

protected:
    void DrawContent(QPainter& painter, const QRect& r, double scaleX, double scaleY) const override;
};

} // namespace vx
