/*
 * Supplies the test server's settings from the environment and gives each test its own PostgreSQL
 * schema through one shared admin connection. TTestBackend creates a schema when built for the
 * server back end, records every schema it makes, and drops them all when destroyed. Params passes
 * that schema's connection to the data module as SERVER=. Failures are stored as a problem text
 * rather than thrown, so the test can skip or fail.
 */
#include "ServerTestSupport.h"
#include "core/db/SqlDialect.h"
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vxtest {

namespace {

const QString AdminConnection = QStringLiteral("vxtest_server_admin");

// The one maintenance connection that creates and drops the tests' schemas.
QString Admin(QSqlDatabase& out)
{
    // The admin connection is added once per process and then reused; a reused connection that has
    // closed is reported, not reopened.
    if (QSqlDatabase::contains(AdminConnection)) {
        out = QSqlDatabase::database(AdminConnection);
        return out.isOpen() ? QString() : QStringLiteral("нет связи с сервером");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AdminConnection);
    db.setConnectOptions(vx::ConnInfoFromString(TestServerUrl()));
    if (!db.open())
        return vx::SqlErrorText(db.lastError());
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
    out = db;
    return QString();
}

} // namespace

QString TestServerUrl()
{
    return qEnvironmentVariable("VALTRIX_TEST_PG").trimmed();
}

bool TestServerRequired()
{
    // Any value other than empty or "0" makes the server required.
    return !qEnvironmentVariable("VALTRIX_TEST_PG_REQUIRED").isEmpty()
        && qEnvironmentVariable("VALTRIX_TEST_PG_REQUIRED") != QLatin1String("0");
}

TTestBackend::TTestBackend(TBackend backend) : FBackend(backend)
{
    if (backend != TBackend::Server)
        return;
    if (TestServerUrl().isEmpty()) {
        FProblem = "No PostgreSQL server for the server back end: set VALTRIX_TEST_PG (scripts/pg-cluster.sh start DIR prints one)";
        return;
    }
    FConnection = NewSchemaConnection();
}

TTestBackend::~TTestBackend()
{
    QSqlDatabase db;
    // Schemas are dropped only when some were made and the admin connection works; otherwise they
    // remain on the server.
    if (FSchemas.isEmpty() || !Admin(db).isEmpty())
        return;
    for (const QString& schema : FSchemas) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    }
}

QString TTestBackend::NewSchemaConnection()
{
    static int counter = 0;
    QSqlDatabase db;
    if (QString problem = Admin(db); !problem.isEmpty()) {
        FProblem = QStringLiteral("The test server %1 cannot be reached: %2").arg(vx::RedactConnection(TestServerUrl()), problem);
        return QString();
    }
    // The counter is shared by every backend in the process, so with the pid the names differ, for
    // example vxt_4242_1 and then vxt_4242_2.
    const QString schema = QStringLiteral("vxt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
        FProblem = QStringLiteral("Cannot create a schema on the test server: %1").arg(vx::SqlErrorText(q.lastError()));
        return QString();
    }
    FSchemas.append(schema);
    // The search path sends unqualified table names to the new schema.
    return vx::ConnInfoFromString(TestServerUrl()) + QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

QStringList TTestBackend::Params(const QString& dir) const
{
    QStringList params{QStringLiteral("PATH=") + dir, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                       QStringLiteral("ENABLE BCD=TRUE")};
    if (!FConnection.isEmpty())
        params.append(QStringLiteral("SERVER=") + FConnection);
    return params;
}

} // namespace vxtest
