#include "core/db/TableEngine.h"
#include "TestSupport.h"
#include "ServerTestSupport.h"
#include <QMap>
#include <gtest/gtest.h>

using namespace vx;

// Every comparison of the filter grammar on the rows next to its boundary, through the
// database's SQL and through the rows held in memory (the read-mostly tables): each form must
// show exactly the rows the operator admits, not merely the same rows as the other form.

namespace {

TTableDef OpsDef()
{
    TTableDef def;
    def.FileName = QStringLiteral("Ops.DB");
    def.Fields = {TFieldDef::A("ID", 10), TFieldDef::S("Qty"),       TFieldDef::I("Side"),
                  TFieldDef::N("Mass", 2), TFieldDef::Money("Price"), TFieldDef::A("Name", 10),
                  TFieldDef::D("Made")};
    def.Indexes = {TIndexDef{QString(), {QStringLiteral("ID")}, true, false}};
    return def;
}

// A comparison "Left op Right" and where each row stands against it: -1 when the row's side is
// below the other, 0 at it, 1 above. The empty row counts as 0 or ''.
struct TBoundary {
    QString Left, Right;
    QMap<QString, int> Relation;
};

// The operators and the relations each admits.
const struct {
    const char* Op;
    QList<int> Admits;
} Operators[] = {
    {"=", {0}}, {"<>", {-1, 1}}, {"!=", {-1, 1}}, {"<", {-1}}, {"<=", {-1, 0}}, {">", {1}}, {">=", {0, 1}},
};

class FilterOperators : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Db.SetParams(Backend.Params(Dir.path()));
        Db.Open();
        Db.StartTransaction();
        Db.CreateTable(OpsDef());
        {
            // ID, Qty, Side, Mass, Price, Name, Made; the row "nil" has only its key.
            TBulkInsert ins(Db, QStringLiteral("Ops.DB"));
            ins.Insert(QVariantList{"lo", 2, 3, 2.49, 7.24, "a", QDate(2020, 6, 14)});
            ins.Insert(QVariantList{"at", 3, 3, 2.5, 7.25, "b", QDate(2020, 6, 15)});
            ins.Insert(QVariantList{"hi", 4, 3, 2.51, 7.26, "ba", QDate(2020, 6, 16)});
            ins.Insert(QVariantList{"nil", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        }
        Db.Commit();
        Cached.SetCached(true);
        Sql.Open();
        Cached.Open();
    }

    // The keys of the rows shown under the filter, in key order.
    static QStringList Shown(TTable& t, const QString& filter)
    {
        t.SetFiltered(false);
        t.SetFilter(filter);
        t.SetFiltered(true);
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next())
            rows << t.FieldByName(QStringLiteral("ID"))->AsString();
        t.SetFiltered(false);
        return rows;
    }

    vxtest::TTestBackend Backend{GetParam()};
    QTemporaryDir Dir;
    TDatabase Db{QStringLiteral("VX_OPS")};
    TTable Sql{&Db, QStringLiteral("Ops.DB")};
    TTable Cached{&Db, QStringLiteral("Ops.DB")};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, FilterOperators, VX_BACKENDS);

TEST_P(FilterOperators, EachOperatorAdmitsExactlyItsRowsInSqlAndInMemory)
{
    const QStringList keys{"at", "hi", "lo", "nil"};   // key order
    const QMap<QString, int> aroundTheConstant{{"lo", -1}, {"at", 0}, {"hi", 1}, {"nil", -1}};
    const QMap<QString, int> aroundTheEmptyValue{{"lo", 1}, {"at", 1}, {"hi", 1}, {"nil", 0}};
    const TBoundary boundaries[] = {
        {"Qty", "3", aroundTheConstant},
        {"Mass", "2.5", aroundTheConstant},
        {"Price", "7.25", aroundTheConstant},
        {"Name", "'b'", aroundTheConstant},
        {"Made", "'15.06.2020'", aroundTheConstant},
        {"Qty", "Side", {{"lo", -1}, {"at", 0}, {"hi", 1}, {"nil", 0}}},   // two empty fields are equal
        {"Qty", "0", aroundTheEmptyValue},
        {"Mass", "0", aroundTheEmptyValue},
        {"Name", "''", aroundTheEmptyValue},
    };
    for (const TBoundary& b : boundaries) {
        for (const auto& op : Operators) {
            const QString o = QString::fromLatin1(op.Op);
            auto rows = [&](bool swapped, bool negated) {
                QStringList out;
                for (const QString& key : keys)
                    if (op.Admits.contains(swapped ? -b.Relation[key] : b.Relation[key]) != negated)
                        out << key;
                return out;
            };
            const struct {
                QString Filter;
                QStringList Rows;
            } forms[] = {
                {b.Left + QLatin1Char(' ') + o + QLatin1Char(' ') + b.Right, rows(false, false)},
                {b.Right + o + b.Left, rows(true, false)},
                {QStringLiteral("not (%1 %2 %3)").arg(b.Left, o, b.Right), rows(false, true)},
            };
            for (const auto& f : forms) {
                EXPECT_EQ(Shown(Sql, f.Filter), f.Rows) << "SQL: " << f.Filter.toStdString();
                EXPECT_EQ(Shown(Cached, f.Filter), f.Rows) << "in memory: " << f.Filter.toStdString();
            }
        }
    }
}
