// Opens a catalog as the program does at start and reports what it cost, for the benchmarks
// that time a fresh process: the time from the start of main to the catalog opened (its tables
// are read at their first use) and to every catalog table read as the engine reads them before
// its first sash (together, on as many threads as the processor runs), and the memory the
// tables took.
// Prints one line: "opened_ms=<ms> open_ms=<ms> opened_cpu_ms=<ms> cpu_ms=<ms> heap_mib=<MiB>
// rss_mib=<MiB>", the cpu figures the process's processor time to the same two moments.
// With --edit=<ID> it instead changes that article's price as another program would, and exits.
#include "core/db/DM.h"
#include "core/db/Table.h"
#include "core/db/TableEngine.h"
#include "core/foundation/UserInteraction.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <malloc.h>

using namespace vx;

namespace {

double HeapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double RssMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: catalog_open_process <catalog directory> [--edit=<article ID>]\n");
        return 2;
    }
    TScriptedInteraction ui;
    TScopedUI scoped(&ui);
    TDM dm;
    dm.ConnectCatalog(args[1]);
    if (args.size() > 2 && args[2].startsWith(QLatin1String("--edit="))) {
        dm.DB_Catalog.ExecSQL(QStringLiteral("UPDATE Catalog SET Price = Price + 1 WHERE ID = ?"), {args[2].mid(7)});
        return 0;
    }
    const double heap = HeapMiB(), rss = RssMiB();
    const bool opened = dm.OpenCatalog();
    const double openedMs = double(timer.nsecsElapsed()) / 1e6, openedCpu = CpuMs();
    // Every table read, as the engine reads them before its first sash.
    TTable::ReadTogether(dm.CatalogTables());
    for (TTable* t : dm.CatalogTables())
        if (t->Active())
            t->RecordCount();
    std::printf("opened_ms=%.1f open_ms=%.1f opened_cpu_ms=%.1f cpu_ms=%.1f heap_mib=%.1f rss_mib=%.1f\n", openedMs,
                double(timer.nsecsElapsed()) / 1e6, openedCpu, CpuMs(), HeapMiB() - heap, RssMiB() - rss);
    return opened ? 0 : 1;
}
