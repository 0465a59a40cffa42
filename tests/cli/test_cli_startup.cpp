#include "CliTestSupport.h"

// What a command needs from the machine to start: only drawing commands need a window system
// platform, and a command leaves no temporary directory behind nor needs a writable one.

namespace {

// Sets an environment variable for the commands run while it lives.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray& value) : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~TScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

} // namespace

TEST_F(Cli, CommandsThatDoNotDrawNeedNoPlatformPluginNorTemporaryDirectory)
{
    const QString order = Order(QStringLiteral("1001"));
    const QList<QStringList> commands{{"version"},
                                      {"order", "show", order},
                                      {"order", "show", order, "--json"},
                                      {"registry", "list"}};
    QList<TRun> expected;
    for (const QStringList& args : commands)
        expected << RunCli(args);

    // A platform that does not exist would stop a GUI application before the command ran; a
    // temporary directory under a plain file cannot be created.
    const QString file = Path(QStringLiteral("plain-file"));
    WriteText(file, "x");
    TScopedEnv platform("QT_QPA_PLATFORM", "no-such-platform");
    TScopedEnv temp("TMPDIR", (file + QStringLiteral("/tmp")).toUtf8());
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const TRun r = RunCli(commands[i]);
        EXPECT_EQ(r.Code, 0) << Show(r);
        EXPECT_EQ(r.Out, expected[i].Out) << commands[i].join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.Err, expected[i].Err) << Show(r);
    }
}
