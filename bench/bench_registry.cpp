// The order registry with 100,000 orders: opening the grid's model and reading its first
// screen, finding by number and by customer, switching the sort, registering 1,000 files. Each
// runs on the SQLite file and, when VALTRIX_BENCH_PG names a server database, on the server
// right after it ("/Server"), on the same generated rows.
#include "../tests/model/OrderTestFiles.h"
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderListLogic.h"
#include "desktop/registry/OrderListModel.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vx;

namespace {

// Rows is the number of generated registry rows. ScreenRows is the number of rows read as one
// screen. Files is the number of order files written for registration.
constexpr int Rows = 100000;
constexpr int ScreenRows = 40;
constexpr int Files = 1000;

// The two lists hold 14 and 7 entries, matching the moduli % 14 and % 7 used when the rows are
// generated.
const char* const Surnames[] = {"Иванов", "Петров", "Сидорова", "Кузнецов", "Смирнова", "Попов", "Васильев",
                                "Соколова", "Михайлов", "Новикова", "Фёдоров", "Морозова", "Волков", "Алексеева"};
const char* const Objects[] = {"Квартира", "Коттедж", "Дача", "Офис", "Склад", "Магазин", "Школа"};

// One registry per back end. It holds a temporary directory with Registry and Orders
// subdirectories, the module connected to them, the generated rows, and the order files waiting to
// be registered.
struct TRegistry {
    QTemporaryDir Dir;
    TDM Module;
    QStringList OrderFiles;
    QString Orders;
    int Batch = 0;

    explicit TRegistry(const QString& server)
    {
        // Makes the module current before anything else; the destructor clears it again.
        SetDM(&Module);
        const QString registry = Dir.filePath(QStringLiteral("Registry"));
        Orders = Dir.filePath(QStringLiteral("Orders"));
        const QString& orders = Orders;
        QDir().mkpath(registry);
        QDir().mkpath(orders);
        RunPaths().OrdersDir = orders;
        Module.ConnectRegistry(registry, server);
        // A server database keeps the table of an earlier run.
        if (Module.DB_Registry.TableExists(TableFile::OrderLst))
            Module.DB_Registry.DropTable(TableFile::OrderLst);
        EnsureSchema(Module.DB_Registry, Alias::Registry);
        // All rows go in within one transaction. The inner block ends the inserter's life before
        // Commit runs.
        Module.DB_Registry.StartTransaction();
        {
            TBulkInsert insert(Module.DB_Registry, TableFile::OrderLst);
            const QDate start(2010, 1, 1);
            for (int i = 0; i < Rows; ++i) {
                QHash<QString, QVariant> row;
                // Every field follows from i alone, so the file and server registries get the same
                // rows. Tracing i = 1: No is "000002" and RegDate is 2010-01-01 plus 7919 % 5000 =
                // 2919 days. Customer is Surnames[31 % 14 = 3] with 7, giving "Кузнецов 7", and
                // Object is Objects[17 % 7 = 3] with 1, giving "Офис 1".
                row.insert(QStringLiteral("No"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
                row.insert(QStringLiteral("RegDate"), start.addDays((i * 7919) % 5000));
                row.insert(QStringLiteral("Customer"), QStringLiteral("%1 %2").arg(QString::fromUtf8(Surnames[(i * 31) % 14])).arg((i * 7) % 9973));
                row.insert(QStringLiteral("Object"), QStringLiteral("%1 %2").arg(QString::fromUtf8(Objects[(i * 17) % 7])).arg(i % 1009));
                row.insert(QStringLiteral("Address"), QStringLiteral("ул. Садовая, %1").arg(i % 300));
                row.insert(QStringLiteral("Phone"), QStringLiteral("+7 900 %1").arg(i, 7, 10, QLatin1Char('0')));
                row.insert(QStringLiteral("Cost"), 1000.0 + (i % 50000) * 1.2345);
                row.insert(QStringLiteral("Currency"), 1);
                row.insert(QStringLiteral("OrderFile"), QStringLiteral("%%1.VFO370").arg(i + 1));
                insert.Insert(row);
            }
        }
        Module.DB_Registry.Commit();
        // The files to register: numbers the registry does not hold.
        auto order = vxtest::SampleOrder(1, 2);
        for (int i = 0; i < Files; ++i) {
            order->OrderNo = QStringLiteral("R-%1").arg(i);
            const QString file = QStringLiteral("%1/R-%2.vfo370").arg(orders).arg(i);
            order->SaveToFile(file);
            OrderFiles.append(file);
        }
        // Opens the order list only after the rows and the files exist.
        Module.T_OrderList.Open();
    }
    ~TRegistry() { SetDM(nullptr); }
};

const QString& BenchServer()
{
    // Read once. An empty value means no server, and Registry then skips the server variants.
    static const QString server = qEnvironmentVariable("VALTRIX_BENCH_PG");
    return server;
}

// Made at their first use, closed before the application ends.
std::unique_ptr<TRegistry> file;
// Each registry is built on the first benchmark of its back end and shared by the later ones. main
// resets both after the run.
std::unique_ptr<TRegistry> onServer;

// The registry of the back end, made the current one; nullptr (the benchmark skipped) for the
// server without VALTRIX_BENCH_PG.
TRegistry* Registry(bool server, benchmark::State& state)
{
    if (server && BenchServer().isEmpty()) {
        state.SkipWithError("VALTRIX_BENCH_PG not set");
        return nullptr;
    }
    // An earlier benchmark may have made the other back end's module current. So every call sets
    // the module and OrdersDir again, even when the registry already exists.
    auto& r = server ? onServer : file;
    if (!r)
        r = std::make_unique<TRegistry>(server ? BenchServer() : QString());
    SetDM(&r->Module);
    RunPaths().OrdersDir = r->Orders;
    return r.get();
}

void ReadScreen(TOrderListModel& model, benchmark::State& state)
{
    // Fewer than ScreenRows rows marks the benchmark as failed.
    if (model.rowCount() < ScreenRows)
        state.SkipWithError("rows missing");
    // Reads the display text of every column in the first rows, as one screen of the grid would.
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < TOrderListModel::ColumnCount; ++c)
            benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::DisplayRole));
}

void BM_OpenFirstScreen(benchmark::State& state, bool server)
{
    TRegistry* registry = Registry(server, state);
    if (!registry)
        return;
    TTable& t = registry->Module.T_OrderList;
    // Closing and reopening inside the loop makes each iteration time the table's open as well as
    // the new model's first screen.
    for (auto _ : state) {
        t.Close();
        t.Open();
        TOrderListModel model(t);
        ReadScreen(model, state);
    }
}

void BM_FindByNumber(benchmark::State& state, bool server)
{
    TRegistry* registry = Registry(server, state);
    if (!registry)
        return;
    TTable& t = registry->Module.T_OrderList;
    // Sorts by number once, outside the timed loop.
    SortOrderList(t, TOrderListSort::No);
    int i = 0;
    for (auto _ : state) {
        // The numbers sought stride through the whole registry. Iteration 0 seeks "000001",
        // iteration 1 seeks 1 + 7919 = "007920", and iteration 13 seeks 1 + 102947 % 100000 =
        // "002948".
        const QString no = QStringLiteral("%1").arg(1 + (i++ * 7919) % Rows, 6, 10, QLatin1Char('0'));
        if (!FindOrder(t, QStringLiteral("No"), no))
            state.SkipWithError("not found");
    }
}

// A customer's prefix in the customer order (the grid's usual search) and in the number order.
void BM_FindByCustomer(benchmark::State& state, bool server)
{
    TRegistry* registry = Registry(server, state);
    if (!registry)
        return;
    TTable& t = registry->Module.T_OrderList;
    // Argument 1 searches in customer order and 0 in number order; they are registered in that
    // sequence.
    SortOrderList(t, state.range(0) ? TOrderListSort::Customer : TOrderListSort::No);
    t.First();
    int i = 0;
    for (auto _ : state) {
        // For i = 2 the prefix is "алексеева 263" (1 + 262). Only the search time counts; the
        // result is discarded.
        const QString prefix = QStringLiteral("%1 %2").arg(QStringLiteral("алексеева")).arg(1 + (i++ * 131) % 9000);
        benchmark::DoNotOptimize(FindOrder(t, QStringLiteral("Customer"), prefix));
    }
    // Restores number order for the later benchmarks on this shared table.
    SortOrderList(t, TOrderListSort::No);
}

void BM_SortSwitch(benchmark::State& state, bool server)
{
    TRegistry* registry = Registry(server, state);
    if (!registry)
        return;
    TTable& t = registry->Module.T_OrderList;
    // DenseRange supplies 0 to 3, each cast to a sort kind. Each iteration times two switches:
    // first to number order, then to the measured sort. Each switch is followed by a reload and a
    // screen read.
    const auto sort = TOrderListSort(state.range(0));
    TOrderListModel model(t);
    for (auto _ : state) {
        SortOrderList(t, TOrderListSort::No);
        model.Reload();
        ReadScreen(model, state);
        state.PauseTiming();
        // Another object's change makes the table read its rows again at the switch.
        t.Refresh();
        state.ResumeTiming();
        SortOrderList(t, sort);
        model.Reload();
        ReadScreen(model, state);
    }
}

void BM_Register1000Files(benchmark::State& state, bool server)
{
    TRegistry* registry = Registry(server, state);
    if (!registry)
        return;
    TRegistry& r = *registry;
    TTable& t = r.Module.T_OrderList;
    SortOrderList(t, TOrderListSort::No);
    for (auto _ : state) {
        const TRegisterResult result = RegisterOrderFiles(t, r.OrderFiles);
        // Every file must be accepted; any other count marks failure.
        if (result.Registered != Files)
            state.SkipWithError("files refused");
        state.PauseTiming();
        // With timing paused, deletes the R- rows and refreshes the table. The next iteration then
        // registers the same files as new ones.
        r.Module.DB_Registry.ExecSQL(QStringLiteral("DELETE FROM \"OrderLst\" WHERE \"No\" LIKE 'R-%'"));
        t.Refresh();
        state.ResumeTiming();
    }
}

} // namespace

// Each benchmark runs on the file first and then on the server. Both runs use the same generated
// rows.
BENCHMARK_CAPTURE(BM_OpenFirstScreen, Sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFirstScreen, Server, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindByNumber, Sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindByNumber, Server, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindByCustomer, Sqlite, false)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindByCustomer, Server, true)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortSwitch, Sqlite, false)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortSwitch, Server, true)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register1000Files, Sqlite, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Register1000Files, Server, true)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the registries while the application object still exists, the server one first.
    onServer.reset();
    file.reset();
    return 0;
}
