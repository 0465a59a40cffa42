/*
 * Runs concurrent valtrix-cli processes against one installation, once for each backend parameter.
 * On a server backend, SetUp copies the catalog there and creates the registry, and Args points
 * both database aliases at it. Order files are written in-process. Start launches a process
 * without waiting, and Finish collects its code and output, so several seats are all running
 * before any is waited on. The tests check that registering numbers that differ only in letter
 * case leaves one row, that 1600 parallel registrations lose none, and that a price change reaches
 * another seat's open recalculation loop.
 */
#include "CliTestSupport.h"
#include "ServerTestSupport.h"
#include "core/model/vxfOrder.h"
#include <QThread>

// Several seats working on one installation at the same time, each a real valtrix-cli process:
// the registry on the SQLite file of the demo installation, or with the catalog on the server.

namespace {

class CliSeats : public Cli, public ::testing::WithParamInterface<vxtest::TBackend> {
protected:
    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Cli::SetUp();
        // Stops if the base setup failed fatally. The SQLite backend needs no preparation beyond
        // the demo installation.
        if (HasFatalFailure() || !Backend.OnServer())
            return;
        TRun r = RunCli({"db", "copy", "--alias", "ZNDB_Catalog", "--from", Dir + "/Catalog", "--to", Backend.Server()});
        ASSERT_EQ(r.Code, 0) << Show(r);
        r = RunCli({"db", "init", "--alias", "ZNDB_Registry", "--server", Backend.Server()});
        ASSERT_EQ(r.Code, 0) << Show(r);
    }

    QStringList Args(QStringList args) const
    {
        // Adds --database ZNDB_Catalog=<server> and --database ZNDB_Registry=<server> only on a
        // server backend. On SQLite the arguments pass through unchanged.
        if (Backend.OnServer())
            for (const char* alias : {"ZNDB_Catalog", "ZNDB_Registry"})
                args << "--database" << QString::fromLatin1(alias) + '=' + Backend.Server();
        return args;
    }

    // An order file of the number, written here rather than by a process of its own.
    QString OrderFile(const QString& name, const QString& no)
    {
        // Only the number, customer and currency are set, which is enough for the registry tests.
        vx::TvxfOrder order;
        order.OrderNo = no;
        order.Customer = "Заказчик " + no;
        order.Currency = 1;
        const QString path = Path(name);
        EXPECT_TRUE(order.SaveToFile(path)) << path.toStdString();
        return path;
    }

    // Registry numbers as the registry holds them.
    QStringList Numbers()
    {
        const TRun r = RunCli(Args({"registry", "list", "--json"}));
        EXPECT_EQ(r.Code, 0) << Show(r);
        QStringList numbers;
        for (const QJsonValue& row : JsonOf(r).value("rows").toArray())
            numbers << row.toObject().value("No").toString();
        return numbers;
    }

    std::unique_ptr<QProcess> Start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VALTRIX_CLI), Args(args));
        // Waits up to 30 s for the process to start. The caller waits for it to finish later, so
        // processes started one after another run at the same time.
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }

    static TRun Finish(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(180000));
        TRun r;
        // A crashed or killed process reports -1, so it can never pass as success or as a refusal
        // with code 1.
        r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromUtf8(p.readAllStandardOutput());
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    vxtest::TTestBackend Backend{GetParam()};
};

TEST_P(CliSeats, TwoSeatsRegisteringOneNumberInTwoLetterCasesLeaveOneRow)
{
    const QStringList before = Numbers();
    for (int round = 1; round <= 3; ++round) {
        // The two numbers differ only in the case of the Cyrillic first letter.
        const QString upper = QStringLiteral("А-%1").arg(round);
        const QString lower = QStringLiteral("а-%1").arg(round);
        const QString a = OrderFile(QStringLiteral("upper%1.vfo370").arg(round), upper);
        const QString b = OrderFile(QStringLiteral("lower%1.vfo370").arg(round), lower);
        // Both processes are started before either is finished, so the two registrations race.
        auto first = Start({"registry", "register", a});
        auto second = Start({"registry", "register", b});
        const TRun r1 = Finish(*first);
        const TRun r2 = Finish(*second);
        // One wins; the other is refused with the registry's own message, whether it found the
        // row first or the database refused it.
        ASSERT_EQ(QList<int>({r1.Code, r2.Code}).count(0), 1) << Show(r1) << Show(r2);
        const TRun& loser = r1.Code == 0 ? r2 : r1;
        EXPECT_EQ(loser.Code, 1) << Show(loser);
        EXPECT_TRUE(loser.Err.contains(QStringLiteral("уже существует"))) << Show(loser);
        // Raw constraint text from SQLite or PostgreSQL must not reach the user. The refusal has
        // to be the registry's own message.
        EXPECT_FALSE(loser.Err.contains(QStringLiteral("UNIQUE")) || loser.Err.contains(QStringLiteral("duplicate key")))
            << Show(loser);
    }
    const QStringList after = Numbers();
    EXPECT_EQ(after.size(), before.size() + 3) << after.join(' ').toStdString();
    for (int round = 1; round <= 3; ++round)
        EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("^[Аа]-%1$").arg(round))).size(), 1);
}

TEST_P(CliSeats, EightSeatsRegisteringTwoHundredOrdersEachLoseNone)
{
    const int seats = 8;
    const int each = 200;
    const int before = int(Numbers().size());
    std::vector<QStringList> files(seats);
    for (int s = 0; s < seats; ++s)
        for (int i = 0; i < each; ++i)
            files[size_t(s)] << OrderFile(QStringLiteral("s%1-%2.vfo370").arg(s).arg(i), QStringLiteral("М%1-%2").arg(s).arg(i));
    std::vector<std::unique_ptr<QProcess>> running;
    for (int s = 0; s < seats; ++s)
        running.push_back(Start(QStringList({"registry", "register"}) + files[size_t(s)]));
    for (auto& p : running) {
        const TRun r = Finish(*p);
        EXPECT_EQ(r.Code, 0) << Show(r);
        EXPECT_TRUE(r.Out.contains(QStringLiteral("Зарегистрировано заказов: %1").arg(each))) << Show(r);
    }
    const QStringList after = Numbers();
    EXPECT_EQ(after.size(), before + seats * each);
    // If the set is as large as the list, no number was registered twice.
    EXPECT_EQ(QSet<QString>(after.begin(), after.end()).size(), after.size());
}

TEST_P(CliSeats, APriceChangedByOneSeatIsUsedByAnotherSeatsNextRecalculation)
{
    // The second seat stays open, recalculating the order at every line it is given.
    auto seat = Start({"recalc-loop", Order("1002"), "--yes"});
    // Sends one newline and reads one full line back. Output may arrive in pieces, so it keeps
    // waiting, up to 10 s at a time, until a complete line is there.
    auto total = [&] {
        seat->write("\n");
        EXPECT_TRUE(seat->waitForReadyRead(60000)) << seat->readAllStandardError().toStdString();
        while (!seat->canReadLine() && seat->waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(seat->readLine()).trimmed();
    };
    const QString before = total();
    ASSERT_FALSE(before.isEmpty());
    // Two totals with nothing changed in between must match, so any later difference comes from
    // the price update.
    EXPECT_EQ(total(), before);

    const QString sql = QStringLiteral("UPDATE \"Catalog\" SET \"Price\" = \"Price\" + 100 WHERE \"ID\" = 'VK-4003-S'");
    if (Backend.OnServer()) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cli-seats"));
            // On a server backend, Backend.Server() supplies the connection options for a separate
            // PostgreSQL connection. The connection is removed only after the inner block has
            // dropped its handles.
            db.setConnectOptions(Backend.Server());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli-seats"));
    } else {
        SetCatalog(sql);
    }
    // Other seats' changes are looked for four times a second.
    QThread::msleep(600);
    const QString after = total();
    // The article's two pieces in order 1002, with VAT.
    EXPECT_EQ(QString::number(after.toDouble() - before.toDouble(), 'f', 2), QStringLiteral("228.00"))
        << before.toStdString() << " -> " << after.toStdString();
    // Closing standard input ends the loop, and the process must then exit with code 0.
    seat->closeWriteChannel();
    const TRun r = Finish(*seat);
    EXPECT_EQ(r.Code, 0) << Show(r);
}

} // namespace

// Runs every CliSeats test once for each backend in VX_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, CliSeats, VX_BACKENDS);
