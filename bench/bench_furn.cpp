// The fittings engine at work: resolving one sash (set fittings with a main complect, a handle
// and a hinge set, then its priced material list) on the large synthetic catalog and on the
// demo catalog, and recalculating a 1,000-position order from its items at current prices.
// The breakdown shows the parts: the catalog look-ups, the filters, and what a change of the
// catalog costs (the cached tables are read again).
#include "CatalogGenerator.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/engine/CatalogService.h"
#include "core/engine/TableMemo.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QProcess>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace vx;

namespace {

// One catalog with its data module and settings; installed (DM(), Setup()) while measured.
struct TCatalogRun {
    QString Dir;
    std::unique_ptr<TDM> Module;
    std::unique_ptr<TvxfSetup> Settings;
    bool Ready = false;
    QString Failure;

    QString Server;   // the catalog on a PostgreSQL server instead of the directory

    // readTables: every table read at once, as a long-running program has them (an open alone
    // reads a table at its first use).
    void Open(const QString& dir, const QString& iniPath, bool cached, const QString& server = QString(), bool readTables = true)
    {
        Dir = dir;
        Server = server;
        Module = std::make_unique<TDM>();
        for (TTable* t : Module->CatalogTables())
            t->SetCached(cached);
        Module->ConnectCatalog(dir, server);
        Ready = Module->OpenCatalog();
        if (Ready && readTables)
            for (TTable* t : Module->CatalogTables())
                if (t->Active())
                    t->RecordCount();
        Settings = std::make_unique<TvxfSetup>(iniPath);
        Install();
        QList<TRateEntry> rates;
        LoadRates(rates);
        Settings->SetOrderContext(1, 20, rates);
    }
    void Install()
    {
        SetDM(Module.get());
        SetSetup(Settings.get());
    }
};

// A window of its own order with its fittings choice.
struct TWindow {
    TvxfOrder Order;
    TvxfConstruction Pos{&Order};
    QString FurnSys, ProfSys;
    TFurnChoice Choice;

    void Fit() { Pos.SetFittings(FurnSys, ProfSys, Choice); }
    int Items() const { return Pos.LeftFlugel->FurnComp ? int(Pos.LeftFlugel->FurnComp->Items.size()) : 0; }
};

TShapeRecord Rect(int width, int height)
{
    TShapeRecord s;
    s.Figure = 0;
    s.Width = width;
    s.Height = height;
    return s;
}

// A one-sash window of the generated catalog: choice n, sizes varied within the standard class.
std::unique_ptr<TWindow> GeneratedWindow(const TCatalogGenParams& p, int n)
{
    auto w = std::make_unique<TWindow>();
    const TGenSashChoice g = GenSashChoice(p, n);
    w->Order.OuterProfColor = GenColorId(n % p.Colors);
    w->Order.InnerProfColor = GenColorId(0);
    w->Pos.BuildGeometry(Rect(600 + 20 * (n % 30), 1000 + 25 * (n % 28)), 201);
    w->FurnSys = g.FurnSys;
    w->ProfSys = g.ProfSys;
    TFurnChoice& c = w->Choice;
    c.Color = g.Color;
    c.Falz = 102 + 2 * (n % 4);    // rebates 12/20-9, 12/22-9, 4/18-9, 4/20-9
    c.StulpType = 301;
    c.OpenType = 400 + n % 2;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left.Components.Complect = g.Complect;
    c.Left.Components.Handle = g.Handle;
    c.Left.Components.Hinge = g.Hinge;
    c.Left.Dorn = 200 + n % 9;
    return w;
}

// The demo catalog's tilt-turn window of the «Вектор» system.
std::unique_ptr<TWindow> DemoWindow()
{
    auto w = std::make_unique<TWindow>();
    w->Order.OuterProfColor = QStringLiteral("WHITE");
    w->Order.InnerProfColor = QStringLiteral("ANTHRACITE");
    w->Pos.BuildGeometry(Rect(1000, 1400), 201);
    w->FurnSys = QStringLiteral("110");
    w->ProfSys = QStringLiteral("V70");
    TFurnChoice& c = w->Choice;
    c.Color = QStringLiteral("SILVER");
    c.Falz = 102;
    c.StulpType = 301;
    c.OpenType = 401;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left.Components.Complect = QStringLiteral("VK-PO-L");
    c.Left.Components.Handle = QStringLiteral("VK-HANDLE");
    c.Left.Components.Hinge = QStringLiteral("VK-HINGE");
    c.Left.Props = QStringList{QStringLiteral("0=1051"), QStringLiteral("1=1011")};
    c.Left.Dorn = 201;
    return w;
}

TCatalogGenParams LargeParams()
{
    return TCatalogGenParams::Large();
}

QTemporaryDir* Temp = nullptr;
QString SettingsPath;
TCatalogRun Large, LargeSql, Demo, LargeServer;
TScriptedInteraction* Ui = nullptr;

void ReportMessages(benchmark::State& state)
{
    if (!Ui->Shown.isEmpty()) {
        state.SkipWithError(Ui->Shown.first().Text.toUtf8().constData());
        Ui->clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Resolving one sash.

void ResolveSash(benchmark::State& state, TCatalogRun& run, const std::vector<std::unique_ptr<TWindow>>& windows)
{
    if (!run.Ready) {
        state.SkipWithError(run.Failure.isEmpty() ? "catalog not open" : run.Failure.toUtf8().constData());
        return;
    }
    run.Install();
    size_t k = 0;
    qint64 items = 0;
    try {
        for (auto _ : state) {
            TWindow& w = *windows[k];
            w.Fit();
            items += w.Items();
            k = (k + 1) % windows.size();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(ExceptionText(e).toUtf8().constData());
        return;
    }
    state.counters["items/sash"] = benchmark::Counter(double(items) / double(state.iterations()));
    // What the engine keeps of the catalog between look-ups.
    state.counters["memo_KiB"] = benchmark::Counter(double(CatalogMemoBytes()) / 1024.0);
    ReportMessages(state);
}

std::vector<std::unique_ptr<TWindow>> GeneratedWindows(int count)
{
    std::vector<std::unique_ptr<TWindow>> windows;
    for (int n = 0; n < count; ++n)
        windows.push_back(GeneratedWindow(LargeParams(), n));
    return windows;
}

void BM_ResolveSash_Large(benchmark::State& state)
{
    static const auto windows = GeneratedWindows(64);
    ResolveSash(state, Large, windows);
}
BENCHMARK(BM_ResolveSash_Large)->Unit(benchmark::kMicrosecond);

void BM_ResolveSash_Demo(benchmark::State& state)
{
    static std::vector<std::unique_ptr<TWindow>> windows = [] {
        std::vector<std::unique_ptr<TWindow>> w;
        w.push_back(DemoWindow());
        return w;
    }();
    ResolveSash(state, Demo, windows);
}
BENCHMARK(BM_ResolveSash_Demo)->Unit(benchmark::kMicrosecond);

// The same sashes with every catalog table read through SQL, as before the tables were cached.
void BM_ResolveSash_Large_Uncached(benchmark::State& state)
{
    static const auto windows = GeneratedWindows(64);
    ResolveSash(state, LargeSql, windows);
}
BENCHMARK(BM_ResolveSash_Large_Uncached)->Unit(benchmark::kMicrosecond);

// The same sashes with the catalog on the PostgreSQL server of VALTRIX_BENCH_PG (warm: the tables
// are held in memory as with the file).
void BM_ResolveSash_Large_Server(benchmark::State& state)
{
    static const auto windows = GeneratedWindows(64);
    ResolveSash(state, LargeServer, windows);
}
BENCHMARK(BM_ResolveSash_Large_Server)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Recalculating an order: the costs of 1,000 resolved positions at current prices.

void BM_RecalculateOrder_Large(benchmark::State& state)
{
    if (!Large.Ready) {
        state.SkipWithError("catalog not open");
        return;
    }
    Large.Install();
    static std::vector<std::unique_ptr<TWindow>> order;
    try {
        if (order.empty())
            for (int n = 0; n < 1000; ++n) {
                order.push_back(GeneratedWindow(LargeParams(), n));
                order.back()->Fit();
            }
        TMoney total;
        qint64 items = 0;
        for (auto _ : state) {
            total = TMoney();
            items = 0;
            for (const auto& w : order) {
                w->Pos.RecomputeCosts();
                total += w->Pos.TotalCost();
                items += qint64(w->Pos.LeftFlugel->MatList.size());
            }
            benchmark::DoNotOptimize(total);
        }
        state.counters["positions"] = double(order.size());
        state.counters["memo_KiB"] = double(CatalogMemoBytes()) / 1024.0;
        state.counters["items"] = double(items);
    } catch (const std::exception& e) {
        state.SkipWithError(ExceptionText(e).toUtf8().constData());
    }
    ReportMessages(state);
}
BENCHMARK(BM_RecalculateOrder_Large)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Breakdown.

// One priced article: the catalog row, its currency and price group.
void BM_ArticlePrice_Large(benchmark::State& state)
{
    Large.Install();
    const int articles = LargeParams().Articles;
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ArticlePrice(GenArticleId(k), false));
        k = (k + 7919) % articles;
    }
}
BENCHMARK(BM_ArticlePrice_Large)->Unit(benchmark::kMicrosecond);

// The article choice's filter on FrnArt: set, read the rows, remove.
void BM_ArticleFilter_Large(benchmark::State& state)
{
    Large.Install();
    TTable& art = Large.Module->T_FrnArt;
    const int elements = LargeParams().Elements;
    int k = 0;
    for (auto _ : state) {
        art.SetFilter(QStringLiteral("FFHMin <= %1 and FFHMax >= %1 and DornMassMin <= 15.00 and DornMassMax >= 15.00 "
                                     "and ID='%2' ")
                          .arg(120)
                          .arg(GenElementId(k)));
        art.SetFiltered(true);
        for (art.First(); !art.Eof(); art.Next())
            benchmark::DoNotOptimize(art.FieldByName(QStringLiteral("CatalogID"))->AsString());
        art.SetFiltered(false);
        k = (k + 7) % elements;
    }
}
BENCHMARK(BM_ArticleFilter_Large)->Unit(benchmark::kMicrosecond);

// After a price is changed the catalog table is read again at its next use.
void BM_CatalogReloadAfterEdit_Large(benchmark::State& state)
{
    Large.Install();
    TDM& dm = *Large.Module;
    int k = 0;
    for (auto _ : state) {
        dm.DB_Catalog.ExecSQL(QStringLiteral("UPDATE Catalog SET Price = Price WHERE ID = ?"), {GenArticleId(k)});
        benchmark::DoNotOptimize(FindArticle(GenArticleId(k)));
        k = (k + 1) % 100;
    }
}
BENCHMARK(BM_CatalogReloadAfterEdit_Large)->Unit(benchmark::kMillisecond);

// A price changed through the catalog table itself (as the catalog browser does): the row is
// put into the rows in memory, and the next look-up finds the new price.
void BM_CatalogPriceEdit_Large(benchmark::State& state)
{
    Large.Install();
    TTable& catalog = Large.Module->T_Catalog;
    int k = 0;
    for (auto _ : state) {
        const QString code = GenArticleId(k);
        catalog.Locate(QStringLiteral("ID"), code);
        catalog.Edit();
        catalog.FieldByName(QStringLiteral("Price"))->SetAsCurrency(TMoney::FromInt(100 + k % 7));
        catalog.Post();
        benchmark::DoNotOptimize(ArticlePrice(GenArticleId(k + 1), false));
        k = (k + 1) % 100;
    }
}
BENCHMARK(BM_CatalogPriceEdit_Large)->Unit(benchmark::kMillisecond);

// The heap in use, as the allocator counts it.
double HeapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The processor time of the finished child processes, in milliseconds.
double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The catalog opened in a data module of its own and one sash resolved at once: the open
// reads no table, the sash (its window built and fitted) reads the catalog's tables first,
// together on as many threads as the processor runs. The time is the wall clock; open_cpu_ms
// and sash_cpu_ms are the processor times of the two steps (every thread).
void BM_OpenCatalogAndFirstSash_Large(benchmark::State& state)
{
    if (!Large.Ready) {
        state.SkipWithError("catalog not open");
        return;
    }
    double openCpu = 0, sashCpu = 0;
    try {
        for (auto _ : state) {
            TCatalogRun run;
            const double start = ProcessCpuMs();
            run.Open(Large.Dir, SettingsPath, true, QString(), false);
            const double opened = ProcessCpuMs();
            auto w = GeneratedWindow(LargeParams(), 0);
            w->Fit();
            benchmark::DoNotOptimize(w->Items());
            sashCpu += ProcessCpuMs() - opened;
            openCpu += opened - start;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(ExceptionText(e).toUtf8().constData());
    }
    Large.Install();
    state.counters["open_cpu_ms"] = openCpu / double(state.iterations());
    state.counters["sash_cpu_ms"] = sashCpu / double(state.iterations());
    ReportMessages(state);
}
BENCHMARK(BM_OpenCatalogAndFirstSash_Large)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the whole catalog and reading every table into memory (an open alone reads none:
// each table is read at its first use), one table at a time (argument 0) or together as the
// engine reads them before its first sash (1). held_MiB is the heap the read tables keep.
void BM_OpenCatalog_Large(benchmark::State& state)
{
    double held = 0;
    for (auto _ : state) {
        const double before = HeapMiB();
        TDM dm;
        dm.ConnectCatalog(Large.Dir);
        benchmark::DoNotOptimize(dm.OpenCatalog());
        if (state.range(0) == 1)
            TTable::ReadTogether(dm.CatalogTables());
        for (TTable* t : dm.CatalogTables())
            if (t->Active())
                benchmark::DoNotOptimize(t->RecordCount());
        held += HeapMiB() - before;
    }
    state.counters["held_MiB"] = held / double(state.iterations());
}
BENCHMARK(BM_OpenCatalog_Large)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Opening the whole catalog in a fresh process, as the program starts: the time is the whole
// process from its start to its end; opened_ms is the process's own figure from the start of
// main to the catalog opened (no table read yet), open_ms to every table read (as the engine
// reads them before its first sash), child_cpu_ms its processor time (every thread), held_MiB
// the heap the tables keep.
void BM_OpenCatalog_Large_FreshProcess(benchmark::State& state)
{
    double opened = 0, open = 0, held = 0;
    const double cpu = ChildrenCpuMs();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        p.start(QStringLiteral(VX_CATALOG_OPEN_PROCESS), {Large.Dir});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("the catalog did not open");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        for (const QByteArray& part : p.readAllStandardOutput().trimmed().split(' ')) {
            if (part.startsWith("opened_ms="))
                opened += part.mid(10).toDouble();
            else if (part.startsWith("open_ms="))
                open += part.mid(8).toDouble();
            else if (part.startsWith("heap_mib="))
                held += part.mid(9).toDouble();
        }
    }
    const double n = double(state.iterations());
    state.counters["opened_ms"] = opened / n;
    state.counters["open_ms"] = open / n;
    state.counters["child_cpu_ms"] = (ChildrenCpuMs() - cpu) / n;
    state.counters["held_MiB"] = held / n;
}
BENCHMARK(BM_OpenCatalog_Large_FreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Another program changes one price; the first look-up afterwards finds it. Only the look-up
// (with the check for other programs' commits) is timed.
void BM_CatalogExternalPriceEdit_Large(benchmark::State& state)
{
    Large.Install();
    TDM& dm = *Large.Module;
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = GenArticleId(k);
        const auto before = ArticlePrice(code, false);
        QProcess p;
        p.start(QStringLiteral(VX_CATALOG_OPEN_PROCESS), {Large.Dir, QStringLiteral("--edit=") + code});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("the price did not change");
            return;
        }
        state.ResumeTiming();
        dm.DB_Catalog.CheckExternalChanges();
        const auto after = ArticlePrice(code, false);
        benchmark::DoNotOptimize(after);
        if (after == before) {
            state.SkipWithError("the look-up missed the new price");
            return;
        }
        k = (k + 1) % 100;
    }
}
BENCHMARK(BM_CatalogExternalPriceEdit_Large)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening the whole catalog from the server over the loopback, every table read one at a time
// (argument 0) or together (1).
void BM_OpenCatalog_Large_Server(benchmark::State& state)
{
    if (LargeServer.Server.isEmpty()) {
        state.SkipWithError("VALTRIX_BENCH_PG not set");
        return;
    }
    for (auto _ : state) {
        TDM dm;
        dm.ConnectCatalog(Large.Dir, LargeServer.Server);
        benchmark::DoNotOptimize(dm.OpenCatalog());
        if (state.range(0) == 1)
            TTable::ReadTogether(dm.CatalogTables());
        for (TTable* t : dm.CatalogTables())
            if (t->Active())
                benchmark::DoNotOptimize(t->RecordCount());
    }
}
BENCHMARK(BM_OpenCatalog_Large_Server)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PrintSample(const char* title, TCatalogRun& run, TWindow& w)
{
    run.Install();
    try {
        w.Fit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", title, ExceptionText(e).toUtf8().constData());
        return;
    }
    std::fprintf(stderr, "%s: %d items, cost %s\n", title, w.Items(), w.Pos.Cost.toString(2, QLatin1Char('.')).toUtf8().constData());
    for (const auto& m : w.Pos.LeftFlugel->MatList)
        std::fprintf(stderr, "  %-12s %8.3f x %12s = %12s  %s\n", m->Article.toUtf8().constData(), double(m->Quantity),
                     m->Price.toString(4, QLatin1Char('.')).toUtf8().constData(),
                     m->Sum.toString(2, QLatin1Char('.')).toUtf8().constData(),
                     ArticleName(m->Article, true).toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TScriptedInteraction ui;
    TScopedUI scoped(&ui);
    Ui = &ui;
    Temp = new QTemporaryDir;
    const QString ini = Temp->path() + QStringLiteral("/absent/VXFurniture.ini");
    SettingsPath = ini;

    // VX_BENCH_CATALOG names a directory that keeps the large catalog between runs.
    QString largeDir = qEnvironmentVariable("VX_BENCH_CATALOG");
    if (largeDir.isEmpty())
        largeDir = Temp->path() + QStringLiteral("/large");
    QElapsedTimer timer;
    timer.start();
    if (!QFileInfo::exists(largeDir + QStringLiteral("/ZNDB_Catalog.sqlite"))) {
        const TCatalogGenStats stats = GenerateCatalog(largeDir, LargeParams());
        std::fprintf(stderr, "Каталог создан за %lld мс: %s\n", static_cast<long long>(timer.elapsed()),
                     stats.Summary().toUtf8().constData());
    }
    timer.restart();
    Large.Open(largeDir, ini, true);
    std::fprintf(stderr, "Каталог открыт за %lld мс\n", static_cast<long long>(timer.elapsed()));
    LargeSql.Open(largeDir, ini, false);
    // VALTRIX_BENCH_PG: a server database for the large catalog (copied there once).
    if (const QString server = qEnvironmentVariable("VALTRIX_BENCH_PG"); !server.isEmpty()) {
        try {
            TDatabase source(Alias::Catalog), target(Alias::Catalog);
            source.SetParams(TDM::ConnectionParams(largeDir));
            target.SetParams(TDM::ConnectionParams(QString(), server));
            source.Open();
            target.Open();
            if (!target.TableExists(TableFile::Catalog)) {
                timer.restart();
                CopyDatabase(source, target, Alias::Catalog);
                std::fprintf(stderr, "Каталог скопирован на сервер за %lld мс\n", static_cast<long long>(timer.elapsed()));
            }
            target.Close();
            timer.restart();
            LargeServer.Open(largeDir, ini, true, server);
            std::fprintf(stderr, "Каталог открыт с сервера за %lld мс\n", static_cast<long long>(timer.elapsed()));
        } catch (const std::exception& e) {
            LargeServer.Failure = ExceptionText(e);
            std::fprintf(stderr, "Сервер: %s\n", LargeServer.Failure.toUtf8().constData());
        }
    }
    try {
        CreateDemoCatalog(Temp->path() + QStringLiteral("/demo"));
        Demo.Open(Temp->path() + QStringLiteral("/demo"), ini, true);
    } catch (const std::exception& e) {
        Demo.Failure = ExceptionText(e);
        std::fprintf(stderr, "Демо-каталог: %s\n", Demo.Failure.toUtf8().constData());
    }
    for (const auto& m : ui.Shown)
        std::fprintf(stderr, "%s\n", m.Text.toUtf8().constData());
    ui.clear();

    auto sample = GeneratedWindow(LargeParams(), 0);
    PrintSample("Большой каталог, створка 0", Large, *sample);
    if (Demo.Ready) {
        auto demo = DemoWindow();
        PrintSample("Демо-каталог", Demo, *demo);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetDM(nullptr);
    SetSetup(nullptr);
    Large = {};
    LargeSql = {};
    LargeServer = {};
    Demo = {};
    delete Temp;
    return 0;
}
