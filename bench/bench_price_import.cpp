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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <quazip.h>
#include <quazipfile.h>

using namespace vx;

namespace {

constexpr int Prices = 30000;
QString CatalogPath;

QString NewPrice(int a)
{
    return QStringLiteral("%1,%2").arg(100 + a % 997).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QByteArray PriceCsv()
{
    QByteArray csv = "Артикул;Цена\r\n";
    for (int a = 0; a < Prices; ++a)
        csv += QStringLiteral("FA-%1;%2\r\n").arg(a + 1, 6, 10, QLatin1Char('0')).arg(NewPrice(a)).toUtf8();
    return csv;
}

QByteArray PriceXlsx()
{
    QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>Article</t></is></c>"
                       "<c t=\"inlineStr\"><is><t>Price</t></is></c></row>";
    for (int a = 0; a < Prices; ++a)
        sheet += QStringLiteral("<row r=\"%1\"><c t=\"inlineStr\"><is><t>FA-%2</t></is></c><c><v>%3</v></c></row>")
                     .arg(a + 2)
                     .arg(a + 1, 6, 10, QLatin1Char('0'))
                     .arg(NewPrice(a).replace(QLatin1Char(','), QLatin1Char('.')))
                     .toUtf8();
    sheet += "</sheetData></worksheet>";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto& [name, data] : {std::pair<QString, QByteArray>{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\"/></sheets></workbook>"},
                                     std::pair<QString, QByteArray>{"xl/worksheets/sheet1.xml", sheet}}) {
        QuaZipFile f(&zip);
        f.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        f.write(data);
        f.close();
    }
    zip.close();
    return bytes;
}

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
    state.counters["changed"] = changed;
}

void BM_ImportPricesCsv(benchmark::State& state)
{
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
    const TCatalogGenStats stats = GenerateCatalog(dir.path(), TCatalogGenParams::Large());
    std::fprintf(stderr, "Каталог создан за %lld мс: %s\n", static_cast<long long>(timer.elapsed()),
                 stats.Summary().toUtf8().constData());
    CatalogPath = dir.path();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
