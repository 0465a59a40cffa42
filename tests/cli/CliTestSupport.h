#pragma once
#include "../model/OrderTestFiles.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// valtrix-cli run as a user runs it, on demo installations in temporary directories, with the
// per-user store in a temporary file.

namespace {

struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

inline TRun RunCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VALTRIX_CLI), args);
    p.waitForFinished(120000);
    TRun r;
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline std::string Show(const TRun& r)
{
    return QStringLiteral("exit %1\n--- stdout\n%2\n--- stderr\n%3").arg(r.Code).arg(r.Out, r.Err).toStdString();
}

inline QJsonObject JsonOf(const TRun& r)
{
    return QJsonDocument::fromJson(r.Out.toUtf8()).object();
}

inline QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteText(const QString& file, const QByteArray& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A money text of the JSON form ("1859.9750") in ten-thousandths.
inline qint64 Raw(const QJsonValue& money)
{
    QString t = money.toString();
    EXPECT_EQ(t.indexOf(QLatin1Char('.')), t.size() - 5) << t.toStdString();
    return t.remove(QLatin1Char('.')).toLongLong();
}

// Rounded to kopecks, halves up, as the printed figures are.
inline QString Kopecks(const QJsonValue& money)
{
    const qint64 k = (Raw(money) + 50) / 100;
    return QStringLiteral("%1.%2").arg(k / 100).arg(k % 100, 2, 10, QLatin1Char('0'));
}

class Cli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Temp = std::make_unique<QTemporaryDir>();
        qputenv("VALTRIX_REGISTRY", (Temp->path() + QStringLiteral("/registry.ini")).toUtf8());
    }
    static void TearDownTestSuite()
    {
        qunsetenv("VALTRIX_REGISTRY");
        Temp.reset();
    }

    // A fresh demo installation of this test, made the default configuration.
    void SetUp() override
    {
        Dir = Work.path() + QStringLiteral("/demo");
        const TRun r = RunCli({QStringLiteral("demo"), Dir});
        ASSERT_EQ(r.Code, 0) << Show(r);
        Orders = Dir + QStringLiteral("/Server/Orders");
    }

    QString Path(const QString& name) const { return Work.path() + QLatin1Char('/') + name; }
    QString Order(const QString& no) const { return Orders + QLatin1Char('/') + no + QStringLiteral(".vfo370"); }

    // Sets a catalog price directly in the demo catalog's database.
    void SetCatalog(const QString& sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli-test"));
            db.setDatabaseName(Dir + QStringLiteral("/Catalog/ZNDB_Catalog.sqlite"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli-test"));
    }

    QJsonObject ShowJson(const QString& file)
    {
        const TRun r = RunCli({QStringLiteral("order"), QStringLiteral("show"), file, QStringLiteral("--json")});
        EXPECT_EQ(r.Code, 0) << Show(r);
        return JsonOf(r);
    }

    QTemporaryDir Work;
    QString Dir;
    QString Orders;
    static inline std::unique_ptr<QTemporaryDir> Temp;
};

// Builds an order from JSON text; the input goes to a file first.
inline TRun BuildOrder(const QString& input, const QByteArray& json, const QString& out)
{
    WriteText(input, json);
    return RunCli({QStringLiteral("order"), QStringLiteral("build"), input, QStringLiteral("-o"), out});
}

} // namespace
