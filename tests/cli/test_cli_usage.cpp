#include "CliTestSupport.h"
#include <QStandardPaths>

// The command line's conventions: where the common options may stand, what a usage error says,
// the help of one command, registering a built order, and the bash completion.

namespace {

QString Registered(const QString& dir, const QString& no)
{
    QString file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli-usage"));
        db.setDatabaseName(dir + QStringLiteral("/Server/Registry/ZNDB_Registry.sqlite"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT OrderFile FROM OrderLst WHERE No = ?"));
            q.addBindValue(no);
            if (q.exec() && q.next())
                file = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cli-usage"));
    return file;
}

} // namespace

TEST_F(Cli, CommonOptionsStandBeforeOrAfterTheCommand)
{
    const QString order = Order(QStringLiteral("1001"));
    const QString demo = QStringLiteral("Демо");
    const QString absent = QStringLiteral("Нет такой");
    struct TCase {
        QStringList Args;
        int Code;
    };
    const TCase cases[] = {
        {{"--config", demo, "order", "show", order}, 0},
        {{"order", "show", order, "--config", demo}, 0},
        {{"order", "--config", demo, "show", order}, 0},
        {{"--config=" + demo, "--debug", "order", "show", order}, 0},
        {{"--catalog", Dir + "/Catalog", "--server", Dir + "/Server", "order", "show", order}, 0},
        // The option is applied wherever it stands: an unknown configuration fails either way.
        {{"--config", absent, "order", "show", order}, 1},
        {{"order", "show", order, "--config", absent}, 1},
    };
    for (const TCase& c : cases) {
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString() << "\n" << Show(r);
        if (c.Code == 0)
            EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Заказ № 1001"))) << Show(r);
        else
            EXPECT_TRUE(r.Err.contains(absent)) << Show(r);
    }
}

TEST_F(Cli, AUsageErrorSaysWhatWasWrongThenTheCommandsUsage)
{
    const QString order = Order(QStringLiteral("1001"));
    struct TCase {
        QStringList Args;
        const char* First;   // the first line of standard error
        const char* Usage;   // a line of the usage that follows, "" for the list of commands
    };
    const TCase cases[] = {
        {{"order", "show", order, "--x"}, "valtrix-cli: неизвестный параметр --x", "valtrix-cli order show FILE"},
        {{"--x", "order", "show", order}, "valtrix-cli: неизвестный параметр --x", ""},
        {{"order", "show", "--x"}, "valtrix-cli: неизвестный параметр --x", "valtrix-cli order show FILE"},
        {{"order", "show"}, "valtrix-cli: не указан файл заказа", "valtrix-cli order show FILE"},
        {{"order", "show", order, "--config"}, "valtrix-cli: не задано значение параметра --config", "valtrix-cli order show FILE"},
        {{"--config"}, "valtrix-cli: не задано значение параметра --config", ""},
        {{"--config", "Демо"}, "valtrix-cli: не указана команда", ""},
        {{"order", "frobnicate"}, "valtrix-cli: неизвестная команда order frobnicate", "valtrix-cli order show FILE"},
        {{"foo"}, "valtrix-cli: неизвестная команда foo", ""},
        {{"selection", "build", Path("s.vfs370"), "--no", "1"}, "valtrix-cli: не указан ни один файл заказа",
         "valtrix-cli selection build OUT.vfs370"},
        {{"order", "build", Path("in.json")}, "valtrix-cli: не указан файл заказа: -o OUT.vfo370", "valtrix-cli order build"},
        {{"shape", "--width", "1000"}, "valtrix-cli: не заданы --width и --height", "valtrix-cli shape --figure N"},
        {{"--yes", "demo", Path("d")}, "valtrix-cli: неизвестный параметр --yes", "valtrix-cli demo DIR"},
    };
    for (const TCase& c : cases) {
        const TRun r = RunCli(c.Args);
        const std::string what = c.Args.join(' ').toStdString() + "\n" + Show(r);
        EXPECT_EQ(r.Code, 2) << what;
        EXPECT_TRUE(r.Out.isEmpty()) << what;
        EXPECT_EQ(r.Err.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.First)) << what;
        // The next prompt starts on a line of its own.
        EXPECT_TRUE(r.Err.endsWith(QLatin1Char('\n'))) << what;
        const QString usage = QString::fromUtf8(c.Usage);
        if (usage.isEmpty()) {
            EXPECT_TRUE(r.Err.contains(QStringLiteral("Команды: ")) || r.Err.contains(QStringLiteral("Использование: valtrix-cli")))
                << what;
            continue;
        }
        EXPECT_TRUE(r.Err.contains(usage)) << what;
        // That command's usage only.
        const QString other = usage.contains(QStringLiteral(" order ")) ? QStringLiteral("selection build")
                                                                          : QStringLiteral("order show");
        EXPECT_FALSE(r.Err.contains(other)) << what;
    }
    EXPECT_FALSE(QFileInfo::exists(Path("s.vfs370")));
    EXPECT_FALSE(QFileInfo::exists(Path("d")));
}

TEST_F(Cli, HelpShowsOneCommandWithAnExample)
{
    for (const QStringList& args : {QStringList{"help", "order"}, QStringList{"order", "--help"},
                                    QStringList{"order", "show", "-h"}, QStringList{"--config", "Демо", "order", "--help"}}) {
        const TRun r = RunCli(args);
        const std::string what = args.join(' ').toStdString() + "\n" + Show(r);
        EXPECT_EQ(r.Code, 0) << what;
        EXPECT_TRUE(r.Err.isEmpty()) << what;
        EXPECT_TRUE(r.Out.contains(QStringLiteral("valtrix-cli order show FILE"))) << what;
        EXPECT_TRUE(r.Out.contains(QStringLiteral("Пример:\n  valtrix-cli "))) << what;
        EXPECT_FALSE(r.Out.contains(QStringLiteral("selection"))) << what;
        EXPECT_TRUE(r.Out.endsWith(QLatin1Char('\n'))) << what;
    }
    // The whole usage lists every command, and each has an example.
    const TRun all = RunCli({QStringLiteral("help")});
    ASSERT_EQ(all.Code, 0) << Show(all);
    for (const char* command : {"catalog", "demo", "eval", "export", "order", "print", "selection", "shape"}) {
        const QString name = QString::fromLatin1(command);
        EXPECT_TRUE(all.Out.contains(QStringLiteral("\n  ") + name + QLatin1Char(' '))) << name.toStdString();
        const TRun r = RunCli({QStringLiteral("help"), name});
        EXPECT_EQ(r.Code, 0) << Show(r);
        EXPECT_TRUE(r.Out.contains(QStringLiteral("Пример:\n  valtrix-cli "))) << Show(r);
    }
    const TRun unknown = RunCli({QStringLiteral("help"), QStringLiteral("foo")});
    EXPECT_EQ(unknown.Code, 2) << Show(unknown);
    EXPECT_TRUE(unknown.Err.startsWith(QStringLiteral("valtrix-cli: неизвестная команда foo\n"))) << Show(unknown);
}

TEST_F(Cli, OrderBuildRegistersTheOrderOnRequest)
{
    QByteArray json = Bytes(QStringLiteral(VALTRIX_SOURCE_DIR "/data/demo-orders/1002.json"));
    ASSERT_FALSE(json.isEmpty());
    json.replace("\"OrderNo\": \"1002\"", "\"OrderNo\": \"2002\"");
    const QString input = Path(QStringLiteral("2002.json"));
    WriteText(input, json);

    const QString plain = Orders + QStringLiteral("/plain.vfo370");
    TRun r = RunCli({QStringLiteral("order"), QStringLiteral("build"), input, QStringLiteral("-o"), plain});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_TRUE(Registered(Dir, QStringLiteral("2002")).isEmpty());

    const QString registered = Orders + QStringLiteral("/2002.vfo370");
    r = RunCli({QStringLiteral("--config"), QStringLiteral("Демо"), QStringLiteral("order"), QStringLiteral("build"), input,
                QStringLiteral("-o"), registered, QStringLiteral("--register")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_EQ(Registered(Dir, QStringLiteral("2002")), QStringLiteral("%2002.VFO370"));

    // A second build of the same number updates its row.
    r = RunCli({QStringLiteral("order"), QStringLiteral("build"), input, QStringLiteral("-o"), plain, QStringLiteral("--register")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_EQ(Registered(Dir, QStringLiteral("2002")), QStringLiteral("%PLAIN.VFO370"));
}

TEST_F(Cli, BashCompletionOffersCommandsSubcommandsOptionsAndDocuments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "no bash";
    const QString script = QStringLiteral(VALTRIX_SOURCE_DIR "/packaging/linux/valtrix-cli.bash");
    struct TCase {
        QStringList Words; // after the program
        QStringList Expected;
    };
    const TCase cases[] = {
        {{"or"}, {"order"}},
        {{"--config", "Демо", "se"}, {"selection"}},
        {{"order", ""}, {"build", "recalc", "show"}},
        {{"export", ""}, {"tbm", "vorne", "xml"}},
        {{"help", "sh"}, {"shape"}},
        {{"order", "build", "x.json", "--r"}, {"--register", "--reports"}},
        {{"order", "show", "--d"}, {"--debug"}},
        {{"order", "show", Orders + "/100"},
         {Orders + "/1001.vfo370", Orders + "/1002.vfo370", Orders + "/1003.vfo370", Orders + "/1004.vfo370"}},
    };
    for (const TCase& c : cases) {
        QStringList words{QStringLiteral(VALTRIX_CLI)};
        words << c.Words;
        QString quoted;
        for (const QString& w : words)
            quoted += QStringLiteral(" '%1'").arg(w);
        const QString program = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _valtrix_cli; "
                                               "printf '%s\\n' \"${COMPREPLY[@]}\" | sort")
                                    .arg(script, quoted)
                                    .arg(words.size() - 1);
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), program});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QStringList got = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(got, c.Expected) << c.Words.join(' ').toStdString() << "\n"
                                   << QString::fromUtf8(p.readAllStandardError()).toStdString();
    }
}
