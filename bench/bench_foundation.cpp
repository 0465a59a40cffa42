/*
 * Benchmarks three things: a mixed record stream written and read back, the size and corner angles
 * of one built sash for several figures, and a length formula evaluated on that sash. The read
 * benchmark fills its stream once and rewinds it each pass. The geometry and formula benchmarks
 * build the construction before their loops and time only queries on its left sash.
 */
#include "core/engine/vxfConstruction.h"
#include "core/foundation/SpecStream.h"
#include <benchmark/benchmark.h>

using namespace vx;

namespace {

// A mixed stream shaped like an order file: texts, integers, doubles, money, flags.
void WriteMixed(TSpecStream& s, int records)
{
    const QString article = QStringLiteral("Ручка оконная 35 мм, белая");
    // Static and only ever grown, so the codes are built once and reused by every later call, even
    // in the timed write loop.
    static QStringList codes;
    while (codes.size() < records)
        codes << QStringLiteral("A%1").arg(codes.size());
    for (int i = 0; i < records; ++i) {
        s.WriteValue(article);
        s.WriteValue(int32_t(i));
        s.WriteValue(double(i) * 0.25);
        s.WriteValue(TMoney::FromRaw(i * 1234));
        s.WriteValue((i & 1) != 0);
        s.WriteByteValue(uint8_t(i));
        s.WriteValue(codes[i]);
    }
}

void BM_StreamWrite(benchmark::State& state)
{
    const int records = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        TSpecStream s;
        WriteMixed(s, records);
        // Every pass writes the same records, so the last stream's size is the per-pass byte
        // count.
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Data().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StreamWrite)->Arg(100000);

void BM_StreamRead(benchmark::State& state)
{
    const int records = int(state.range(0));
    TSpecStream s;
    WriteMixed(s, records);
    for (auto _ : state) {
        // Rewinding lets each pass read the same data written once before the loop.
        s.Seek(0);
        for (int i = 0; i < records; ++i) {
            // The reads must follow WriteMixed's order exactly: string, int, double, money, bool,
            // byte, string.
            benchmark::DoNotOptimize(s.ReadString());
            benchmark::DoNotOptimize(s.ReadInt());
            benchmark::DoNotOptimize(s.ReadDouble());
            benchmark::DoNotOptimize(s.ReadMoney());
            benchmark::DoNotOptimize(s.ReadBool());
            benchmark::DoNotOptimize(s.ReadByte());
            benchmark::DoNotOptimize(s.ReadString());
        }
    }
    state.SetBytesProcessed(state.iterations() * s.Size());
}
BENCHMARK(BM_StreamRead)->Arg(100000);

// Size plus every corner angle of one sash, per figure (7 is the arch).
void BM_SashGeometry(benchmark::State& state)
{
    TvxfConstruction pos;
    TShapeRecord shape;
    shape.Figure = uint8_t(state.range(0));
    shape.Width = 1000;
    shape.Height = 1500;
    // Figure 7 gets HX 300 and both radii 600; figures 0 and 5 get HX 600 and no radii.
    shape.HX = shape.Figure == 7 ? 300 : 600;
    shape.Radius1 = shape.Radius2 = shape.Figure == 7 ? 600 : 0;
    pos.BuildGeometry(shape, 0);
    // The reference points into pos, so pos must outlive the loop.
    const TvxfFlugel& f = *pos.LeftFlugel;
    for (auto _ : state) {
        int32_t w, h;
        f.Size(w, h);
        double sum = w + h;
        for (int i = 0; i < f.SideCount(); ++i)
            sum += f.CornerAngle(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SashGeometry)->Arg(0)->Arg(5)->Arg(7);

void BM_LengthFormula(benchmark::State& state)
{
    TvxfConstruction pos;
    TShapeRecord shape;
    shape.Width = 1000;
    shape.Height = 1500;
    pos.BuildGeometry(shape, 0);
    const QString formula = QStringLiteral("FFН - 2*FL(1) + 12.5");
    for (auto _ : state)
        benchmark::DoNotOptimize(pos.LeftFlugel->EvaluateFormula(formula));
}
BENCHMARK(BM_LengthFormula);

} // namespace

BENCHMARK_MAIN();
