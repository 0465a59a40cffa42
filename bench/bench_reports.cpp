// The order specification template of a 1,000-position order (one- and two-sash windows of the
// demo catalog, each with its sketch, complects and items): built, its first page as the preview
// shows it, and written to PDF and Excel.
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/install/DemoReports.h"
#include "core/model/vxfOrder.h"
#include "core/reports/DM_Report.h"
#include "core/reports/frReport.h"
#include "core/reports/ReportList.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vx;

namespace {

// Builds a sash choice from the given complect, handle and properties. The hinge and Dorn are the
// same for every sash here.
TSashChoice Sash(const QString& complect, const QString& handle, const QStringList& props)
{
    TSashChoice c;
    c.Components.Complect = complect;
    c.Components.Handle = handle;
    c.Components.Hinge = QStringLiteral("VK-HINGE");
    c.Props = props;
    c.Dorn = 201;
    return c;
}

// Builds a construction on the order from a shape of the given figure and size. HX and HY sit at
// the middle, so 1000 × 1400 gives 500 and 700. Fittings are then set for both sashes; right
// defaults to an empty choice for a one-sash window.
std::unique_ptr<TvxfConstruction> Priced(TvxfOrder& order, uint8_t figure, int width, int height, int stulp,
                                         const TSashChoice& left, const TSashChoice& right = {})
{
    auto p = std::make_unique<TvxfConstruction>(&order);
    TShapeRecord s;
    s.Figure = figure;
    s.Width = width;
    s.Height = height;
    s.HX = width / 2;
    s.HY = height / 2;
    p->BuildGeometry(s, 201);
    p->RightFlugel->Dorn = 201;
    TFurnChoice c;
    c.Color = QStringLiteral("WHITE");
    c.Falz = 102;
    c.StulpType = stulp;
    c.OpenType = 401;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left = left;
    c.Right = right;
    p->SetFittings(QStringLiteral("110"), QStringLiteral("V70"), c);
    return p;
}

// Everything the report benchmarks share, made once by Bench(). It holds the demo catalog and
// reports in a temporary directory, the module and settings made current, and the 1,000-position
// order. Scoped is initialised from &UI, which is declared just above it.
struct TBench {
    QTemporaryDir Temp;
    TScriptedInteraction UI;
    TScopedUI Scoped{&UI};
    std::unique_ptr<TDM> Module;
    std::unique_ptr<TvxfSetup> Settings;
    TvxfOrder Order;
    QString Template;
    QString Pdf;
    QString Xlsx;

    TBench()
    {
        const QString catalog = Temp.filePath(QStringLiteral("catalog"));
        CreateDemoCatalog(catalog);
        Module = std::make_unique<TDM>();
        Module->ConnectCatalog(catalog);
        Module->OpenCatalog();
        Settings = std::make_unique<TvxfSetup>(Temp.filePath(QStringLiteral("absent/VXFurniture.ini")));
        SetDM(Module.get());
        SetSetup(Settings.get());
        QList<TRateEntry> rates;
        LoadRates(rates);
        Settings->SetOrderContext(1, 20, rates);
        // Sets the report directory before the demo reports are installed into it and before the
        // default template path is taken from it.
        RunPaths().ReportDir = Temp.filePath(QStringLiteral("reports"));
        InstallDemoReports(RunPaths().ReportDir);
        // VX_BENCH_TEMPLATE names another template to measure (one's own, or a variant).
        Template = qEnvironmentVariableIsSet("VX_BENCH_TEMPLATE")
                       ? qEnvironmentVariable("VX_BENCH_TEMPLATE")
                       : QDir(RunPaths().ReportDir).filePath(QStringLiteral("order_spec.vxr"));
        // VX_BENCH_OUT names a directory that keeps the written documents, to look at or compare.
        const QDir out(qEnvironmentVariableIsSet("VX_BENCH_OUT") ? qEnvironmentVariable("VX_BENCH_OUT") : Temp.path());
        // Every iteration of a benchmark overwrites the same file at these paths.
        Pdf = out.filePath(QStringLiteral("spec.pdf"));
        Xlsx = out.filePath(QStringLiteral("order-items.xlsx"));

        Order.OrderNo = QStringLiteral("1000");
        Order.Customer = QStringLiteral("ООО «Большой заказ»");
        Order.Currency = 1;
        // Only copies of these two constructions join the order. Even i copies the one-sash window
        // and odd i the two-sash one. So i = 0 is PosNo "0001", one-sash, and i = 1 is "0002",
        // two-sash.
        auto one = Priced(Order, 0, 1000, 1400, 301, Sash("VK-PO-L", "VK-HANDLE", {"0=1051", "1=1011"}));
        auto two = Priced(Order, 1, 1400, 1600, 302, Sash("VK-ST-P12", {}, {}),
                          Sash("VK-ST-M21", "VK-HANDLE", {"0=1052", "1=1012"}));
        for (int i = 0; i < 1000; ++i) {
            auto p = Order.CopyPosition(i % 2 ? *two : *one);
            p->PosNo = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            p->Name = i % 2 ? QStringLiteral("Окно штульповое") : QStringLiteral("Окно поворотно-откидное");
            Order.AddPosition(std::move(p));
        }
    }
};

TBench& Bench()
{
    // A local static is built at the first benchmark's call, after main has created the GUI
    // application.
    static TBench bench;
    return bench;
}

void BM_OrderSpecBuild(benchmark::State& state)
{
    TBench& b = Bench();
    int pages = 0;
    for (auto _ : state) {
        // Each iteration builds a fresh report and clears the report source afterwards. The next
        // build then starts from the same state.
        TfrReport report;
        BuildReport(report, b.Template, TReportDocument{&b.Order, nullptr});
        pages = report.PageCount();
        DM_Report().ClearSource();
    }
    state.counters["pages"] = pages;
}

// The PDF writing alone, of pages built once: how the whole PDF's time divides.
void BM_OrderSpecPdfWrite(benchmark::State& state)
{
    TBench& b = Bench();
    // Builds the pages once, outside the loop, so the loop times only the export.
    TfrReport report;
    BuildReport(report, b.Template, TReportDocument{&b.Order, nullptr});
    for (auto _ : state)
        report.ExportToPdf(b.Pdf);
    DM_Report().ClearSource();
    state.counters["pages"] = report.PageCount();
}

// The preview's first page: the template loaded, the building up to the end of the first page,
// and that page drawn at screen resolution (the building stops there, as the preview's "Отмена").
void BM_OrderSpecFirstPage(benchmark::State& state)
{
    TBench& b = Bench();
    for (auto _ : state) {
        TfrReport report;
        DM_Report().SetSource(&b.Order);
        report.LoadFromFile(b.Template);
        DM_Report().AttachReport(&report);
        QImage screen;
        // Called with the number of pages built so far. Only at the first page does it draw that
        // page into an image. The scale 96 / 25.4 is about 3.78 pixels per unit of page size, so a
        // width of 210 gives 793 pixels.
        report.OnPageBuilt = [&](int pages) {
            if (pages == 1) {
                const double scale = 96 / 25.4;
                screen = QImage(int(report.PreparedPage(0).Width * scale), int(report.PreparedPage(0).Height * scale),
                                QImage::Format_RGB32);
                screen.fill(Qt::white);
                QPainter painter(&screen);
                report.RenderPage(painter, 0, scale, scale);
            }
            return false;
        };
        report.PrepareReport();
        // Keeps the drawn pixels observable so the drawing is not discarded.
        benchmark::DoNotOptimize(screen.bits());
        DM_Report().ClearSource();
    }
}

void BM_OrderSpecXlsx(benchmark::State& state)
{
    TBench& b = Bench();
    int pages = 0;
    for (auto _ : state) {
        TfrReport report;
        BuildReport(report, b.Template, TReportDocument{&b.Order, nullptr});
        report.ExportToFile(b.Xlsx);
        pages = report.PageCount();
        DM_Report().ClearSource();
    }
    state.counters["pages"] = pages;
    // Both counters describe the last iteration; the size is in units of 10^6 bytes.
    state.counters["MB"] = double(QFileInfo(b.Xlsx).size()) / 1e6;
}

void BM_OrderSpecPdf(benchmark::State& state)
{
    TBench& b = Bench();
    int pages = 0;
    for (auto _ : state) {
        TfrReport report;
        BuildReport(report, b.Template, TReportDocument{&b.Order, nullptr});
        report.ExportToPdf(b.Pdf);
        pages = report.PageCount();
        DM_Report().ClearSource();
    }
    state.counters["pages"] = pages;
    state.counters["MB"] = double(QFileInfo(b.Pdf).size()) / 1e6;
}

} // namespace

BENCHMARK(BM_OrderSpecBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrderSpecPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrderSpecPdfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
// The first page is short work, so it runs five iterations against three for the full builds.
BENCHMARK(BM_OrderSpecFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrderSpecXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Fonts and painting need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clears the setup and module pointers before main returns, while the static TBench that owns
    // their objects still exists.
    SetSetup(nullptr);
    SetDM(nullptr);
    return 0;
}
