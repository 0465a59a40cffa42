/*
 * Covers the rules behind editing an order, as exercised without any windows: the defaults a new
 * order gets, how publishing an order sets the global pricing and format context, the total line,
 * recalculating positions, completing and checking position shapes, and applying fittings with
 * rollback. The suite builds the demo catalog once, and every test shares its settings through a
 * static pointer. Tests that change Settings or catalog prices set them back, because later tests
 * read the same objects. Priced tests call SetNewOrderDefaults and then PublishOrderContext before
 * they add windows, so that article prices use that order's currency and rates.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include "core/orders/FittingsApply.h"
#include "core/orders/OrderBuild.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/OrderJson.h"
#include "core/orders/PositionBuild.h"
#include "DemoCatalogFixture.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace vx;

namespace {

// The demo catalog with its own settings file, created once for the suite.
class OrderEditing : public ::testing::Test {
protected:
    // Runs once before the first test. Settings points into the fixture's own setup object, so it
    // is only valid while Demo holds the fixture.
    static void SetUpTestSuite()
    {
        Demo = std::make_unique<vxtest::TDemoCatalogFixture>();
        Settings = &Demo->Setup();
    }

    // Destroys the catalog fixture after the last test. Settings keeps its old value, so nothing
    // may read it after this point.
    static void TearDownTestSuite() { Demo.reset(); }

    // PublishOrderContext and SetApplicationFormats overwrite the global FormatSettings (for
    // example with the EUR currency string and 4 decimals). Copying the saved value back keeps
    // those changes out of the next test.
    void TearDown() override { FormatSettings() = SavedFormats; }

    // Members are destroyed in reverse order, so UI outlives the Scoped object that installs its
    // address. SavedFormats is copied when the fixture is constructed, which is before the test
    // body runs.
    TScriptedInteraction UI;
    TScopedUI Scoped{&UI};
    TFormatSettings SavedFormats = FormatSettings();

    static inline std::unique_ptr<vxtest::TDemoCatalogFixture> Demo;
    static inline TvxfSetup* Settings = nullptr;
};

// Overwrites an article's price in the catalog table that the whole suite shares. If the article
// is missing, ASSERT_TRUE returns from this helper only, and the test goes on.
void SetPrice(const char* article, double price)
{
    TTable& t = DM().T_Catalog;
    ASSERT_TRUE(t.Locate(QStringLiteral("ID"), article));
    t.Edit();
    t.FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
    t.Post();
}

// Returns -1 when the article is not in the catalog, so callers can tell a missing article apart
// from a price of zero.
double PriceOf(const char* article)
{
    TTable& t = DM().T_Catalog;
    return t.Locate(QStringLiteral("ID"), article) ? t.FieldByName(QStringLiteral("Price"))->AsFloat() : -1;
}

// A sash's complect items and priced material list, to compare them whole.
QString SashText(const TvxfFlugel& f)
{
    // Lists complect items as "article*count", then each priced material line as "article quantity
    // = sum". A sash without a complect gives only material lines. Two equal strings therefore
    // mean that neither the fittings nor any price changed.
    QStringList out;
    if (f.FurnComp)
        for (const auto& i : f.FurnComp->Items)
            out << QStringLiteral("%1*%2").arg(i->Article).arg(i->Count);
    for (const auto& m : f.MatList)
        out << QStringLiteral("%1 %2 = %3").arg(m->Article).arg(double(m->Quantity)).arg(m->Sum.toString());
    return out.join(QLatin1Char('\n'));
}

// A one-sash window of the demo catalog with a tilt-turn or a triangle complect.
void AddWindow(TvxfOrder& order, const QString& posNo, const QString& furnSys, const QString& complect,
               const QString& handle, bool active = true)
{
    // The order takes ownership of the construction. The position is a 1000 x 1400 rectangle whose
    // left sash carries the given complect and handle and the single property "1=1011". A later
    // test expects that property to still be there after a refused apply.
    auto pos = std::make_unique<TvxfConstruction>(&order);
    pos->PosNo = posNo;
    pos->Active = active;
    TShapeRecord shape;
    shape.Width = 1000;
    shape.Height = 1400;
    pos->BuildGeometry(shape, 201);
    TFurnChoice c;
    c.Color = QStringLiteral("WHITE");
    c.Falz = 102;
    c.StulpType = 301;
    c.OpenType = 401;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left.Components.Complect = complect;
    c.Left.Components.Handle = handle;
    c.Left.Dorn = 201;
    c.Left.Props = QStringList{QStringLiteral("1=1011")};
    // The profile system follows the fittings system: "110" is paired with V70, and any other
    // system with A70.
    pos->SetFittings(furnSys, furnSys == QLatin1String("110") ? QStringLiteral("V70") : QStringLiteral("A70"), c);
    order.AddPosition(std::move(pos));
}

} // namespace

TEST_F(OrderEditing, NewOrderTakesTheSettingsTheSystemsBaseColoursAndEveryRate)
{
    Settings->DefInnerProfColor = QStringLiteral("OAK");   // not used for new orders
    // The expected colours below are the base colours of the profile and fittings systems, not
    // DefInnerProfColor.
    TvxfOrder order;
    SetNewOrderDefaults(order);
    EXPECT_EQ(order.ProfSys, QStringLiteral("V70"));
    EXPECT_EQ(order.FurnSys, QStringLiteral("110"));
    EXPECT_EQ(order.InnerProfColor, QStringLiteral("WHITE"));
    EXPECT_EQ(order.OuterProfColor, QStringLiteral("WHITE"));
    EXPECT_EQ(order.FurnColor, QStringLiteral("SILVER"));
    EXPECT_EQ(order.Handle, QStringLiteral("VK-HANDLE"));
    EXPECT_EQ(order.FalzType, 102);
    EXPECT_EQ(order.DornType, 201);
    EXPECT_EQ(order.StulpFalzType, 302);   // the demo's two-sash default
    EXPECT_EQ(order.FlugelType, 401);
    EXPECT_EQ(order.Currency, 1);
    EXPECT_FLOAT_EQ(order.NDSTax, 20);
    // The order gets one rate per currency, in ID order. Rate(1) is the second entry, with ID 2
    // and rate 98.5.
    ASSERT_EQ(order.RateCount(), 3);
    EXPECT_EQ(order.Rate(0)->ID, 1);
    EXPECT_EQ(order.Rate(1)->ID, 2);
    EXPECT_FLOAT_EQ(order.Rate(1)->Rate, 98.5f);
    EXPECT_EQ(order.Rate(2)->ID, 3);

    // A system without a SysList row gives no colour.
    Settings->TechDefaults.FurnSys = QStringLiteral("999");
    // With fittings system 999, the SysList lookup for the base colour finds nothing, so FurnColor
    // stays empty.
    TvxfOrder other;
    SetNewOrderDefaults(other);
    EXPECT_TRUE(other.FurnColor.isEmpty());
    // Put back because later tests in the suite read the same Settings object.
    Settings->TechDefaults.FurnSys = QStringLiteral("110");
}

TEST_F(OrderEditing, PublishingMakesTheOrdersRatesThePricingContext)
{
    TvxfOrder order;
    SetNewOrderDefaults(order);
    order.Currency = 2;
    order.NDSTax = 10;
    order.Rate(1)->Rate = 100;
    // Copies the order's currency, VAT and rates into Settings' Current fields. It also switches
    // the global currency format to the chosen currency.
    PublishOrderContext(order);
    EXPECT_EQ(Settings->CurrentCurrency, 2);
    EXPECT_FLOAT_EQ(Settings->CurrentNDSTax, 10);
    ASSERT_EQ(Settings->CurrentRates.size(), 3);
    EXPECT_EQ(Settings->CurrentRates[1], (TRateEntry{2, 100}));
    EXPECT_EQ(FormatSettings().CurrencyString, QStringLiteral("EUR"));
    EXPECT_EQ(FormatSettings().CurrencyDecimals, 4);
    // A rouble article now costs its price divided by the order's euro rate.
    order.Currency = 1;
    PublishOrderContext(order);
    const TMoney roubles = ArticlePrice(QStringLiteral("VK-4001-W"));
    order.Currency = 2;
    PublishOrderContext(order);
    EXPECT_EQ(ArticlePrice(QStringLiteral("VK-4001-W")), roubles / TMoney::FromInt(100));
}

// The window's total: ticked positions only, VAT as the order's settings say.
TEST_F(OrderEditing, TheTotalFollowsTheOrdersVatSettings)
{
    // Sets the Russian formats seen in the expected texts: a comma as the decimal mark and spaces
    // between thousands.
    SetApplicationFormats();
    TvxfOrder order;
    auto ticked = std::make_unique<TvxfConstruction>(&order);
    ticked->Cost = TMoney::FromDouble(1000.0001);
    ticked->Num = 2;
    order.AddPosition(std::move(ticked));
    auto unticked = std::make_unique<TvxfConstruction>(&order);
    unticked->Cost = TMoney::FromInt(500);
    unticked->Active = false;
    order.AddPosition(std::move(unticked));
    struct TCase {
        bool TotalNDS, ShowIncluding;
        float Tax;
        QString Text;
    };
    // Only the ticked position counts: 1000.0001 × 2 = 2000.0002, and the unticked 500 is left
    // out. VAT on top: 20% gives 400.00004, shown as 400.0000, for a total of 2400.0002. VAT
    // included: 2000.0002 × 20 / 120 = 333.33336, shown as 333.3334. With neither flag set, no VAT
    // figure appears.
    const QList<TCase> cases = {
        {true, false, 20, "Итого: 2 000,0002 EUR   НДС 20%: 400,0000 EUR   Всего: 2 400,0002 EUR"},
        {true, true, 18.5f, "Итого: 2 000,0002 EUR   НДС 18,5%: 370,0000 EUR   Всего: 2 370,0002 EUR"},
        {false, true, 20, "Всего: 2 000,0002 EUR   в т.ч. НДС 20%: 333,3334 EUR"},
        {false, false, 20, "Всего: 2 000,0002 EUR"},
    };
    for (const TCase& c : cases) {
        order.TotalNDS = c.TotalNDS;
        order.ShowIncludingNDS = c.ShowIncluding;
        order.NDSTax = c.Tax;
        EXPECT_EQ(OrderTotalText(order, "EUR"), c.Text) << c.Text.toStdString();
    }
}

TEST_F(OrderEditing, RecalculationTakesNewPricesAndStopsAtAFailingPosition)
{
    TvxfOrder order;
    SetNewOrderDefaults(order);
    PublishOrderContext(order);
    // Positions 1 and 4 are the same active window. Position 2 is the same window but unticked.
    // Position 3 uses the other system, whose articles the euro-rate failure below names.
    AddWindow(order, "1", "110", "VK-PO-L", "VK-HANDLE");
    AddWindow(order, "2", "110", "VK-PO-L", "VK-HANDLE", false);
    AddWindow(order, "3", "210", "AV-PO-L", "AV-HANDLE");
    AddWindow(order, "4", "110", "VK-PO-L", "VK-HANDLE");
    TMoney before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = order.Position(i)->Cost;

    // Raising the price of this article changes only the windows of system 110.
    const double oldPrice = PriceOf("VK-4001-W");
    SetPrice("VK-4001-W", oldPrice + 100);

    // Everything prices: the active rouble windows grow by the handle, the inactive one stays.
    TRecalcOutcome ok = RecalcActivePositions(order);
    EXPECT_FALSE(ok.Failed);
    EXPECT_EQ(ok.FailedIndex, -1);
    EXPECT_GT(order.Position(0)->Cost, before[0]);
    EXPECT_EQ(order.Position(1)->Cost, before[1]);
    EXPECT_EQ(order.Position(2)->Cost, before[2]);
    // Positions 1 and 4 are built alike, so after recalculation they cost the same.
    EXPECT_EQ(order.Position(3)->Cost, order.Position(0)->Cost);

    // Without the euro in the order's rates the third position fails: it keeps its prices and
    // material list, the fourth is not reached.
    SetPrice("VK-4001-W", oldPrice + 200);
    // The prices and the third sash are captured before the failing recalculation, so the checks
    // can show what it left alone.
    const TMoney after0 = order.Position(0)->Cost, after3 = order.Position(3)->Cost;
    const QString sash2 = SashText(*order.Position(2)->LeftFlugel);
    // Rates[1] is the euro entry (ID 2). Republishing removes it from the pricing context, so the
    // first euro-priced article raises an error.
    order.Rates.erase(order.Rates.begin() + 1);
    PublishOrderContext(order);
    TRecalcOutcome failed = RecalcActivePositions(order);
    // The shared catalog price is restored right after the call, before any of the checks below.
    SetPrice("VK-4001-W", oldPrice);
    EXPECT_TRUE(failed.Failed);
    EXPECT_EQ(failed.FailedIndex, 2);
    EXPECT_EQ(failed.Message, QStringLiteral("Для артикула [AV-1107-15] не задан курс валюты [EUR]!\r\n[Позиция: 3]"));
    // Position 1 was recalculated before the failure and keeps its new cost. Work finished on
    // earlier positions is not rolled back.
    EXPECT_GT(order.Position(0)->Cost, after0);
    EXPECT_EQ(order.Position(2)->Cost, before[2]);
    EXPECT_EQ(SashText(*order.Position(2)->LeftFlugel), sash2);
    EXPECT_EQ(order.Position(3)->Cost, after3);
    // The failure comes back through the returned outcome only. Nothing is shown through the
    // scripted UI.
    EXPECT_TRUE(UI.Shown.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The position dialog's OK and the fittings dialog's apply without their windows.

TEST(PositionBuild, LeftOutSizesAreFilledAsTheDialogsLinkedFieldsFillThem)
{
    using O = std::optional<int32_t>;
    using D = std::optional<double>;
    // Each input gives the figure, then optional width, height, Y, X and radius. Defaults: a
    // window is 700 x 1400 and a door 900 x 2100. A stulp missing one of X and Y gets the width
    // minus the other (700 − 300 = 400). A stulp with neither gets halves, and an X beyond the
    // width is kept while Y falls back to half the width. For an arch, a rise X gives the radius
    // (500² + 200²) / (2 × 200) = 725. A radius gives the rise 625 − √(625² − 500²) = 250.
    const struct {
        const char* name;
        TShapeInput in;
        int objType;
        int32_t width, height;
        double hx;
        int32_t hy;
        double radius;
    } cases[] = {
        {"window rectangle", {0, {}, {}, {}, {}, {}}, 0, 700, 1400, 0, 0, 0},
        {"door rectangle", {0, {}, {}, {}, {}, {}}, 1, 900, 2100, 0, 0, 0},
        {"stulp halves", {1, O(700), {}, {}, {}, {}}, 0, 700, 1400, 350, 350, 0},
        {"stulp with X", {2, O(700), {}, {}, D(300), {}}, 0, 700, 1400, 300, 400, 0},
        {"stulp with Y", {1, O(700), {}, O(500), {}, {}}, 0, 700, 1400, 200, 500, 0},
        {"stulp with X beyond B", {1, O(700), {}, {}, D(800), {}}, 0, 700, 1400, 800, 350, 0},
        {"trapezoid", {3, {}, O(1400), {}, {}, {}}, 0, 700, 1400, 700, 0, 0},
        {"half circle", {7, O(1000), {}, {}, {}, {}}, 0, 1000, 1400, 500, 0, 500},
        {"arch by rise", {7, O(1000), {}, {}, D(200), {}}, 0, 1000, 1400, 200, 0, 725},
        {"arch by radius", {7, O(1000), {}, {}, {}, D(625)}, 0, 1000, 1400, 250, 0, 625},
    };
    for (const auto& c : cases) {
        const TShapeRecord s = CompleteShape(c.in, c.objType);
        EXPECT_EQ(s.Width, c.width) << c.name;
        EXPECT_EQ(s.Height, c.height) << c.name;
        EXPECT_DOUBLE_EQ(s.HX, c.hx) << c.name;
        EXPECT_EQ(s.HY, c.hy) << c.name;
        EXPECT_FLOAT_EQ(s.Radius1, float(c.radius)) << c.name;
        // Both radii always come out equal.
        EXPECT_EQ(s.Radius2, s.Radius1) << c.name;
    }
    // A radius under half the width becomes the half circle.
    TShapeRecord low = CompleteShape({7, 1000, {}, {}, {}, 400.0}, 0);
    ApplyRadiusMinimum(low);
    EXPECT_FLOAT_EQ(low.Radius1, 500);
    EXPECT_DOUBLE_EQ(low.HX, 500);
    EXPECT_EQ(DefaultPositionName(1, 5), QStringLiteral("Дверь с порогом: Комплект треугольный"));
    // Argument 2 gives the number "003", padded to three digits.
    EXPECT_EQ(DefaultPosNo(2), QStringLiteral("003"));
}

TEST(PositionBuild, TakesTheOrdersCodesAndAFailureLeavesThePositionAsItWas)
{
    TNewPositionContext order;
    order.ProfSys = QStringLiteral("V70");
    order.FurnSys = QStringLiteral("110");
    order.FurnColor = QStringLiteral("SILVER");
    order.FalzType = 102;
    order.DornType = 202;
    order.StulpFalzType = 302;
    order.FlugelType = 401;
    TPositionInput in;
    in.PosNo = QStringLiteral("5");
    in.Name = QStringLiteral("Окно");
    in.Num = 3;
    // Figure 1 with width 1400 and height 1600 is a two-sash stulp shape, so both sashes exist
    // afterwards and both take the order's DornType.
    in.Shape = CompleteShape({1, 1400, 1600, {}, {}, {}}, 0);

    TvxfConstruction pos;
    BuildPosition(order, in, pos);
    EXPECT_EQ(pos.PosNo, QStringLiteral("5"));
    EXPECT_EQ(pos.Num, 3);
    EXPECT_EQ(pos.Layout, 1);
    EXPECT_EQ(pos.Color, QStringLiteral("SILVER"));
    EXPECT_EQ(pos.StulpType, 302);
    EXPECT_EQ(pos.OpenType, 401);
    EXPECT_EQ(pos.LeftFlugel->Dorn, 202);
    EXPECT_EQ(pos.RightFlugel->Dorn, 202);

    // Sizes the dialog refuses, and a position already built: nothing changes.
    const struct {
        const char* name;
        TvxfConstruction* target;
        TShapeRecord shape;
        const char* message;
    } failures[] = {
        {"no width", nullptr, CompleteShape({0, 0, {}, {}, {}, {}}, 0), "Размеры B и H должны быть больше нуля!"},
        {"arch as high as the window", nullptr, CompleteShape({7, 1000, 400, {}, {}, {}}, 0),
         "Высота арки X должна быть меньше размера H!"},
        // Corners at the top edge would put the arch's circle above the window.
        {"arch without rise", nullptr, CompleteShape({7, 1200, 1800, {}, 0.0, 600.0}, 0),
         "Высота арки X должна быть больше нуля!"},
        {"arch with a negative rise", nullptr, CompleteShape({7, 1200, 1800, {}, -100.0, 1000.0}, 0),
         "Высота арки X должна быть больше нуля!"},
        {"built twice", &pos, CompleteShape({0, {}, {}, {}, {}, {}}, 0), "Контур позиции уже построен!"},
    };
    // Each refused build runs on a fresh construction, except the last, which targets the already
    // built pos. PosNo, Layout and the left sash's point count are captured beforehand. PosNo "9"
    // would show up in the target if any field were written before the check failed. An arch 400
    // high against a default half-circle rise of 500 is refused. A zero or negative rise is
    // refused even when a radius is given.
    for (const auto& f : failures) {
        TvxfConstruction fresh;
        TvxfConstruction& target = f.target ? *f.target : fresh;
        const QString posNo = target.PosNo;
        const uint8_t layout = target.Layout;
        const size_t points = target.LeftFlugel->Points.size();
        TPositionInput bad = in;
        bad.PosNo = QStringLiteral("9");
        bad.Shape = f.shape;
        // A build that does not throw is recorded as a failure. Exceptions other than
        // EValtrixError propagate and fail the test.
        try {
            BuildPosition(order, bad, target);
            ADD_FAILURE() << f.name;
        } catch (const EValtrixError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(f.message)) << f.name;
        }
        EXPECT_EQ(target.PosNo, posNo) << f.name;
        EXPECT_EQ(target.Layout, layout) << f.name;
        EXPECT_EQ(target.LeftFlugel->Points.size(), points) << f.name;
    }
}

TEST(PositionBuild, RefusesSizesOutsideTheLimitsAndSashWidthsThatMissTheWidth)
{
    auto shape = [](int figure, int32_t b, int32_t h, double x, int32_t y) {
        TShapeRecord s;
        s.Figure = uint8_t(figure);
        s.Width = b;
        s.Height = h;
        s.HX = x;
        s.HY = y;
        return s;
    };
    // Both sizes are accepted from 100 to 6000 mm inclusive.
    const QString range = QStringLiteral("Размеры B и H должны быть от 100 до 6000 мм (задано %1 x %2 мм)!");
    const struct {
        const char* name;
        TShapeRecord shape;
        QString problem;
    } cases[] = {
        {"smallest", shape(0, 100, 100, 0, 0), {}},
        {"largest", shape(0, 6000, 6000, 0, 0), {}},
        {"width beyond", shape(0, 99999, 1400, 0, 0), range.arg(99999).arg(1400)},
        {"height beyond", shape(0, 700, 6001, 0, 0), range.arg(700).arg(6001)},
        {"width under", shape(0, 99, 1400, 0, 0), range.arg(99).arg(1400)},
        {"height under", shape(3, 700, 50, 25, 0), range.arg(700).arg(50)},
        {"sashes fill the width", shape(1, 1400, 1500, 600, 800), {}},
        {"sashes narrower than the width", shape(1, 1400, 1500, 600, 600),
         QStringLiteral("Сумма размеров X и Y (600 + 600 = 1200 мм) должна быть равна размеру B (1400 мм)!")},
        {"sashes wider than the width", shape(2, 700, 1400, 800, 350),
         QStringLiteral("Сумма размеров X и Y (800 + 350 = 1150 мм) должна быть равна размеру B (700 мм)!")},
        {"sash with a fraction", shape(1, 1400, 1500, 700.5, 700),
         QStringLiteral("Сумма размеров X и Y (700,5 + 700 = 1400,5 мм) должна быть равна размеру B (1400 мм)!")},
    };
    // An empty string means the shape passes. The range check applies to the trapezoid too, as
    // "height under" shows. Stulp figures need X + Y to equal the width exactly, so 700.5 + 700 =
    // 1400.5 is refused against 1400.
    for (const auto& c : cases)
        EXPECT_EQ(PositionSizeProblem(c.shape, 1), c.problem) << c.name;
}

TEST_F(OrderEditing, ApplyingFittingsChecksTheMainComplectsAndRestoresOnFailure)
{
    TvxfOrder order;
    SetNewOrderDefaults(order);
    PublishOrderContext(order);
    AddWindow(order, "1", "110", "VK-PO-L", "VK-HANDLE");
    TvxfConstruction& pos = *order.Position(0);
    const TMoney cost = pos.Cost;
    const QString fittings = SashText(*pos.LeftFlugel);

    TFurnChoice c;
    c.Falz = 102;
    c.StulpType = 301;
    c.OpenType = 401;
    // A one-sash position gets the general message. The two-sash construction below names the left
    // complect first, then the right one once the left is set.
    EXPECT_EQ(MissingComplectMessage(pos, c), QStringLiteral("Не указан комплект фурнитуры!"));
    TvxfConstruction two(&order);
    two.BuildGeometry(CompleteShape({1, 1400, 1600, {}, {}, {}}, 0), 201);
    EXPECT_EQ(MissingComplectMessage(two, c), QStringLiteral("Не указан левый комплект фурнитуры!"));
    c.Left.Components.Complect = QStringLiteral("VK-ST-P12");
    EXPECT_EQ(MissingComplectMessage(two, c), QStringLiteral("Не указан правый комплект фурнитуры!"));

    // «Вектор» hinges on a wooden rebate: the catalog refuses, the window keeps its fittings.
    c.Color = QStringLiteral("WHITE");
    c.Falz = 103;
    c.Left.Components.Complect = QStringLiteral("VK-PO-L");
    c.Left.Components.Hinge = QStringLiteral("VK-HINGE");
    c.Left.Dorn = 201;
    // The catalog rejects these hinges on rebate 103. The checks after the catch show that Falz,
    // Cost, the complect and the material list all keep their previous values.
    try {
        ApplyFittings(pos, QStringLiteral("110"), QStringLiteral("V70"), c);
        ADD_FAILURE() << "no error";
    } catch (const EValtrixError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Петли «Вектор» не предназначены для фальца деревянных окон!"));
    }
    EXPECT_EQ(pos.Falz, 102);
    EXPECT_EQ(pos.Cost, cost);
    ASSERT_TRUE(pos.LeftFlugel->FurnComp);
    EXPECT_EQ(SashText(*pos.LeftFlugel), fittings);
    // Surrounding spaces are ignored, and text that is not a number gives 0.
    EXPECT_EQ(CodeOfText(QStringLiteral(" 102 ")), 102);
    EXPECT_EQ(CodeOfText(QStringLiteral("abc")), 0);
}

// A property ID the catalog lacks restricts no family: every alternative handle would join the
// sash. The apply refuses it and the window keeps its fittings.
TEST_F(OrderEditing, ApplyingFittingsRefusesAPropertyTheCatalogLacks)
{
    TvxfOrder order;
    SetNewOrderDefaults(order);
    PublishOrderContext(order);
    AddWindow(order, "1", "110", "VK-PO-L", "VK-HANDLE");
    TvxfConstruction& pos = *order.Position(0);
    const TMoney cost = pos.Cost;
    const size_t items = pos.LeftFlugel->FurnComp->Items.size();

    TFurnChoice c;
    c.Color = QStringLiteral("WHITE");
    c.Falz = 102;
    c.StulpType = 301;
    c.OpenType = 401;
    c.Left.Components.Complect = QStringLiteral("VK-PO-L");
    c.Left.Components.Handle = QStringLiteral("VK-HANDLE");
    c.Left.Dorn = 201;
    // The first property exists in the catalog and the second does not. The whole apply is
    // refused, so the sash keeps the "1=1011" set by AddWindow rather than taking the valid entry
    // alone.
    c.Left.Props = QStringList{QStringLiteral("1=1012"), QStringLiteral("0=999999")};
    try {
        ApplyFittings(pos, QStringLiteral("110"), QStringLiteral("V70"), c);
        ADD_FAILURE() << "no error";
    } catch (const EValtrixError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В БД свойств отсутствуют данные для свойства [0=999999]!"));
    }
    EXPECT_EQ(pos.Cost, cost);
    EXPECT_EQ(pos.LeftFlugel->FurnComp->Items.size(), items);
    EXPECT_EQ(pos.LeftFlugel->FurnComp->Props, QStringList{QStringLiteral("1=1011")});

    // With only the known property left, the apply succeeds and the sash's properties become
    // exactly that list.
    c.Left.Props.removeLast();
    ApplyFittings(pos, QStringLiteral("110"), QStringLiteral("V70"), c);
    EXPECT_EQ(pos.LeftFlugel->FurnComp->Props, QStringList{QStringLiteral("1=1012")});
}

// The build gives no order the properties dialog or saving would refuse: a VAT rate outside 0 to
// 100 (here from the settings), an order without a number.
TEST_F(OrderEditing, BuildingRefusesWhatThePropertiesDialogAndSavingRefuse)
{
    const float savedTax = Settings->NDSTax;
    // VAT comes from Settings->NDSTax because no case gives one in the JSON. Both 0 and 100 are
    // accepted. A number made only of spaces counts as missing. When the build succeeds, raised
    // stays empty, which is what an empty expected message checks.
    const struct {
        const char* name;
        QByteArray json;
        float settingsTax;
        QString message;
    } cases[] = {
        {"no number", R"({"positions": [{"shape": {"Figure": 0}}]})", 20, "Не указан номер заказа!"},
        {"blank number", R"({"header": {"OrderNo": "  "}})", 20, "Не указан номер заказа!"},
        {"VAT above 100", R"({"header": {"OrderNo": "1"}})", 150, "Ставка НДС должна быть от 0 до 100%!"},
        {"VAT below 0", R"({"header": {"OrderNo": "1"}})", -1, "Ставка НДС должна быть от 0 до 100%!"},
        {"VAT of 100", R"({"header": {"OrderNo": "1"}})", 100, QString()},
        {"VAT of 0", R"({"header": {"OrderNo": "1"}})", 0, QString()},
    };
    for (const auto& c : cases) {
        Settings->NDSTax = c.settingsTax;
        QString raised;
        try {
            const std::unique_ptr<TvxfOrder> order = BuildOrder(ParseOrderInput(c.json));
            EXPECT_EQ(order->NDSTax, c.settingsTax) << c.name;
        } catch (const EValtrixError& e) {
            raised = e.message();
        }
        EXPECT_EQ(raised, c.message) << c.name;
    }
    // Restored because the following tests share Settings.
    Settings->NDSTax = savedTax;
}
