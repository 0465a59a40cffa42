// The supplier's price-list import on the large generated catalog: 30 000 prices read from CSV
// or .xlsx, matched to the articles, applied in one transaction (and undone between runs).
#include "CatalogGenerator.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/engine/PriceImport.h"
#include "core/foundation/SheetReader.h"
#include "core/foundation/UserInteraction.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <xlsxwriter.h>

using namespace vx;

namespace {

constexpr int Prices = 30000;
QString CatalogPath;

// Builds a comma-decimal price from the row index. For a = 1234 the whole part is 100 + 1234 % 997
// = 337 and the cents are 1234 % 100 = 34, giving "337,34". The cents are padded to two digits, so
// a = 5 gives "105,05".
QString NewPrice(int a)
{
    return QStringLiteral("%1,%2").arg(100 + a % 997).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QByteArray PriceCsv()
{
    QByteArray csv = "Артикул;Цена\r\n";
    // Row a names article FA- with a + 1 padded to six digits, so the rows run from FA-000001 to
    // FA-030000. Fields are separated by semicolons, and lines end in CRLF.
    for (int a = 0; a < Prices; ++a)
        csv += QStringLiteral("FA-%1;%2\r\n").arg(a + 1, 6, 10, QLatin1Char('0')).arg(NewPrice(a)).toUtf8();
    return csv;
}

QByteArray PriceXlsx()
{
    // A workbook as a spreadsheet program writes it: shared strings, deflated parts.
    QTemporaryDir dir;
    // libxlsxwriter writes to a path, so the workbook goes through a file in a temporary
    // directory. That directory is removed when the function returns, after the bytes have been
    // read back.
    const QByteArray path = (dir.path() + QStringLiteral("/prices.xlsx")).toLocal8Bit();
    lxw_workbook* book = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "Article", nullptr);
    worksheet_write_string(sheet, 0, 1, "Price", nullptr);
    for (int a = 0; a < Prices; ++a) {
        const QByteArray article = QStringLiteral("FA-%1").arg(a + 1, 6, 10, QLatin1Char('0')).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(a + 1), 0, article.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(a + 1), 1, NewPrice(a).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                               nullptr);
    }
    // A failed close or read yields an empty array.
    if (workbook_close(book) != LXW_NO_ERROR)
        return QByteArray();
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the database once, outside the timed loop. Each iteration times reading the bytes,
// planning and applying the import. The undo that puts the earlier prices back runs with timing
// paused, so every iteration starts from the same catalog.
void Import(benchmark::State& state, const QByteArray& bytes, bool xlsx)
{
    TDatabase db(Alias::Catalog);
    db.SetDirectory(CatalogPath);
    db.Open();
    db.RegisterTables(CatalogTableDefs());
    int changed = 0;
    for (auto _ : state) {
        const QList<TSheetRow> rows = xlsx ? ReadXlsx(bytes) : ReadCsv(bytes);
        changed = ApplyPriceImport(db, PlanPriceImport(db, rows));
        state.PauseTiming();
        UndoPriceImport(db);
        state.ResumeTiming();
    }
    // Reports the count from the last iteration only.
    state.counters["changed"] = changed;
}

void BM_ImportPricesCsv(benchmark::State& state)
{
    // The static input is built once per process, on the first run, before the timed loop starts.
    static const QByteArray csv = PriceCsv();
    Import(state, csv, false);
}
BENCHMARK(BM_ImportPricesCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportPricesXlsx(benchmark::State& state)
{
    static const QByteArray xlsx = PriceXlsx();
    Import(state, xlsx, true);
}
BENCHMARK(BM_ImportPricesXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

// The preview alone: reading and matching, no writing.
void BM_PlanPricesCsv(benchmark::State& state)
{
    static const QByteArray csv = PriceCsv();
    TDatabase db(Alias::Catalog);
    db.SetDirectory(CatalogPath);
    db.Open();
    db.RegisterTables(CatalogTableDefs());
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanPriceImport(db, ReadCsv(csv)).Changes.size());
}
BENCHMARK(BM_PlanPricesCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TScriptedInteraction ui;
    TScopedUI scoped(&ui);
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    // Generates the catalog once, before any benchmark. CatalogPath is set only afterwards, and
    // every benchmark opens its database from it. The directory lives until main returns.
    const TCatalogGenStats stats = GenerateCatalog(dir.path(), TCatalogGenParams::Large());
    std::fprintf(stderr, "Каталог создан за %lld мс: %s\n", static_cast<long long>(timer.elapsed()),
                 stats.Summary().toUtf8().constData());
    CatalogPath = dir.path();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
