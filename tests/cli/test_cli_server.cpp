#include "CliTestSupport.h"
#include "ServerTestSupport.h"

// The demo installation's catalog and report register moved to a PostgreSQL server with
// "db init" and "db copy": every command gives on the server what it gives on the files.

namespace {

class CliServer : public Cli {
protected:
    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Cli::SetUp();
        if (HasFatalFailure())
            return;
        Server = Backend.Server();
        TRun r = RunCli({"db", "copy", "--alias", "ZNDB_Catalog", "--from", Dir + "/Catalog", "--to", Server});
        ASSERT_EQ(r.Code, 0) << Show(r);
        EXPECT_TRUE(r.Out.contains(QStringLiteral("  Catalog.DB: "))) << Show(r);
        r = RunCli({"db", "copy", "--alias", "ZNDB_Report", "--from", Dir + "/Reports", "--to", Server});
        ASSERT_EQ(r.Code, 0) << Show(r);
        EXPECT_TRUE(r.Out.contains(QStringLiteral("  Report.db: 5"))) << Show(r);
        r = RunCli({"db", "init", "--alias", "ZNDB_Registry", "--server", Server});
        ASSERT_EQ(r.Code, 0) << Show(r);
    }

    QStringList OnServer(QStringList args) const
    {
        for (const char* alias : {"ZNDB_Catalog", "ZNDB_Registry", "ZNDB_Report"})
            args << QStringLiteral("--database") << QString::fromLatin1(alias) + QLatin1Char('=') + Server;
        return args;
    }

    vxtest::TTestBackend Backend{vxtest::TBackend::Server};
    QString Server;
};

} // namespace

TEST_F(CliServer, OrdersShowPrintAndRecalculateAsOnTheFiles)
{
    for (const QString& no : {"1001", "1002", "1003", "1004"}) {
        const QStringList show{"order", "show", Order(no), "--json"};
        const TRun files = RunCli(show);
        const TRun server = RunCli(OnServer(show));
        ASSERT_EQ(server.Code, 0) << Show(server);
        EXPECT_EQ(server.Out, files.Out) << no.toStdString();
    }
    const TRun printedFiles = RunCli({"print", Order("1001"), "-o", Path("files.txt")});
    const TRun printedServer = RunCli(OnServer({"print", Order("1001"), "-o", Path("server.txt")}));
    ASSERT_EQ(printedServer.Code, 0) << Show(printedServer);
    EXPECT_EQ(Bytes(Path("server.txt")), Bytes(Path("files.txt")));

    // A price changed on the server by another program is what the next run prices with.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cli-server"));
        db.setConnectOptions(Server);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE \"Catalog\" SET \"Price\" = \"Price\" + 100 WHERE \"ID\" = 'VK-4003-S'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cli-server"));
    const QString before = ShowJson(Order("1002"))["positions"].toArray()[0].toObject()["Cost"].toString();
    const TRun r = RunCli(OnServer({"order", "recalc", Order("1002"), "-o", Path("recalc.vfo370"), "--yes"}));
    ASSERT_EQ(r.Code, 0) << Show(r);
    const QString after = ShowJson(Path("recalc.vfo370"))["positions"].toArray()[0].toObject()["Cost"].toString();
    EXPECT_EQ(QString::number(after.toDouble() - before.toDouble(), 'f', 2), QStringLiteral("95.00"));
}

TEST_F(CliServer, BuildRegisterAndExportWithTheThreeDatabasesOnTheServer)
{
    // Built from JSON and registered on the server; the order files stay in the directory.
    const QString built = Path("77.vfo370");
    WriteText(Path("in.json"), R"({"header": {"OrderNo": "Н-77", "Customer": "Петров"},
                                   "positions": [{"shape": {"Figure": 7, "Width": 1000, "Height": 1600}}]})");
    TRun r = RunCli(OnServer({"order", "build", Path("in.json"), "-o", built, "--register"}));
    ASSERT_EQ(r.Code, 0) << Show(r);
    r = RunCli(OnServer({"registry", "register", Order("1001"), Order("1002")}));
    ASSERT_EQ(r.Code, 0) << Show(r);
    // The number in another letter case is the same order.
    r = RunCli(OnServer({"registry", "register", Order("1003"), built}));
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Загружаемый заказ № Н-77 уже существует"))) << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Зарегистрировано заказов: 1"))) << Show(r);

    r = RunCli(OnServer({"registry", "list", "--json"}));
    ASSERT_EQ(r.Code, 0) << Show(r);
    QStringList numbers;
    QJsonObject builtRow;
    for (const QJsonValue& row : JsonOf(r).value("rows").toArray()) {
        numbers << row.toObject().value("No").toString();
        if (numbers.last() == QStringLiteral("Н-77"))
            builtRow = row.toObject();
    }
    EXPECT_EQ(numbers, QStringList({"1001", "1002", "1003", "Н-77"}));
    EXPECT_EQ(builtRow.value("Customer").toString(), QStringLiteral("Петров"));
    EXPECT_EQ(QFileInfo(builtRow.value("OrderFilePath").toString()).canonicalFilePath(), QFileInfo(built).canonicalFilePath());
    // The files' own registry is untouched.
    r = RunCli({"registry", "list", "--json"});
    EXPECT_EQ(JsonOf(r).value("count").toInt(), 4) << Show(r);

    // The suppliers' exports are what they are with the databases in the directory (under one
    // name, which the XML names).
    QDir().mkpath(Path("files"));
    QDir().mkpath(Path("server"));
    for (const char* kind : {"tbm", "xml"}) {
        const QString name = QStringLiteral("export.") + QString::fromLatin1(kind);
        QStringList args{"export", QString::fromLatin1(kind), Order("1001"), "--number", "7", "--date", "01.02.2024", "--yes"};
        if (QLatin1String(kind) == QLatin1String("xml"))
            args << "--no-upload";
        r = RunCli(args + QStringList{"--file", Path("files/" + name)});
        ASSERT_EQ(r.Code, 0) << Show(r);
        r = RunCli(OnServer(args + QStringList{"--file", Path("server/" + name)}));
        ASSERT_EQ(r.Code, 0) << Show(r);
        EXPECT_FALSE(Bytes(Path("server/" + name)).isEmpty());
        EXPECT_EQ(Bytes(Path("server/" + name)), Bytes(Path("files/" + name))) << kind;
    }

    // Deleting and clearing on the server.
    r = RunCli(OnServer({"registry", "delete", "н-77", "--yes"}));
    EXPECT_EQ(r.Code, 0) << Show(r);
    r = RunCli(OnServer({"registry", "clear", "--yes"}));
    EXPECT_EQ(r.Code, 0) << Show(r);
    r = RunCli(OnServer({"registry", "list", "--json"}));
    EXPECT_EQ(JsonOf(r).value("count").toInt(), 0) << Show(r);
}

TEST_F(CliServer, CopyingBackToFilesAndFaults)
{
    // Back from the server into a directory, and a second copy into the same place is refused.
    TRun r = RunCli({"db", "copy", "--alias", "ZNDB_Catalog", "--from", Server, "--to", Path("back")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    r = RunCli({"order", "show", Order("1001"), "--json", "--catalog", Path("back"), "--server", Dir + "/Server"});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_EQ(r.Out, RunCli({"order", "show", Order("1001"), "--json"}).Out);
    r = RunCli({"db", "copy", "--alias", "ZNDB_Catalog", "--from", Dir + "/Catalog", "--to", Server});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("не пуста"))) << Show(r);
    r = RunCli({"db", "init", "--alias", "ZNDB_Registry", "--server", Server});
    EXPECT_EQ(r.Code, 1) << Show(r);

    // A server that cannot be reached: its text, never the password.
    r = RunCli({"order", "show", Order("1001"), "--database", "ZNDB_Catalog=postgresql://firm:s3cret@127.0.0.1:1/firm"});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Ошибка открытия базы данных [postgresql://firm@127.0.0.1:1/firm]!"))) << Show(r);
    EXPECT_FALSE(r.Err.contains(QStringLiteral("s3cret"))) << Show(r);
    r = RunCli({"order", "show", Order("1001"), "--database", "ZNDB_Nothing=x"});
    EXPECT_EQ(r.Code, 2) << Show(r);
}
