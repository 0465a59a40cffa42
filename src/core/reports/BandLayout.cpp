// Building the pages: the bands walked over their datasets and placed on the pages.
#include "core/foundation/Error.h"
#include "core/foundation/Expression.h"
#include "core/reports/ReportFont.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"
#include <algorithm>

namespace vx {

namespace {

// Lays out one report run. Pages, bands and objects go into the given vector. The running state
// lives in the report's private data: current Y, page bottom, sums, counts, line number, repeated
// headers, and the band whose sums aggregates read.
class TBuilder {
public:
    TBuilder(TfrReport& report, std::vector<TfrPreparedPage>& pages) : R(report), D(report.Impl()), Pages(pages) {}

    // False when OnPageBuilt stopped the build.
    bool Run()
    {
        // The page footer is looked up once, because every new page reserves its height and every
        // finished page prints it.
        PageFooter = R.FindBand(TfrBandType::PageFooter);
        bool complete = true;
        try {
            // The first page is opened before the title, so the title sits below the page header.
            // The summary reads the master data band's sums.
            NewPage();
            PrintBand(R.FindBand(TfrBandType::ReportTitle), nullptr);
            RunData(TfrBandType::MasterHeader, TfrBandType::MasterData, TfrBandType::MasterFooter, 0);
            PrintBand(R.FindBand(TfrBandType::ReportSummary), R.FindBand(TfrBandType::MasterData));
            FinishPage();
        } catch (const TStopped&) {
            // A stop keeps the pages built so far, and they are still numbered below. The last
            // OnPageBuilt call, with the page count, happens only for a complete build.
            complete = false;
        }
        NumberPages();
        if (complete && R.OnPageBuilt)
            R.OnPageBuilt(int(Pages.size()));
        return complete;
    }

private:
    TfrReport& R;
    TfrReport::TImpl& D;
    std::vector<TfrPreparedPage>& Pages;
    TfrBand* PageFooter = nullptr;

    struct TStopped {};

    void NumberPages()
    {
        // This runs only after all pages exist, because the total is known only then; Place fills
        // in each page's own number.
        const QString total = QString::number(Pages.size());
        for (auto& page : Pages)
            for (auto& o : page.Objects)
                if (auto* m = dynamic_cast<TfrMemoView*>(o.get()); m && m->Text.contains(TotalMarker))
                    m->Text.replace(TotalMarker, total);
    }

    TfrUserDataset* Dataset(const TfrBand& band)
    {
        if (band.DatasetName.isEmpty())
            return nullptr;
        // An exact name is tried first, then a case-insensitive match; if several names match, the
        // last one found wins. A band without a dataset name runs once.
        TfrUserDataset* ds = R.Datasets.value(band.DatasetName);
        if (!ds) {
            for (auto it = R.Datasets.cbegin(); it != R.Datasets.cend(); ++it)
                if (it.key().compare(band.DatasetName, Qt::CaseInsensitive) == 0)
                    ds = it.value();
        }
        if (!ds)
            throw EValtrixError(QStringLiteral("Набор данных [%1] не найден!").arg(band.DatasetName));
        return ds;
    }

    static bool AtEnd(TfrUserDataset* ds) { return ds && ds->OnCheckEOF && ds->OnCheckEOF(); }

    // Prints one header/data/footer level and recurses for each data row: level 0 is master, 1 is
    // detail and 2 is subdetail. So the detail level runs once for every master record.
    void RunData(TfrBandType headerType, TfrBandType dataType, TfrBandType footerType, int level)
    {
        TfrBand* data = R.FindBand(dataType);
        if (!data)
            return;
        TfrUserDataset* ds = Dataset(*data);
        if (ds && ds->OnFirst)
            ds->OnFirst();
        // An empty dataset prints neither its header nor its footer.
        if (AtEnd(ds))
            return;
        TfrBand* header = R.FindBand(headerType);
        TfrBand* footer = R.FindBand(footerType);
        // Sums and count restart on each run of the band, so a detail footer shows the totals of
        // the current master row only.
        D.Sums[data].clear();
        D.Counts[data] = 0;
        // The line number counts rows within this run and is restored on return, so the master's
        // line number is intact after its details.
        const int savedLine = D.Line;
        D.Line = 0;
        PrintBand(header, data);
        // The header is registered after it is printed, so it repeats only on pages started later,
        // and it is removed before the footer.
        if (header && header->Repeat)
            D.RepeatHeaders.push_back(header);
        while (true) {
            ++D.Line;
            ++D.Counts[data];
            {
                // Aggregates are summed before the row is printed, so the row's own band sees sums
                // that include it. A non-numeric value counts as zero.
                TfrBand* savedAgg = D.AggBand;
                D.AggBand = data;
                auto& sums = D.Sums[data];
                for (const QString& text : data->Aggregates) {
                    double v = 0;
                    if (!ExprValueNumber(R.Evaluate(text), v))
                        v = 0;
                    sums[text] += v;
                }
                D.AggBand = savedAgg;
            }
            PrintBand(data, data);
            if (level == 0)
                RunData(TfrBandType::DetailHeader, TfrBandType::DetailData, TfrBandType::DetailFooter, 1);
            else if (level == 1)
                RunData(TfrBandType::SubDetailHeader, TfrBandType::SubDetailData, TfrBandType::SubDetailFooter, 2);
            // Without a dataset or a next step, the data band prints once.
            if (!ds || !ds->OnNext)
                break;
            ds->OnNext();
            if (AtEnd(ds))
                break;
        }
        if (header && header->Repeat)
            D.RepeatHeaders.pop_back();
        PrintBand(footer, data);
        D.Line = savedLine;
    }

    // Clones every object, lets OnBeforePrint adjust the copy, then prepares it; stretched objects
    // may grow the band. For example, band height 10 with a stretched memo at top 4 needing 12
    // gives 16. The height is capped at the page's free room but never below the band's own
    // height, and stretched objects then reach the band bottom.
    std::vector<std::unique_ptr<TfrView>> Evaluate(const TfrBand& band, double& height)
    {
        std::vector<std::unique_ptr<TfrView>> views;
        views.reserve(band.Objects.size());
        height = band.Height;
        for (const auto& o : band.Objects) {
            auto v = o->Clone();
            if (R.OnBeforePrint)
                R.OnBeforePrint(*v);
            v->Prepare(R);
            if (v->Stretched)
                height = std::max(height, v->Rect.top() + v->NeededHeight());
            views.push_back(std::move(v));
        }
        const double room = R.Page.Height - R.Page.Top - R.Page.Bottom - (PageFooter ? PageFooter->Height : 0);
        height = std::min(height, std::max(room, band.Height));
        for (auto& v : views)
            if (v->Stretched)
                v->Rect.setHeight(std::max(v->Rect.height(), height - v->Rect.top()));
        return views;
    }

    void Place(const TfrBand& band, std::vector<std::unique_ptr<TfrView>>& views, double top, bool repeated = false)
    {
        const QString page = QString::number(Pages.size());
        // The band is recorded with the index of its first object and its object count. The page
        // number is the page count, which is the 1-based number of the current page.
        Pages.back().Bands.push_back({band.Type, repeated, Pages.back().Objects.size(), views.size()});
        for (auto& v : views) {
            v->Rect.translate(R.Page.Left, top);
            if (auto* m = dynamic_cast<TfrMemoView*>(v.get()); m && m->Text.contains(PageMarker))
                m->Text.replace(PageMarker, page);
            Pages.back().Objects.push_back(std::move(v));
        }
    }

    void PrintBand(TfrBand* band, TfrBand* aggregates)
    {
        if (!band)
            return;
        TfrBand* savedAgg = D.AggBand;
        D.AggBand = aggregates ? aggregates : band;
        double height = 0;
        auto views = Evaluate(*band, height);
        D.AggBand = savedAgg;
        // A band that does not fit starts a new page, except on a page without body bands, where
        // it is placed anyway; an oversized band therefore cannot cause endless page breaks. The
        // tolerance keeps a band ending exactly at the bottom on the page.
        if (D.CurY + height > D.PageBottom + 1e-6 && D.PageHasBody) {
            FinishPage();
            // OnPageBuilt gets the number of the finished page; returning false ends the build
            // through TStopped.
            if (R.OnPageBuilt && !R.OnPageBuilt(int(Pages.size())))
                throw TStopped();
            NewPage();
        }
        Place(*band, views, D.CurY);
        D.CurY += height;
        D.PageHasBody = true;
    }

    // The page header and repeated headers leave PageHasBody false, so the first body band always
    // stays on the new page.
    void NewPage()
    {
        TfrPreparedPage page;
        page.Width = R.Page.Width;
        page.Height = R.Page.Height;
        Pages.push_back(std::move(page));
        D.CurY = R.Page.Top;
        D.PageBottom = R.Page.Height - R.Page.Bottom - (PageFooter ? PageFooter->Height : 0);
        D.PageHasBody = false;
        if (TfrBand* header = R.FindBand(TfrBandType::PageHeader)) {
            double height = 0;
            auto views = Evaluate(*header, height);
            Place(*header, views, D.CurY);
            D.CurY += height;
        }
        // A copy of the list is walked, so evaluating the headers cannot disturb the iteration.
        for (TfrBand* h : std::vector<TfrBand*>(D.RepeatHeaders)) {
            double height = 0;
            auto views = Evaluate(*h, height);
            Place(*h, views, D.CurY, true);
            D.CurY += height;
        }
    }

    void FinishPage()
    {
        if (!PageFooter)
            return;
        TfrBand* savedAgg = D.AggBand;
        D.AggBand = R.FindBand(TfrBandType::MasterData);
        double height = 0;
        auto views = Evaluate(*PageFooter, height);
        D.AggBand = savedAgg;
        // The footer sits at a fixed place above the bottom margin, whatever the current Y. Its
        // aggregates read the master data band's sums.
        Place(*PageFooter, views, R.Page.Height - R.Page.Bottom - PageFooter->Height);
    }
};

} // namespace

bool TfrReport::PrepareReport()
{
    // All pages and running state are cleared, so the same report can be prepared again. The
    // result is false when OnPageBuilt stopped the build.
    FPages.clear();
    D->Sums.clear();
    D->Counts.clear();
    D->RepeatHeaders.clear();
    D->Line = 0;
    D->AggBand = nullptr;
    ReportFontFamily();
    return TBuilder(*this, FPages).Run();
}

} // namespace vx
