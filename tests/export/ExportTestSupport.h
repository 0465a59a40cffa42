/*
 * Gives each export test its own registry file, run paths, catalog rows and firm details under a
 * fresh temporary directory, and restores the environment and paths after the test. ExportTest
 * fills the catalog fixture with one currency and three articles before each test. AddPosition
 * builds order positions from article, quantity and price tuples. The byte helpers build expected
 * Windows-1251 output and read or write files, so tests can compare exports byte for byte.
 */
#pragma once
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/engine/vxfConstruction.h"
#include "core/export/Export.h"
#include "core/foundation/CodePage.h"
#include "core/model/vxfOrder.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

namespace vxtest {

// A small catalog, a registry file and an export directory of their own for each test.
//   B-01    a hinge with both manufacturer articles
//   A-LONG  a handle whose second manufacturer article (20 characters) is longer than its column
//   C-7     a rod without manufacturer articles, sold by the metre
class ExportTest : public ::testing::Test {
protected:
    TCatalogFixture fx;
    QTemporaryDir Dir;

    void SetUp() override
    {
        // Set before anything reads the registry, so each test starts with no remembered export
        // values and writes only inside its own temporary directory.
        qputenv("VALTRIX_REGISTRY", (Dir.path() + QStringLiteral("/user/registry.ini")).toLocal8Bit());
        // Cleared before the two paths are set, so values left by an earlier test cannot carry
        // over; TearDown clears them again.
        vx::RunPaths().Clear();
        vx::RunPaths().ExportDir = Dir.path() + QStringLiteral("/server/Export");
        vx::RunPaths().OrdersDir = Dir.path() + QStringLiteral("/server/Orders");
        fx.AddRows("Currency.DB", {"ID", "Name", "Value"}, {{1, "руб", 1}});
        fx.AddRows("Catalog.DB", {"ID", "Name", "Unit", "ProdArticle", "ProdArticle2", "Price", "Currency"},
                   {{"B-01", "Петля верхняя", "шт", "H-200", "H-200/2", 12.5, 1},
                    {"A-LONG", "Ручка оконная", "шт", "P-100", "12345678901234567890", 100.25, 1},
                    {"C-7", "Тяга", "м", "", "", 3, 1}});
        fx.SetOrderContext(1, {{1, 1.0f}});
        fx.Setup().FirmName = QStringLiteral("ООО \"Окна\"");
        fx.Setup().FirmINN = QStringLiteral("7701234567");
    }
    void TearDown() override
    {
        qunsetenv("VALTRIX_REGISTRY");
        vx::RunPaths().Clear();
    }

    // For example, Path("out/a.xml") gives "<dir>/out/a.xml"; no directory is created here.
    QString Path(const QString& name) const { return Dir.path() + QLatin1Char('/') + name; }
};

using TMaterial = std::tuple<QString, float, double>;   // article, quantity, price

inline void AddPosition(vx::TvxfOrder& order, const QString& posNo, int num, bool active,
                        const QList<TMaterial>& materials)
{
    // The position gets the order as its parent before it is moved into the order's list.
    auto p = std::make_unique<vx::TvxfConstruction>(&order);
    p->PosNo = posNo;
    p->Num = num;
    p->Active = active;
    for (const auto& [article, quantity, price] : materials) {
        auto m = std::make_unique<vx::TvxfMatListItem>();
        m->Article = article;
        m->Quantity = quantity;
        // Price and NetPrice get the same value, and Sum is price times quantity: 2 of 12.5 gives
        // a Sum of 25.
        m->Price = m->NetPrice = vx::TMoney::FromDouble(price);
        m->Sum = m->Price.mulDouble(quantity);
        // Every material of the position goes into LeftFlugel's MatList.
        p->LeftFlugel->MatList.push_back(std::move(m));
    }
    order.AddPosition(std::move(p));
}

// Lines in Windows-1251, each ended by CR LF.
inline QByteArray Cp1251Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += vx::ToCp1251(line) + "\r\n";
    return bytes;
}

inline QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& file, const QByteArray& bytes)
{
    // Parent directories are created first, so tests can write to "out/..." paths that do not
    // exist yet; if the open fails, nothing is written and nothing is reported.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline vx::TDateTime Day(int y, int m, int d)
{
    return vx::TDateTime::FromDate(QDate(y, m, d));
}

} // namespace vxtest
