/*
 * Checks the catalog service functions against a catalog filled by vxtest::TCatalogFixture, once
 * for each table-engine back end. SetUp adds currencies, price groups and catalog records and sets
 * the order context to current currency 1 with RubContext; price tests call SetOrderContext again
 * before each lookup. A price is the catalog price converted through its currency's rate and the
 * current currency's rate, adjusted by its price group and given to four decimals. Refusals raise
 * EValtrixError, whose text Raised captures. Further tests cover currency, article, system,
 * complect and parameter-list lookups, their silent defaults, and where shared tables' cursors and
 * ranges are left.
 */
#include "CatalogFixture.h"
#include "ServerTestSupport.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/Error.h"
#include "TestSupport.h"
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Rates as an order keeps them: singles. 98.7654 as a single is 98.76540374755859375, and
// that difference reaches the fourth decimal of large prices.
const QList<TRateEntry> RubContext{{1, 1.0f}, {2, 98.7654f}, {3, 91.37f}};

// On both back ends of the table engine.
class CatalogService : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    // Backend is declared before fx, so it is constructed first and fx can take its server.
    vxtest::TTestBackend Backend{GetParam()};
    vxtest::TCatalogFixture fx{Backend.Server()};

    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        // Currency has no key: rows keep the order they were added in.
        fx.AddRows("Currency.DB",
                   {"ID", "Name", "Value", "Dec", "Nominative", "Genitive", "GenitivePlural", "Gender",
                    "DecNominative", "DecGenitive", "DecGenitivePlural", "DecGender"},
                   {{2, "EUR", 98.7654, 2, "евро", "евро", "евро", 0, "цент", "цента", "центов", 1},
                    {1, "руб", 1, 2, "рубль", "рубля", "рублей", 1, "копейка", "копейки", "копеек", 2},
                    {3, "USD", 91.37, 2, "доллар", "доллара", "долларов", 1, "цент", "цента", "центов", 1},
                    {4, "CHF", 104.5, 0, "франк", "франка", "франков", 1, "", "", "", 0}});
        // Group 5 takes 10 % off and group 6 adds 12.35 %; the Reduce_2 values are what
        // PriceGroupReduce reads with index 1.
        fx.AddRows("PriceGrp.DB", {"GroupID", "Name", "Reduce_1", "Reduce_2"},
                   {{5, "Скидка 10", -10, 0}, {6, "Наценка", 12.35, 3}});
        // Records the price tests rely on. E1 uses its second article, and X9 is priced in
        // currency 9, which Currency lacks. G7 names group 7, which PriceGrp lacks. ZERO costs
        // nothing in CHF, and V1 is virtual.
        fx.AddRows("Catalog.DB", {"ID", "Name", "Unit", "ProdArticle", "ProdArticle2", "UseArticle", "Price", "Currency", "PriceGrp", "Virtual"},
                   {{"E1", "Ручка оконная", "шт", "P-100", "P-100/2", 2, 12.3456, 2, 0, 0},
                    {"E1-5", "Ручка со скидкой", "шт", "P-105", "", 0, 12.3456, 2, 5, 0},
                    {"E1-6", "Ручка с наценкой", "шт", "P-106", "", 0, 12.3456, 2, 6, 0},
                    {"R-TIE", "Петля", "шт", "H-1", "H-1/2", 1, 1.2345, 1, 5, 0},
                    {"R-UP", "Петля верхняя", "шт", "H-2", "", 0, 1.2355, 1, 5, 0},
                    {"R2", "Тяга", "м", "T-1", "", 0, 12340.0112, 1, 0, 0},
                    {"U1", "Замок", "шт", "L-1", "", 0, 250.5, 3, 0, 0},
                    {"CHF1", "Цилиндр", "шт", "C-1", "", 0, 10, 4, 0, 0},
                    {"X9", "Накладка", "шт", "N-9", "", 0, 10, 9, 0, 0},
                    {"ZERO", "Заглушка", "шт", "Z-1", "", 0, 0, 4, 0, 0},
                    {"G7", "Ответная планка", "шт", "S-7", "", 0, 10, 1, 7, 0},
                    {"V1", "Виртуальный элемент", "", "", "", 0, 0, 1, 0, 1}});
        fx.SetOrderContext(1, RubContext);
    }
};

// A material-list item with only its article set, enough for ByCatalogName.
TvxfMatListItem Mat(const char* article)
{
    TvxfMatListItem item;
    item.Article = QString::fromUtf8(article);
    return item;
}

// Turns a call into the message of the EValtrixError it raises, or a placeholder when it returns,
// so raising and silent cases compare as strings. Other exception types pass through.
QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EValtrixError& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Prices

INSTANTIATE_TEST_SUITE_P(Backends, CatalogService, VX_BACKENDS);

TEST_P(CatalogService, PricesAreConvertedAndGroupedToTheLastTenThousandth)
{
    // The same rates in another order, used when EUR is current.
    const QList<TRateEntry> eurContext{{2, 98.7654f}, {1, 1.0f}, {3, 91.37f}};
    struct Case {
        const char* code;
        int currency;
        const char* expected;
    } cases[] = {
        // The article's single rate takes part as it is: 12.3456 × 98.7654 is 1219.3181...,
        // with the single's value it is 1219.31824...
        {"E1", 1, "1219.3182"},
        {"E1-5", 1, "1097.3864"},        // 90 %: 1097.38638
        {"E1-6", 1, "1369.9040"},        // + 12.35 %: 1369.90399...
        {"R-TIE", 1, "1.1110"},          // 1.11105: a tie goes to the even digit
        {"R-UP", 1, "1.1120"},           // 1.11195
        // The current rate is first rounded to currency (98.7654): with the single it would be
        // 124.9426.
        {"R2", 2, "124.9427"},
        {"U1", 2, "231.7430"},           // 250.5 × 91.37 (single) / 98.7654
        {"E1", 2, "12.3456"},
        {"ZERO", 1, "0.0000"},           // no rate needed for nothing
        {"V1", 1, "0.0000"},
    };
    // Each case sets its own context. With currency 2 current, EUR's rate becomes the divisor: E1
    // in EUR is 12.3456 × 98.7654 / 98.7654, unchanged at 12.3456.
    for (const Case& c : cases) {
        fx.SetOrderContext(c.currency, c.currency == 1 ? RubContext : eurContext);
        EXPECT_EQ(ArticlePrice(c.code).toString(4), QString::fromLatin1(c.expected)) << c.code << " in currency " << c.currency;
    }
}

TEST_P(CatalogService, PriceRefusals)
{
    struct Case {
        const char* code;
        int currency;
        QList<TRateEntry> rates;
        QString message;
    } cases[] = {
        {"E1", 1, {{1, 0.0f}, {2, 98.7654f}}, "Значение текущей валюты = 0!"},
        {"ZERO", 1, {{1, 0.0f}}, "Значение текущей валюты = 0!"},
        // A currency missing from the order's rates would make the price negative.
        {"CHF1", 1, RubContext, "Для артикула [CHF1] не задан курс валюты [CHF]!"},
        {"X9", 1, RubContext, "Для артикула [X9] не задан курс валюты [9]!"},
        {"E1", 4, RubContext, "Не задан курс текущей валюты [CHF]!"},
        {"G7", 1, RubContext, "В каталоге ценовых групп отсутствуют данные для группы [7]!"},
    };
    for (const Case& c : cases) {
        // The cases are a zero current rate, and an article currency without a rate in the order.
        // That currency is named by its Currency name or, for 9 which Currency lacks, by its code.
        // They also cover a current currency without a rate and a missing price group.
        fx.SetOrderContext(c.currency, c.rates);
        EXPECT_EQ(Raised([&] { ArticlePrice(c.code); }), c.message) << c.code;
        // Silence covers a missing article only.
        EXPECT_EQ(Raised([&] { ArticlePrice(c.code, true); }), c.message) << c.code;
    }
    // A missing article is answered before any rate is read: the silent lookup gives zero money
    // although the current rate is 0, which for ZERO raised above.
    fx.SetOrderContext(1, {{1, 0.0f}});
    EXPECT_EQ(ArticlePrice("NOPE", true), TMoney());
}

TEST_P(CatalogService, ConvertPriceAndPriceGroups)
{
    // ConvertPrice takes the price's currency, the current currency's rate and the price. 12.3456
    // in EUR at the single 98.7654 over a current rate of 1 gives E1's price from the test above.
    EXPECT_EQ(ConvertPrice(2, TMoney::FromInt(1), TMoney::FromDouble(12.3456)).toString(4), "1219.3182");
    // The other way round: 12340.0112 руб over the EUR rate given as money gives R2's 124.9427.
    EXPECT_EQ(ConvertPrice(1, TMoney::FromDouble(98.7654), TMoney::FromDouble(12340.0112)).toString(4), "124.9427");
    // A zero current rate is refused. CHF has no rate in RubContext and is named by its name.
    EXPECT_EQ(Raised([] { ConvertPrice(1, TMoney(), TMoney::FromInt(5)); }), "Значение текущей валюты = 0!");
    EXPECT_EQ(Raised([] { ConvertPrice(4, TMoney::FromInt(1), TMoney::FromInt(5)); }), "Не задан курс валюты [CHF]!");

    EXPECT_DOUBLE_EQ(PriceGroupReduce(6, 0), 12.35);   // index 0 reads Reduce_1
    // Index 1 reads Reduce_2, which is 3 for group 6.
    EXPECT_DOUBLE_EQ(PriceGroupReduce(6, 1), 3);
}

// Rates and reductions that would price an article at nothing or below are refused naming the
// currency or the group, whether the catalog or the order holds them.
TEST_P(CatalogService, RatesAndReductionsThatWouldFakePricesAreRefused)
{
    // Reductions of exactly, beyond and nearly -100 %, and one that rounds to -100 %, on records
    // G8 to G11 priced at 10 руб.
    fx.AddRows("PriceGrp.DB", {"GroupID", "Name", "Reduce_1"},
               {{8, "Даром", -100}, {9, "Доплата покупателю", -200}, {10, "Почти даром", -99.99},
                {11, "Округляется до -100", -99.99999}});
    fx.AddRows("Catalog.DB", {"ID", "Name", "Unit", "ProdArticle", "ProdArticle2", "UseArticle", "Price", "Currency", "PriceGrp", "Virtual"},
               {{"G8", "Уплотнитель", "м", "U-8", "", 0, 10, 1, 8, 0},
                {"G9", "Уплотнитель", "м", "U-9", "", 0, 10, 1, 9, 0},
                {"G10", "Уплотнитель", "м", "U-10", "", 0, 10, 1, 10, 0},
                {"G11", "Уплотнитель", "м", "U-11", "", 0, 10, 1, 11, 0}});
    const QString eur = QStringLiteral("Курс валюты [EUR] должен быть больше нуля!");
    const QString rub = QStringLiteral("Курс валюты [руб] должен быть больше нуля!");
    // NaN must fail the positive-rate check just as 0 and -1 do.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        const char* code;
        QList<TRateEntry> rates;
        QString message;
    } cases[] = {
        {"article's currency at 0", "E1", {{1, 1.0f}, {2, 0.0f}}, eur},
        {"article's currency below 0", "E1", {{1, 1.0f}, {2, -1.0f}}, eur},
        {"article's currency not a number", "E1", {{1, 1.0f}, {2, nan}}, eur},
        {"current currency below 0", "E1", {{1, -1.0f}, {2, 98.7654f}}, rub},
        {"current currency below 0, priced in it", "R2", {{1, -1.0f}}, rub},
        {"current currency below 0, nothing to price", "ZERO", {{1, -1.0f}}, rub},
        {"reduction of 100 %", "G8", RubContext, "Скидка ценовой группы [8] должна быть больше -100%!"},
        {"reduction beyond 100 %", "G9", RubContext, "Скидка ценовой группы [9] должна быть больше -100%!"},
        {"reduction that rounds to 100 %", "G11", RubContext, "Скидка ценовой группы [11] должна быть больше -100%!"},
    };
    // Each case raises the same text, silent or not. The current rate is checked even for ZERO,
    // whereas the rate of a zero-priced article's own currency is not, as the lines below show.
    for (const Case& c : cases) {
        fx.SetOrderContext(1, c.rates);
        EXPECT_EQ(Raised([&] { ArticlePrice(c.code); }), c.message) << c.name;
        EXPECT_EQ(Raised([&] { ArticlePrice(c.code, true); }), c.message) << c.name;
    }

    // A zero price needs no rate; a reduction just short of 100 % still prices.
    fx.SetOrderContext(1, {{1, 1.0f}, {4, 0.0f}});
    EXPECT_EQ(ArticlePrice("ZERO").toString(4), "0.0000");
    fx.SetOrderContext(1, RubContext);
    // G10 gives 10 × (1 − 0.9999) = 0.001, so -99.99 % still leaves a positive price.
    EXPECT_EQ(ArticlePrice("G10").toString(4), "0.0010");

    fx.SetOrderContext(1, {{1, 1.0f}, {2, 0.0f}});
    // ConvertPrice reads the order's rates too: EUR at 0 is refused with the same text as in
    // ArticlePrice.
    EXPECT_EQ(Raised([] { ConvertPrice(2, TMoney::FromInt(1), TMoney::FromInt(5)); }), eur);
    // A negative current rate passed in has its own message here.
    EXPECT_EQ(Raised([] { ConvertPrice(1, TMoney::FromInt(-1), TMoney::FromInt(5)); }), "Значение текущей валюты меньше нуля!");
    // A zero price converts to zero although the EUR rate is 0.
    EXPECT_EQ(ConvertPrice(2, TMoney::FromInt(1), TMoney()), TMoney());
    // An acceptable rate gives an empty string.
    EXPECT_EQ(RateProblem(2, 98.5), QString());
    EXPECT_EQ(RateProblem(9, 0), "Курс валюты [9] должен быть больше нуля!");   // not in the catalog: its code
}

TEST_P(CatalogService, PriceEditsAreSeenAtOnce)
{
    // R2 is in the current currency with no group, so its stored price comes back as it is.
    EXPECT_EQ(ArticlePrice("R2").toString(4), "12340.0112");
    TTable& t = fx.DM().T_Catalog;
    ASSERT_TRUE(t.Locate("ID", "R2"));
    t.Edit();
    t.FieldByName("Price")->SetAsCurrency(TMoney::FromDouble(7.77));
    t.FieldByName("PriceGrp")->SetAsInteger(5);
    t.Post();
    // 7.77 with group 5's 10 % off is 6.993, so the next lookup sees the posted record without a
    // reload.
    EXPECT_EQ(ArticlePrice("R2").toString(4), "6.9930");
}

// ---------------------------------------------------------------------------------------------
// Rates and currencies

TEST_P(CatalogService, RateListLookups)
{
    // A stale entry put in first must not survive LoadRates.
    QList<TRateEntry> list;
    list.append({7, 3.5f});
    LoadRates(list);
    // The list now holds every Currency record, in the order they were added.
    EXPECT_EQ(list, (QList<TRateEntry>{{2, 98.7654f}, {1, 1.0f}, {3, 91.37f}, {4, 104.5f}}));

    TRateList items;
    // The TRateList overload fills items reached through pointers, in the same order.
    LoadRates(items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3]->ID, 4);
    EXPECT_EQ(items[0]->Rate, 98.7654f);

    EXPECT_EQ(RateOf(&list, 3), 91.37f);
    // RateOf gives -1 for an ID absent from the list and 0 for a null list. RateIndex gives the
    // position, or -1 in both of those cases.
    EXPECT_EQ(RateOf(&list, 8), -1.0f);
    EXPECT_EQ(RateOf(static_cast<const QList<TRateEntry>*>(nullptr), 3), 0.0f);
    EXPECT_EQ(RateIndex(&list, 3), 2);
    EXPECT_EQ(RateIndex(&list, 8), -1);
    EXPECT_EQ(RateIndex(static_cast<const QList<TRateEntry>*>(nullptr), 3), -1);
    // The TRateList overloads answer the same way.
    EXPECT_EQ(RateOf(&items, 4), 104.5f);
    EXPECT_EQ(RateOf(&items, 8), -1.0f);
    EXPECT_EQ(RateOf(static_cast<const TRateList*>(nullptr), 4), 0.0f);
    EXPECT_EQ(RateIndex(&items, 1), 1);
    EXPECT_EQ(RateIndex(static_cast<const TRateList*>(nullptr), 1), -1);
}

TEST_P(CatalogService, CurrencyLookups)
{
    EXPECT_EQ(CurrencyName(3), "USD");
    // An unknown currency has an empty name and 2 decimals; CHF was stored with 0.
    EXPECT_EQ(CurrencyName(9), "");
    EXPECT_EQ(CurrencyDec(4), 0);
    EXPECT_EQ(CurrencyDec(9), 2);

    TCurrencyWordForms forms;
    // Copies every word form of currency 1, with its gender and decimal fields.
    CurrencyWords(1, forms);
    EXPECT_EQ(forms.Nominative, "рубль");
    EXPECT_EQ(forms.Genitive, "рубля");
    EXPECT_EQ(forms.GenitivePlural, "рублей");
    EXPECT_EQ(forms.Gender, 1);
    EXPECT_EQ(forms.Dec, 2);
    EXPECT_EQ(forms.DecNominative, "копейка");
    EXPECT_EQ(forms.DecGenitive, "копейки");
    EXPECT_EQ(forms.DecGenitivePlural, "копеек");
    EXPECT_EQ(forms.DecGender, 2);

    TCurrencyWordForms kept;
    kept.Nominative = "как было";
    kept.Dec = 3;
    // For an unknown currency the forms stay as the caller set them.
    CurrencyWords(9, kept);
    EXPECT_EQ(kept.Nominative, "как было");
    EXPECT_EQ(kept.Dec, 3);
}

// ---------------------------------------------------------------------------------------------
// Articles

TEST_P(CatalogService, ArticleLookups)
{
    EXPECT_EQ(ArticleProd("E1", 0), "P-100/2");    // UseArticle 2 picks the second article
    // R-TIE has UseArticle 1 and gets its first article in mode 0. Modes 1 and 2 name the field
    // directly, and mode 3 gives an empty string.
    EXPECT_EQ(ArticleProd("R-TIE", 0), "H-1");
    EXPECT_EQ(ArticleProd("E1", 1), "P-100");
    EXPECT_EQ(ArticleProd("R-TIE", 2), "H-1/2");
    EXPECT_EQ(ArticleProd("E1", 3), "");

    // ArticleInfo fills both articles, the name and the unit of one record; R2 has no second
    // article.
    TArticleInfo info = ArticleInfo("R2");
    EXPECT_EQ(info.ProdArticle, "T-1");
    EXPECT_EQ(info.ProdArticle2, "");
    EXPECT_EQ(info.Name, "Тяга");
    EXPECT_EQ(info.Unit, "м");
    EXPECT_EQ(ArticleUnit("R2"), "м");
    EXPECT_EQ(ArticleName("U1"), "Замок");

    EXPECT_EQ(ArticleField("U1", "ProdArticle").toString(), "L-1");
    EXPECT_EQ(ArticleField("U1", "currency").toInt(), 3);      // field names ignore case
    // An unknown field, an empty code or an empty field name each give an empty string variant.
    EXPECT_EQ(ArticleField("U1", "NoSuchField"), QVariant(QString()));
    EXPECT_EQ(ArticleField("", "Name"), QVariant(QString()));
    EXPECT_EQ(ArticleField("U1", ""), QVariant(QString()));

    EXPECT_TRUE(IsVirtualArticle("V1"));
    EXPECT_FALSE(IsVirtualArticle("U1"));
    // Unknown and empty codes are simply not virtual; nothing is raised.
    EXPECT_FALSE(IsVirtualArticle("NOPE"));
    EXPECT_FALSE(IsVirtualArticle(""));

    // Codes compare exactly.
    EXPECT_TRUE(FindArticle("E1"));
    EXPECT_FALSE(FindArticle("e1"));
}

TEST_P(CatalogService, LookupsLeaveTheSharedTablesOnTheirRow)
{
    // Rows for the complect and parameter-list lookups, whose tables are shared and checked for
    // their cursor.
    fx.Add("FrnComp.DB", {{"ID", "K1"}, {"Name", "Поворотно-откидной"}});
    fx.Add("FrnComp.DB", {{"ID", "K2"}, {"Name", "Поворотный"}});
    fx.AddRows("ParamList.DB", {"ID", "Name"}, {{101, "Фальц 1"}, {102, "Фальц 2"}});

    ASSERT_TRUE(FindArticle("R2"));
    // FindArticle leaves T_Catalog on the found record.
    EXPECT_EQ(fx.DM().T_Catalog.FieldByName("Name")->AsString(), "Тяга");
    ArticlePrice("U1");
    // ArticlePrice leaves it on the article it priced.
    EXPECT_EQ(fx.DM().T_Catalog.FieldByName("ID")->AsString(), "U1");
    ComplectName("K2");
    EXPECT_EQ(fx.DM().T_FrnComp.FieldByName("ID")->AsString(), "K2");
    // 102 belongs to the hundred FalzName reads, so T_FalzList ends on it.
    FalzName(102);
    EXPECT_EQ(fx.DM().T_FalzList.FieldByName("ID")->AsInteger(), 102);
    // A miss leaves the cursor where it was.
    EXPECT_FALSE(FindArticle("NOPE"));
    EXPECT_EQ(fx.DM().T_Catalog.FieldByName("ID")->AsString(), "U1");
}

// ---------------------------------------------------------------------------------------------
// Systems, colours, complects, parameter lists

TEST_P(CatalogService, SystemColourAndComplectLookups)
{
    fx.Add("COLORSET.DB", {{"Color", "WH"}, {"Name", "Белый"}});
    fx.Add("SysList.DB", {{"ID", "S1"}, {"Name", "Система 1"}, {"CommonGrp", 12}, {"BaseColor", "WH"}});
    fx.Add("SysProf.DB", {{"SchlSysID", "P58"}, {"FurnSysID", "S1"}, {"Name", "Профиль 58"}});
    // K1 is printable with its own group, image and colour. K2 leaves those unset and is not
    // printable.
    fx.Add("FrnComp.DB", {{"ID", "K1"}, {"Name", "Поворотно-откидной"}, {"Group", 1}, {"Image", 14},
                          {"ScrColor", 255}, {"PrintName", "ПО комплект"}, {"Printable", 1}});
    fx.Add("FrnComp.DB", {{"ID", "K2"}, {"Name", "Поворотный"}, {"PrintName", "П"}, {"Printable", 0}});
    fx.AddRows("FrnSide.DB", {"ID", "Side", "HandleDirect"}, {{"K1", 1, 0}, {"K1", 2, 3}, {"K2", 2, 1}});

    EXPECT_EQ(ColorName("WH"), "Белый");
    EXPECT_EQ(ColorName("RD"), "");
    EXPECT_EQ(ColorName(""), "");
    EXPECT_EQ(SystemName("S1"), "Система 1");
    EXPECT_EQ(SystemName("S9"), "");
    EXPECT_EQ(SystemCommonGrp("S1"), 12);
    EXPECT_EQ(SystemBaseColor("S1"), "WH");
    EXPECT_EQ(SystemBaseColor("S9"), "");
    EXPECT_EQ(ProfSysName("P58"), "Профиль 58");
    // ProfSysName looks up SchlSysID, so the furniture system ID S1 finds nothing.
    EXPECT_EQ(ProfSysName("S1"), "");

    EXPECT_TRUE(FindComplect("K1"));
    EXPECT_FALSE(FindComplect("K9"));
    EXPECT_EQ(ComplectName("K1"), "Поворотно-откидной");
    QString name = "прежнее";
    // ComplectNameOpt overwrites the name on success, clears it on a miss, and returns whether the
    // complect exists.
    EXPECT_TRUE(ComplectNameOpt("K2", name));
    EXPECT_EQ(name, "Поворотный");
    EXPECT_FALSE(ComplectNameOpt("K9", name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(ComplectGroup("K1"), 1);
    // Missing complects give 0 for group and image and 16777215 for the screen colour.
    EXPECT_EQ(ComplectGroup("K9"), 0);
    EXPECT_EQ(ComplectImage("K1"), 14);
    EXPECT_EQ(ComplectImage("K9"), 0);
    EXPECT_EQ(ComplectScrColor("K1"), 255);
    EXPECT_EQ(ComplectScrColor("K9"), 16777215);
    QString print;
    // ComplectPrint returns the Printable flag but fills the print name from any found record, so
    // K2 yields "П" with false; a miss clears it.
    EXPECT_TRUE(ComplectPrint("K1", print));
    EXPECT_EQ(print, "ПО комплект");
    EXPECT_FALSE(ComplectPrint("K2", print));
    EXPECT_EQ(print, "П");
    EXPECT_FALSE(ComplectPrint("K9", print));
    EXPECT_EQ(print, "");
    // Looked up by complect and side: K1's side 2 holds 3, and K2 has no side 1, giving 0.
    EXPECT_EQ(SideHandleDirect("K1", 2), 3);
    EXPECT_EQ(SideHandleDirect("K2", 2), 1);
    EXPECT_EQ(SideHandleDirect("K2", 1), 0);
}

TEST_P(CatalogService, EachParameterListAnswersOnlyForItsOwnRange)
{
    // One record in each hundred the lists read: 100s for fold parameters, 200s for DornMass, 300s
    // for StulpTypeOf and 400s for OpenTypeOf. 500, outside every list, holds values in all
    // columns.
    fx.AddRows("ParamList.DB", {"ID", "Name", "FalzLuft", "FalzSize", "FalzPos", "DornMass", "StulpType", "OpenType"},
               {{150, "Фальц 12/20", 12, 20, 9, 0, 0, 0},
                {250, "Дорнмасс 7,5", 0, 0, 0, 7.5, 0, 0},
                {350, "Штульп 2", 0, 0, 0, 0, 2, 0},
                {450, "Откидная", 0, 0, 0, 0, 0, 3},
                {500, "Вне списков", 1, 1, 1, 1, 1, 1}});

    TFalzParams falz = FalzParams(150);
    EXPECT_EQ(falz.FalzLuft, 12);
    EXPECT_EQ(falz.FalzSize, 20);
    EXPECT_EQ(falz.FalzPos, 9);
    EXPECT_FLOAT_EQ(DornMass(250), 7.5f);
    EXPECT_EQ(StulpTypeOf(350), 2);
    EXPECT_EQ(OpenTypeOf(450), 3);
    EXPECT_EQ(FalzName(150), "Фальц 12/20");
    EXPECT_EQ(DornName(250), "Дорнмасс 7,5");
    EXPECT_EQ(StulpName(350), "Штульп 2");
    EXPECT_EQ(OpenName(450), "Откидная");

    // A code of another hundred, and a code of no list, are not found.
    for (int code : {150, 250, 350, 450, 500}) {
        EXPECT_EQ(FalzName(code), code == 150 ? "Фальц 12/20" : "") << code;
        EXPECT_EQ(DornName(code), code == 250 ? "Дорнмасс 7,5" : "") << code;
        EXPECT_EQ(StulpName(code), code == 350 ? "Штульп 2" : "") << code;
        EXPECT_EQ(OpenName(code), code == 450 ? "Откидная" : "") << code;
    }
    // Silent calls for codes of another hundred, or of none, give zeros instead of raising.
    TFalzParams none = FalzParams(250, true);
    EXPECT_EQ(none.FalzLuft + none.FalzSize + none.FalzPos, 0);
    EXPECT_EQ(DornMass(150, true), 0.0f);
    EXPECT_EQ(StulpTypeOf(450, true), 0);
    EXPECT_EQ(OpenTypeOf(500, true), 0);
    // The views keep their ranges after the look-ups.
    EXPECT_EQ(fx.DM().T_FalzList.RecordCount(), 1);
    EXPECT_EQ(fx.DM().T_OpenList.RecordCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Messages of missing keys

TEST_P(CatalogService, NotFoundMessages)
{
    // Messages carry \r\n line breaks and name the searched field.
    const QString noProd = "В каталоге отсутствуют данные для [NOPE]!\r\n(Поиск [Артикул производителя] через [Код])";
    const QString noName = "В каталоге отсутствуют данные для [NOPE]!\r\n(Поиск [Наименование] через [Код])";
    struct Case {
        const char* what;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"ArticleProd", [] { ArticleProd("NOPE", 0); }, noProd},
        {"ArticleProd mode 5", [] { ArticleProd("NOPE", 5); }, noProd},
        {"ArticleInfo", [] { ArticleInfo("NOPE"); }, noProd},
        {"ArticleUnit", [] { ArticleUnit("NOPE"); },
         "В каталоге отсутствуют данные для [NOPE]!\r\n(Поиск [Ед.изм] через [Код])"},
        {"ArticleName", [] { ArticleName("NOPE"); }, noName},
        {"ArticlePrice", [] { ArticlePrice("NOPE"); }, noName},
        {"ArticleField", [] { ArticleField("NOPE", "Name"); }, "В каталоге не найден материал с кодом [NOPE]!"},
        {"PriceGroupReduce", [] { PriceGroupReduce(77, 0); }, "В каталоге ценовых групп отсутствуют данные для группы [77]!"},
        {"SystemCommonGrp", [] { SystemCommonGrp("S9"); }, "В БД отсутствуют данные для системы [S9]!"},
        {"ComplectName", [] { ComplectName("K9"); }, "В БД комплектов фурнитур отсутствуют\r\nданные для комплекта [K9]"},
        // 250 belongs to the Dornmass hundred.
        {"FalzParams", [] { FalzParams(250); }, "В БД параметров фальца отсутствуют данные для кода [250]!"},
        {"DornMass", [] { DornMass(150); }, "В БД параметров дорнмасса отсутствуют данные для кода [150]!"},
        {"StulpTypeOf", [] { StulpTypeOf(401); }, "В БД типов штульпа отсутствуют данные для кода [401]!"},
        {"OpenTypeOf", [] { OpenTypeOf(301); }, "В БД типов открываний створок отсутствуют данные для кода [301]!"},
        {"ByCatalogName", [] { ByCatalogName(Mat("E1"), Mat("NOPE")); }, noName},
    };
    // Each lookup raises its own text, naming the missing key as given.
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.call), c.message) << c.what;
}

TEST_P(CatalogService, SilentLookupsAnswerDefaultsButArticleUnitRaises)
{
    // Silent variants give empty strings, zero money, an empty string variant and 0.
    EXPECT_EQ(ArticleProd("NOPE", 0, true), "");
    TArticleInfo info = ArticleInfo("NOPE", true);
    EXPECT_TRUE(info.ProdArticle.isEmpty() && info.ProdArticle2.isEmpty() && info.Name.isEmpty() && info.Unit.isEmpty());
    EXPECT_EQ(ArticleName("NOPE", true), "");
    EXPECT_EQ(ArticlePrice("NOPE", true), TMoney());
    EXPECT_EQ(ArticleField("NOPE", "Name", true), QVariant(QString()));
    EXPECT_EQ(SystemCommonGrp("S9", true), 0);
    // ArticleUnit is called without the flag and raises.
    EXPECT_THROW(ArticleUnit("NOPE"), EValtrixError);
    // None of these calls showed anything through the fixture's UI.
    EXPECT_TRUE(fx.UI.Shown.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST_P(CatalogService, PropertyFilter)
{
    // Allowed IDs per key: 10 lists 1005, 20 lists 1003, and 30 lists 2001 and 2002.
    fx.AddRows("FrnProp.db", {"PropKey", "ID"}, {{10, 1005}, {20, 1003}, {30, 2001}, {30, 2002}});
    struct Case {
        int key;
        QStringList chosen;
        int group;
        bool allowed;
    } cases[] = {
        {10, {"1=1005"}, 1, true},             // the chosen value is listed
        {20, {"1=1005"}, 1, false},            // only 1003 of the family 1000..1009 is listed
        {30, {"1=1005"}, 1, true},             // no value of that family is listed
        {40, {"1=1005"}, 1, true},             // the key lists nothing
        {20, {"2=1005"}, 1, true},             // lines of other groups do not count
        {20, {"1=2001", "1=1005"}, 1, false},  // every line of the group is tried
        {30, {"1=2009", "1=1005"}, 1, false},
        {20, {"0=1009"}, 0, false},
        {20, {}, 1, true},
    };
    // Take key 30 with 2009 and 1005. 2009 is in the family of the listed 2001 and 2002 but is
    // neither, so the group is refused, though 1005 alone would pass.
    for (const Case& c : cases) {
        EXPECT_EQ(PropAllowed(c.key, c.chosen, c.group), c.allowed) << c.key << " " << c.chosen.join(',').toStdString();
        // PropAllowed leaves T_FrnProp unfiltered with all four rows.
        EXPECT_FALSE(fx.DM().T_FrnProp.Filtered());
        EXPECT_EQ(fx.DM().T_FrnProp.RecordCount(), 4);
    }
}

// A property line is a group 0 to 6, "=" and an ID the catalog's property table has; anything
// else would restrict no family and let every alternative through.
TEST_P(CatalogService, ChosenPropertiesMustBeKnownToTheCatalog)
{
    // Two known property IDs, 1011 and 1012.
    fx.AddRows("SysProp.DB", {"ID", "GroupName", "ValueName", "Printable", "Use", "PrintName"},
               {{1011, "Цвет ручки", "Белый", 1, 1, ""}, {1012, "Цвет ручки", "Коричневый", 1, 1, ""}});
    struct Case {
        const char* name;
        QStringList lines;
        QString message;
    } cases[] = {
        {"none", {}, QString()},
        {"known in two groups", {"1=1011", "0=1012"}, QString()},
        {"unknown ID", {"1=1011", "0=999999", "2=5"}, "В БД свойств отсутствуют данные для свойства [0=999999]!"},
        {"group beyond flush bolts", {"7=1011"}, "В БД свойств отсутствуют данные для свойства [7=1011]!"},
        {"ID not a number", {"1=abc"}, "В БД свойств отсутствуют данные для свойства [1=abc]!"},
        {"no ID", {"1="}, "В БД свойств отсутствуют данные для свойства [1=]!"},
        {"not a property line", {"x"}, "В БД свойств отсутствуют данные для свойства [x]!"},
    };
    // Lines are checked in order and the first unknown one is named: in "unknown ID" the message
    // names 0=999999, not the later 2=5.
    for (const Case& c : cases)
        EXPECT_EQ(Raised([&] { CheckProps(c.lines); }), c.message.isEmpty() ? "<nothing raised>" : c.message) << c.name;
}

// ScaleCount needs no catalog, so it runs once, outside the back-end parameter.
TEST(CatalogServiceScale, ScaleCount)
{
    struct Case {
        const char* scheme;
        int length;
        int count;
    } cases[] = {
        {"400;600;x;800", 700, 2},
        {"", 700, 0},
        {"", 0, 0},
        {"700", 700, 1},         // a step at the length counts
        {"-1;500", 600, 1},      // -1 is no step
        {"-1", 0, 0},
        {"-5;3", 0, 1},
        {"400;;600;", 1000, 2},
        {" 400 ;600", 500, 1},
    };
    // Steps up to and including the length count: for 400;600;x;800 at 700, 400 and 600 count, x
    // is dropped and 800 is beyond. Only -1 is excluded, since -5 still counts at length 0 while 3
    // does not. Empty fields and spaces around numbers are tolerated.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleCount(c.scheme, c.length), c.count) << c.scheme << " / " << c.length;
}

TEST_P(CatalogService, OrderByCatalogName)
{
    // E1 and sameName are separate items with the same article.
    const TvxfMatListItem handle = Mat("E1"), hinge = Mat("R-TIE"), hingeTop = Mat("R-UP"), sameName = Mat("E1");
    EXPECT_EQ(ByCatalogName(handle, hinge), 1);     // "Ручка оконная" after "Петля"
    EXPECT_EQ(ByCatalogName(hinge, handle), -1);
    // Петля comes before Петля верхняя, which it begins.
    EXPECT_EQ(ByCatalogName(hinge, hingeTop), -1);
    // Equal catalog names compare as 0.
    EXPECT_EQ(ByCatalogName(handle, sameName), 0);
}
