#pragma once
#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QRectF>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace vx {

class TfrReport;

// A place of a found text: the page and the object's rectangle on it (mm).
struct TPreviewHit {
    int Page = 0;
    QRectF Rect;
};

// The built pages one under another, drawn by the report's own painter code at the zoom.
class TPreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class TZoomMode { WholePage, PageWidth, Fixed };

    explicit TPreviewPages(const TfrReport& report, QWidget* parent = nullptr);

    // The pages finished so far; only those are drawn.
    void SetPageCount(int count);
    int PageCount() const { return FCount; }
    void SetZoomMode(TZoomMode mode);
    // 1 is 100 %: a millimetre of the page is a millimetre of the screen.
    void SetZoom(double zoom);
    TZoomMode ZoomMode() const { return FMode; }
    double Zoom() const;
    // The page at the top of the view, from 0.
    int CurrentPage() const;
    void ShowPage(int page);
    void SetHits(const QList<TPreviewHit>& hits, int current);
    // Where a page lies in the view (pixels of the viewport).
    QRect PageRect(int page) const;

Q_SIGNALS:
    void CurrentPageChanged(int page);
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double PixelsPerMm() const;
    QSizeF PageSizeMm() const;
    int Gap() const { return 12; }
    void UpdateScrollBars();

    const TfrReport& FReport;
    int FCount = 0;
    TZoomMode FMode = TZoomMode::WholePage;
    double FZoom = 1;
    QList<TPreviewHit> FHits;
    int FCurrentHit = -1;
    int FLastPage = -1;
};

// Small pictures of the finished pages, drawn when they are first shown.
class TPreviewThumbnails : public QAbstractListModel {
public:
    explicit TPreviewThumbnails(const TfrReport& report, QObject* parent = nullptr)
        : QAbstractListModel(parent), FReport(report)
    {
    }
    void SetPageCount(int count);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : FCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    static constexpr int Width = 110;

private:
    const TfrReport& FReport;
    int FCount = 0;
    mutable QHash<int, QPixmap> FCache;
};

// The preview of a report: builds it, showing the pages as they are laid out (the first page of a
// long document appears at once; "Отмена" stops the building), then lets the user look through
// the pages, search their texts, print and export them.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    TPreviewForm(TfrReport& report, QWidget* parent = nullptr);
    ~TPreviewForm() override;

    // The printer "Печать..." offers first.
    void SetPrinterName(const QString& name) { FPrinterName = name; }
    // Builds the report and shows the preview modally.
    int Execute();
    // Builds the report, showing the pages as they come; Execute runs it in the window's loop.
    void Build();

    // The report's pages in a file of the format of its extension; errors are shown. True when
    // the file was written.
    bool ExportTo(const QString& fileName);
    // Finds the text on the pages, shows the first hit; the number of hits.
    int Find(const QString& text);
    void FindNext();
    bool Building() const { return FBuilding; }
    bool BuildStopped() const { return FStopped; }
    const QList<TPreviewHit>& Hits() const { return FHits; }
    int CurrentHit() const { return FCurrentHit; }
    // The export formats in the file dialog's filter form.
    static QStringList ExportFilters();

    TPreviewPages* Pages;
    QListView* Thumbnails;
    QToolBar* ToolBar;
    QAction* WholePageAction;
    QAction* PageWidthAction;
    QAction* FullSizeAction;
    QAction* FirstPageAction;
    QAction* PriorPageAction;
    QAction* NextPageAction;
    QAction* LastPageAction;
    QAction* PrintAction;
    QAction* ExportAction;
    QAction* FindNextAction;
    QAction* CloseAction;
    QSpinBox* PageEdit;
    QLabel* PageCountLabel;
    QLineEdit* FindEdit;
    QLabel* StatusLabel;
    QProgressBar* Progress;
    QPushButton* CancelBuildBut;

public Q_SLOTS:
    void PrintButClick();
    void ExportButClick();
    void reject() override;

private:
    bool PageBuilt(int pages);
    void ShowPageCount(int pages);
    void UpdateCommands();
    void ShowHit();

    TfrReport& FReport;
    TPreviewThumbnails* FThumbnailModel;
    QString FPrinterName;
    bool FBuilding = false;
    bool FStopRequested = false;
    bool FCloseRequested = false;
    bool FStopped = false;
    QElapsedTimer FSinceEvents;
    QList<TPreviewHit> FHits;
    int FCurrentHit = -1;
    QString FLastExportDir;
};

} // namespace vx
