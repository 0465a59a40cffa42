/*
 * Checks, on each back end, that the order registry holds one row per order number regardless of
 * letter case. A second row differing only in case must be refused, whether it comes through the
 * table cursor, a bulk insert or the order registration call. The parameterised fixture gives each
 * test its own temporary registry and orders directories. Connect opens the registry there, and
 * EnsureSchema or MakeOlderRegistry creates the table; Append and Numbers then work on the
 * fixture's order-list table. MakeOlderRegistry builds the table without the case-folding index so
 * the tests can see a reopening either add the index or warn and leave the rows alone. The last
 * test checks that FindOrder searches by a case-blind beginning of the number.
 */
#include "CatalogFixture.h"
#include "ServerTestSupport.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderListLogic.h"
#include "core/registry/OrderRegistry.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>

using namespace vx;

// One registry row per order number whatever its letter case, kept so by the database itself
// on both back ends, and registry databases made before the rule brought up to date.

namespace {

class RegistryUnique : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    // Declared before Fx because members are built in declaration order and Fx takes this back
    // end's server.
    vxtest::TTestBackend Backend{GetParam()};
    vxtest::TCatalogFixture Fx{Backend.Server()};
    // Holds this test's Registry and Orders directories and is removed with the fixture, so
    // nothing carries over between tests or back ends.
    QTemporaryDir Temp;

    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        // Run paths are process-wide, so they are cleared first and only the orders directory is
        // set; TearDown clears them again.
        RunPaths().Clear();
        RunPaths().OrdersDir = Temp.path() + "/Orders";
        // The registry directory has to exist before Connect points the registry at it.
        QDir().mkpath(Temp.path() + "/Registry");
    }
    void TearDown() override
    {
        // Append and Numbers open the order-list table on demand and leave it open, so it is
        // closed here before the paths go.
        Fx.DM().T_OrderList.Close();
        RunPaths().Clear();
    }

    TDatabase& Db() { return Fx.DM().DB_Registry; }
    TTable& T() { return Fx.DM().T_OrderList; }
    // Some tests call this again on an existing directory; that reopening is where an older table
    // is checked against the rule.
    void Connect() { Fx.DM().ConnectRegistry(Temp.path() + "/Registry", Backend.Server()); }

    // A registry table as made before the number's case-insensitive unique index, with rows.
    void MakeOlderRegistry(const QStringList& numbers)
    {
        Connect();
        TTableDef older = SchemaTableDef(Alias::Registry, TableFile::OrderLst);
        // Without the NoCase index the table can hold А-1 and а-1 side by side, as the test with
        // repeats needs.
        older.Indexes.removeIf([](const TIndexDef& index) { return index.Name == OrderListIndex::NoCase; });
        Db().CreateTable(older);
        // The rows are written through a bulk insert on the database, not through the fixture's
        // order-list table.
        TBulkInsert rows(Db(), TableFile::OrderLst);
        for (const QString& no : numbers)
            rows.Insert(QHash<QString, QVariant>{{"No", no}, {"Customer", "Заказчик " + no}});
        Db().RegisterTables(RegistryTableDefs());
    }

    void Append(const QString& no)
    {
        // Opened lazily so a test can call Connect and EnsureSchema first.
        if (!T().Active())
            T().Open();
        T().Append();
        T().FieldByName("No")->SetAsString(no);
        // A refused Post is cancelled before rethrowing, so the table is back in browse state for
        // the next Append while EXPECT_THROW still sees the key violation.
        try {
            T().Post();
        } catch (...) {
            T().Cancel();
            throw;
        }
    }

    QStringList Numbers()
    {
        if (!T().Active())
            T().Open();
        // Refreshed so rows written by a bulk insert or by RegisterOrder are read too; the list
        // keeps the order in which the table walks its rows.
        T().Refresh();
        QStringList numbers;
        for (T().First(); !T().Eof(); T().Next())
            numbers << T().FieldByName("No")->AsString();
        return numbers;
    }
};

TEST_P(RegistryUnique, TheDatabaseRefusesANumberRepeatedInAnotherLetterCase)
{
    Connect();
    EnsureSchema(Db(), Alias::Registry);
    struct TCase {
        QString First, Again;
    };
    // Cyrillic, Ё, Latin and punctuation pairs; each first number is accepted and its other-case
    // twin must be refused both through the table and through a bulk insert.
    const QList<TCase> cases{{"А-1", "а-1"}, {"Ёлка-2", "ёЛКА-2"}, {"ab-3", "AB-3"}, {"Я/4", "я/4"}};
    for (const TCase& c : cases) {
        Append(c.First);
        EXPECT_THROW(Append(c.Again), EKeyViolation) << c.Again.toStdString();
        TBulkInsert bulk(Db(), TableFile::OrderLst);
        EXPECT_THROW(bulk.Insert(QHash<QString, QVariant>{{"No", c.Again}}), EKeyViolation) << c.Again.toStdString();
    }
    // A row keeps its own number in another case; taking another row's is refused.
    Append("Б-5");
    // The row is found by its exact number; the edit below changes only its case, which its own
    // entry in the index allows.
    ASSERT_TRUE(T().Locate("No", "Б-5"));
    T().Edit();
    T().FieldByName("No")->SetAsString("б-5");
    T().Post();
    T().Edit();
    T().FieldByName("No")->SetAsString("а-1");
    EXPECT_THROW(T().Post(), EKeyViolation);
    // The refused edit is cancelled so Numbers reads the table in browse state.
    T().Cancel();
    // No refused twin made it in, and Б-5 now reads б-5: five rows for five distinct numbers.
    EXPECT_EQ(Numbers(), QStringList({"ab-3", "Ёлка-2", "А-1", "Я/4", "б-5"}));
}

TEST_P(RegistryUnique, RenumberingOntoANumberHeldInAnotherCaseGivesTheRegistrysMessage)
{
    Connect();
    EnsureSchema(Db(), Alias::Registry);
    TvxfOrder first;
    first.OrderNo = "А-1";
    // Two orders registered under distinct numbers give the rows А-1 and Б-2.
    ASSERT_TRUE(RegisterOrder(first, Temp.path() + "/Orders/1.vfo370", QString(), true));
    TvxfOrder second;
    second.OrderNo = "Б-2";
    ASSERT_TRUE(RegisterOrder(second, Temp.path() + "/Orders/2.vfo370", QString(), true));
    // Messages from the two registrations are dropped so only the renumbering's are compared.
    Fx.UI.clear();

    second.OrderNo = "а-1";
    // Renumbering the second order from Б-2 to а-1 returns false and shows the registry's
    // already-registered text and no other message.
    EXPECT_FALSE(RegisterOrder(second, Temp.path() + "/Orders/2.vfo370", "Б-2", true));
    EXPECT_EQ(Fx.UI.texts(), QStringList({AlreadyRegisteredText("а-1")}));
    EXPECT_EQ(Numbers(), QStringList({"А-1", "Б-2"}));
    // The refused write changes neither row and leaves the table out of edit or insert state.
    EXPECT_EQ(T().State(), TDataSetState::Browse);
}

TEST_P(RegistryUnique, AnOlderRegistryIsBroughtUpToDateWhenOpened)
{
    MakeOlderRegistry({"А-1", "Ёж-2"});
    // MakeOlderRegistry connected once already; this second opening adds the index, with no
    // warning since no numbers clash.
    Connect();
    EXPECT_EQ(Fx.UI.count(TMessageKind::Warning), 0) << Fx.UI.texts().join("\n").toStdString();
    EXPECT_THROW(Append("а-1"), EKeyViolation);
    EXPECT_THROW(Append("ёЖ-2"), EKeyViolation);
    // A number unlike every stored one is still accepted.
    Append("а-3");
    EXPECT_EQ(Numbers(), QStringList({"Ёж-2", "А-1", "а-3"}));
    // The hidden column is no field of the table nor of a query over it.
    EXPECT_EQ(T().FindField("vx_fold_No"), nullptr);
    // A query over the table reads the same columns: No is there, the hidden one is not.
    TQuery q(&Db());
    q.SetSQL("SELECT * FROM \"OrderLst\"");
    q.Open();
    EXPECT_EQ(q.FindField("vx_fold_No"), nullptr);
    EXPECT_NE(q.FindField("No"), nullptr);
}

TEST_P(RegistryUnique, AnOlderRegistryWithRepeatsKeepsItsRowsAndSaysWhichOnes)
{
    MakeOlderRegistry({"А-1", "а-1", "Б-2"});
    Connect();
    // The pair А-1 and а-1 cannot share the index, so the opening keeps every row and shows
    // exactly one warning.
    ASSERT_EQ(Fx.UI.count(TMessageKind::Warning), 1);
    const QString warning = Fx.UI.texts().value(0);
    // The pair may be listed in either order; a number without a twin is not named.
    EXPECT_TRUE(warning.contains("А-1 / а-1") || warning.contains("а-1 / А-1")) << warning.toStdString();
    EXPECT_FALSE(warning.contains("Б-2")) << warning.toStdString();
    EXPECT_EQ(Numbers().size(), 3);
    // With no index added yet, a new number still goes in.
    Append("В-3");

    // Once the repeat is gone, the next opening brings the table up to date.
    ASSERT_TRUE(T().Locate("No", "а-1"));
    T().Delete();
    // The table is closed and the messages cleared before the registry is opened again.
    T().Close();
    Fx.UI.clear();
    Connect();
    EXPECT_EQ(Fx.UI.count(TMessageKind::Warning), 0) << Fx.UI.texts().join("\n").toStdString();
    // Now the index is in place and the lower-case twin is refused.
    EXPECT_THROW(Append("а-1"), EKeyViolation);
    EXPECT_EQ(Numbers(), QStringList({"А-1", "Б-2", "В-3"}));
}

// The database narrows the search by a pattern of the text's case forms; characters that mean
// something in a pattern stand for themselves.
TEST_P(RegistryUnique, FindingByTheBeginningOfANumberIgnoresCaseWhateverItsCharacters)
{
    Connect();
    EnsureSchema(Db(), Alias::Registry);
    // Dots, stars, brackets, carets, dollars, a backslash, a bar, a percent and an underscore are
    // stored as typed.
    for (const QString& no : {"Ab.1*", "аБ(2)?", "x[3]^$", "Ж\\4|%_"})
        Append(no);
    struct TCase {
        QString Text, Found;   // empty: not found
    };
    // A wildcard reading would wrongly find some empty cases: a. would reach Ab.1*, аб. would
    // reach аБ(2)? and ж% would reach Ж\4|%_. A text longer than the number, such as ж\4|%_x,
    // finds nothing.
    const QList<TCase> cases{{"ab.", "Ab.1*"},      {"AB.1*", "Ab.1*"}, {"a.", ""},         {"АБ(2)?", "аБ(2)?"},
                             {"аб(", "аБ(2)?"},     {"аб.", ""},        {"X[3]^$", "x[3]^$"}, {"x[", "x[3]^$"},
                             {"x3", ""},            {"ж\\4|%", "Ж\\4|%_"}, {"ж%", ""},    {"ж\\4|%_x", ""}};
    for (const TCase& c : cases) {
        // Each search starts with the cursor on the first row.
        T().First();
        const bool found = FindOrder(T(), "No", c.Text);
        EXPECT_EQ(found, !c.Found.isEmpty()) << c.Text.toStdString();
        // On success the cursor is left on the row found, which is read back here.
        if (found)
            EXPECT_EQ(T().FieldByName("No")->AsString(), c.Found) << c.Text.toStdString();
    }
}

} // namespace

// Every TEST_P above runs once for each back end VX_BACKENDS lists.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryUnique, VX_BACKENDS);
