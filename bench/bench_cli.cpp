// Round trips of the command-line tool, whole process: start, the command, exit. Each run
// starts valtrix-cli on a demo installation in a temporary home directory, so the user's own
// configurations are neither read nor touched. Wall time per run; the counter cpu_ms is the
// child's user and system time. VALTRIX_BENCH_CLI names another valtrix-cli to time (an
// earlier build, for a before-and-after comparison).
#include "../tests/model/OrderTestFiles.h"
#include "core/model/vxfOrder.h"
#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

struct TInstallation {
    QTemporaryDir Home;
    QString Demo = Home.filePath(QStringLiteral("demo"));
    QList<QByteArray> Environment;
    bool Ready = false;

    TInstallation();
    QString OrderFile(int positions);
};

// Runs valtrix-cli with args, its output discarded; the exit code, or -1 when it could not
// run. cpuSeconds receives the child's user and system time.
int RunCli(const TInstallation& inst, const QStringList& args, double* cpuSeconds = nullptr)
{
    static const QByteArray program =
        qEnvironmentVariableIsEmpty("VALTRIX_BENCH_CLI") ? QByteArrayLiteral(VALTRIX_CLI) : qgetenv("VALTRIX_BENCH_CLI");
    QList<QByteArray> argBytes{program};
    for (const QString& a : args)
        argBytes << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envBytes = inst.Environment;
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return -1;
    if (cpuSeconds)
        *cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WEXITSTATUS(status);
}

TInstallation::TInstallation()
{
    const QByteArray home = Home.path().toUtf8();
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_CONFIG_HOME=") && !entry.startsWith("QT_QPA_PLATFORM=") &&
            !entry.startsWith("VALTRIX_REGISTRY="))
            Environment << entry;
    }
    Environment << "HOME=" + home << "XDG_CONFIG_HOME=" + home + "/.config" << "VALTRIX_REGISTRY=" + home + "/registry.ini";
    Ready = RunCli(*this, {QStringLiteral("demo"), Demo}) == 0;
}

// An order of two-sash positions with twenty items per complect, as the order benchmark's.
QString TInstallation::OrderFile(int positions)
{
    const QString path = Home.filePath(QStringLiteral("generated-%1.vfo370").arg(positions));
    if (!QFileInfo::exists(path))
        vxtest::SampleOrder(positions, 20)->SaveToFile(path);
    return path;
}

TInstallation& Installation()
{
    static TInstallation inst;
    return inst;
}

void RunCommand(benchmark::State& state, const QStringList& args)
{
    TInstallation& inst = Installation();
    if (!inst.Ready) {
        state.SkipWithError("the demo installation failed");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        double one = 0;
        if (RunCli(inst, args, &one) != 0) {
            state.SkipWithError("valtrix-cli failed");
            break;
        }
        cpu += one;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_CliVersion(benchmark::State& state)
{
    RunCommand(state, {QStringLiteral("version")});
}

void BM_CliShowDemoOrder(benchmark::State& state)
{
    RunCommand(state, {QStringLiteral("order"), QStringLiteral("show"),
                       Installation().Demo + QStringLiteral("/Server/Orders/1001.vfo370")});
}

// A generated order of state.range(0) positions; the difference between the sizes is the cost
// of the positions in a fresh process.
void BM_CliShowOrder(benchmark::State& state)
{
    const QString file = Installation().OrderFile(int(state.range(0)));
    RunCommand(state, {QStringLiteral("order"), QStringLiteral("show"), file});
}

} // namespace

BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly();
BENCHMARK(BM_CliShowDemoOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly();
BENCHMARK(BM_CliShowOrder)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly();

BENCHMARK_MAIN();
