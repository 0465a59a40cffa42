/*
 * Checks ReadReportList against the report register on each table-engine back end. The fixture
 * connects the report database in a temporary directory, creates its schema and inserts four rows
 * across two groups, one of them marked unused. ReadReportList is given no database; it reads the
 * register connected through the fixture's DM. The second test edits a row through a table of its
 * own to check that the list keeps the register's order.
 */
#include "CatalogFixture.h"
#include "ServerTestSupport.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/reports/ReportList.h"
#include <gtest/gtest.h>

using namespace vx;

// The report register read by the report list, on both back ends of the table engine.

namespace {

class ReportRegister : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    vxtest::TTestBackend Backend{GetParam()};
    vxtest::TCatalogFixture Fx{Backend.Server()};
    QTemporaryDir Dir;

    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Fx.DM().ConnectReport(Dir.path(), Backend.Server());
        EnsureSchema(Fx.DM().DB_Report, Alias::Report);
        // Group 1 gets the order specification, an invoice with Use 0 and the material list; group
        // 2 gets the selection specification. Only the first row is Default, with two copies.
        TBulkInsert rows(Fx.DM().DB_Report, TableFile::Report);
        // Group, SubGroup, Name, FileName, Default, Copies, Use
        rows.Insert(QVariantList{1, 0, "Спецификация заказа", "%ORDER_SPEC.VXR", 1, 2, 1});
        rows.Insert(QVariantList{2, 0, "Спецификация выборки", "%SEL_SPEC.VXR", 0, 1, 1});
        rows.Insert(QVariantList{1, 1, "Счет", "%ORDER_INVOICE.VXR", 0, 1, 0});
        rows.Insert(QVariantList{1, 2, "Материалы", "%ORDER_MATLIST.VXR", 0, 1, 1});
    }

    static QStringList Names(const QList<TReportRow>& rows)
    {
        QStringList names;
        for (const TReportRow& r : rows)
            names << r.Name;
        return names;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, ReportRegister, VX_BACKENDS);

TEST_P(ReportRegister, TheListShowsItsKindInTheRegistersOrderAndHidesUnusedRowsUnlessAskedFor)
{
    // With the second argument false the unused invoice is left out; true brings it back in its
    // place between the other two.
    EXPECT_EQ(Names(ReadReportList(1, false)), (QStringList{"Спецификация заказа", "Материалы"}));
    EXPECT_EQ(Names(ReadReportList(1, true)), (QStringList{"Спецификация заказа", "Счет", "Материалы"}));
    EXPECT_EQ(Names(ReadReportList(2, false)), QStringList{"Спецификация выборки"});
    // A group with no rows gives an empty list.
    EXPECT_TRUE(ReadReportList(3, true).isEmpty());
    // value(0) reads the list's first row, the order specification.
    const TReportRow first = ReadReportList(1, false).value(0);
    EXPECT_EQ(first.FileName, QStringLiteral("%ORDER_SPEC.VXR"));
    EXPECT_EQ(first.Default, 1);
    EXPECT_EQ(first.Copies, 2);
    EXPECT_EQ(first.Use, 1);
}

TEST_P(ReportRegister, AnEditedRowKeepsItsPlaceInTheList)
{
    // A table of its own on the report database, opened apart from the fixture's DM.
    TTable t(&Fx.DM().DB_Report, TableFile::Report);
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Name"), QStringLiteral("Спецификация заказа")));
    // Moved to another kind and back: a server writes the row anew each time.
    for (int group : {2, 1}) {
        t.Edit();
        t.FieldByName(QStringLiteral("Group"))->SetAsInteger(group);
        t.FieldByName(QStringLiteral("Copies"))->SetAsInteger(3);
        t.Post();
    }
    // Read with unused rows included, so all three rows of group 1 appear; the edited row is still
    // first and has Copies 3 from the last Post.
    const QList<TReportRow> rows = ReadReportList(1, true);
    EXPECT_EQ(Names(rows), (QStringList{"Спецификация заказа", "Счет", "Материалы"}));
    EXPECT_EQ(rows.value(0).Copies, 3);
}
