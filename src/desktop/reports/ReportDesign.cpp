/*
 * Keeps a report template being edited in memory and makes each change to it an undoable step.
 * Every change goes through Edit, which saves the template as XML along with the selection and the
 * selected band, runs the change, and pushes a TDesignCommand onto FUndo only if the XML differs.
 * Undo and redo load a saved snapshot back through Restore. Objects are addressed by TDesignRef
 * band and object indexes, so inserting or removing anything renumbers refs, which is why those
 * operations rebuild or clear FSelection. Bands are kept in print order, sizes are in millimetres,
 * and the clipboard carries the selected objects as a one-band template in XML.
 */
#include "desktop/reports/ReportDesign.h"
#include "core/foundation/Error.h"
#include "core/reports/vxfFRDrawView.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// A private MIME type, so CanPaste and Paste only accept data copied from this designer.
const QString ClipboardFormat = QStringLiteral("application/x-valtrix-report-objects");

} // namespace

// One step: the template's text before and after it, and the selection at each end.
class TDesignCommand : public QUndoCommand {
public:
    TDesignCommand(TReportDesign& design, const QString& caption, QByteArray before, QByteArray after,
                   QList<TDesignRef> selBefore, QList<TDesignRef> selAfter, int bandBefore, int bandAfter)
        : QUndoCommand(caption), D(design), Before(std::move(before)), After(std::move(after)),
          SelBefore(std::move(selBefore)), SelAfter(std::move(selAfter)), BandBefore(bandBefore), BandAfter(bandAfter)
    {
    }
    void undo() override { D.Restore(Before, SelBefore, BandBefore); }
    // QUndoStack::push calls redo at once. The First flag makes that call do nothing, and every
    // later redo reloads the After snapshot.
    void redo() override
    {
        // The change itself was made before the step was pushed.
        if (First) {
            First = false;
            return;
        }
        D.Restore(After, SelAfter, BandAfter);
    }

private:
    TReportDesign& D;
    QByteArray Before, After;
    QList<TDesignRef> SelBefore, SelAfter;
    // A band value of -1 means no band was selected.
    int BandBefore, BandAfter;
    bool First = true;
};

// Gives the band names used in error messages; a value outside the listed cases gives an empty
// string.
QString BandCaption(TfrBandType type)
{
    switch (type) {
    case TfrBandType::ReportTitle: return QStringLiteral("Заголовок отчета");
    case TfrBandType::ReportSummary: return QStringLiteral("Итоги отчета");
    case TfrBandType::PageHeader: return QStringLiteral("Заголовок страницы");
    case TfrBandType::PageFooter: return QStringLiteral("Подвал страницы");
    case TfrBandType::MasterHeader: return QStringLiteral("Заголовок данных 1 уровня");
    case TfrBandType::MasterData: return QStringLiteral("Данные 1 уровня");
    case TfrBandType::MasterFooter: return QStringLiteral("Подвал данных 1 уровня");
    case TfrBandType::DetailHeader: return QStringLiteral("Заголовок данных 2 уровня");
    case TfrBandType::DetailData: return QStringLiteral("Данные 2 уровня");
    case TfrBandType::DetailFooter: return QStringLiteral("Подвал данных 2 уровня");
    case TfrBandType::SubDetailHeader: return QStringLiteral("Заголовок данных 3 уровня");
    case TfrBandType::SubDetailData: return QStringLiteral("Данные 3 уровня");
    case TfrBandType::SubDetailFooter: return QStringLiteral("Подвал данных 3 уровня");
    }
    return QString();
}

// AddBand compares positions in this list to decide where a new band goes among the existing ones.
QList<TfrBandType> BandTypesInPrintOrder()
{
    using T = TfrBandType;
    return {T::ReportTitle,     T::PageHeader,    T::MasterHeader,   T::MasterData,      T::DetailHeader,
            T::DetailData,      T::SubDetailHeader, T::SubDetailData, T::SubDetailFooter, T::DetailFooter,
            T::MasterFooter,    T::ReportSummary, T::PageFooter};
}

// Only these types keep a dataset name; AddBand clears it for every other type.
bool IsDataBand(TfrBandType type)
{
    return type == TfrBandType::MasterData || type == TfrBandType::DetailData || type == TfrBandType::SubDetailData;
}

TReportDesign::TReportDesign(QObject* parent) : QObject(parent)
{
    NewReport();
}

// The undo history is cleared too, so no step can bring back the previous template.
void TReportDesign::NewReport()
{
    FReport.Clear();
    FReport.FileName.clear();
    FFileName.clear();
    FSelection.clear();
    FSelectedBand = -1;
    FUndo.clear();
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

void TReportDesign::LoadFile(const QString& fileName)
{
    // The file is read into a separate report first. If LoadFromFile throws, the current template,
    // selection and history are left as they were.
    TfrReport loaded;
    loaded.LoadFromFile(fileName);
    FReport.LoadFromXml(loaded.SaveToXml(), fileName);
    FReport.FileName = fileName;
    FFileName = fileName;
    FSelection.clear();
    FSelectedBand = -1;
    FUndo.clear();
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

void TReportDesign::SaveFile(const QString& fileName)
{
    FReport.SaveToFile(fileName);
    FReport.FileName = fileName;
    FFileName = fileName;
    // Marks the current undo position as the saved state.
    FUndo.setClean();
}

// The change must work on FReport and the selection directly. If the template's XML is the same
// afterwards, no step is recorded and only SelectionChanged is emitted, and only when the
// selection or band moved. Errors thrown inside change propagate before anything is pushed.
void TReportDesign::Edit(const QString& caption, const std::function<void()>& change)
{
    const QByteArray before = FReport.SaveToXml();
    const QList<TDesignRef> selBefore = FSelection;
    const int bandBefore = FSelectedBand;
    change();
    const QByteArray after = FReport.SaveToXml();
    if (after == before) {
        if (selBefore != FSelection || bandBefore != FSelectedBand)
            Q_EMIT SelectionChanged();
        return;
    }
    // Runs only when the template really changed.
    FReport.UpdateAggregates();
    // FUndo takes ownership of the command. The snapshots are whole templates, so undo replaces
    // every object rather than reversing a single edit.
    FUndo.push(new TDesignCommand(*this, caption, before, after, selBefore, FSelection, bandBefore, FSelectedBand));
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

void TReportDesign::Restore(const QByteArray& xml, const QList<TDesignRef>& selection, int band)
{
    // The file name is read before loading and set again afterwards, so undo and redo never change
    // which file the template belongs to.
    const QString file = FReport.FileName;
    FReport.LoadFromXml(xml, file);
    FReport.FileName = file;
    // Refs that no longer point at an object in the restored template are dropped; a band index
    // past the end becomes -1, and -1 itself passes through.
    FSelection = ValidSelection(selection);
    FSelectedBand = band < int(FReport.Bands.size()) ? band : -1;
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

// Keeps the order of the first occurrences and drops refs that are out of range or repeated.
QList<TDesignRef> TReportDesign::ValidSelection(const QList<TDesignRef>& refs) const
{
    QList<TDesignRef> out;
    for (const TDesignRef& r : refs)
        if (Object(r) && !out.contains(r))
            out << r;
    return out;
}

// Without snapping, values are rounded to 0.1 mm: 3.84 gives 3.8. With GridStep 2.5, 3.8 / 2.5 =
// 1.52 rounds to 2, which gives 5.0.
double TReportDesign::Snapped(double mm) const
{
    if (!Snap || GridStep <= 0)
        return std::round(mm * 10) / 10;
    return std::round(mm / GridStep) * GridStep;
}

// Tries base1, base2 and so on until no object in the template has that name: if Picture1 exists,
// the result is Picture2.
QString TReportDesign::UniqueName(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!FReport.FindObject(name))
            return name;
    }
}

// ---------------------------------------------------------------------------------------------
// Page

void TReportDesign::SetPage(const TfrPageSetup& page)
{
    // Checked before Edit, so a rejected page records no step. Each pair of margins must leave
    // more than 5 mm, and both sides of the page must be at least 20 mm.
    if (page.Width < 20 || page.Height < 20 || page.Top + page.Bottom >= page.Height - 5
        || page.Left + page.Right >= page.Width - 5)
        throw EValtrixError(QStringLiteral("Недопустимый размер страницы!"));
    // Bands higher than the page would make a template that does not load.
    for (const auto& b : FReport.Bands)
        if (b->Height > page.Height)
            throw EValtrixError(QStringLiteral("Полоса \"%1\" выше страницы!").arg(BandCaption(b->Type)));
    Edit(QStringLiteral("Страница"), [&] { FReport.Page = page; });
}

void TReportDesign::SetLandscape(bool landscape)
{
    TfrPageSetup page = FReport.Page;
    // Landscape means width greater than height, so a square page counts as portrait. A page
    // already in the asked orientation records no step.
    if ((page.Width > page.Height) == landscape)
        return;
    std::swap(page.Width, page.Height);
    // Goes through SetPage so the swapped height is checked against the bands as well.
    SetPage(page);
}

void TReportDesign::SetDefaultFont(const QString& family, double size)
{
    Edit(QStringLiteral("Шрифт отчета"), [&] {
        // Memos that wrote the old font keep reading as the report's font.
        for (const auto& b : FReport.Bands)
            for (const auto& o : b->Objects)
                if (auto* m = dynamic_cast<TfrMemoView*>(o.get())) {
                    if (m->FontFamily == FReport.DefaultFontFamily)
                        m->FontFamily = family;
                    if (m->FontSize == FReport.DefaultFontSize)
                        m->FontSize = size;
                }
        FReport.DefaultFontFamily = family;
        FReport.DefaultFontSize = size;
    });
}

void TReportDesign::SetComment(const QString& comment)
{
    // Leading and trailing whitespace is removed, and inner runs of whitespace become single
    // spaces.
    Edit(QStringLiteral("Описание"), [&] { FReport.Comment = comment.simplified(); });
}

// ---------------------------------------------------------------------------------------------
// Bands

double TReportDesign::BandTop(int band) const
{
    // Bands are stacked from 0 with no gaps, so the top is the sum of the heights above. An index
    // past the end gives the total height.
    double top = 0;
    for (int i = 0; i < band && i < int(FReport.Bands.size()); ++i)
        top += FReport.Bands[size_t(i)]->Height;
    return top;
}

int TReportDesign::BandAt(double y) const
{
    double top = 0;
    for (size_t i = 0; i < FReport.Bands.size(); ++i) {
        const double h = FReport.Bands[i]->Height;
        // A band of zero height can still be hit within its first 0.5 mm. With heights 0 and 10, y
        // = 0.3 picks band 0 and y = 0.6 picks band 1.
        if (y >= top && y < top + std::max(h, 0.5))
            return int(i);
        top += h;
    }
    return -1;
}

int TReportDesign::AddBand(TfrBandType type, double height, const QString& dataset)
{
    // Only one band of each type is allowed. The check comes before Edit, so a duplicate throws
    // and records no step.
    if (FReport.FindBand(type))
        throw EValtrixError(QStringLiteral("Полоса \"%1\" уже есть в отчете!").arg(BandCaption(type)));
    int index = -1;
    Edit(QStringLiteral("Новая полоса"), [&] {
        auto b = std::make_unique<TfrBand>();
        b->Type = type;
        // The height is limited to the page height here, while SetBandHeight limits it to the room
        // between the margins.
        b->Height = std::clamp(height, 0.0, FReport.Page.Height);
        b->DatasetName = IsDataBand(type) ? dataset : QString();
        // Placed before the first band printed after it.
        const QList<TfrBandType> order = BandTypesInPrintOrder();
        size_t at = FReport.Bands.size();
        // Example: with bands [ReportTitle, MasterData], adding PageHeader (position 1 in print
        // order) stops at MasterData (position 3), so the new band goes in at index 1.
        for (size_t i = 0; i < FReport.Bands.size(); ++i)
            if (order.indexOf(FReport.Bands[i]->Type) > order.indexOf(type)) {
                at = i;
                break;
            }
        FReport.Bands.insert(FReport.Bands.begin() + std::ptrdiff_t(at), std::move(b));
        index = int(at);
        // The selection's band numbers move with the new band.
        for (TDesignRef& r : FSelection)
            if (r.Band >= index)
                ++r.Band;
        // The new band becomes the selected band with no objects selected.
        FSelectedBand = index;
        FSelection.clear();
    });
    return index;
}

void TReportDesign::RemoveBand(int band)
{
    if (band < 0 || band >= int(FReport.Bands.size()))
        return;
    Edit(QStringLiteral("Удаление полосы"), [&] {
        FReport.Bands.erase(FReport.Bands.begin() + band);
        FSelection.clear();
        FSelectedBand = -1;
    });
}

void TReportDesign::MoveBand(int from, int to)
{
    const int n = int(FReport.Bands.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    Edit(QStringLiteral("Перемещение полосы"), [&] {
        // The band is moved out before erase, so the unique_ptr is kept. Because insert happens
        // after erase, `to` is the final index: with 3 bands, moving 0 to 2 puts the band last.
        auto b = std::move(FReport.Bands[size_t(from)]);
        FReport.Bands.erase(FReport.Bands.begin() + from);
        FReport.Bands.insert(FReport.Bands.begin() + to, std::move(b));
        FSelection.clear();
        FSelectedBand = to;
    });
}

void TReportDesign::SetBandHeight(int band, double height)
{
    if (band < 0 || band >= int(FReport.Bands.size()))
        return;
    // The printable height between the top and bottom margins. The height is rounded to hundredths
    // of a millimetre and kept between 0 and that room.
    const double room = FReport.Page.Height - FReport.Page.Top - FReport.Page.Bottom;
    Edit(QStringLiteral("Высота полосы"),
         [&] { FReport.Bands[size_t(band)]->Height = std::clamp(std::round(height * 100) / 100, 0.0, room); });
}

void TReportDesign::SetBandDataset(int band, const QString& dataset)
{
    if (band < 0 || band >= int(FReport.Bands.size()))
        return;
    Edit(QStringLiteral("Набор данных полосы"), [&] { FReport.Bands[size_t(band)]->DatasetName = dataset.trimmed(); });
}

void TReportDesign::SetBandRepeat(int band, bool repeat)
{
    if (band < 0 || band >= int(FReport.Bands.size()))
        return;
    Edit(QStringLiteral("Повтор заголовка"), [&] { FReport.Bands[size_t(band)]->Repeat = repeat; });
}

// Changes only the selection, so no undo step is recorded; an index out of range selects no band.
void TReportDesign::SelectBand(int band)
{
    FSelectedBand = band >= 0 && band < int(FReport.Bands.size()) ? band : -1;
    FSelection.clear();
    Q_EMIT SelectionChanged();
}

// ---------------------------------------------------------------------------------------------
// Objects

TfrView* TReportDesign::Object(const TDesignRef& ref) const
{
    // Gives null for any ref out of range, and callers use that as their validity check.
    if (ref.Band < 0 || ref.Band >= int(FReport.Bands.size()))
        return nullptr;
    const auto& objects = FReport.Bands[size_t(ref.Band)]->Objects;
    if (ref.Object < 0 || ref.Object >= int(objects.size()))
        return nullptr;
    return objects[size_t(ref.Object)].get();
}

TDesignRef TReportDesign::AddObject(int band, TDesignObjectKind kind, const QRectF& rect, const QString& text)
{
    // A band out of range gives a default ref and records no step.
    if (band < 0 || band >= int(FReport.Bands.size()))
        return {};
    TDesignRef ref;
    Edit(QStringLiteral("Новый объект"), [&] {
        std::unique_ptr<TfrView> view;
        switch (kind) {
        case TDesignObjectKind::Memo: {
            auto m = std::make_unique<TfrMemoView>();
            // The memo starts with the report's default font, so a later SetDefaultFont changes it
            // along with the default.
            m->FontFamily = FReport.DefaultFontFamily;
            m->FontSize = FReport.DefaultFontSize;
            m->Memo = text.trimmed();
            view = std::move(m);
            break;
        }
        case TDesignObjectKind::Line: view = std::make_unique<TfrLineView>(); break;
        case TDesignObjectKind::Rect:
            view = std::make_unique<TfrShapeView>();
            view->Frame = frAll;
            break;
        case TDesignObjectKind::Picture:
            view = std::make_unique<TfrPictureView>();
            // Only pictures and sketches get a unique name here; the other kinds are created
            // without one.
            view->Name = UniqueName(QStringLiteral("Picture"));
            break;
        case TDesignObjectKind::Sketch:
            view = std::make_unique<TvxfFRDrawView>();
            view->Name = UniqueName(SketchBaseName);
            view->Frame = frAll;
            break;
        }
        const double x = Snapped(rect.x()), y = Snapped(rect.y());
        // A line keeps a zero extent; other objects are at least one step.
        const double minimum = kind == TDesignObjectKind::Line ? 0.0 : std::max(GridStep, 0.5);
        // A line drawn with zero width or height keeps that zero, so vertical and horizontal lines
        // stay straight.
        const double w = kind == TDesignObjectKind::Line && rect.width() == 0 ? 0 : std::max(minimum, Snapped(rect.width()));
        const double h = kind == TDesignObjectKind::Line && rect.height() == 0 ? 0 : std::max(minimum, Snapped(rect.height()));
        view->Rect = QRectF(x, y, w, h);
        auto& objects = FReport.Bands[size_t(band)]->Objects;
        objects.push_back(std::move(view));
        // The new object is appended, so its index is the last one and ObjectAt finds it before
        // the objects under it.
        ref = TDesignRef{band, int(objects.size()) - 1};
        FSelection = {ref};
        FSelectedBand = band;
    });
    return ref;
}

void TReportDesign::SetObjectRect(const TDesignRef& ref, const QRectF& rect)
{
    if (!Object(ref))
        return;
    Edit(QStringLiteral("Размер объекта"), [&] {
        // Not snapped to the grid: position and size are rounded to hundredths of a millimetre,
        // and a negative size becomes 0.
        QRectF r(std::round(rect.x() * 100) / 100, std::round(rect.y() * 100) / 100,
                 std::max(0.0, std::round(rect.width() * 100) / 100), std::max(0.0, std::round(rect.height() * 100) / 100));
        Object(ref)->Rect = r;
    });
}

void TReportDesign::SetMemoText(const TDesignRef& ref, const QString& text)
{
    auto* memo = dynamic_cast<TfrMemoView*>(Object(ref));
    if (!memo)
        return;
    // CRLF becomes LF and the text is trimmed, so text that ends up the same as before records no
    // step.
    Edit(QStringLiteral("Текст"), [&] { memo->Memo = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(); });
}

void TReportDesign::AppendToMemo(const TDesignRef& ref, const QString& text)
{
    if (auto* memo = dynamic_cast<TfrMemoView*>(Object(ref)))
        SetMemoText(ref, memo->Memo + text);
}

// Every selected object changes inside a single Edit, so the whole group is undone as one step.
void TReportDesign::ChangeSelected(const QString& caption, const std::function<void(TfrView&)>& change)
{
    if (FSelection.isEmpty())
        return;
    Edit(caption, [&] {
        for (const TDesignRef& r : FSelection)
            if (TfrView* v = Object(r))
                change(*v);
    });
}

void TReportDesign::RemoveSelected()
{
    if (FSelection.isEmpty())
        return;
    Edit(QStringLiteral("Удаление"), [&] {
        QList<TDesignRef> refs = FSelection;
        // From the last one, so that the numbers of the others hold.
        std::sort(refs.begin(), refs.end(), [](const TDesignRef& a, const TDesignRef& b) {
            return a.Band != b.Band ? a.Band > b.Band : a.Object > b.Object;
        });
        for (const TDesignRef& r : refs) {
            auto& objects = FReport.Bands[size_t(r.Band)]->Objects;
            objects.erase(objects.begin() + r.Object);
        }
        FSelection.clear();
    });
}

void TReportDesign::MoveSelected(double dx, double dy)
{
    ChangeSelected(QStringLiteral("Перемещение"), [&](TfrView& v) {
        // Each object is held at 0 separately, so a group moved past the edge can lose its
        // relative layout.
        v.Rect.moveTo(std::max(0.0, std::round((v.Rect.x() + dx) * 100) / 100),
                      std::max(0.0, std::round((v.Rect.y() + dy) * 100) / 100));
    });
}

void TReportDesign::ResizeSelected(double dw, double dh)
{
    ChangeSelected(QStringLiteral("Размер"), [&](TfrView& v) {
        // Lines may shrink to 0; other objects stop at 0.5 mm.
        const bool line = dynamic_cast<TfrLineView*>(&v);
        const double minimum = line ? 0.0 : 0.5;
        v.Rect.setWidth(std::max(minimum, std::round((v.Rect.width() + dw) * 100) / 100));
        v.Rect.setHeight(std::max(minimum, std::round((v.Rect.height() + dh) * 100) / 100));
    });
}

void TReportDesign::AlignSelected(TDesignAlign align)
{
    if (FSelection.size() < 2)
        return;
    // The first selected object is the reference, and it is also in the group, so it moves onto
    // itself. For HCenter, a first object at x 10 with width 20 has its centre at 20, so an object
    // 6 mm wide gets left edge 17.
    const QRectF first = Object(FSelection.first())->Rect;
    ChangeSelected(QStringLiteral("Выравнивание"), [&](TfrView& v) {
        QRectF& r = v.Rect;
        switch (align) {
        case TDesignAlign::Left: r.moveLeft(first.left()); break;
        case TDesignAlign::Right: r.moveRight(first.right()); break;
        case TDesignAlign::Top: r.moveTop(first.top()); break;
        case TDesignAlign::Bottom: r.moveBottom(first.bottom()); break;
        case TDesignAlign::HCenter: r.moveLeft(first.center().x() - r.width() / 2); break;
        case TDesignAlign::VCenter: r.moveTop(first.center().y() - r.height() / 2); break;
        }
        r.moveTo(std::round(r.x() * 100) / 100, std::round(r.y() * 100) / 100);
    });
}

void TReportDesign::SameSizeSelected(TDesignSize size)
{
    if (FSelection.size() < 2)
        return;
    const QRectF first = Object(FSelection.first())->Rect;
    ChangeSelected(QStringLiteral("Одинаковый размер"), [&](TfrView& v) {
        // Both sets the width and the height, Width sets only the width, and Height sets only the
        // height.
        if (size != TDesignSize::Height)
            v.Rect.setWidth(first.width());
        if (size != TDesignSize::Width)
            v.Rect.setHeight(first.height());
    });
}

// ---------------------------------------------------------------------------------------------
// Selection

void TReportDesign::Select(const QList<TDesignRef>& refs)
{
    // Records no undo step. The band of the first ref becomes the selected band; an empty
    // selection keeps the previous band.
    FSelection = ValidSelection(refs);
    if (!FSelection.isEmpty())
        FSelectedBand = FSelection.first().Band;
    Q_EMIT SelectionChanged();
}

TDesignRef TReportDesign::ObjectAt(QPointF point) const
{
    const int band = BandAt(point.y());
    if (band < 0)
        return {};
    // The point is in template millimetres; subtracting the band's top turns it into the band's
    // own coordinates, which object rectangles use.
    const QPointF local(point.x(), point.y() - BandTop(band));
    const auto& objects = FReport.Bands[size_t(band)]->Objects;
    // Searches from the last object down, so the one added last, which lies on top, wins.
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        // Lines and thin objects are caught within half a millimetre.
        const QRectF r = objects[size_t(i)]->Rect.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        if (r.contains(local))
            return TDesignRef{band, i};
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Clipboard

QByteArray TReportDesign::CopySelected() const
{
    // A throwaway one-band report that carries the default font, so Paste can tell which memos
    // were using the default.
    TfrReport part;
    part.DefaultFontFamily = FReport.DefaultFontFamily;
    part.DefaultFontSize = FReport.DefaultFontSize;
    auto band = std::make_unique<TfrBand>();
    band->Height = 1;
    for (const TDesignRef& r : FSelection)
        if (const TfrView* v = Object(r))
            band->Objects.push_back(v->Clone());
    part.Bands.push_back(std::move(band));
    return part.SaveToXml();
}

void TReportDesign::Copy()
{
    if (FSelection.isEmpty())
        return;
    // The clipboard takes ownership of the QMimeData.
    auto* mime = new QMimeData;
    mime->setData(ClipboardFormat, CopySelected());
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool TReportDesign::CanPaste() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(ClipboardFormat);
}

bool TReportDesign::Paste(int band)
{
    if (band < 0 || band >= int(FReport.Bands.size()) || !CanPaste())
        return false;
    TfrReport part;
    try {
        // Contents that fail to load make Paste return false and leave the template unchanged.
        part.LoadFromXml(QGuiApplication::clipboard()->mimeData()->data(ClipboardFormat), FReport.FileName);
    } catch (const EValtrixError&) {
        return false;
    }
    if (part.Bands.empty() || part.Bands.front()->Objects.empty())
        return false;
    Edit(QStringLiteral("Вставка"), [&] {
        auto& objects = FReport.Bands[size_t(band)]->Objects;
        FSelection.clear();
        // Pasted objects are shifted by one grid step, or at least 1 mm, so they do not cover the
        // originals.
        const double step = std::max(GridStep, 1.0);
        for (auto& o : part.Bands.front()->Objects) {
            auto* memo = dynamic_cast<TfrMemoView*>(o.get());
            // A memo that used the source template's default family switches to this template's
            // default; the size is not changed.
            if (memo && memo->FontFamily == part.DefaultFontFamily)
                memo->FontFamily = FReport.DefaultFontFamily;
            // Names stay unique in the template (the logo keeps its own when it is not there).
            if (!o->Name.isEmpty() && FReport.FindObject(o->Name)) {
                QString base = o->Name;
                // Trailing digits are removed before a new name is made: Picture12 becomes
                // Picture, and UniqueName then gives the first free PictureN.
                while (!base.isEmpty() && base.back().isDigit())
                    base.chop(1);
                o->Name = UniqueName(base);
            }
            o->Rect.translate(step, step);
            objects.push_back(std::move(o));
            // The pasted objects are appended and become the new selection.
            FSelection << TDesignRef{band, int(objects.size()) - 1};
        }
        FSelectedBand = band;
    });
    return true;
}

} // namespace vx
