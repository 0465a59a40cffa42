#pragma once
#include "core/foundation/Expression.h"
#include "core/reports/frReport.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <vector>

class QGlyphRun;
class QPainter;

// The report engine's own parts, shared by its files: the expression context and the state of
// the building. Not for the report's users.

namespace vx {

// Page numbers are known only when a band has its place, the page count at the end: their
// variables give markers that are replaced then.
inline const QString PageMarker = QStringLiteral("\x01PAGE\x01");
inline const QString TotalMarker = QStringLiteral("\x01TOTALPAGES\x01");

inline double PointsToMm(double points) { return points * 25.4 / 72; }

class TfrReportContext : public TExprContext {
public:
    explicit TfrReportContext(TfrReport& report) : Report(report)
    {
        UnknownVariables = TUnknownName::Fail;
        UnknownFunctions = TUnknownName::Fail;
    }
    bool GetVariable(const QString& name, QVariant& value) override;
    bool CallFunction(const QString& name, const TExprArgs& args, QVariant& result) override;

    TfrReport& Report;
};

struct TfrReport::TImpl {
    explicit TImpl(TfrReport& report) : Ctx(report) {}

    TfrReportContext Ctx;
    // Building
    std::vector<TfrPreparedPage>* Pages = nullptr;
    double CurY = 0;
    double PageBottom = 0;
    bool PageHasBody = false;
    int Line = 0;
    TfrBand* AggBand = nullptr;
    QHash<const TfrBand*, QHash<QString, double>> Sums;
    QHash<const TfrBand*, int> Counts;
    std::vector<TfrBand*> RepeatHeaders;
};

// Draws the text in the rectangle as QPainter::drawText(rect, flags, text) does with the
// painter's font, which is the memos' font fontId (TfrMemoView::PixelFontId); reuses the layout
// of a text drawn before with the same font, size and flags.
void DrawLaidOutText(QPainter& painter, const QRectF& rect, int flags, const QString& text, int fontId);

class TPdfTextLayer;

// The PDF export's text layer: while set, the batches of this thread hand it the texts of its
// fonts instead of drawing them (the painter then draws in the PDF's device pixels).
TPdfTextLayer*& PdfTextLayerInUse();

// While it lives, the laid out texts drawn with the painter are gathered and drawn at Flush as
// one glyph run per font and colour: a PDF then holds one text object for them instead of one
// for every line of every cell. Texts of different fonts or colours that overlap may come out
// in another order; the caller flushes before anything else it draws.
class TfrTextBatch {
public:
    explicit TfrTextBatch(QPainter& painter);
    ~TfrTextBatch();
    TfrTextBatch(const TfrTextBatch&) = delete;
    TfrTextBatch& operator=(const TfrTextBatch&) = delete;
    void Flush();

private:
    friend void DrawLaidOutText(QPainter&, const QRectF&, int, const QString&, int);
    struct TGroup;
    QPainter& Painter;
    QTransform Transform;
    std::vector<TGroup> Groups;
    TfrTextBatch* Outer;
    bool Add(const QPointF& origin, const QGlyphRun& run);
};

// The ']' closing the '[' at open, outside quoted texts and nested brackets; -1 when none does.
int ClosingBracket(const QString& memo, int open);

// The text with every [expression] replaced by its value in the format.
QString ExpandMemo(TfrReport& report, const QString& memo, const QString& format);

// Argument texts of every call of the function in a text ("SUM([_OMS_COST])" gives "[_OMS_COST]").
QStringList CallArguments(const QString& text, const QString& function);

} // namespace vx
