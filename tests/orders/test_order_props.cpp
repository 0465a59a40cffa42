/*
 * Tests the order-properties logic: checking the order number against the order registry, checking
 * VAT and currency rates, reading properties from an order and writing them back, converting
 * stored figures to a new currency, saving defaults for the next new order, building lookup
 * filters and rows, and restoring a table's view. Each test gets its own catalog fixture and
 * temporary directory. SetUp points the orders directory and the registry at that directory,
 * creates the registry schema and adds two SysList rows, one per system. Several checks also
 * require that lookups leave a table's open state, filter, index and current record as they found
 * them.
 */
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/OrderProps.h"
#include "core/orders/OrderSaving.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

using namespace vx;

namespace {

class OrderPropsTest : public ::testing::Test {
protected:
    vxtest::TCatalogFixture Fx;
    QTemporaryDir Temp;

    void SetUp() override
    {
        RunPaths().Clear();
        // The orders directory is stored as the temporary directory's canonical path.
        RunPaths().OrdersDir = QFileInfo(Temp.path()).canonicalFilePath();
        QDir().mkpath(Temp.path() + "/Registry");
        // The Registry subfolder has to exist before the connection, and the schema is created
        // only after it.
        Fx.DM().ConnectRegistry(Temp.path() + "/Registry");
        EnsureSchema(Fx.DM().DB_Registry, Alias::Registry);
        // SysList rows: fittings system 110 (group 1, base colour SILVER) and profile system V70
        // (group 2, base colour WHITE). New orders take their colours from these rows.
        Fx.AddRows("SysList.DB", {"ID", "Group", "Name", "Use", "CommonGrp", "BaseColor"},
                   {{"110", 1, "Вектор", 1, 110, "SILVER"}, {"V70", 2, "Профиль 70", 1, 100, "WHITE"}});
    }
    void TearDown() override
    {
        // Closes the order list so the table does not stay open on the temporary registry after
        // the test.
        Fx.DM().T_OrderList.Close();
        RunPaths().Clear();
    }

    // Adds one registry row with its number and registration date. It opens the table if needed
    // and closes it again only if it was closed before, so the caller's state is kept.
    void Register(const QString& no, QDate date)
    {
        TTable& t = Fx.DM().T_OrderList;
        const bool open = t.Active();
        t.Open();
        t.Append();
        t.FieldByName("No")->SetAsString(no);
        t.FieldByName("RegDate")->SetAsDateTime(TDateTime::FromDate(date));
        t.Post();
        if (!open)
            t.Close();
    }

    // Rates are appended in call order. A TOrderProps CurrencyIndex refers to a position in this
    // list.
    static void AddRate(TvxfOrder& order, int id, float rate)
    {
        auto item = std::make_unique<TvxfCurrencyItem>();
        item->ID = id;
        item->Rate = rate;
        order.Rates.push_back(std::move(item));
    }
};

TEST_F(OrderPropsTest, NumberIsCheckedAgainstTheRegistryOnlyWhenChanged)
{
    Register("A-7", QDate(2024, 3, 5));
    Register("B-2", QDate(2023, 11, 30));
    const QString taken = "Заказ с номером %1 был зарегистрирован %2!\r\nУкажите другой номер заказа.";
    struct TCase {
        QString Number, Opening, Warning;
    };
    // Empty or blank numbers are refused. An unchanged number is accepted without a registry
    // lookup. Any other number is matched against the registry regardless of case: "b-2" finds
    // B-2, and the warning shows its date as dd.MM.yyyy.
    const QList<TCase> cases = {
        {"", "A-7", "Не указан номер заказа!"},
        {"   ", "", "Не указан номер заказа!"},
        {"A-7", "A-7", ""},                        // its own number, never looked up
        {"b-2", "A-7", taken.arg("b-2", "30.11.2023")},
        {"a-7", "A-7", taken.arg("a-7", "05.03.2024")},   // the comparison with the opening number is exact
        {"C-3", "A-7", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ValidateOrderNo(c.Number, c.Opening), c.Warning) << c.Number.toStdString();
}

// OK takes a VAT rate from 0 to 100 and rates above 0 only; the warning names the currency.
TEST_F(OrderPropsTest, VatRateAndRatesAreCheckedBeforeTheyPriceTheOrder)
{
    Fx.AddRows("Currency.DB", {"ID", "Name", "Value"}, {{1, "руб.", 1}, {2, "EUR", 98.5}});
    const QString vat = "Ставка НДС должна быть от 0 до 100%!";
    struct TCase {
        const char* Name;
        float NDSTax;
        QList<TRateEntry> Rates;
        QString Warning;
    };
    // Currency names in the warnings come from the Currency.DB rows by ID. The VAT check runs
    // first: "VAT first" has both a bad VAT and a zero rate but gets only the VAT warning. Even a
    // value near the float maximum is caught.
    const QList<TCase> cases = {
        {"usual", 20, {{1, 1}, {2, 98.5f}}, ""},
        {"no VAT", 0, {{1, 1}}, ""},
        {"VAT of 100", 100, {{1, 1}}, ""},
        {"VAT below 0", -0.01f, {{1, 1}}, vat},
        {"VAT above 100", 100.01f, {{1, 1}}, vat},
        {"VAT far beyond", 3.4e38f, {{1, 1}}, vat},
        {"rate of 0", 20, {{1, 1}, {2, 0}}, "Курс валюты [EUR] должен быть больше нуля!"},
        {"rate below 0", 20, {{1, -1}, {2, 98.5f}}, "Курс валюты [руб.] должен быть больше нуля!"},
        {"VAT first", 101, {{2, 0}}, vat},
    };
    for (const TCase& c : cases) {
        TOrderProps p;
        p.NDSTax = c.NDSTax;
        p.Rates = c.Rates;
        EXPECT_EQ(ValidateOrderRates(p), c.Warning) << c.Name;
    }
}

TEST_F(OrderPropsTest, RegistryLookUpPutsTheTableBack)
{
    Register("A-7", QDate(2024, 3, 5));
    Register("B-2", QDate(2023, 11, 30));
    TTable& t = Fx.DM().T_OrderList;
    // Runs on a closed table, which is closed again afterwards.
    EXPECT_FALSE(ValidateOrderNo("B-2", "").isEmpty());
    EXPECT_FALSE(t.Active());

    // Open, filtered to another row and standing on it: all of that stays.
    t.Open();
    t.SetFilter("No='A-7'");
    t.SetFiltered(true);
    t.First();
    // The filter keeps only A-7, yet the lookup still finds B-2 from "b-2". The filter, the row
    // count and the current row are then the same as before the call.
    EXPECT_FALSE(ValidateOrderNo("b-2", "").isEmpty());
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("No")->AsString(), "A-7");
}

TEST_F(OrderPropsTest, WritingBackReportsOnlyPriceRelevantChanges)
{
    TvxfOrder order;
    order.OrderNo = "A-7";
    order.NDSTax = 18;
    AddRate(order, 1, 1);
    AddRate(order, 2, 90.5f);
    order.Currency = 1;

    // CurrencyIndex 0 is the position of currency ID 1 in the order's rates.
    TOrderProps p = ReadOrderProps(order);
    EXPECT_EQ(p.CurrencyIndex, 0);
    p.Customer = "  Иванов  ";
    p.OrderNo = " A-8 ";
    p.Rem = "метка-длиннее-пятнадцати";
    p.FalzType = 101;
    p.Material = "2";
    // Customer, number, remark, rebate and material do not affect prices, so the write reports
    // false. Text is trimmed, the remark is cut to OrderRemLength, and "2" is stored as the number
    // 2.
    EXPECT_FALSE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Customer, "Иванов");
    EXPECT_EQ(order.OrderNo, "A-8");
    EXPECT_EQ(order.Rem.size(), OrderRemLength);
    EXPECT_EQ(order.FalzType, 101);
    EXPECT_EQ(order.Material, 2);

    p = ReadOrderProps(order);
    p.NDSTax = 20;
    // A change of VAT affects prices, so the write reports true.
    EXPECT_TRUE(WriteOrderProps(p, order));
    EXPECT_FLOAT_EQ(order.NDSTax, 20);

    // Another currency; edited rates replace the order's in list order.
    p = ReadOrderProps(order);
    p.CurrencyIndex = 1;
    p.Rates[1].Rate = 3.5123f;
    // Index 1 selects currency ID 2. The order's rates are replaced by the edited list, in list
    // order.
    EXPECT_TRUE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Currency, 2);
    ASSERT_EQ(order.RateCount(), 2);
    EXPECT_FLOAT_EQ(order.Rate(1)->Rate, 3.5123f);

    // No currency chosen: the order keeps its own.
    p = ReadOrderProps(order);
    p.CurrencyIndex = -1;
    EXPECT_FALSE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Currency, 2);
}

// A new currency turns every stored figure at once, ticked positions or not, each rounded to
// four decimals with ties to even; a cost that was its material lists' sum stays that sum.
TEST_F(OrderPropsTest, ANewCurrencyConvertsEveryFigureAtTheOrdersRates)
{
    TvxfOrder order;
    AddRate(order, 1, 1);
    AddRate(order, 2, 100);
    order.Currency = 1;
    auto plain = std::make_unique<TvxfConstruction>(&order);
    plain->Cost = TMoney::FromDouble(2441.905);
    order.AddPosition(std::move(plain));
    auto listed = std::make_unique<TvxfConstruction>(&order);
    listed->Active = false;
    // Each line's Sum is Price × quantity and is added to the position's Cost, so Cost starts out
    // equal to the sum of its material lists.
    const auto addItem = [&](TvxfFlugel& sash, double price, float quantity) {
        auto m = std::make_unique<TvxfMatListItem>();
        m->Article = "A";
        m->Quantity = quantity;
        m->Price = m->NetPrice = TMoney::FromDouble(price);
        m->Discount = TMoney::FromDouble(0.005);
        m->Sum = m->Price.mulDouble(quantity);
        listed->Cost += m->Sum;
        sash.MatList.push_back(std::move(m));
    };
    addItem(*listed->LeftFlugel, 100.005, 3);     // sum 300.0150
    addItem(*listed->RightFlugel, 0.015, 1);      // sum 0.0150
    order.AddPosition(std::move(listed));

    TOrderProps p = ReadOrderProps(order);
    p.CurrencyIndex = 1;
    // At rate 100, each figure is divided by 100: 2441.905 becomes 24.41905, and the tie rounds to
    // even, giving 24.4190.
    EXPECT_TRUE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Currency, 2);
    EXPECT_EQ(order.Position(0)->Cost, TMoney::FromDouble(24.419));        // 24.41905, to even
    const TvxfMatListItem& first = *order.Position(1)->LeftFlugel->MatList.at(0);
    EXPECT_EQ(first.Price, TMoney::FromDouble(1));                          // 1.00005
    EXPECT_EQ(first.NetPrice, TMoney::FromDouble(1));
    EXPECT_EQ(first.Discount, TMoney());                                    // 0.00005, to even
    EXPECT_EQ(first.Sum, TMoney::FromDouble(3.0002));                       // 3.00015
    EXPECT_FLOAT_EQ(first.Quantity, 3);
    EXPECT_EQ(order.Position(1)->RightFlugel->MatList.at(0)->Sum, TMoney::FromDouble(0.0002));
    // 3.0003 converted alone; the sum of the converted lines is 3.0004.
    EXPECT_EQ(order.Position(1)->Cost, TMoney::FromDouble(3.0004));

    // The same currency again changes nothing; back to roubles multiplies by the rate.
    p = ReadOrderProps(order);
    EXPECT_FALSE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Position(0)->Cost, TMoney::FromDouble(24.419));
    p.CurrencyIndex = 0;
    EXPECT_TRUE(WriteOrderProps(p, order));
    EXPECT_EQ(order.Position(0)->Cost, TMoney::FromDouble(2441.9));

    // A currency without a usable rate converts nothing.
    order.Rate(1)->Rate = 0;
    // A rate of 0, or a currency ID the order does not have, makes the conversion return false and
    // leaves every figure as it was.
    EXPECT_FALSE(ConvertOrderFigures(order, 1, 2));
    EXPECT_FALSE(ConvertOrderFigures(order, 1, 7));
    EXPECT_EQ(order.Position(0)->Cost, TMoney::FromDouble(2441.9));
}

TEST_F(OrderPropsTest, NextNewOrderStartsWithThisOrdersValues)
{
    TvxfOrder order;
    order.ProfSys = "V70";
    order.FurnSys = "110";
    order.InnerProfColor = order.OuterProfColor = "OAK";
    order.FurnColor = "GOLD";
    order.Handle = "H-1";
    order.Material = 2;
    order.FalzType = 101;
    order.DornType = 201;
    order.StulpFalzType = 301;
    order.FlugelType = 401;
    order.Currency = 2;
    order.NDSTax = 20;
    // Writes the order's values into the fixture's setup, which SetNewOrderDefaults reads next.
    StoreOrderDefaults(order, Fx.Setup());

    TvxfOrder next;
    SetNewOrderDefaults(next);
    EXPECT_EQ(next.ProfSys, "V70");
    EXPECT_EQ(next.FurnSys, "110");
    EXPECT_EQ(next.Handle, "H-1");
    EXPECT_EQ(next.Material, 2);
    EXPECT_EQ(next.FalzType, 101);
    EXPECT_EQ(next.DornType, 201);
    EXPECT_EQ(next.StulpFalzType, 301);
    EXPECT_EQ(next.FlugelType, 401);
    EXPECT_EQ(next.Currency, 2);
    EXPECT_FLOAT_EQ(next.NDSTax, 20);
    // The colours come from the systems, not from the stored defaults.
    EXPECT_EQ(Fx.Setup().TechDefaults.FurnColor, "GOLD");
    // Even though GOLD was stored, the colours come from the SysList base colours: WHITE for V70
    // and SILVER for 110.
    EXPECT_EQ(next.InnerProfColor, "WHITE");
    EXPECT_EQ(next.FurnColor, "SILVER");
}

TEST_F(OrderPropsTest, LookUpFilters)
{
    EXPECT_EQ(FurnSysFilter(), "Group=1 and Use=1");
    EXPECT_EQ(ProfSysFilter("110"), "FurnSysID='100'");
    EXPECT_EQ(ProfSysFilter(""), "");
    EXPECT_EQ(FurnColorFilter("110"), "SYSTEM='110'");
    EXPECT_EQ(HandleFilter("110"), "(Group=30 or Group=31 or Group=32) and Use=1 and "
                                   "(CommonGrp=110 or CommonGrp=100 or CommonGrp=0)");
    // An empty or unknown system has no SysList row, so the handle filter raises instead of
    // returning text.
    for (const QString& system : {QString(), QString("999")}) {
        try {
            HandleFilter(system);
            ADD_FAILURE() << "no error for [" << system.toStdString() << "]";
        } catch (const EValtrixError& e) {
            EXPECT_EQ(e.message(), QString("В БД отсутствуют данные для системы [%1]!").arg(system));
        }
    }
}

TEST_F(OrderPropsTest, LookUpRowsLeaveTheTableAsTheyFoundIt)
{
    // Only H-1 and H-2 pass the handle filter: K-1 is outside the handle groups, H-3 has the wrong
    // common group, and H-4 is not in use.
    Fx.AddRows("FrnComp.DB", {"ID", "Group", "Name", "Use", "CommonGrp"},
               {{"K-1", 10, "Комплект", 1, 110}, {"H-1", 30, "Ручка Вектор", 1, 110},
                {"H-2", 31, "Ручка дверная", 1, 0}, {"H-3", 30, "Ручка чужая", 1, 210},
                {"H-4", 32, "Ручка снятая", 0, 110}});
    TTable& t = Fx.DM().T_FrnComp;
    // The table is given a filter text but left unfiltered, and it is placed on H-3. The checks
    // after the lookup expect all three of these to survive.
    t.SetFilter("Group=10");
    t.SetFiltered(false);
    t.Locate("ID", "H-3");
    const QList<TLookupRow> rows = LookupRows(t, "ID", "Name", HandleFilter("110"));
    EXPECT_EQ(rows, (QList<TLookupRow>{{"H-1", "Ручка Вектор"}, {"H-2", "Ручка дверная"}}));
    EXPECT_EQ(t.Filter(), "Group=10");
    EXPECT_FALSE(t.Filtered());
    EXPECT_EQ(t.FieldByName("ID")->AsString(), "H-3");

    // A filter that does not parse raises, and the table is still put back.
    EXPECT_THROW(LookupRows(t, "ID", "Name", "Group=="), EValtrixError);
    EXPECT_EQ(t.Filter(), "Group=10");
    EXPECT_FALSE(t.Filtered());
    // A count of 5 shows that the table is unfiltered again after the failed lookup.
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(LookupText(t, "ID", "Name", "H-2"), "Ручка дверная");
    // An unknown key gives an empty name.
    EXPECT_EQ(LookupText(t, "ID", "Name", "none"), "");
}

TEST_F(OrderPropsTest, ViewStatePutsFilterAndOrderBack)
{
    TTable& t = Fx.DM().T_Catalog;
    t.SetIndexName("Name");
    t.SetFilter("Group=200");
    t.SetFiltered(true);
    {
        // Saves the index name, the filter and the filtered flag, and puts them back when it goes
        // out of scope. Switching to IndexFieldNames in between is undone as well.
        TTableViewState keep(&t);
        t.SetIndexFieldNames("ID");
        t.SetFilter("Group=1000");
        t.SetFiltered(false);
    }
    EXPECT_EQ(t.IndexName(), "Name");
    EXPECT_EQ(t.IndexFieldNames(), "");
    EXPECT_EQ(t.Filter(), "Group=200");
    EXPECT_TRUE(t.Filtered());
    // Leaves the table unfiltered and without an index.
    t.SetFiltered(false);
    t.SetIndexName("");
}

TEST_F(OrderPropsTest, LastOrderNumberAndRateTexts)
{
    EXPECT_EQ(LastOrderNoText(), "Номер последнего заказа: ???");
    WriteLastOrderNumber("З-15");
    EXPECT_EQ(LastOrderNoText(), "Номер последнего заказа: З-15");
    // Rates are shown with four decimals and a comma, so 90.5 becomes "90,5000". RoundRate rounds
    // to four places: 1.23456 becomes 1.2346.
    EXPECT_EQ(RateText(3.5123), "3,5123");
    EXPECT_EQ(RateText(float(90.5)), "90,5000");
    EXPECT_DOUBLE_EQ(RoundRate(1.23456), 1.2346);
}

} // namespace
