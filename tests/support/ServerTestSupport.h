#pragma once
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// The table engine's two back ends in one parameterised suite: the SQLite file in a directory,
// and the PostgreSQL server whose URL stands in VALTRIX_TEST_PG (CI starts a throwaway cluster
// with scripts/pg-cluster.sh). Each server test works in a schema of its own, dropped after.
// Without the variable the server's cases are skipped, unless VALTRIX_TEST_PG_REQUIRED is set,
// when they fail.

namespace vxtest {

enum class TBackend { Sqlite, Server };

inline std::string BackendName(const testing::TestParamInfo<TBackend>& info)
{
    return info.param == TBackend::Sqlite ? "Sqlite" : "Server";
}

#define VX_BACKENDS ::testing::Values(::vxtest::TBackend::Sqlite, ::vxtest::TBackend::Server), ::vxtest::BackendName

// The test server's URL, or empty.
QString TestServerUrl();
bool TestServerRequired();

// A fresh schema on the test server for one test, or nothing for SQLite.
class TTestBackend {
public:
    explicit TTestBackend(TBackend backend);
    ~TTestBackend();
    TTestBackend(const TTestBackend&) = delete;
    TTestBackend& operator=(const TTestBackend&) = delete;

    TBackend Backend() const { return FBackend; }
    bool OnServer() const { return FBackend == TBackend::Server; }
    // False with Problem() when the server's case cannot run.
    bool Available() const { return FProblem.isEmpty(); }
    QString Problem() const { return FProblem; }
    // The connection string of the test's schema (empty for SQLite).
    QString Server() const { return FConnection; }
    // The data module's parameters for the directory, with the server when there is one.
    QStringList Params(const QString& dir) const;
    // Another schema on the same server (for a second database that must not share tables).
    QString NewSchemaConnection();

private:
    TBackend FBackend;
    QString FProblem;
    QString FConnection;
    QStringList FSchemas;
};

} // namespace vxtest

// At the start of SetUp: skips (or, when the server is required, fails) the server's case
// without a server.
#define VX_NEED_BACKEND(backend)                                                                   \
    do {                                                                                           \
        if (!(backend).Available()) {                                                              \
            if (::vxtest::TestServerRequired())                                                    \
                FAIL() << (backend).Problem().toStdString();                                       \
            GTEST_SKIP() << (backend).Problem().toStdString();                                     \
        }                                                                                          \
    } while (0)
