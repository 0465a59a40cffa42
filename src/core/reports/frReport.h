#pragma once
#include "core/reports/ReportFont.h"
#include "core/reports/frBand.h"
#include "core/reports/frView.h"
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The banded report engine: templates are XML files (".vxr"), bands are walked over the
// application's datasets, texts carry [expression] placeholders answered by callbacks, and the
// built pages are drawn with QPainter onto PDF, printers and images or exported as text.
//
//   <report>
//     <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
//     <font family="DejaVu Sans" size="9"/>
//     <band type="MasterData" dataset="frdOrderPosSpec" height="6">
//       <memo x="0" y="0" w="20" h="6" frame="all" stretch="1">[_POS_NO]</memo>
//       <sketch name="VXFImage1" x="20" y="0" w="60" h="40" frame="all"/>
//     </band>
//   </report>
//
// Sizes and positions are millimetres; object positions are relative to their band, whose left
// edge is the page's left margin.
//
// Bands: ReportTitle, PageHeader, MasterHeader/Data/Footer, DetailHeader/Data/Footer,
// SubDetailHeader/Data/Footer (data bands walk the dataset named by "dataset", details once per
// row of the band above), ReportSummary, PageFooter; a header with repeat="1" is printed again
// on each new page of its data. Objects: memo (text with [expression] placeholders; font, size,
// bold, italic, underline, color, align left|center|right|justify, valign top|center|bottom,
// wrap, format), line (from x,y to x+w,y+h), rect, picture (file beside the template), sketch.
// Every object takes frame ("all" or letters l,t,r,b), frame-width, frame-color, fill and
// stretch="1" (grows with its text; the band grows with it and the object fills the band).
// Engine variables: PAGE, TOTALPAGES, LINE (row of the data band), DATE, TIME; functions SUM(x)
// and COUNT() over the rows of the band's data (the summary's: the master data), IIF,
// FORMATNUMBER, FORMATMONEY, FORMATDATE, UPPERCASE, LOWERCASE, TRIM, STR.

namespace vx {

// A dataset of the application: the engine walks it for the band bound to its name.
struct TfrUserDataset {
    QString Name;
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void()> OnPrior;
    std::function<bool()> OnCheckEOF;   // past the last row
};

struct TfrPageSetup {
    double Width = 210, Height = 297;                   // mm
    double Left = 10, Top = 10, Right = 10, Bottom = 10;
};

// A band as it was placed on a page: its objects are Objects[First, First + Count).
struct TfrPlacedBand {
    TfrBandType Type = TfrBandType::MasterData;
    bool Repeated = false;      // a header printed again on a following page
    size_t First = 0;
    size_t Count = 0;
};

struct TfrPreparedPage {
    double Width = 210, Height = 297;
    std::vector<std::unique_ptr<TfrView>> Objects;      // positions on the page
    std::vector<TfrPlacedBand> Bands;                   // in the order they were placed
};

// The expression with the brackets around variable names taken out (outside quoted texts).
QString StripBrackets(const QString& expression);

class TfrReport {
public:
    TfrReport();
    ~TfrReport();
    TfrReport(const TfrReport&) = delete;
    TfrReport& operator=(const TfrReport&) = delete;

    // --- Template
    // Loads a template; raises EValtrixError naming the file and the fault.
    void LoadFromFile(const QString& fileName);
    void LoadFromXml(const QByteArray& xml, const QString& sourceName);
    // The template in the form the shipped templates have: attributes in a fixed order, values
    // equal to their defaults left out, numbers without trailing zeros. Loading the result and
    // writing it again gives the same bytes.
    QByteArray SaveToXml() const;
    // Writes SaveToXml() to the file; raises EValtrixError naming the file.
    void SaveToFile(const QString& fileName) const;
    // The texts each data band's rows add up for the SUM of the bands that read them; loading
    // does it, an edited template does it again before it is built.
    void UpdateAggregates();
    void Clear();
    QString FileName;
    QString Comment;      // the description line written before <report>
    TfrPageSetup Page;
    QString DefaultFontFamily;
    double DefaultFontSize = 9;
    std::vector<std::unique_ptr<TfrBand>> Bands;
    TfrBand* FindBand(TfrBandType type) const;
    TfrView* FindObject(const QString& name) const;

    // --- Callbacks
    // Variable name in, value out; left unset when unknown.
    std::function<void(const QString& name, QVariant& value)> OnGetValue;
    // Each object about to be printed (a copy of the template's object).
    std::function<void(TfrView& view)> OnBeforePrint;
    // Function name and its parameter texts (unevaluated) in, value out; false: unknown.
    std::function<bool(const QString& name, const QStringList& params, QVariant& value)> OnUserFunction;
    // Datasets by name (not owned).
    QHash<QString, TfrUserDataset*> Datasets;
    // Unknown variables read as unset unless this is set (the command-line evaluation).
    bool StrictVariables = false;

    // Evaluates an expression in the report's current context; raises on failure.
    QVariant Evaluate(const QString& expression);

    // --- Building
    // Builds the pages; raises on failure (the pages built so far are kept). False when
    // OnPageBuilt stopped the build: the pages built so far are kept and numbered.
    bool PrepareReport();
    // Called after each finished page with the number of finished pages, also for the last
    // one; answering false stops the build. A preview shows the first pages from here.
    std::function<bool(int finishedPages)> OnPageBuilt;
    int PageCount() const { return int(FPages.size()); }
    const TfrPreparedPage& PreparedPage(int index) const { return FPages[size_t(index)]; }

    // --- Output of the built pages
    void RenderPage(QPainter& painter, int page, double scaleX, double scaleY, QPointF offset = {}) const;
    // Every page, each `copies` times before the next (not collated).
    void PrintToDevice(QPagedPaintDevice& device, int copies = 1) const;
    void ExportToPdf(const QString& fileName) const;
    QImage PageImage(int page, int dpi) const;
    // The first page into the file, the following ones beside it as name_2.ext, name_3.ext...
    QStringList ExportImages(const QString& fileName, const char* format, int dpi = 150) const;
    QString ExportText() const;
    QString ExportCsv() const;
    QString ExportHtml() const;
    // Rich text: a table row per line of each page, a page break between pages.
    QByteArray ExportRtf() const;
    // One sheet, a row per printed line of the bands (page headers and footers and repeated
    // headers left out); texts that read as numbers are written as numbers.
    void ExportXlsx(const QString& fileName) const;
    // By the extension: pdf, xlsx, rtf, csv, html/htm, txt, png, jpg/jpeg, bmp, tif/tiff. Raises
    // for another one and when the file cannot be written.
    void ExportToFile(const QString& fileName) const;
    static QStringList ExportExtensions();

    // For the engine's own classes.
    struct TImpl;
    TImpl& Impl() { return *D; }

private:
    std::unique_ptr<TImpl> D;
    std::vector<TfrPreparedPage> FPages;
};

} // namespace vx
