#pragma once
#include "core/reports/frReport.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <functional>

namespace vx {

// An object of the template being designed: its band and its place among the band's objects.
struct TDesignRef {
    int Band = -1;
    int Object = -1;
    bool IsValid() const { return Band >= 0 && Object >= 0; }
    friend bool operator==(const TDesignRef&, const TDesignRef&) = default;
};

enum class TDesignObjectKind { Memo, Line, Rect, Picture, Sketch };
enum class TDesignAlign { Left, Right, Top, Bottom, HCenter, VCenter };
enum class TDesignSize { Width, Height, Both };

// The template being designed and every editing operation on it, without a window: each
// operation is one step of the undo stack, which keeps the template's text before and after.
class TReportDesign : public QObject {
    Q_OBJECT
public:
    explicit TReportDesign(QObject* parent = nullptr);

    TfrReport& Report() { return FReport; }
    const TfrReport& Report() const { return FReport; }
    QUndoStack* UndoStack() { return &FUndo; }

    // --- Files
    // An empty report on an A4 page; the undo stack starts anew.
    void NewReport();
    // Raises EValtrixError naming the file.
    void LoadFile(const QString& fileName);
    void SaveFile(const QString& fileName);
    QString FileName() const { return FFileName; }
    bool IsModified() const { return !FUndo.isClean(); }

    // --- Page and report
    void SetPage(const TfrPageSetup& page);
    void SetLandscape(bool landscape);
    void SetDefaultFont(const QString& family, double size);
    void SetComment(const QString& comment);

    // --- Bands. A template holds one band of each type; the order of the bands is the
    // designer's and the file's, the printing goes by their types.
    int AddBand(TfrBandType type, double height, const QString& dataset = QString());
    void RemoveBand(int band);
    void MoveBand(int from, int to);
    void SetBandHeight(int band, double height);
    void SetBandDataset(int band, const QString& dataset);
    void SetBandRepeat(int band, bool repeat);
    // Where each band starts on the design page, mm from the page's top margin.
    double BandTop(int band) const;

    // --- Objects
    // The rectangle is snapped to the grid; the new object is the selection.
    TDesignRef AddObject(int band, TDesignObjectKind kind, const QRectF& rect, const QString& text = QString());
    TfrView* Object(const TDesignRef& ref) const;
    void SetObjectRect(const TDesignRef& ref, const QRectF& rect);
    void SetMemoText(const TDesignRef& ref, const QString& text);
    // Appends a placeholder to the memo's text (a name dropped from the data tree).
    void AppendToMemo(const TDesignRef& ref, const QString& text);
    // Any change of the selected objects' properties as one step.
    void ChangeSelected(const QString& caption, const std::function<void(TfrView&)>& change);
    void RemoveSelected();
    // By whole millimetres of the grid when snapping is on.
    void MoveSelected(double dx, double dy);
    void ResizeSelected(double dw, double dh);
    // Relative to the first selected object.
    void AlignSelected(TDesignAlign align);
    void SameSizeSelected(TDesignSize size);

    // --- Selection
    const QList<TDesignRef>& Selection() const { return FSelection; }
    void Select(const QList<TDesignRef>& refs);
    void SelectBand(int band);
    int SelectedBand() const { return FSelectedBand; }
    // The object at a point of the design page (mm: x from the left margin, y from the top
    // margin as BandTop counts it), the topmost one.
    TDesignRef ObjectAt(QPointF point) const;
    int BandAt(double y) const;

    // --- Clipboard: the selected objects as template text; pasted into a band, offset by a grid step.
    QByteArray CopySelected() const;
    void Copy();
    bool Paste(int band);
    bool CanPaste() const;

    // --- Grid
    double GridStep = 1;     // mm
    bool Snap = true;
    double Snapped(double mm) const;

    // A name for a new object of the base name not used yet ("VXFImage1", "VXFImage2"...).
    QString UniqueName(const QString& base) const;

Q_SIGNALS:
    // The template or the selection changed.
    void Changed();
    void SelectionChanged();

private:
    friend class TDesignCommand;
    // Runs the change as one undo step when it changed the template.
    void Edit(const QString& caption, const std::function<void()>& change);
    void Restore(const QByteArray& xml, const QList<TDesignRef>& selection, int band);
    QList<TDesignRef> ValidSelection(const QList<TDesignRef>& refs) const;

    TfrReport FReport;
    QUndoStack FUndo;
    QString FFileName;
    QList<TDesignRef> FSelection;
    int FSelectedBand = -1;
};

// The band types as the designer names them.
QString BandCaption(TfrBandType type);
// Band types in the order they are printed.
QList<TfrBandType> BandTypesInPrintOrder();
bool IsDataBand(TfrBandType type);

} // namespace vx
