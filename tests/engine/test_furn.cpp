/*
 * Tests fittings resolution: which complects a sash outline admits through side rules, and what
 * SetFittings builds from set rows, article rows, strike plates, accessories and composite
 * elements. Each test fills a TFurnCatalog with the rows it needs, builds a TTestPosition,
 * resolves a choice and compares ItemsText or sash and complect fields with the expected result.
 * The fixture's UI records the messages shown and returns queued ChoiceAnswers. ErrorOf yields a
 * failure's message. After resolutions, failing ones included, ExpectFiltersOff requires that no
 * fittings table stays filtered.
 */
#include "core/engine/ArticleSelection.h"
#include "core/engine/CatalogService.h"
#include "core/engine/SetResolution.h"
#include "core/foundation/Error.h"
#include "FurnTestCatalog.h"
#include "TestSupport.h"
#include "OrderTestHelpers.h"
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

using namespace vx;
using namespace vxtest;

namespace {

// The fittings and profile systems passed to SetFittings. Article rows such as S-500 and the
// filter texts match the profile system PS1.
const QString FurnSys = QStringLiteral("350");
const QString ProfSys = QStringLiteral("PS1");

// Fails once for each listed fittings table still filtered, naming it. It is called after
// resolutions to show that every path lifts its filters again.
void ExpectFiltersOff(TFurnCatalog& fx)
{
    TDM& dm = fx.DM();
    for (TTable* t : {&dm.T_FrnSet, &dm.T_FrnArt, &dm.T_FrnSide, &dm.T_FrnSchl, &dm.T_FrnDop, &dm.T_FrnAbd,
                      &dm.T_FrnItoI, &dm.T_FrnProp, &dm.T_FrnItem, &dm.T_FrnComp})
        EXPECT_FALSE(t->Filtered()) << t->TableName().toStdString();
}

// Fitting complects of a sash among the candidates, in candidate order.
QStringList Fitting(const TvxfFlugel& sash, const QStringList& complects)
{
    // Keeps only the candidates that ComplectFitsSash accepts, so a single expected name proves
    // exactly one complect fits.
    QStringList out;
    for (const QString& c : complects)
        if (ComplectFitsSash(sash, c))
            out << c;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Side rules and shapes.

TEST(FurnResolution, EveryFigureFitsExactlyItsComplectAndResolves)
{
    TFurnCatalog fx;
    auto angle = [](double lo, double hi) { return TRow{{"MinAngle", lo}, {"MaxAngle", hi}}; };
    // A window of ±0.01 degrees around 90 lets RECT fit only outlines whose corners are all
    // square.
    const TRow right = angle(89.99, 90.01);
    const TRow arc{{"MinRadius", 1}, {"MaxRadius", 5000}};
    fx.Sides("RECT", 4, {{1, right}, {2, right}, {3, right}, {4, right}});
    // Rule side n matches corner index n - 1. TRAP3's side 2 wants 100 to 170 degrees, which
    // figure 3's 135-degree corner 1 meets and a right angle does not. TRAP4 wants 10 to 80 for
    // figure 4's 45 degrees.
    fx.Sides("TRAP3", 4, {{2, angle(100, 170)}});
    fx.Sides("TRAP4", 4, {{2, angle(10, 80)}});
    // Triangles get three rules. TRI5 wants an acute first corner, about 59 degrees in figure 5.
    // TRI6 wants a square one, as figure 6 starts with 90.
    fx.Sides("TRI5", 3, {{1, angle(10, 80)}});
    fx.Sides("TRI6", 3, {{1, angle(85, 95)}});
    // Every default rule has MaxRadius 0, so an arched top fits only rules with a radius range.
    // FullRadius and HalfRadius then separate the semicircle from the segmental arch.
    fx.Sides("ARCHF", 4, {{2, arc + TRow{{"FullRadius", 1}}}});
    fx.Sides("ARCHP", 4, {{2, arc + TRow{{"HalfRadius", 1}}}});
    // Four rules, but one names side 5: fits nothing.
    for (int side : {1, 2, 3, 5})
        fx.Add("FrnSide.DB", {{"ID", "BAD5"}, {"Side", side}, {"MaxSize", 5000}, {"MaxAngle", 360}});
    const QStringList complects{"RECT", "TRAP3", "TRAP4", "TRI5", "TRI6", "ARCHF", "ARCHP", "BAD5"};
    for (const QString& c : complects) {
        // Each complect gets one element whose article is named <complect>-1, so a resolved sash
        // reads, for example, RECT-1*1.
        fx.Comp(c);
        fx.Element(c, "EL_" + c, c + "-1");
    }

    const struct {
        TShapeRecord shape;
        QString complect;
    } cases[] = {
        {Shape(0, 1000, 1400), "RECT"},
        {Shape(3, 1000, 1400, 800), "TRAP3"},
        {Shape(4, 1000, 1400, 800), "TRAP4"},
        {Shape(5, 1000, 1400), "TRI5"},
        {Shape(6, 1000, 1400), "TRI6"},
        {Shape(7, 1000, 1400, 500, 0, 500), "ARCHF"},
        {Shape(7, 1000, 1400, 200, 0, 725), "ARCHP"},
        {Shape(1, 1300, 1400, 600, 700), "RECT"},
        {Shape(2, 1300, 1400, 600, 700), "RECT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape.Figure));
        TTestPosition p(c.shape);
        // For figures 1 and 2, both sashes must fit RECT alone and both receive it. One-sash
        // figures leave the right sash without a complect.
        const bool two = p.Pos.HasTwoFlugels();
        EXPECT_EQ(Fitting(*p.Pos.LeftFlugel, complects), QStringList{c.complect});
        if (two)
            EXPECT_EQ(Fitting(*p.Pos.RightFlugel, complects), QStringList{c.complect});
        p.Pos.SetFittings(FurnSys, ProfSys, Choice(c.complect, two ? c.complect : QString()));
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.complect + "-1*1");
        EXPECT_EQ(ItemsText(*p.Pos.RightFlugel), two ? c.complect + "-1*1" : QStringLiteral("-"));
    }
    ExpectFiltersOff(fx);
}

TEST(FurnResolution, SideRulesMarkTheSashSides)
{
    TFurnCatalog fx;
    // Image and ScrColor set the complect's sketch image and screen colour. SLIDE's image 2 lies
    // in the range 1 to 5, which marks the handle side without a handle component.
    fx.Comp("C", {{"Image", 7}, {"ScrColor", 255}});
    fx.Comp("H", {{"Image", 3}, {"ScrColor", 4242}});
    fx.Comp("SLIDE", {{"Image", 2}});
    const TRow drive{{"Drived", 1}};
    // C and SLIDE share these rules. Side 1 opens towards side 3 and is banded. Sides 2 to 4 are
    // driven, and side 3 may carry the handle.
    for (const QString& c : {"C", "SLIDE"})
        fx.Sides(c, 4,
                 {{1, TRow{{"OpenMode", 1}, {"RotSide", 3}, {"Banded", 1}}},
                  {2, drive},
                  {3, TRow{{"Handled", 1}, {"HandleDirect", 1}} + drive},
                  {4, drive}});

    TTestPosition p(Shape(0, 1000, 1400));
    TvxfFlugel& f = *p.Pos.LeftFlugel;
    TFurnChoice choice = Choice("C");
    p.Pos.SetFittings(FurnSys, ProfSys, choice);
    // No handle and a complect image outside 1..5: no side carries the handle.
    EXPECT_FALSE(f.Line(2)->Handled);
    EXPECT_EQ(f.Line(2)->HandleHeight, 0);
    EXPECT_TRUE(f.Line(0)->OpenMode);
    // Rule side numbers are stored 0-based on the lines, so RotSide 3 becomes 2. A side whose rule
    // sets no RotSide reads -1.
    EXPECT_EQ(f.Line(0)->RotSide, 2);
    EXPECT_EQ(f.Line(1)->RotSide, -1);
    EXPECT_TRUE(f.Line(0)->Banded);
    EXPECT_FALSE(f.Line(0)->Drived);
    EXPECT_TRUE(f.Line(1)->Drived && f.Line(2)->Drived && f.Line(3)->Drived);
    const TvxfFurnComp& c = *f.FurnComp;
    EXPECT_EQ(c.ComplectImage, 7);
    EXPECT_EQ(c.HandleImage, 0);                 // no handle: the missing row's values
    EXPECT_EQ(c.HandleScrColor, 16777215);
    EXPECT_EQ(c.HingeImage, 20);                 // no hinge set: the complect's colour, image 20
    EXPECT_EQ(c.HingeScrColor, 255);

    choice.Left.Components.Handle = "H";
    p.Pos.SetFittings(FurnSys, ProfSys, choice);
    EXPECT_TRUE(f.Line(2)->Handled);
    EXPECT_EQ(f.Line(2)->HandleHeight, 700);     // half the side
    EXPECT_NE(f.Line(2)->HandleMark, QPoint());
    EXPECT_EQ(f.FurnComp->HandleImage, 3);
    EXPECT_EQ(f.FurnComp->HandleScrColor, 4242);

    choice.Left.HeightUserDefined = true;
    choice.Left.UserHandleHeight = 900;
    p.Pos.SetFittings(FurnSys, ProfSys, choice);
    // For the main complect, a user-defined height replaces the default of half the side.
    EXPECT_EQ(f.Line(2)->HandleHeight, 900);

    // A sliding image shows the handle without a handle component.
    p.Pos.SetFittings(FurnSys, ProfSys, Choice("SLIDE"));
    EXPECT_TRUE(f.Line(2)->Handled);

    // ClearFittings removes the complect and resets the side flags and RotSide. It does not touch
    // the handle height.
    f.ClearFittings();
    EXPECT_EQ(f.FurnComp, nullptr);
    EXPECT_FALSE(f.Line(0)->OpenMode || f.Line(0)->Banded || f.Line(2)->Handled || f.Line(1)->Drived);
    EXPECT_EQ(f.Line(0)->RotSide, -1);
    EXPECT_EQ(f.Line(2)->HandleHeight, 700);     // kept
}

// ---------------------------------------------------------------------------------------------
// Set rows: conditions, quantities, lengths.

TEST(FurnResolution, SetRowConditionsDecideWhichRowsApply)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("E");
    fx.Art("E", "A");
    fx.Article("A");
    // Property 1005 carries key 7. The last four cases put PropKey 7 on the set row and vary the
    // property list of the left sash choice.
    fx.Add("FrnProp.db", {{"ID", 1005}, {"PropKey", 7}});

    // FFB and FFH limits are compared with width and height in whole cm, so 1234 mm gives 123. FFL
    // side limits use mm: side 2, the 1234 mm top, meets FFL1Min 1234 but not 1235.
    const TShapeRecord rect = Shape(0, 1234, 1500);                 // W 123, H 150
    const TShapeRecord partial = Shape(7, 1000, 1400, 200, 0, 725);  // top: partial arc, R 725
    const TShapeRecord semi = Shape(7, 1000, 1400, 500, 0, 500);     // top: semicircle
    const TShapeRecord tri = Shape(5, 1000, 1400);                   // corner 1: 54.46 degrees
    const TShapeRecord stulp = Shape(2, 1300, 1500, 600, 700);       // left 600, right 700
    // An empty text means the complect was assigned but this row added nothing.
    const QString yes = QStringLiteral("A*1"), no;
    // The row's StulpType is a bit mask. On one sash, 64 and 1 applied but 4 did not. On two
    // sashes the bit of the chosen stulp value applied: 4 with code 301 (value 2) and 64 with code
    // 306 (value 6). In the FFL22 case the left sash sees the right sash's 700 mm top and fails
    // Max 650, while the right sees 600 and passes.
    const struct {
        const char* name;
        TShapeRecord shape;
        TRow row;
        QString left, right;
        int stulpCode = 301;
        QStringList props = {};
    } cases[] = {
        {"width at its minimum", rect, {{"FFBMin", 123}}, yes, {}},
        {"width below the minimum", rect, {{"FFBMin", 124}}, no, {}},
        {"width at its maximum", rect, {{"FFBMax", 123}}, yes, {}},
        {"width above the maximum", rect, {{"FFBMax", 122}}, no, {}},
        {"height at its minimum", rect, {{"FFHMin", 150}}, yes, {}},
        {"height above the maximum", rect, {{"FFHMax", 149}}, no, {}},
        {"side 2 at its minimum", rect, {{"FFL1No", 2}, {"FFL1Min", 1234}}, yes, {}},
        {"side 2 too short", rect, {{"FFL1No", 2}, {"FFL1Min", 1235}}, no, {}},
        {"side 1 too long (second slot)", rect, {{"FFL2No", 1}, {"FFL2Max", 1499}}, no, {}},
        {"right angle", rect, {{"FFANo", 1}, {"FFAMin", 90}, {"FFAMax", 90}}, yes, {}},
        {"angle below the minimum", rect, {{"FFANo", 3}, {"FFAMin", 90.5}}, no, {}},
        {"acute triangle corner", tri, {{"FFANo", 1}, {"FFAMax", 55}}, yes, {}},
        {"acute triangle corner too wide", tri, {{"FFANo", 1}, {"FFAMax", 54}}, no, {}},
        {"partial arc wanted", partial, {{"FFR1No", 2}, {"FFR1Type", 4}}, yes, {}},
        {"semicircle wanted, partial arc", partial, {{"FFR1No", 2}, {"FFR1Type", 2}}, no, {}},
        {"any arc kind within radii", partial, {{"FFR1No", 2}, {"FFR1Type", 1}, {"FFR1Min", 725}, {"FFR1Max", 725}}, yes, {}},
        {"radius below the minimum", partial, {{"FFR2No", 2}, {"FFR2Min", 726}}, no, {}},
        {"semicircle or ellipse", semi, {{"FFR2No", 2}, {"FFR2Type", 10}}, yes, {}},
        {"ellipse wanted, semicircle", semi, {{"FFR1No", 2}, {"FFR1Type", 8}}, no, {}},
        {"straight side, semicircle wanted", rect, {{"FFR1No", 2}, {"FFR1Type", 2}}, no, {}},
        {"stulp bit 6 on one sash", rect, {{"StulpType", 64}}, yes, {}},
        {"stulp bit 2 on one sash", rect, {{"StulpType", 4}}, no, {}},
        {"any stulp type", rect, {{"StulpType", 1}}, yes, {}},
        {"stulp bit 2 with type 2", stulp, {{"StulpType", 4}}, yes, yes},
        {"stulp bit 6 with type 2", stulp, {{"StulpType", 64}}, no, no},
        {"stulp bit 6 with type 6", stulp, {{"StulpType", 64}}, yes, yes, 306},
        {"adjacent side 1 long enough", stulp, {{"FFL21No", 1}, {"FFL21Min", 1500}}, yes, yes},
        {"adjacent side 1 too short", stulp, {{"FFL21No", 1}, {"FFL21Min", 1501}}, no, no},
        {"adjacent top at most 650", stulp, {{"FFL22No", 2}, {"FFL22Max", 650}}, no, yes},
        {"listed property", rect, {{"PropKey", 7}}, yes, {}, 301, {"0=1005"}},
        {"property of a listed family", rect, {{"PropKey", 7}}, no, {}, 301, {"0=1003"}},
        {"property of an unlisted family", rect, {{"PropKey", 7}}, yes, {}, 301, {"0=1013"}},
        {"property of another group", rect, {{"PropKey", 7}}, yes, {}, 301, {"1=1003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only FrnSet is cleared between cases. The complect, element, article and property rows
        // stay, so each case tests a single set row.
        fx.Clear("FrnSet.DB");
        fx.Set("C", "E", c.row);
        TTestPosition p(c.shape);
        const bool two = p.Pos.HasTwoFlugels();
        // A two-sash shape gets complect C on both sashes, so the row is checked on each.
        TFurnChoice choice = Choice("C", two ? "C" : "");
        choice.StulpType = c.stulpCode;
        choice.Left.Props = c.props;
        p.Pos.SetFittings(FurnSys, ProfSys, choice);
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.left);
        if (two)
            EXPECT_EQ(ItemsText(*p.Pos.RightFlugel), c.right);
    }
    ExpectFiltersOff(fx);
}

TEST(FurnResolution, QuantitiesAndLengths)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("E");
    fx.Art("E", "A");
    fx.Article("A");
    // Scaling by width in cm starts at 50 with steps of 40. W 49 drops the row entirely, W 50 to
    // 89 gives 1 and W 90 gives 2.
    const TRow byWidth{{"ScaleCondition", 1}, {"ScaleStart", 50}, {"ScaleStep", 40}, {"Number", 0}, {"ScaleNum", 1}};
    // The scheme cases match Number plus ScaleNum times the thresholds reached. W 70 reaches 40
    // and 60, so 1 + 2 × 2 = 5. Side 2 at 1234 reaches 1000 and 1234, giving 0 + 1 × 2 = 2. FН is
    // the height, so the length is 1500 - 100 = 1400.
    const struct {
        const char* name;
        int width;
        TRow row;
        QString items;
    } cases[] = {
        {"W 49 below the start", 490, byWidth, ""},
        {"W 50 at the start", 500, byWidth, "A*1"},
        {"W 89 within the first step", 890, byWidth, "A*1"},
        {"W 90 at the second step", 900, byWidth, "A*2"},
        {"width scheme", 700, {{"ScaleCondition", 1}, {"ScaleScheme", "40;60;x;80;-1"}, {"ScaleNum", 2}, {"Number", 1}}, "A*5"},
        {"height steps", 1234, {{"ScaleCondition", 2}, {"ScaleStart", 100}, {"ScaleStep", 20}, {"Number", 1}, {"ScaleNum", 2}}, "A*8"},
        {"side 1 steps", 1234, {{"ScaleCondition", 3}, {"Side1No", 1}, {"ScaleStart", 1000}, {"ScaleStep", 200}, {"Number", 1}, {"ScaleNum", 1}}, "A*4"},
        {"side 2 shorter than the start", 1234, {{"ScaleCondition", 4}, {"Side2No", 2}, {"ScaleStart", 1300}, {"ScaleStep", 100}, {"Number", 3}}, "A*3"},
        {"side 2 scheme", 1234, {{"ScaleCondition", 4}, {"Side2No", 2}, {"ScaleScheme", "1000;1234;1235"}, {"ScaleNum", 1}, {"Number", 0}}, "A*2"},
        {"no scale", 1234, {{"Number", 7}, {"ScaleStep", 0}}, "A*7"},
        {"length from the height", 1234, {{"UseLen", 1}, {"LenFormula", "F\u041D - 100"}, {"MinLen", 100}, {"Number", 2}}, "A*2/1400"},
        {"formula without UseLen", 1234, {{"LenFormula", "F\u041D - 100"}}, "A*1"},
        {"side number of the item", 1234, {{"ItemSideNo", 3}}, "A*1@3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx.Clear("FrnSet.DB");
        fx.Set("C", "E", c.row);
        // Only the width varies. Every case is 1500 mm high, so H is 150 cm.
        TTestPosition p(Shape(0, c.width, 1500));
        p.Pos.SetFittings(FurnSys, ProfSys, Choice("C"));
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.items);
    }
}

TEST(FurnResolution, HandleHeightFromArticlesAndLaterFormulas)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Comp("H");
    // Only side 3 (line index 2) of complect C is handled, so every expected height is read from
    // that line.
    fx.Sides("C", 4, {{3, TRow{{"Handled", 1}}}});
    // HG's article row is added inside the loop, because FrnArt is cleared for each case.
    fx.Item("HG");
    fx.Article("HG-1");
    fx.Item("ROD");
    fx.Art("ROD", "ROD-1");
    fx.Article("ROD-1");
    // Half of side 2 is 1234 / 2 = 617. Asking for no height falls back to half of side 3, 1500 /
    // 2 = 750. Rows held by the handle component H override the user's 900, while rows held by C
    // keep it.
    const struct {
        const char* name;
        QString comp;          // the component holding the rows
        int artHeight;
        TRow row;
        bool userDefined;
        int expected;
    } cases[] = {
        {"article height", "H", 1050, {{"HandleSideNo", 3}}, false, 1050},
        {"half of side 2", "H", 0, {{"HandleSideNo", 3}, {"Condition", 4}, {"Side1No", 2}}, false, 617},
        {"first handled side when the number is invalid", "H", 1010, {{"HandleSideNo", 9}}, false, 1010},
        {"the handle overrides a user height", "H", 1050, {{"HandleSideNo", 3}}, true, 1050},
        {"the main complect keeps a user height", "C", 1050, {{"HandleSideNo", 3}}, true, 900},
        {"no height asked for", "H", 1050, {{"DefineHandleHeight", 0}, {"HandleSideNo", 3}}, false, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx.Clear("FrnSet.DB");
        fx.Clear("FrnArt.DB");
        // The handle article carries the case's height. Its FFL1 range of 0 to 5000 lets it pass
        // the side-length term that Condition 4 adds to the filter.
        fx.Art("HG", "HG-1", {{"HandleHeight", c.artHeight}, {"FFL1Min", 0}, {"FFL1Max", 5000}});
        fx.Art("ROD", "ROD-1");
        // DefineHandleHeight 1 comes first so that a case row can override it, as the last case
        // does.
        fx.Set(c.comp, "HG", TRow{{"DefineHandleHeight", 1}} + c.row);
        // Set rows run by element: the rod after the handle sees its height.
        fx.Set(c.comp, "ROD", {{"UseLen", 1}, {"LenFormula", "FG(3) + 100"}});
        TTestPosition p(Shape(0, 1234, 1500));
        TFurnChoice choice = Choice("C");
        choice.Left.Components.Handle = "H";
        choice.Left.HeightUserDefined = c.userDefined;
        choice.Left.UserHandleHeight = 900;
        p.Pos.SetFittings(FurnSys, ProfSys, choice);
        EXPECT_EQ(p.Pos.LeftFlugel->Line(2)->HandleHeight, c.expected);
        // The rod's length is FG(3) + 100, that is the final handle height plus 100. This shows
        // the rod row ran after the handle row.
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), QStringLiteral("HG-1*1 ROD-1*1/%1").arg(c.expected + 100));
    }
}

// ---------------------------------------------------------------------------------------------
// Articles.

TEST(FurnResolution, ArticleFilterTexts)
{
    TFurnCatalog fx;
    fx.Item("E0");
    // The apostrophe in this element id must come out doubled in the filter, as ID='O''K'.
    fx.Item("O'K");
    // ETH checks thickness only. EALL sets every check flag, so the full order of filter terms is
    // fixed. It is also the only element here with a fallback text, which differs only by an empty
    // colour.
    fx.Item("ETH", {{"CheckThickness", 1}});
    fx.Item("EALL", {{"HasFalzLuft", 1}, {"HasFalzSize", 1}, {"HasFalzPos", 1}, {"CheckWeight", 1},
                     {"HasDornMass", 1}, {"CheckThickness", 1}, {"CheckProfWidth", 1}, {"HasProfSys", 1},
                     {"CheckStulpType", 1}, {"CheckDirect", 1}, {"HasColor", 1}});
    // Filters carry "." decimals whatever the user's locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // The request sets no weight, and the expected weight terms read 0.00.
    TArticleRequest r;
    r.ProfSys = "PS1";
    r.Direction = 1;
    r.StulpType = 6;
    r.ProfWidthValue = 100;
    r.Color = "RAL9016";
    r.Params.FalzLuft = 12;
    r.Params.FalzSize = 20;
    r.Params.FalzPos = 9;
    r.Params.DornMass = 15.5f;
    r.Params.Thickness = 70;
    // As the expected texts show, the angle 59.036 prints as 59.04. Side lengths 1234.5 and 99.4
    // round to 1235 and 99. The radii are 725 and 12, the height 150 and the width 123.
    r.Measures = {59.036, 12, 725, 99.4, 1234.5, 150, 123, 0};
    const struct {
        QString element;
        int condition;
        QString main, fallback;
    } cases[] = {
        {"E0", 0, "ID='E0' ", ""},
        {"E0", 1, "FFBMin <= 123 and FFBMax >= 123 and ID='E0' ", ""},
        {"E0", 2, "FFHMin <= 150 and FFHMax >= 150 and ID='E0' ", ""},
        {"E0", 3, "FFBMin <= 123 and FFBMax >= 123 and FFHMin <= 150 and FFHMax >= 150 and ID='E0' ", ""},
        {"E0", 4, "FFL1Min <= 1235 and FFL1Max >= 1235 and ID='E0' ", ""},
        {"E0", 5, "FFL2Min <= 99 and FFL2Max >= 99 and ID='E0' ", ""},
        {"E0", 6, "FFL1Min <= 1235 and FFL1Max >= 1235 and FFL2Min <= 99 and FFL2Max >= 99 and ID='E0' ", ""},
        {"E0", 7, "FFAMin <= 59.04 and FFAMax >= 59.04 and ID='E0' ", ""},
        {"E0", 8, "FFR1Min <= 725 and FFR1Max >= 725 and ID='E0' ", ""},
        {"E0", 9, "FFR2Min <= 12 and FFR2Max >= 12 and ID='E0' ", ""},
        {"E0", 10, "FFR1Min <= 725 and FFR1Max >= 725 and FFR2Min <= 12 and FFR2Max >= 12 and ID='E0' ", ""},
        {"E0", 11, "ID='E0' ", ""},
        {"O'K", 0, "ID='O''K' ", ""},
        {"ETH", 0, "ThicknessMin <= 70 and ThicknessMax >= 70 and ID='ETH' ", ""},
        {"ETH", 1, "FFBMin <= 123 and FFBMax >= 123  and ThicknessMin <= 70 and ThicknessMax >= 70 and ID='ETH' ", ""},
        {"EALL", 0,
         "FalzLuft = 12 and FalzSize = 20 and FalzPos = 9 and WeightMin <= 0.00 and  WeightMax >= 0.00 "
         "and DornMassMin <= 15.50 and DornMassMax >= 15.50  and ThicknessMin <= 70 and ThicknessMax >= 70 "
         " and ProfWidthMin <= 100 and ProfWidthMax >= 100 and ProfSys = 'PS1' and StulpType = 6 "
         "and (Direct = 3 or Direct = 1) and ID='EALL' and Color = 'RAL9016' ",
         "FalzLuft = 12 and FalzSize = 20 and FalzPos = 9 and WeightMin <= 0.00 and  WeightMax >= 0.00 "
         "and DornMassMin <= 15.50 and DornMassMax >= 15.50  and ThicknessMin <= 70 and ThicknessMax >= 70 "
         " and ProfWidthMin <= 100 and ProfWidthMax >= 100 and ProfSys = 'PS1' and StulpType = 6 "
         "and (Direct = 3 or Direct = 1) and ID='EALL' and Color = '' "},
    };
    // Condition chooses the measures in the filter: 1 width, 2 height, 3 both, 4 and 5 one side
    // each, 6 both sides, 7 the angle, 8 to 10 the radii, and 0 and 11 none. The double spaces
    // inside some expected texts are part of the exact output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element.toStdString() + " " + std::to_string(c.condition));
        r.ElementId = c.element;
        r.Measures.Condition = c.condition;
        QString main, fallback;
        ArticleFilterTexts(r, main, fallback);
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(fallback, c.fallback);
    }
    // Restores the default locale, so later tests format numbers as before.
    QLocale::setDefault(previous);
}

TEST(FurnResolution, ArticlesChosenByTheCheckFlags)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("E", {{"HasFalzLuft", 1}, {"HasFalzSize", 1}, {"HasFalzPos", 1}, {"CheckWeight", 1}, {"HasDornMass", 1},
                  {"CheckThickness", 1}, {"CheckProfWidth", 1}, {"HasProfSys", 1}, {"CheckStulpType", 1},
                  {"CheckDirect", 1}, {"HasColor", 1}});
    // Condition 3 adds the width and height terms, in cm: W 123 and H 150.
    fx.Set("C", "E", {{"Condition", 3}});
    // This row passes every term of the filter. Each entry of misses overrides one field so the
    // row fails exactly one term. OK differs only by Direct 3, which the filter accepts alongside
    // 1.
    const TRow fits{{"FalzLuft", 12}, {"FalzSize", 20}, {"FalzPos", 9}, {"WeightMin", 0}, {"WeightMax", 100},
                    {"DornMassMin", 10}, {"DornMassMax", 20}, {"ThicknessMin", 60}, {"ThicknessMax", 80},
                    {"ProfWidthMin", 90}, {"ProfWidthMax", 110}, {"ProfSys", "PS1"}, {"StulpType", 6},
                    {"Direct", 1}, {"Color", "RAL9016"}, {"FFBMin", 100}, {"FFBMax", 150}, {"FFHMin", 100},
                    {"FFHMax", 200}};
    const QList<std::pair<QString, TRow>> misses = {
        {"X-FALZ", {{"FalzLuft", 13}}},       {"X-SIZE", {{"FalzSize", 21}}},      {"X-POS", {{"FalzPos", 8}}},
        {"X-WEIGHT", {{"WeightMin", 0.01}}}, {"X-DORN", {{"DornMassMin", 15.1}}}, {"X-THICK", {{"ThicknessMax", 69}}},
        {"X-WIDTH", {{"ProfWidthMin", 101}}}, {"X-PROF", {{"ProfSys", "PS2"}}},    {"X-STULP", {{"StulpType", 2}}},
        {"X-DIR", {{"Direct", 2}}},           {"X-COLOR", {{"Color", "RAL9005"}}}, {"X-W", {{"FFBMax", 122}}},
        {"X-H", {{"FFHMin", 151}}},           {"X-NOCOLOR", {{"Color", ""}}},
    };
    for (const auto& [article, miss] : misses) {
        fx.Art("E", article, fits + miss);
        fx.Article(article);
    }
    fx.Art("E", "OK", fits + TRow{{"Direct", 3}});
    fx.Article("OK");
    TTestPosition p(Shape(0, 1234, 1500));
    p.Pos.SetFittings(FurnSys, ProfSys, Choice("C"));
    EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), "OK*1");
    // Only one article passes, so no choice dialog appears. X-NOCOLOR would match only the
    // colourless fallback, which is not used when the main filter finds a row.
    EXPECT_EQ(fx.UI.count(TMessageKind::Choice), 0);
}

TEST(FurnResolution, ColourConditionsAndTheColourlessFallback)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("E", {{"HasColor", 1}});
    // OUT matches the outer profile colour that TTestPosition sets. No article carries the inner
    // colour.
    for (const auto& [article, color] : {std::pair{"COLOURLESS", ""}, {"WHITE", "RAL9016"}, {"OUT", "AUSSEN"}}) {
        fx.Art("E", article, {{"Color", color}});
        fx.Article(article);
    }
    // Opening code 401 is the parameter-list row with OpenType 1, and 402 has OpenType 2. A colour
    // without its own article falls back to COLOURLESS.
    const struct {
        int colorCondition;
        int openCode;
        QString items;
    } cases[] = {
        {0, 401, "WHITE*1"},       // the fittings colour
        {1, 401, "OUT*1"},         // outer profile colour
        {2, 401, "COLOURLESS*1"},  // inner colour has no row of its own
        {3, 401, "OUT*1"},         // opening type 1: outer
        {3, 402, "COLOURLESS*1"},  // otherwise inner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorCondition);
        fx.Clear("FrnSet.DB");
        fx.Set("C", "E", {{"ColorCondition", c.colorCondition}});
        TTestPosition p(Shape(0, 1234, 1500));
        TFurnChoice choice = Choice("C");
        choice.OpenType = c.openCode;
        p.Pos.SetFittings(FurnSys, ProfSys, choice);
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.items);
    }
}

TEST(FurnResolution, AlternativesAreChosenOnlyAmongSeveralRows)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("ALT");
    // ALT has one set row and two article rows, so both articles pass and the user must choose.
    fx.Set("C", "ALT");
    for (const char* a : {"ALT-1", "ALT-2"}) {
        fx.Art("ALT", a);
        fx.Article(a);
    }
    // ONE has a single article and must never prompt.
    fx.Element("C", "ONE", "ONE-1");
    // Answer 1 picks the second row, ALT-2. An answer of -1, an empty queue and the out-of-range 7
    // all keep ALT-1.
    const struct {
        QList<int> answers;
        QString items;
    } cases[] = {
        {{1}, "ALT-2*1 ONE-1*1"},
        {{-1}, "ALT-1*1 ONE-1*1"},   // closed without a choice: the row current at opening
        {{}, "ALT-1*1 ONE-1*1"},
        {{7}, "ALT-1*1 ONE-1*1"},
    };
    for (const auto& c : cases) {
        // Drops recorded messages so each run counts only its own dialog, then queues the answers
        // the dialog returns.
        fx.UI.clear();
        fx.UI.ChoiceAnswers = c.answers;
        TTestPosition p(Shape(0, 1234, 1500));
        p.Pos.SetFittings(FurnSys, ProfSys, Choice("C"));
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.items);
        ASSERT_EQ(fx.UI.count(TMessageKind::Choice), 1);   // only for ALT, never for ONE
        EXPECT_EQ(fx.UI.Shown[0].Text,
                  "В документации присутствует несколько альтернативных вариантов. Выберите нужный элемент.");
    }
}

// ---------------------------------------------------------------------------------------------
// Strike plates, accessories, composites, merging and order.

namespace {

// A complect whose items bring strike plates, colour accessories, accessories and the parts
// of a composite element; two items cancel out and one article is virtual.
void BuildAccessoryCatalog(TFurnCatalog& fx)
{
    fx.Comp("C");
    // E1 yields B-100 twice on side 1 with note n1. The strike plates and accessories derived from
    // it take the factor 2 and side 1, and K-600 takes the note.
    fx.Element("C", "E1", "B-100", {{"Number", 2}, {"ItemSideNo", 1}, {"Note", "n1"}});
    // E2 is a virtual composite: only its FrnItoI parts appear. P3 needs stulp bit 2 and drops out
    // on this one-sash position.
    fx.Item("E2", {{"Virtual", 1}});
    fx.Set("C", "E2");
    fx.Add("FrnItoI.DB", {{"ID", "E2"}, {"Item", "P1"}, {"Number", 2}});
    fx.Add("FrnItoI.DB", {{"ID", "E2"}, {"Item", "P2"}, {"Number", 1}, {"ItemSideNo", 2}});
    fx.Add("FrnItoI.DB", {{"ID", "E2"}, {"Item", "P3"}, {"Number", 1}, {"StulpType", 4}});
    for (const auto& [item, article] : {std::pair{"P1", "A-200"}, {"P2", "Z-300"}, {"P3", "P-999"}}) {
        fx.Item(item);
        fx.Art(item, article);
        fx.Article(article);
    }
    // E4a adds C-400 three times and E4b minus three, so outside debug mode the merged list has no
    // C-400.
    fx.Element("C", "E4a", "C-400", {{"Number", 3}});
    fx.Item("E4b");
    fx.Art("E4b", "C-400");
    fx.Set("C", "E4b", {{"Number", -3}});
    // я-1 and ё-1 check article sort order. E7's article VIRT is marked virtual below and is
    // dropped.
    fx.Element("C", "E5", "я-1");
    fx.Element("C", "E6", "ё-1");
    fx.Element("C", "E7", "VIRT");
    // Element also added catalog rows for its articles. Clearing them lets the list at the end add
    // every article once, and VIRT with the Virtual flag.
    fx.Clear("Catalog.DB");

    // Strike plates of B-100: two apply, the others are excluded by one condition each.
    fx.Item("SP", {{"HasProfSys", 1}});
    // SP resolves to S-500, not S-599, by the profile system PS1.
    fx.Art("SP", "S-500", {{"ProfSys", "PS1"}});
    fx.Art("SP", "S-599", {{"ProfSys", "PS2"}});
    fx.Item("SP2", {{"CommonGrp", 300}});
    fx.Art("SP2", "S-501");
    // Nothing from SP3 is expected. Its FrnSchl row is as plain as SP's, and its element carries
    // CommonGrp 201.
    fx.Item("SP3", {{"CommonGrp", 201}});
    fx.Art("SP3", "S-502");
    for (const char* item : {"SP4", "SP5", "SP6", "SP7"}) {
        fx.Item(item);
        fx.Art(item, QString(item) + "-1");
    }
    const QStringList schl{"CatalogID", "Item", "Number", "StulpType", "ItemSideNo", "ItemComplectID", "PropKey"};
    // The rows for SP4 to SP7 each set one field that excludes them. SP4 needs stulp type 2 and
    // SP5 names another complect. SP6 names side 2, while B-100 sits on side 1. SP7 needs property
    // key 9, whose property 2005 the choice does not list.
    fx.AddRows("FrnSchl.DB", schl,
               {{"B-100", "SP", 1, 0, 0, "", 0},
                {"B-100", "SP2", 1, 0, 1, "C", 0},
                {"B-100", "SP3", 1, 0, 0, "", 0},
                {"B-100", "SP4", 1, 2, 0, "", 0},
                {"B-100", "SP5", 1, 0, 0, "OTHER", 0},
                {"B-100", "SP6", 1, 0, 2, "", 0},
                {"B-100", "SP7", 1, 0, 0, "", 9}});
    // Key 9 belongs to property 2005, while AccessoryChoice lists only 2003.
    fx.Add("FrnProp.db", {{"ID", 2005}, {"PropKey", 9}});

    const QStringList abd{"CatalogID", "Color", "AccessoryID", "Number", "ItemSideNo"};
    // S-500 has a row in the fittings colour, and its colourless K-601 is not expected. A-200 has
    // no matching colour, so its colourless K-700 applies. K-800 is absent: its row names side 3,
    // while Z-300 sits on side 2.
    fx.AddRows("FrnAbd.DB", abd,
               {{"S-500", "RAL9016", "K-600", 1, 0},
                {"S-500", "", "K-601", 1, 0},
                {"A-200", "", "K-700", 1, 0},
                {"A-200", "RAL9005", "K-701", 1, 0},
                {"Z-300", "RAL9016", "K-800", 1, 3}});
    const QStringList dop{"CatalogID", "AccessoryID", "Number", "StulpType", "ItemSideNo", "ItemComplectID", "PropKey"};
    // K-600's D-800 is 3 per K-600, and K-600 comes twice, giving 6. D-801 is tied to complect C.
    // D-802 needs key 9 and D-803 has Number 0, so neither is expected.
    fx.AddRows("FrnDop.DB", dop,
               {{"K-600", "D-800", 3, 0, 0, "", 0},
                {"S-500", "D-801", 1, 0, 0, "C", 0},
                {"S-500", "D-802", 1, 0, 0, "", 9},
                {"B-100", "D-803", 0, 0, 0, "", 0}});

    for (const char* a : {"A-200", "B-100", "C-400", "D-800", "D-801", "D-802", "D-803", "K-600", "K-601", "K-700",
                          "K-701", "K-800", "P-999", "S-500", "S-501", "S-502", "S-599", "SP4-1", "SP5-1", "SP6-1",
                          "SP7-1", "Z-300", "я-1", "ё-1"})
        fx.Article(a);
    // VIRT is the only catalog article marked virtual.
    fx.Article("VIRT", 1, {{"Virtual", 1}});
}

TFurnChoice AccessoryChoice()
{
    TFurnChoice choice = Choice("C");
    // Group 0 lists property 2003, so rows keyed to property 2005 stay out.
    choice.Left.Props = QStringList{"0=2003"};
    return choice;
}

} // namespace

TEST(FurnResolution, StrikePlatesAccessoriesAndCompositesInArticleOrder)
{
    TFurnCatalog fx;
    BuildAccessoryCatalog(fx);
    TTestPosition p(Shape(0, 1234, 1500));
    p.Pos.SetFittings(FurnSys, ProfSys, AccessoryChoice());
    // C-400 cancelled out, VIRT is virtual; "ё" sorts before "я" in the stored code page.
    EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel),
              "A-200*2 B-100*2@1 D-800*6@1 D-801*2@1 K-600*2@1 K-700*2 S-500*2@1 S-501*2@1 Z-300*1@2 ё-1*1 я-1*1");
    // Outside debug mode every item has an empty Origin and the complect key C.
    const TvxfFurnComp& c = *p.Pos.LeftFlugel->FurnComp;
    for (const auto& item : c.Items) {
        EXPECT_TRUE(item->Origin.isEmpty());
        EXPECT_EQ(item->ComplectKey, "C");
    }
    EXPECT_EQ(c.Items[c.FindItem("K-600")]->Note, "n1");   // the source item's note
    // FindItem returns an index into Items, or -1 for an unknown article.
    EXPECT_EQ(c.FindItem("NONE"), -1);
    ExpectFiltersOff(fx);
}

TEST(FurnResolution, DebugModeKeepsEveryItemWithItsOrigin)
{
    TFurnCatalog fx;
    BuildAccessoryCatalog(fx);
    // With DebugMode set, items are appended instead of merged, and each keeps its origin path.
    fx.Setup().DebugMode = true;
    TTestPosition p(Shape(0, 1234, 1500));
    p.Pos.SetFittings(FurnSys, ProfSys, AccessoryChoice());
    // Equal articles keep no defined order among themselves: the lines are compared sorted.
    QStringList items;
    // Each line is formatted as article*count@side followed by the origin, so side 0 shows too.
    for (const auto& item : p.Pos.LeftFlugel->FurnComp->Items)
        items << QStringLiteral("%1*%2@%3 %4").arg(item->Article).arg(item->Count).arg(item->SideNo).arg(item->Origin);
    items.sort();
    const QString plate = "Комплект:C -> Элемент:E1 -> Артикул:B-100 -> Элемент:SP -> Артикул:S-500";
    EXPECT_EQ(items, (QStringList{
                         "A-200*2@0 Комплект:C -> Элемент:E2 -> Элемент:P1 -> Артикул:A-200",
                         "B-100*2@1 Комплект:C -> Элемент:E1 -> Артикул:B-100",
                         "C-400*-3@0 Комплект:C -> Элемент:E4b -> Артикул:C-400",   // not merged, so nothing cancels out
                         "C-400*3@0 Комплект:C -> Элемент:E4a -> Артикул:C-400",
                         "D-800*6@1 " + plate + " -> Артикул:K-600 -> Артикул:D-800",
                         "D-801*2@1 " + plate + " -> Артикул:D-801",
                         "K-600*2@1 " + plate + " -> Артикул:K-600",
                         "K-700*2@0 Комплект:C -> Элемент:E2 -> Элемент:P1 -> Артикул:A-200 -> Артикул:K-700",
                         "S-500*2@1 " + plate,
                         "S-501*2@1 Комплект:C -> Элемент:E1 -> Артикул:B-100 -> Элемент:SP2 -> Артикул:S-501",
                         "Z-300*1@2 Комплект:C -> Элемент:E2 -> Элемент:P2 -> Артикул:Z-300",
                         "я-1*1@0 Комплект:C -> Элемент:E5 -> Артикул:я-1",
                         "ё-1*1@0 Комплект:C -> Элемент:E6 -> Артикул:ё-1",
                     }));
}

TEST(FurnComplect, AddItemMergesEqualItemsOutsideTheDebugMode)
{
    TFurnCatalog fx;
    // VIRT is marked virtual in the catalog, and the ninth AddItem below shows that such an
    // article is skipped.
    fx.Article("VIRT", 1, {{"Virtual", 1}});
    TvxfFurnComp c(nullptr);
    // The arguments are article, component key, origin, debug flag, length, note, count and side.
    // Merging needs equal article, component, length, side and note. The merged line ends with
    // count 5 and an empty origin.
    c.AddItem("A", "C", "o1", false, 0, "n", 2, 1);
    c.AddItem("A", "C", "o2", false, 0, "n", 3, 1);     // merges
    c.AddItem("A", "C2", "", false, 0, "n", 1, 1);      // other component
    c.AddItem("A", "C", "", false, 1.5f, "n", 1, 1);    // other length
    c.AddItem("A", "C", "", false, 0, "n", 1, 2);       // other side
    c.AddItem("A", "C", "", false, 0, "m", 1, 1);       // other note
    c.AddItem("", "C", "", false, 0, "", 1, 0);         // no article
    c.AddItem("B", "C", "", false, 0, "", 0, 0);        // no count
    c.AddItem("VIRT", "C", "", false, 0, "", 1, 0);     // virtual article
    // In debug mode even an equal item is appended, keeping its origin d1.
    c.AddItem("A", "C", "d1", true, 0, "n", 4, 1);      // debug: appended with its origin
    QStringList got;
    for (const auto& i : c.Items)
        got << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                   .arg(i->Article, i->ComplectKey, QString::number(double(i->Length)), QString::number(i->SideNo),
                        i->Note, QString::number(i->Count), i->Origin);
    EXPECT_EQ(got, (QStringList{"A/C/0/1/n/5/", "A/C2/0/1/n/1/", "A/C/1.5/1/n/1/", "A/C/0/2/n/1/", "A/C/0/1/m/1/",
                                "A/C/0/1/n/4/d1"}));
    // Items record the complect that added them as their owner.
    EXPECT_EQ(c.Items[0]->Owner, &c);
    // Adding INT32_MAX to the count of 5 would overflow. AddItem throws and the stored count stays
    // 5.
    EXPECT_EQ(ErrorOf([&] { c.AddItem("A", "C", "", false, 0, "n", INT32_MAX, 1); }),
              "Количество артикула [A] выходит за допустимые пределы!");
    EXPECT_EQ(c.Items[0]->Count, 5);
}

// ---------------------------------------------------------------------------------------------
// Every resolution error.

TEST(FurnResolution, EveryErrorStopsTheResolutionWithItsMessage)
{
    // Message parts shared by several cases, with their \r\n breaks kept exactly.
    const QString ce = "В БД наборов фурнитуры в комплекте [Комплект C]\r\nсодержится элемент фурнитуры [Элемент E],\r\n";
    const QString cond = ce + "для которого определены условия установки, зависящие от\r\n";
    const QString calc = ce + "который использует принцип расчета, зависящий от\r\n";
    const QString adjacent = cond + "длины стороны смежной створки.\r\n";
    using TSetup = std::function<void(TFurnCatalog&)>;
    using TEdit = std::function<void(TFurnChoice&)>;
    // Builds a setup that adds one set row for element E to complect C.
    auto row = [](const TRow& r) -> TSetup { return [r](TFurnCatalog& fx) { fx.Set("C", "E", r); }; };
    const TEdit none = [](TFurnChoice&) {};
    // In the length case, FB is the 1234 mm width, so 1234 - 1138.5 = 95.5, below MinLen 100. The
    // plain rectangle is 123 cm wide, as the required-element query shows.
    const struct {
        const char* name;
        bool twoSashes;
        TSetup setup;
        TEdit edit;
        QString message;
        // Defaults to PS1. Only the profile-system case passes an empty one.
        QString profSys = ProfSys;
    } cases[] = {
        {"main complect missing", false, row({}), [](TFurnChoice& c) { c.Left.Components.Complect = "NOPE"; },
         "Комплект фурнитуры [NOPE] не найден в документации!"},
        {"handle missing", false, row({}), [](TFurnChoice& c) { c.Left.Components.Handle = "NOH"; },
         "Комплект фурнитуры [NOH] не найден в документации!"},
        {"T-shaped sash", false, [](TFurnCatalog& fx) { fx.Comp("TH", {{"TFlugelAvailable", 0}}); },
         [](TFurnChoice& c) {
             // Code 402 is the OpenType 2 row. A handle complect with TFlugelAvailable 0 is
             // refused there.
             c.OpenType = 402;
             c.Left.Components.Handle = "TH";
         },
         "Не допускается установка комплекта [TH] на T-образную створку!"},
        {"empty element", false, [](TFurnCatalog& fx) { fx.Set("C", ""); }, none,
         "В БД наборов фурнитуры в комплекте\r\n[Комплект C] содержится пустой элемент!"},
        {"adjacent article on one sash", false, row({{"UseIfArt", "A"}}), none,
         ce + "для которого определена ссылка на артикул смежной штульповой створки.\r\nКомплект для смежной створки "
              "еще не определен. Установите сначала комплект на соседнюю створку!"},
        {"bad FFL1No", false, row({{"FFL1No", 5}, {"FFL1Min", 1}}), none,
         cond + "длины стороны, на которую он устанавливается.\r\nНомер 1-ой расчетной стороны в условиях определен неверно!"},
        {"bad FFL2No", false, row({{"FFL2No", 0}, {"FFL2Max", 10}}), none,
         cond + "длины стороны, на которую он устанавливается.\r\nНомер 2-ой расчетной стороны в условиях определен неверно!"},
        {"bad FFR1No", false, row({{"FFR1No", 0}, {"FFR1Type", 2}}), none,
         cond + "радиуса стороны, на которую он устанавливается.\r\nНомер 1-ой расчетной стороны в условиях определен неверно!"},
        {"bad FFR2No", false, row({{"FFR2No", 5}, {"FFR2Min", 1}}), none,
         cond + "радиуса стороны, на которую он устанавливается.\r\nНомер 2-ой расчетной стороны в условиях определен неверно!"},
        {"bad FFANo", false, row({{"FFANo", 5}, {"FFAMin", 1}}), none,
         cond + "параметров угла, на который он устанавливается.\r\nНомер расчетного угла в условиях определен неверно!"},
        {"adjacent side on one sash", false, row({{"FFL21No", 1}, {"FFL21Min", 1}}), none,
         adjacent + "Смежная створка не установлена. Установите сначала створку."},
        {"bad FFL22No", true, row({{"FFL22No", 7}, {"FFL22Max", 100}}), none,
         adjacent + "Номер стороны смежной створки в условиях определен неверно!"},
        {"bad Side1No", false, row({{"Condition", 4}, {"Side1No", 0}}), none,
         calc + "параметров стороны, на которую он устанавливается.\r\nНомер 1-ой расчетной стороны определен неверно!"},
        {"bad Side2No", false, row({{"Condition", 9}, {"Side2No", 5}}), none,
         calc + "параметров стороны, на которую он устанавливается.\r\nНомер 2-ой расчетной стороны определен неверно!"},
        {"bad AngleNo", false, row({{"Condition", 7}, {"AngleNo", 5}}), none,
         calc + "угла, на котором он устанавливается.\r\nНомер расчетного угла определен неверно!"},
        {"bad side of scale 3", false, row({{"ScaleCondition", 3}, {"Side1No", 9}, {"ScaleStep", 1}}), none,
         calc + "параметров стороны, на которую он устанавливается.\r\nНомер 1-ой расчетной стороны определен неверно!"},
        {"bad side of scale 4", false, row({{"ScaleCondition", 4}, {"ScaleStep", 1}}), none,
         calc + "параметров стороны, на которую он устанавливается.\r\nНомер 2-ой расчетной стороны определен неверно!"},
        {"scale step 0", false, row({{"ScaleCondition", 1}}), none, ce + "имеющий масштабирование и шаг равный нулю!"},
        {"scale step 0 by side", false, row({{"ScaleCondition", 3}, {"Side1No", 1}}), none,
         ce + "имеющий масштабирование и шаг равный нулю!"},
        {"length below MinLen", false, row({{"UseLen", 1}, {"LenFormula", "FB - 1138.5"}, {"MinLen", 100}}), none,
         ce + "имеющий недопустимое расчетное значение длины 95.5 (Мин. допустимая длина = 100)!\r\n"
              "(Одна из возможных причин - установлена недопустимая высота ручки при расчете тяги)"},
        {"quantity overflow", false,
         row({{"ScaleCondition", 1}, {"ScaleStart", -32768}, {"ScaleStep", 1}, {"Number", 32767}, {"ScaleNum", 32767}}),
         none, ce + "количество которого выходит за допустимые пределы!"},
        {"merged quantity overflow", false,
         [](TFurnCatalog& fx) {
             // The two rows resolve to the same article A. The error is raised when their counts
             // are merged, so the message names the article, not the set row.
             const TRow big{{"ScaleCondition", 1}, {"ScaleStep", 1}, {"Number", 32767}, {"ScaleNum", 32767}};
             fx.Set("C", "E", big);
             fx.Set("C", "E", big);
         },
         none, "Количество артикула [A] выходит за допустимые пределы!"},
        {"element missing", false,
         [](TFurnCatalog& fx) {
             // E9 has an article row but no element row.
             fx.Art("E9", "A");
             fx.Set("C", "E9");
         },
         none, "Элемент фурнитуры [E9] не найден в документации!"},
        {"no article for a required element", false,
         [](TFurnCatalog& fx) {
             fx.Item("E2");
             // A2 fits widths of 0 to 10 cm only, so the 123 cm sash finds no article. Required
             // turns that into an error that quotes the filter.
             fx.Art("E2", "A2", {{"FFBMin", 0}, {"FFBMax", 10}});
             fx.Set("C", "E2", {{"Condition", 1}, {"Required", 1}});
         },
         none,
         "В БД артикулов фурнитуры не найден подходящий\r\nартикул для элемента фурнитуры [Элемент E2]!\r\n\r\n"
         "Искомый запрос:\r\nFFBMin <= 123 and FFBMax >= 123 and ID='E2' "},
        {"alert text of a required element", false,
         [](TFurnCatalog& fx) {
             fx.Item("E2");
             fx.Art("E2", "A2", {{"FFBMin", 0}, {"FFBMax", 10}});
             // AlertIfNoArt replaces the long message with its own text.
             fx.Set("C", "E2", {{"Condition", 1}, {"Required", 1}, {"AlertIfNoArt", "Нет подходящей ручки!"}});
         },
         none, "Нет подходящей ручки!"},
        {"empty article", false,
         [](TFurnCatalog& fx) {
             fx.Item("E3");
             fx.Art("E3", "");
             fx.Set("C", "E3");
         },
         none, "В БД артикулов фурнитуры найден пустой\r\nартикул для элемента фурнитуры [Элемент E3]!"},
        {"no profile system", false,
         [](TFurnCatalog& fx) {
             // HasProfSys fails here because this case passes an empty profile system.
             fx.Item("E4", {{"HasProfSys", 1}});
             fx.Art("E4", "A");
             fx.Set("C", "E4");
         },
         none, "Для комплекта фурнитуры [Комплект C]\r\nне указана система ответных планок!", ""},
        {"empty part of a composite", false,
         [](TFurnCatalog& fx) {
             // A composite part row with an empty element id.
             fx.Add("FrnItoI.DB", {{"ID", "E"}, {"Item", ""}});
             fx.Set("C", "E");
         },
         none, "В составе составного элемента [Элемент E] содержится пустой элемент!"},
        {"Dornmass 0", false, row({}), [](TFurnChoice& c) { c.Left.Dorn = 202; }, "Не определена величина 'Дормасс'!"},
        {"Dornmass code missing", false, row({}), [](TFurnChoice& c) { c.Left.Dorn = 299; },
         "В БД параметров дорнмасса отсутствуют данные для кода [299]!"},
        {"rebate without values", false, row({}), [](TFurnChoice& c) { c.Falz = 102; },
         "В документации не установлены\r\nпараметры фальца 0/0-0!"},
        {"stulp code missing", true, row({}), [](TFurnChoice& c) { c.StulpType = 399; },
         "В БД типов штульпа отсутствуют данные для кода [399]!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh catalog with element E and articles A and A2.
        TFurnCatalog fx;
        fx.Comp("C");
        fx.Item("E");
        fx.Art("E", "A");
        fx.Article("A");
        fx.Article("A2");
        c.setup(fx);
        TTestPosition p(c.twoSashes ? Shape(2, 1300, 1500, 600, 700) : Shape(0, 1234, 1500));
        TFurnChoice choice = Choice("C", c.twoSashes ? "C" : "");
        c.edit(choice);
        // SetFittings must throw with exactly the expected message.
        EXPECT_EQ(ErrorOf([&] { p.Pos.SetFittings(FurnSys, c.profSys, choice); }), c.message);
        // A complect created for the failed assignment is dropped again.
        EXPECT_EQ(p.Pos.LeftFlugel->FurnComp, nullptr);
        // The right sash must have no complect either.
        EXPECT_EQ(p.Pos.RightFlugel->FurnComp, nullptr);
        ExpectFiltersOff(fx);
    }
}

TEST(FurnResolution, SilentCasesOfArticleSelection)
{
    TFurnCatalog fx;
    fx.Comp("C");
    fx.Item("NOART");                                    // required, but no FrnArt row at all
    // A required element with no FrnArt row at all is skipped without an error. This differs from
    // a required element whose rows all fail the filter.
    fx.Set("C", "NOART", {{"Required", 1}});
    fx.Item("OPT");                                      // rows, none fitting, not required
    fx.Art("OPT", "OPT-1", {{"FFBMax", 10}});
    fx.Article("OPT-1");
    // The element is not required and no row fits the 123 cm width, so nothing is added and no
    // error follows.
    fx.Set("C", "OPT", {{"Condition", 1}});
    fx.Item("E");
    fx.Art("E", "A");
    fx.Article("A");
    fx.Set("C", "E");
    TTestPosition p(Shape(0, 1234, 1500));
    p.Pos.SetFittings(FurnSys, ProfSys, Choice("C"));
    EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), "A*1");
}

// ---------------------------------------------------------------------------------------------
// Two sashes.

TEST(FurnComplect, StulpLayoutsAndTheSecondarySashRule)
{
    TFurnCatalog fx;
    fx.Comp("MAIN");
    fx.Element("MAIN", "M", "M-1");
    fx.Comp("SEC");
    // U needs article M-1 on the adjacent sash. V needs an article that the other sash never has.
    // S needs stulp bit 2, which code 301 (value 2) meets, and S6 needs bit 6, which it does not.
    fx.Element("SEC", "U", "U-1", {{"UseIfArt", "M-1"}});
    fx.Element("SEC", "V", "V-1", {{"UseIfArt", "NONE"}});
    fx.Element("SEC", "S", "S-1", {{"StulpType", 4}});
    fx.Element("SEC", "S6", "S6-1", {{"StulpType", 64}});

    // Layout 1: the right sash is resolved first, so the left one finds its article.
    TTestPosition p1(Shape(1, 1300, 1500, 600, 700));
    TvxfFlugel& left = *p1.Pos.LeftFlugel;
    TvxfFlugel& right = *p1.Pos.RightFlugel;
    const TFurnChoice choice = Choice("SEC", "MAIN");
    // Layout 1 resolves the right sash first. The left sash's U row therefore finds M-1 already in
    // place.
    p1.Pos.SetFittings(FurnSys, ProfSys, choice);
    EXPECT_EQ(ItemsText(right), "M-1*1");
    EXPECT_EQ(ItemsText(left), "S-1*1 U-1*1");

    // Layout 0: the left sash comes first and its adjacent sash has no complect yet.
    TTestPosition p0(Shape(2, 1300, 1500, 600, 700));
    // section(..., 2, 2) keeps the third line of the message.
    EXPECT_EQ(ErrorOf([&] { p0.Pos.SetFittings(FurnSys, ProfSys, choice); }).section("\r\n", 2, 2),
              "для которого определена ссылка на артикул смежной штульповой створки.");
    // With MAIN on the left sash, resolved first, SEC on the right finds M-1.
    p0.Pos.SetFittings(FurnSys, ProfSys, Choice("MAIN", "SEC"));
    EXPECT_EQ(ItemsText(*p0.Pos.RightFlugel), "S-1*1 U-1*1");

    // The main sash changes its system: the secondary sash loses its fittings.
    right.SetFittings("351", ProfSys, choice.Color, choice.Right);
    EXPECT_EQ(left.FurnComp, nullptr);
    EXPECT_EQ(ItemsText(right), "M-1*1");
    // The secondary sash changes: the main one stays.
    p1.Pos.SetFittings(FurnSys, ProfSys, choice);
    // Changing the secondary sash leaves the main one on system 350.
    left.SetFittings("352", ProfSys, choice.Color, choice.Left);
    EXPECT_EQ(right.FurnComp->FurnSys, FurnSys);
    EXPECT_EQ(ItemsText(right), "M-1*1");
    // The main sash loses its fittings: so does the secondary one.
    p1.Pos.SetFittings(FurnSys, ProfSys, choice);
    right.ClearFittings();
    EXPECT_EQ(left.FurnComp, nullptr);
    // Nothing chosen clears.
    p1.Pos.SetFittings(FurnSys, ProfSys, choice);
    // Empty complect names clear both sashes.
    p1.Pos.SetFittings(FurnSys, ProfSys, Choice("", ""));
    EXPECT_EQ(left.FurnComp, nullptr);
    EXPECT_EQ(right.FurnComp, nullptr);

    // A one-sash position never keeps fittings on its right sash.
    TTestPosition one(Shape(0, 1234, 1500));
    // SetFittings removes a stray complect on the right sash of a one-sash position, and
    // SetPreview does the same below.
    one.Pos.RightFlugel->FurnComp = std::make_unique<TvxfFurnComp>(one.Pos.RightFlugel.get());
    one.Pos.SetFittings(FurnSys, ProfSys, Choice("MAIN", "MAIN"));
    EXPECT_EQ(one.Pos.RightFlugel->FurnComp, nullptr);
    EXPECT_EQ(ItemsText(*one.Pos.LeftFlugel), "M-1*1");
    one.Pos.RightFlugel->FurnComp = std::make_unique<TvxfFurnComp>(one.Pos.RightFlugel.get());
    one.Pos.SetPreview(Choice("MAIN").Left, Choice("MAIN").Left);
    EXPECT_EQ(one.Pos.RightFlugel->FurnComp, nullptr);

    // A failing assignment on an existing complect keeps the complect with no items.
    EXPECT_FALSE(ErrorOf([&] { one.Pos.SetFittings(FurnSys, ProfSys, Choice("NOPE")); }).isEmpty());
    ASSERT_NE(one.Pos.LeftFlugel->FurnComp, nullptr);
    EXPECT_TRUE(one.Pos.LeftFlugel->FurnComp->Items.empty());
    EXPECT_EQ(one.Pos.LeftFlugel->FurnComp->Complect, "NOPE");
}

TEST(FurnComplect, PreviewAppliesSideRulesWithoutResolving)
{
    TFurnCatalog fx;
    fx.Comp("C");
    // Side 3 is handled and banded, so the preview shows on line index 2.
    fx.Sides("C", 4, {{3, TRow{{"Handled", 1}, {"Banded", 1}}}});
    fx.Comp("H");
    fx.Element("C", "E", "A");
    TTestPosition p(Shape(2, 1300, 1500, 600, 700));
    TSashChoice left = Choice("C").Left;
    left.Components.Handle = "H";
    TSashChoice right;
    right.Components.Complect = "NOPE";   // never looked up by a preview
    // SetPreview creates complects and applies C's side rules but adds no items. The handle height
    // is the default half of side 3, 1500 / 2 = 750.
    p.Pos.SetPreview(left, right);
    ASSERT_NE(p.Pos.LeftFlugel->FurnComp, nullptr);
    EXPECT_TRUE(p.Pos.LeftFlugel->FurnComp->Items.empty());
    EXPECT_EQ(p.Pos.LeftFlugel->Line(2)->HandleHeight, 750);
    EXPECT_TRUE(p.Pos.LeftFlugel->Line(2)->Banded);
    EXPECT_EQ(p.Pos.RightFlugel->FurnComp->Complect, "NOPE");
    EXPECT_EQ(p.Pos.FurnSys, QString());   // the position's fields stay
}

// ---------------------------------------------------------------------------------------------
// Material lists and costs.

TEST(FurnComplect, MaterialListsAndCosts)
{
    TFurnCatalog fx;
    fx.Comp("C");
    // R-1 costs 10.1234. The length formula 1250 with Number 2 gives the 2.5 that the material
    // list shows.
    fx.Element("C", "ROD", "R-1", {{"UseLen", 1}, {"LenFormula", "1250"}, {"Number", 2}}, 10.1234);
    fx.Element("C", "P", "P-1", {{"Number", 3}}, 0.3333);
    TTestPosition p(Shape(2, 1300, 1500, 600, 700));
    p.Pos.Num = 3;
    p.Pos.SetFittings(FurnSys, ProfSys, Choice("C", "C"));
    const TMatList& list = p.Pos.LeftFlugel->MatList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Article, "R-1");
    EXPECT_FLOAT_EQ(list[1]->Quantity, 2.5f);          // 1250 mm × 2 in metres
    EXPECT_EQ(list[1]->Price, TMoney::FromDouble(10.1234));
    EXPECT_EQ(list[1]->NetPrice, list[1]->Price);
    // 2.5 × 10.1234 = 25.3085.
    EXPECT_EQ(list[1]->Sum, TMoney::FromDouble(25.3085));
    EXPECT_FLOAT_EQ(list[0]->Quantity, 3.0f);
    // 3 × 0.3333 = 0.9999.
    EXPECT_EQ(list[0]->Sum, TMoney::FromDouble(0.9999));
    // Each sash sums to 25.3085 + 0.9999 = 26.3084. Both sashes received C, so Cost is twice that,
    // and TotalCost multiplies it by Num 3.
    EXPECT_EQ(p.Pos.Cost, TMoney::FromDouble(2 * 26.3084));
    EXPECT_EQ(p.Pos.TotalCost(), TMoney::FromDouble(6 * 26.3084));

    // Prices are read again; a missing article stops the recalculation.
    p.Pos.LeftFlugel->FurnComp->AddItem("MISSING", "", "", false, 0, "", 1, 0);
    EXPECT_EQ(ErrorOf([&] { p.Pos.RecomputeCosts(); }),
              "В каталоге отсутствуют данные для [MISSING]!\r\n(Поиск [Наименование] через [Код])");
}
