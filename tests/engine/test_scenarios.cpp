#include "core/foundation/FileWriter.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

// Golden scenarios: each folder of tests/engine/scenarios holds an order as `valtrix-cli order
// build` reads it (order.json) and the whole specification `valtrix-cli order show` prints for it
// on the demo catalog (expected.txt). With VALTRIX_UPDATE_SCENARIOS=1 the printed specifications
// are written as the expected files instead of being compared (see the README there).

namespace {

const QString ScenarioRoot = QStringLiteral(VALTRIX_SOURCE_DIR "/tests/engine/scenarios");

struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// valtrix-cli with the per-user store in a file of the test, so the user's own stays untouched.
TRun RunCli(const QString& registry, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VALTRIX_REGISTRY"), registry);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VALTRIX_CLI), args);
    p.waitForFinished(120000);
    TRun r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

std::string Shown(const TRun& r)
{
    return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3").arg(r.Code).arg(r.Out, r.Err).toStdString();
}

// The first line where the texts part, after the line both share, for a readable failure.
std::string FirstDifference(QString expected, QString actual)
{
    if (expected.endsWith(QLatin1Char('\n')) && actual.endsWith(QLatin1Char('\n'))) {
        expected.chop(1);
        actual.chop(1);
    }
    const QStringList e = expected.split(QLatin1Char('\n')), a = actual.split(QLatin1Char('\n'));
    const auto line = [](const QStringList& l, qsizetype n) { return n < l.size() ? l[n] : QStringLiteral("<end of text>"); };
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        if (i < e.size() && i < a.size() && e[i] == a[i])
            continue;
        QString out = QStringLiteral("first difference in line %1\n").arg(i + 1);
        if (i > 0)
            out += QStringLiteral("  both:     %1\n").arg(e[i - 1]);
        out += QStringLiteral("  expected: %1\n  actual:   %2").arg(line(e, i), line(a, i));
        return out.toStdString();
    }
    return "the texts differ only in the line end of their last line";
}

// Builds and shows one scenario, then compares the whole text or, when updating, writes it.
void RunScenario(const QString& registry, const QString& work, const QString& name, bool update, QStringList& written)
{
    const QString dir = ScenarioRoot + QLatin1Char('/') + name;
    const QString order = work + QLatin1Char('/') + name + QStringLiteral(".vfo370");
    const TRun build = RunCli(registry, {QStringLiteral("order"), QStringLiteral("build"), dir + QStringLiteral("/order.json"),
                                         QStringLiteral("-o"), order});
    ASSERT_EQ(build.Code, 0) << Shown(build);
    const TRun show = RunCli(registry, {QStringLiteral("order"), QStringLiteral("show"), order});
    ASSERT_EQ(show.Code, 0) << Shown(show);
    EXPECT_TRUE(show.Err.isEmpty()) << Shown(show);

    const QString expectedFile = dir + QStringLiteral("/expected.txt");
    QFile f(expectedFile);
    const bool exists = f.open(QIODevice::ReadOnly);
    const QString expected = exists ? QString::fromUtf8(f.readAll()) : QString();
    if (update) {
        if (!exists || expected != show.Out) {
            vx::WriteFileDurably(expectedFile, show.Out.toUtf8());
            written << name;
        }
        return;
    }
    ASSERT_TRUE(exists) << "no expected.txt: write it with VALTRIX_UPDATE_SCENARIOS=1";
    EXPECT_TRUE(expected == show.Out) << FirstDifference(expected, show.Out);
}

} // namespace

TEST(EngineScenarios, EveryOrderPrintsItsExpectedSpecificationOnTheDemoCatalog)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString registry = work.path() + QStringLiteral("/registry.ini");
    const TRun demo = RunCli(registry, {QStringLiteral("demo"), work.path() + QStringLiteral("/demo")});
    ASSERT_EQ(demo.Code, 0) << Shown(demo);

    const bool update = qEnvironmentVariableIntValue("VALTRIX_UPDATE_SCENARIOS") == 1;
    const QStringList cases = QDir(ScenarioRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(cases.isEmpty()) << ScenarioRoot.toStdString();
    QStringList written;
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        RunScenario(registry, work.path(), name, update, written);
    }
    if (update)
        std::cout << "expected.txt written: "
                  << (written.isEmpty() ? QStringLiteral("none") : written.join(QStringLiteral(", "))).toStdString() << std::endl;
}
