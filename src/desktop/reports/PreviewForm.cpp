/*
 * Previews a report while it is being prepared and after. TPreviewPages lays the prepared pages in
 * one column on a scroll area, at a fixed zoom or fitted to the viewport, and renders only the
 * pages in the area to repaint, with search hits shaded over them. TPreviewThumbnails is a list
 * model that draws each page small once and caches it. TPreviewForm builds the toolbar and status
 * bar. Execute queues Build, which runs PrepareReport inside the dialog's own event loop; the
 * per-page callback updates the counts, processes events at intervals and stops the build when
 * Cancel or Close was asked. Search, printing and export work on the prepared pages.
 */
#include "desktop/reports/PreviewForm.h"
#include "core/config/ConfigList.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/reports/frReport.h"
#include "desktop/reports/PrinterOutput.h"
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vx {

// ---------------------------------------------------------------------------------------------
// The pages

TPreviewPages::TPreviewPages(const TfrReport& report, QWidget* parent) : QAbstractScrollArea(parent), FReport(report)
{
    // The pages lie on a grey desk.
    viewport()->setAutoFillBackground(true);
    // Auto-fill with the Window role paints the grey desk behind the pages.
    viewport()->setBackgroundRole(QPalette::Window);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(p);
    // One arrow-key or scroll-arrow step is 20 pixels.
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

QSizeF TPreviewPages::PageSizeMm() const
{
    // Once a page is prepared its size drives the layout; before that the template's page size
    // stands in.
    if (FCount > 0)
        return QSizeF(FReport.PreparedPage(0).Width, FReport.PreparedPage(0).Height);
    return QSizeF(FReport.Page.Width, FReport.Page.Height);
}

double TPreviewPages::PixelsPerMm() const
{
    const QSizeF page = PageSizeMm();
    // At least 50 pixels of room, so a tiny viewport cannot give a zero or negative scale.
    const double roomW = std::max(50, viewport()->width() - 2 * Gap());
    const double roomH = std::max(50, viewport()->height() - 2 * Gap());
    switch (FMode) {
    // The page must fit both ways: 800 by 600 pixels of room for a 210 by 297 mm page gives
    // min(3.81, 2.02) = 2.02 px/mm.
    case TZoomMode::WholePage: return std::min(roomW / page.width(), roomH / page.height());
    case TZoomMode::PageWidth: return roomW / page.width();
    case TZoomMode::Fixed: break;
    }
    // Only the fixed mode uses FZoom.
    return FZoom * logicalDpiX() / 25.4;
}

double TPreviewPages::Zoom() const
{
    // The zoom is derived back from the scale, so the fit modes report their actual zoom: 2.02 *
    // 25.4 / 96 ≈ 0.53.
    return PixelsPerMm() * 25.4 / logicalDpiX();
}

void TPreviewPages::SetPageCount(int count)
{
    const int old = FCount;
    FCount = count;
    UpdateScrollBars();
    // Pages already on the screen stay as they are; only new ones need drawing.
    if (old == 0 || PageRect(count - 1).intersects(viewport()->rect()) || old > count)
        viewport()->update();
}

void TPreviewPages::SetZoomMode(TZoomMode mode)
{
    // The current page is taken before the scale changes so the same page is shown after it.
    const int page = CurrentPage();
    FMode = mode;
    UpdateScrollBars();
    ShowPage(page);
    viewport()->update();
    Q_EMIT ZoomChanged();
}

void TPreviewPages::SetZoom(double zoom)
{
    const int page = CurrentPage();
    // Setting a zoom always switches to the fixed mode.
    FZoom = std::clamp(zoom, 0.1, 8.0);
    FMode = TZoomMode::Fixed;
    UpdateScrollBars();
    ShowPage(page);
    viewport()->update();
    Q_EMIT ZoomChanged();
}

QRect TPreviewPages::PageRect(int page) const
{
    const double scale = PixelsPerMm();
    const QSizeF mm = PageSizeMm();
    const int w = int(std::lround(mm.width() * scale)), h = int(std::lround(mm.height() * scale));
    const int contentWidth = w + 2 * Gap();
    // A page narrower than the viewport is centred and the horizontal scroll is ignored; a wider
    // one starts one gap from the left and follows the scroll bar.
    const int left = contentWidth < viewport()->width() ? (viewport()->width() - w) / 2
                                                        : Gap() - horizontalScrollBar()->value();
    // Each page takes its height plus one gap: page 2 starts at Gap + 2 * (h + Gap), less the
    // vertical scroll.
    return QRect(left, Gap() + page * (h + Gap()) - verticalScrollBar()->value(), w, h);
}

void TPreviewPages::UpdateScrollBars()
{
    const double scale = PixelsPerMm();
    const QSizeF mm = PageSizeMm();
    const int w = int(std::lround(mm.width() * scale)), h = int(std::lround(mm.height() * scale));
    // There is room for at least one page even before any is prepared.
    const int total = Gap() + std::max(1, FCount) * (h + Gap());
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range lets the last page and the gap under it reach the bottom of the view.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, w + 2 * Gap() - viewport()->width()));
}

int TPreviewPages::CurrentPage() const
{
    const double scale = PixelsPerMm();
    const int h = int(std::lround(PageSizeMm().height() * scale)) + Gap();
    // Guards the division below.
    if (FCount == 0 || h <= 0)
        return 0;
    // The page that holds the middle of the view's upper third.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    // Scroll 1300 with a 600-pixel view gives y = 1500; with pages 650 pixels apart that is page
    // 2.
    return std::clamp(y / h, 0, FCount - 1);
}

void TPreviewPages::ShowPage(int page)
{
    const double scale = PixelsPerMm();
    const int h = int(std::lround(PageSizeMm().height() * scale)) + Gap();
    // The page's top then lies one gap below the top of the view.
    verticalScrollBar()->setValue(std::max(0, page) * h);
    viewport()->update();
}

void TPreviewPages::SetHits(const QList<TPreviewHit>& hits, int current)
{
    FHits = hits;
    FCurrentHit = current;
    viewport()->update();
}

void TPreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const double scale = PixelsPerMm();
    for (int page = 0; page < FCount; ++page) {
        const QRect r = PageRect(page);
        // Pages above the area to repaint are skipped; the loop stops at the first page below it,
        // since pages go downward in order.
        if (r.bottom() < event->rect().top())
            continue;
        if (r.top() > event->rect().bottom())
            break;
        painter.fillRect(r.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(r, Qt::white);
        painter.save();
        painter.setClipRect(r);
        // Rendering is clipped to the page so nothing spills onto the desk.
        FReport.RenderPage(painter, page, scale, scale, r.topLeft());
        for (int i = 0; i < FHits.size(); ++i) {
            if (FHits[i].Page != page)
                continue;
            const QRectF mm = FHits[i].Rect;
            // Hit rectangles are in millimetres on their page and are scaled and offset by the
            // page's corner.
            const QRectF hit(r.left() + mm.left() * scale, r.top() + mm.top() * scale, mm.width() * scale,
                             mm.height() * scale);
            // The current hit is shaded orange, the others yellow, both translucent.
            painter.fillRect(hit, i == FCurrentHit ? QColor(255, 140, 0, 110) : QColor(255, 255, 0, 110));
        }
        painter.restore();
    }
}

void TPreviewPages::resizeEvent(QResizeEvent* event)
{
    // The page is taken before the base class resizes; the fit modes change scale with the size,
    // so they show that page again, while a fixed zoom keeps its scroll position.
    const int page = CurrentPage();
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (FMode != TZoomMode::Fixed)
        ShowPage(page);
}

void TPreviewPages::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units and multiplies the zoom by 1.15; two notches give 1.3225.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            SetZoom(Zoom() * std::pow(1.15, steps));
        event->accept();
        return;
    }
    // Without Ctrl the wheel scrolls.
    QAbstractScrollArea::wheelEvent(event);
}

void TPreviewPages::scrollContentsBy(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    viewport()->update();
    const int page = CurrentPage();
    // The signal is sent only when the page changes, not on every scrolled pixel.
    if (page != FLastPage) {
        FLastPage = page;
        Q_EMIT CurrentPageChanged(page);
    }
}

// ---------------------------------------------------------------------------------------------
// Thumbnails

void TPreviewThumbnails::SetPageCount(int count)
{
    // Growth appends rows so the view keeps its items; shrinking resets the model and drops the
    // cached images.
    if (count > FCount) {
        beginInsertRows(QModelIndex(), FCount, count - 1);
        FCount = count;
        endInsertRows();
    } else if (count < FCount) {
        beginResetModel();
        FCount = count;
        FCache.clear();
        endResetModel();
    }
}

QVariant TPreviewThumbnails::data(const QModelIndex& index, int role) const
{
    // Rows past the known page count give nothing.
    if (!index.isValid() || index.row() >= FCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::number(index.row() + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignBottom);
    if (role != Qt::DecorationRole)
        return {};
    // Each page is rendered once; later requests return the cached image.
    auto it = FCache.find(index.row());
    if (it != FCache.end())
        return *it;
    const TfrPreparedPage& page = FReport.PreparedPage(index.row());
    // The image is Width pixels wide and keeps the page's proportions: an A4 page gets a height of
    // 297 * Width / 210.
    const double scale = Width / page.Width;
    QPixmap pixmap(Width, int(std::lround(page.Height * scale)));
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        FReport.RenderPage(painter, index.row(), scale, scale);
        painter.setPen(Qt::gray);
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    FCache.insert(index.row(), pixmap);
    return pixmap;
}

// ---------------------------------------------------------------------------------------------
// The window

TPreviewForm::TPreviewForm(TfrReport& report, QWidget* parent) : QDialog(parent), FReport(report)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Turns the dialog into a normal window with minimize and maximize buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    WholePageAction = ToolBar->addAction(QStringLiteral("Страница целиком"));
    PageWidthAction = ToolBar->addAction(QStringLiteral("По ширине"));
    FullSizeAction = ToolBar->addAction(QStringLiteral("100 %"));
    // The zoom actions are only marked by UpdateCommands, which follows the pages' zoom mode.
    for (QAction* a : {WholePageAction, PageWidthAction, FullSizeAction})
        a->setCheckable(true);
    ToolBar->addSeparator();
    FirstPageAction = ToolBar->addAction(QStringLiteral("|<"));
    FirstPageAction->setToolTip(QStringLiteral("Первая страница"));
    PriorPageAction = ToolBar->addAction(QStringLiteral("<"));
    PriorPageAction->setToolTip(QStringLiteral("Предыдущая страница"));
    PriorPageAction->setShortcut(QKeySequence(Qt::Key_PageUp | Qt::ControlModifier));
    PageEdit = new QSpinBox(this);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    // 1 to 1 until pages are known; ShowPageCount widens the range.
    PageEdit->setRange(1, 1);
    PageEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    PageEdit->setAlignment(Qt::AlignRight);
    PageEdit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    // Without keyboard tracking the page changes only on Enter or leaving the box, so typing 12
    // does not jump to page 1 first.
    PageEdit->setKeyboardTracking(false);
    ToolBar->addWidget(PageEdit);
    PageCountLabel = new QLabel(QStringLiteral(" из 0 "), this);
    ToolBar->addWidget(PageCountLabel);
    NextPageAction = ToolBar->addAction(QStringLiteral(">"));
    NextPageAction->setToolTip(QStringLiteral("Следующая страница"));
    NextPageAction->setShortcut(QKeySequence(Qt::Key_PageDown | Qt::ControlModifier));
    LastPageAction = ToolBar->addAction(QStringLiteral(">|"));
    LastPageAction->setToolTip(QStringLiteral("Последняя страница"));
    ToolBar->addSeparator();
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("Найти текст"));
    FindEdit->setClearButtonEnabled(true);
    FindEdit->setMaximumWidth(220);
    ToolBar->addWidget(FindEdit);
    FindNextAction = ToolBar->addAction(QStringLiteral("Найти далее"));
    FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    ToolBar->addSeparator();
    PrintAction = ToolBar->addAction(QStringLiteral("Печать..."));
    PrintAction->setShortcut(QKeySequence::Print);
    ExportAction = ToolBar->addAction(QStringLiteral("Экспорт..."));
    ExportAction->setShortcut(QKeySequence::Save);
    ToolBar->addSeparator();
    CloseAction = ToolBar->addAction(QStringLiteral("Закрыть"));

    Pages = new TPreviewPages(FReport, this);
    Pages->setObjectName(QStringLiteral("Pages"));
    FThumbnailModel = new TPreviewThumbnails(FReport, this);
    Thumbnails = new QListView(this);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->setModel(FThumbnailModel);
    Thumbnails->setViewMode(QListView::IconMode);
    Thumbnails->setFlow(QListView::TopToBottom);
    Thumbnails->setWrapping(false);
    Thumbnails->setMovement(QListView::Static);
    Thumbnails->setUniformItemSizes(true);
    Thumbnails->setIconSize(QSize(TPreviewThumbnails::Width, int(TPreviewThumbnails::Width * 1.45)));
    Thumbnails->setSpacing(6);
    Thumbnails->setFixedWidth(TPreviewThumbnails::Width + 40);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->setContentsMargins(0, 0, 0, 0);
    pagesRow->setSpacing(0);
    pagesRow->addWidget(Thumbnails);
    pagesRow->addWidget(Pages, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusLabel = new QLabel(this);
    status->addWidget(StatusLabel, 1);
    Progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar show activity without a percentage.
    Progress->setRange(0, 0);
    Progress->setMaximumWidth(200);
    Progress->setFormat(QString());
    status->addPermanentWidget(Progress);
    CancelBuildBut = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBuildBut->setObjectName(QStringLiteral("CancelBuildBut"));
    status->addPermanentWidget(CancelBuildBut);
    Progress->hide();
    CancelBuildBut->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(pagesRow, 1);
    layout->addWidget(status);

    connect(WholePageAction, &QAction::triggered, this,
            [this] { Pages->SetZoomMode(TPreviewPages::TZoomMode::WholePage); });
    connect(PageWidthAction, &QAction::triggered, this,
            [this] { Pages->SetZoomMode(TPreviewPages::TZoomMode::PageWidth); });
    // 100 % sets a fixed zoom of 1.
    connect(FullSizeAction, &QAction::triggered, this, [this] { Pages->SetZoom(1); });
    connect(Pages, &TPreviewPages::ZoomChanged, this, [this] { UpdateCommands(); });
    connect(FirstPageAction, &QAction::triggered, this, [this] { Pages->ShowPage(0); });
    // ShowPage treats a negative page as 0, so Prior on the first page stays there.
    connect(PriorPageAction, &QAction::triggered, this, [this] { Pages->ShowPage(Pages->CurrentPage() - 1); });
    connect(NextPageAction, &QAction::triggered, this,
            [this] { Pages->ShowPage(std::min(Pages->CurrentPage() + 1, Pages->PageCount() - 1)); });
    connect(LastPageAction, &QAction::triggered, this, [this] { Pages->ShowPage(Pages->PageCount() - 1); });
    connect(PageEdit, &QSpinBox::valueChanged, this, [this](int page) {
        // No scroll when the typed page is already the current one.
        if (page - 1 != Pages->CurrentPage())
            Pages->ShowPage(page - 1);
    });
    connect(Pages, &TPreviewPages::CurrentPageChanged, this, [this](int page) {
        // Blocking stops the new value from coming back through valueChanged and scrolling again.
        const QSignalBlocker block(PageEdit);
        PageEdit->setValue(page + 1);
        Thumbnails->setCurrentIndex(FThumbnailModel->index(page));
        UpdateCommands();
    });
    connect(Thumbnails, &QListView::clicked, this, [this](const QModelIndex& index) { Pages->ShowPage(index.row()); });
    // Enter searches when there are no hits and steps to the next hit otherwise; editing the text
    // clears the hits, so the next Enter searches anew.
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] {
        if (FHits.isEmpty())
            Find(FindEdit->text());
        else
            FindNext();
    });
    connect(FindEdit, &QLineEdit::textChanged, this, [this] {
        FHits.clear();
        FCurrentHit = -1;
        Pages->SetHits(FHits, -1);
    });
    connect(FindNextAction, &QAction::triggered, this, [this] {
        if (FHits.isEmpty())
            Find(FindEdit->text());
        else
            FindNext();
    });
    connect(PrintAction, &QAction::triggered, this, &TPreviewForm::PrintButClick);
    connect(ExportAction, &QAction::triggered, this, &TPreviewForm::ExportButClick);
    connect(CloseAction, &QAction::triggered, this, &TPreviewForm::reject);
    // Cancel only sets the flag; the build sees it at its next page through PageBuilt.
    connect(CancelBuildBut, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    auto* zoomIn = new QShortcut(QKeySequence::ZoomIn, this);
    connect(zoomIn, &QShortcut::activated, this, [this] { Pages->SetZoom(Pages->Zoom() * 1.25); });
    auto* zoomOut = new QShortcut(QKeySequence::ZoomOut, this);
    connect(zoomOut, &QShortcut::activated, this, [this] { Pages->SetZoom(Pages->Zoom() / 1.25); });

    // Without a primary screen a 1024 by 768 area is assumed.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1024, 768);
    // At most 1100 by 900, leaving a margin on smaller screens.
    resize(std::min(1100, screen.width() - 40), std::min(900, screen.height() - 80));
    move(screen.center() - rect().center());
    UpdateCommands();
}

TPreviewForm::~TPreviewForm()
{
    // The callback refers to this form, so the report must not keep it.
    FReport.OnPageBuilt = nullptr;
}

QStringList TPreviewForm::ExportFilters()
{
    return {QStringLiteral("Документ PDF (*.pdf)"),
            QStringLiteral("Книга Excel (*.xlsx)"),
            QStringLiteral("Текст с разделителями \";\" (*.csv)"),
            QStringLiteral("Документ HTML (*.html *.htm)"),
            QStringLiteral("Документ RTF (*.rtf)"),
            QStringLiteral("Текст (*.txt)"),
            QStringLiteral("Рисунки BMP (*.bmp)"),
            QStringLiteral("Рисунки TIFF (*.tif *.tiff)"),
            QStringLiteral("Рисунки JPEG (*.jpg *.jpeg)"),
            QStringLiteral("Рисунки PNG (*.png)")};
}

int TPreviewForm::Execute()
{
    // Queued so Build starts only once exec has shown the window and runs its event loop.
    QMetaObject::invokeMethod(this, &TPreviewForm::Build, Qt::QueuedConnection);
    return exec();
}

void TPreviewForm::Build()
{
    // While FBuilding is set, printing and export are refused and closing is deferred.
    FBuilding = true;
    FStopRequested = false;
    FStopped = false;
    StatusLabel->setText(QStringLiteral("Построение отчета..."));
    Progress->show();
    CancelBuildBut->show();
    UpdateCommands();
    FSinceEvents.start();
    FReport.OnPageBuilt = [this](int pages) { return PageBuilt(pages); };
    try {
        // PrepareReport returning false counts as stopped; an exception also counts as stopped and
        // is shown.
        FStopped = !FReport.PrepareReport();
    } catch (const std::exception& e) {
        FStopped = true;
        ShowError(ExceptionText(e));
    }
    // The callback is detached before the form's state is updated.
    FReport.OnPageBuilt = nullptr;
    FBuilding = false;
    Progress->hide();
    CancelBuildBut->hide();
    ShowPageCount(FReport.PageCount());
    // The last pages now know the page count.
    Pages->viewport()->update();
    StatusLabel->setText(FStopped ? QStringLiteral("Построение отчета прервано: страниц %1").arg(FReport.PageCount())
                                  : QStringLiteral("Страниц: %1").arg(FReport.PageCount()));
    UpdateCommands();
    // A close asked during the build is carried out here, after PrepareReport has returned.
    if (FCloseRequested)
        QDialog::reject();
}

bool TPreviewForm::PageBuilt(int pages)
{
    ShowPageCount(pages);
    // The first page at once, then the screen keeps up every tenth of a second.
    if (pages == 1 || FSinceEvents.elapsed() > 100) {
        Progress->setFormat(QString());
        StatusLabel->setText(QStringLiteral("Построение отчета: страниц %1...").arg(pages));
        // Processing events here lets Cancel, Close, scrolling and repaints run during the build,
        // and these can call back into this form.
        QApplication::processEvents();
        FSinceEvents.restart();
    }
    // False asks the report to stop building.
    return !FStopRequested;
}

void TPreviewForm::ShowPageCount(int pages)
{
    Pages->SetPageCount(pages);
    FThumbnailModel->SetPageCount(pages);
    // Blocked so the range change cannot emit valueChanged and scroll the pages.
    const QSignalBlocker block(PageEdit);
    // The range never falls below 1, even with no pages.
    PageEdit->setRange(1, std::max(1, pages));
    PageCountLabel->setText(QStringLiteral(" из %1 ").arg(pages));
}

void TPreviewForm::UpdateCommands()
{
    // Printing and export need a finished build with at least one page.
    const bool ready = !FBuilding && FReport.PageCount() > 0;
    PrintAction->setEnabled(ready);
    ExportAction->setEnabled(ready);
    WholePageAction->setChecked(Pages->ZoomMode() == TPreviewPages::TZoomMode::WholePage);
    PageWidthAction->setChecked(Pages->ZoomMode() == TPreviewPages::TZoomMode::PageWidth);
    // 100 % is marked only at a fixed zoom of 1.
    FullSizeAction->setChecked(Pages->ZoomMode() == TPreviewPages::TZoomMode::Fixed
                               && std::abs(Pages->Zoom() - 1) < 1e-6);
    const int page = Pages->CurrentPage();
    FirstPageAction->setEnabled(page > 0);
    PriorPageAction->setEnabled(page > 0);
    NextPageAction->setEnabled(page + 1 < Pages->PageCount());
    LastPageAction->setEnabled(page + 1 < Pages->PageCount());
}

void TPreviewForm::reject()
{
    // The building runs inside this window's events: it stops first, the window closes after.
    if (FBuilding) {
        FStopRequested = true;
        FCloseRequested = true;
        return;
    }
    QDialog::reject();
}

int TPreviewForm::Find(const QString& text)
{
    // A new search drops the previous hits first.
    FHits.clear();
    FCurrentHit = -1;
    if (!text.isEmpty())
        for (int p = 0; p < FReport.PageCount(); ++p)
            for (const auto& o : FReport.PreparedPage(p).Objects)
                if (o->PlainText().contains(text, Qt::CaseInsensitive))
                    FHits.append({p, o->Rect});
    if (FHits.isEmpty()) {
        Pages->SetHits(FHits, -1);
        StatusLabel->setText(text.isEmpty() ? QString() : QStringLiteral("Текст \"%1\" не найден").arg(text));
        return 0;
    }
    // The first hit on the current page or after it.
    const int page = Pages->CurrentPage();
    FCurrentHit = 0;
    for (int i = 0; i < FHits.size(); ++i)
        if (FHits[i].Page >= page) {
            FCurrentHit = i;
            break;
        }
    ShowHit();
    return int(FHits.size());
}

void TPreviewForm::FindNext()
{
    if (FHits.isEmpty())
        return;
    // After the last hit the search wraps to the first.
    FCurrentHit = (FCurrentHit + 1) % int(FHits.size());
    ShowHit();
}

void TPreviewForm::ShowHit()
{
    const TPreviewHit& hit = FHits[FCurrentHit];
    Pages->SetHits(FHits, FCurrentHit);
    const QRect page = Pages->PageRect(hit.Page);
    // The page scrolls when its top left pixel is out of view or it is not the current page.
    if (!Pages->viewport()->rect().contains(QRect(page.left(), page.top(), 1, 1))
        || hit.Page != Pages->CurrentPage())
        Pages->ShowPage(hit.Page);
    StatusLabel->setText(QStringLiteral("Найдено: %1 из %2, страница %3")
                             .arg(FCurrentHit + 1)
                             .arg(FHits.size())
                             .arg(hit.Page + 1));
}

void TPreviewForm::PrintButClick()
{
    if (FBuilding || FReport.PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!FPrinterName.isEmpty())
        printer.setPrinterName(FPrinterName);
    // The whole report is printed: the dialog's page range and current-page options are turned
    // off.
    printer.setFromTo(1, FReport.PageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the printer's name and the copy count, at least 1, are passed on to PrintReport.
    const int copies = std::max(1, printer.copyCount());
    try {
        TWaitCursor wait;
        PrintReport(FReport, printer.printerName(), copies);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TPreviewForm::ExportButClick()
{
    if (FBuilding || FReport.PageCount() == 0)
        return;
    QFileDialog dialog(this, QStringLiteral("Экспорт отчета"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    // Qt's own dialog is used so the label texts set below apply.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ExportFilters());
    QString dir = FLastExportDir;
    // The first export opens in the orders folder, later ones in the folder last used.
    if (dir.isEmpty() && !RunPaths().OrdersDir.isEmpty())
        dir = ResolvePath(RunPaths().OrdersDir);
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        dialog.setDirectory(dir);
    // The suggested name is the report file's base name with .pdf.
    dialog.selectFile(QFileInfo(FReport.FileName).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString file = dialog.selectedFiles().first();
    // A name typed without a known suffix takes the one of the chosen format.
    if (!TfrReport::ExportExtensions().contains(QFileInfo(file).suffix().toLower())) {
        const QString filter = dialog.selectedNameFilter();
        const int open = int(filter.lastIndexOf(QStringLiteral("(*.")));
        if (open >= 0)
            file += QLatin1Char('.') + filter.mid(open + 3).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
    }
    // The folder is remembered for the next export in this window.
    FLastExportDir = QFileInfo(file).absolutePath();
    ExportTo(file);
}

bool TPreviewForm::ExportTo(const QString& fileName)
{
    try {
        TWaitCursor wait;
        // An error is shown and the method returns false; the status line changes only on success.
        FReport.ExportToFile(fileName);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    StatusLabel->setText(QStringLiteral("Отчет записан в файл %1").arg(QDir::toNativeSeparators(fileName)));
    return true;
}

} // namespace vx
