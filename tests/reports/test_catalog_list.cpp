/*
 * Builds the printable catalog list over a fixture of 120 catalog rows, two currencies and one
 * price group. It checks the titles, the rows, the currency and price-group names, the page footer
 * and the PDF export.
 */
#include "core/db/Schema.h"
#include "core/reports/CatalogList.h"
#include "core/reports/frReport.h"
#include "CatalogFixture.h"
#include "TestSupport.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace vx;

// The printable catalog list: a row per catalog record with the currency and price group by
// name, over as many pages as the records need, the cursor put back by the caller.
TEST(CatalogList, EveryRecordWithItsNamesOnTheBuiltPages)
{
    vxtest::TCatalogFixture fx;
    fx.AddRows(TableFile::Currency, {"ID", "Name", "Value"}, {{1, "руб", 1}, {2, "EUR", 98.5}});
    fx.AddRows(TableFile::PriceGrp, {"GroupID", "Name"}, {{3, "Крепеж"}});
    QList<QVariantList> rows;
    // Row i gets ID K001 to K120, price 10.5 + i, currency 2 (EUR) for odd i and 1 for even i, and
    // price group 3 for row 7 alone; so row 7's price reads 17,50 with the comma the text export
    // writes.
    for (int i = 1; i <= 120; ++i)
        rows.append({QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("ART-%1").arg(i),
                     QStringLiteral("P-%1").arg(i), QStringLiteral("Изделие %1").arg(i), "шт", 10.5 + i, i % 2 + 1,
                     i == 7 ? 3 : 0});
    fx.AddRows(TableFile::Catalog, {"ID", "Article", "ProdArticle", "Name", "Unit", "Price", "Currency", "PriceGrp"},
               rows);
    TTable& catalog = fx.DM().T_Catalog;
    // Refreshed after AddRows wrote the rows, before the report is loaded over the cursor.
    catalog.Refresh();
    TfrReport report;
    LoadCatalogList(report, catalog);
    report.PrepareReport();
    // 120 rows need at least three pages.
    EXPECT_GE(report.PageCount(), 3);
    const QString text = report.ExportText();
    // ART-1 is matched with its trailing space so ART-10 to ART-120 cannot satisfy it.
    for (const QString& part : {QStringLiteral("Справочник комплектующих"), QStringLiteral("Ценовая группа"),
                                QStringLiteral("ART-1 "), QStringLiteral("ART-120"), QStringLiteral("Изделие 7"),
                                QStringLiteral("17,50"), QStringLiteral("Крепеж"), QStringLiteral("EUR"),
                                QStringLiteral("Страница 1 из ")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    QTemporaryDir dir;
    const QString pdf = vxtest::TempPath(dir, QStringLiteral("catalog.pdf"));
    report.ExportToPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the %PDF signature.
    EXPECT_EQ(f.read(4), QByteArray("%PDF"));
}
