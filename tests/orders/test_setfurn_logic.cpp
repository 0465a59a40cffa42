/*
 * Tests the fittings-choice logic: group codes, complect subgroups and the main-sash rule, the
 * filter texts built from them, and property rows built from query rows with defaults and stored
 * choices. The catalog tests share one demo catalog built once per suite and make positions from
 * freshly defaulted orders through Position. With that catalog they check which complects a sash
 * admits, the property query, that the specification page sums to the position's cost, and the
 * note shown when no complect fits a sash. Every filtered lookup is expected to leave the complect
 * table unfiltered afterwards.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include "core/foundation/Formats.h"
#include "core/orders/FittingsApply.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/PositionBuild.h"
#include "core/orders/SetFurnLogic.h"
#include "DemoCatalogFixture.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

TEST(SetFurnLogic, GroupCodesAndSubGroups)
{
    // The two codes share complect group 12 and differ in the other.
    const TGroupCodes window = GroupCodesOf(0), door = GroupCodesOf(1);
    EXPECT_EQ(window.Complect, (QList<int>{10, 12}));
    EXPECT_EQ(door.Complect, (QList<int>{11, 12}));
    // The codes are joined as "Group=n" terms with "or" in the list's own order, not sorted.
    EXPECT_EQ(GroupCondition(door.Handle), QStringLiteral("(Group=31 or Group=33 or Group=34 or Group=32)"));
    EXPECT_EQ(GroupCondition(window.Lock), QStringLiteral("(Group=40 or Group=42)"));

    // Each case pairs a layout and side with three complect subgroups and the main-sash flag;
    // layout 2 gives zeros, and in layouts 0 and 1 the main sash gets one repeated subgroup while
    // the other gets three.
    struct TCase { int Layout; bool Right; std::array<int, 3> Sub; bool Main; };
    for (const TCase& c : {TCase{2, false, {0, 0, 0}, true}, TCase{0, false, {11, 11, 11}, true},
                           TCase{0, true, {22, 23, 24}, false}, TCase{1, true, {21, 21, 21}, true},
                           TCase{1, false, {12, 13, 14}, false}}) {
        // Layout and side are streamed out so a failing case can be identified.
        EXPECT_EQ(ComplectSubGroups(c.Layout, c.Right), c.Sub) << c.Layout << c.Right;
        EXPECT_EQ(IsMainSash(c.Layout, c.Right), c.Main) << c.Layout << c.Right;
    }
}

TEST(SetFurnLogic, FilterTexts)
{
    // Code 110 belongs to family 100, so filters admit the system, its family and 0.
    const TSystemGroup sys = SystemGroupOf(110);
    EXPECT_EQ(sys.Family, 100);
    // A complect filter joins common group, groups, subgroups, the use value and the material with
    // 0 as an alternative.
    EXPECT_EQ(ComplectFilter(sys, 10, ComplectSubGroups(1, false), 1),
              QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and (Group=10 or Group=12) and "
                             "(SubGroup=12 or SubGroup=13 or SubGroup=14) and Use=1 and (Material=1 or Material=0)"));
    const TGroupCodes door = GroupCodesOf(1);
    // The handle code changes the lock groups: 33 brings in 43, 34 brings in 44, and the other
    // codes with 31 give only 40 and 42.
    EXPECT_EQ(LockFilter(sys, door, 33, 1),
              QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and (Group=41 or Group=43 or Group=42) and Use=1 and "
                             "(Material=1 or Material=0)"));
    EXPECT_EQ(LockFilter(sys, door, 34, 1),
              QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and (Group=41 or Group=44 or Group=42) and Use=1 and "
                             "(Material=1 or Material=0)"));
    EXPECT_EQ(LockFilter(sys, GroupCodesOf(0), 31, 1),
              QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and (Group=40 or Group=42) and Use=1 and "
                             "(Material=1 or Material=0)"));
    EXPECT_EQ(HingeFilter(sys, GroupCodesOf(0), 2),
              QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and (Group=20 or Group=22) and Use=1 and "
                             "(Material=2 or Material=0)"));
    // The latch filter has no group list and no material term.
    EXPECT_EQ(LatchFilter(sys), QStringLiteral("(CommonGrp=110 or CommonGrp=100 or CommonGrp=0) and Group=46 and Use=1"));
    // "210" maps to the system "200"; an empty code gives an empty filter.
    EXPECT_EQ(ProfSysListFilter(QStringLiteral("210")), QStringLiteral("FurnSysID='200'"));
    EXPECT_TRUE(ProfSysListFilter(QString()).isEmpty());
}

// Rows sharing a caption form one property whose ID is the first row's; a row flagged as default
// sets the chosen index, otherwise it is 0.
TEST(SetFurnLogic, PropertyRowsDefaultsAndChoices)
{
    // Handle (category 1) with one family returned in order, complect (category 0) with two;
    // a key of no chosen component leaves its category empty.
    const QList<TPropQueryRow> rows = {
        {120, "Ручка", "A", false, 7}, {121, "Ручка", "B", false, 7}, {122, "Ручка", "C", false, 7},
        {123, "Ручка", "D", false, 7}, {1051, "Проветривание", "без", false, 5},
        {1052, "Проветривание", "с", true, 5}, {1061, "Защита", "базовая", false, 5}};
    // Each key's index is its category: key 5 feeds category 0, key 7 category 1.
    const std::array<int, FurnPartCount> keys{5, 7, 0, 0, 0, 0, 0};
    TPropCategories cats = BuildPropRows(rows, keys);
    ASSERT_EQ(cats[1].size(), 1);
    EXPECT_EQ(cats[1][0].GroupID, 120);
    EXPECT_EQ(cats[1][0].Values, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(cats[1][0].Value, 0);
    ASSERT_EQ(cats[0].size(), 2);
    EXPECT_EQ(cats[0][0].Value, 1);   // the default, not the first
    EXPECT_TRUE(cats[2].isEmpty());

    cats[1][0].Value = 2;
    // Each property is stored as "category=ID of the chosen value", in category order; index 2 of
    // the handle property is 122.
    EXPECT_EQ(StorePropChoices(cats), (QStringList{"0=1052", "0=1061", "1=122"}));

    // Restoring: a known value is taken; another family's ID, a foreign category or junk change nothing.
    RestorePropChoices(cats, {"0=1051", "1=1051", "1=129", "x=1", "3=120"});
    EXPECT_EQ(StorePropChoices(cats), (QStringList{"0=1051", "0=1061", "1=122"}));
}

// The catalog parts on the demo catalog.
class SetFurnCatalog : public ::testing::Test {
protected:
    // The catalog is opened once for all tests of the suite, and a failed open fails the setup.
    static void SetUpTestSuite()
    {
        Demo = std::make_unique<vxtest::TDemoCatalogFixture>();
        ASSERT_TRUE(Demo->Opened);
    }
    static void TearDownTestSuite() { Demo.reset(); }

    // A position of the order built from the demo defaults.
    std::unique_ptr<TvxfConstruction> Position(int figure, int width, int height, double hx = 0, int hy = 0,
                                               int objType = 0)
    {
        // Order defaults are set and published before building, so each position sees the same
        // order context.
        SetNewOrderDefaults(Order);
        PublishOrderContext(Order);
        auto pos = std::make_unique<TvxfConstruction>(&Order);
        TPositionInput in;
        in.PosNo = QStringLiteral("001");
        in.ObjType = uint8_t(objType);
        TShapeInput shape;
        shape.Figure = figure;
        shape.Width = width;
        shape.Height = height;
        // A zero offset leaves the shape's own value, so only figures that need HX or HY pass
        // them.
        if (hx != 0)
            shape.HX = hx;
        if (hy != 0)
            shape.HY = hy;
        // The shape is completed for the object type before the position is built from it.
        in.Shape = CompleteShape(shape, objType);
        BuildPosition(TNewPositionContext::OfOrder(Order), in, *pos);
        return pos;
    }

    // Sorting the keys keeps comparisons independent of the order rows come back in.
    static QStringList Keys(const QList<TLookupRow>& rows)
    {
        QStringList keys;
        for (const TLookupRow& r : rows)
            keys.append(r.Key);
        keys.sort();
        return keys;
    }

    TvxfOrder Order;
    // An inline static member needs no definition outside the class.
    static inline std::unique_ptr<vxtest::TDemoCatalogFixture> Demo;
};

TEST_F(SetFurnCatalog, MainComplectListAdmitsOnlyFittingComplects)
{
    const TSystemGroup sys = SystemGroupOf(SystemCommonGrp(QStringLiteral("110")));
    const auto window = Position(0, 1000, 1400);
    // The complect list is filtered by the system filter and then by the sash's size, so only
    // complects fitting a 1000 by 1400 window remain.
    EXPECT_EQ(Keys(ComplectRows(ComplectFilter(sys, 10, ComplectSubGroups(2, false), 1), *window->LeftFlugel)),
              (QStringList{"VK-P-L", "VK-P-R", "VK-PO-L", "VK-PO-R"}));
    const auto arch = Position(7, 1200, 1800, 600);
    EXPECT_EQ(Keys(ComplectRows(ComplectFilter(sys, 10, ComplectSubGroups(2, false), 1), *arch->LeftFlugel)),
              (QStringList{"VK-ARCH-L", "VK-ARCH-R"}));
    // Stulp window, main right: the secondary left sash gets the passive complects only.
    const auto stulp = Position(1, 1400, 1600, 700, 700);
    // The stulp cases rely on layout 1, whose subgroup and main-sash rules were checked above.
    ASSERT_EQ(stulp->Layout, 1);
    EXPECT_EQ(Keys(ComplectRows(ComplectFilter(sys, 10, ComplectSubGroups(1, false), 1), *stulp->LeftFlugel)),
              (QStringList{"VK-ST-P12"}));
    EXPECT_EQ(Keys(ComplectRows(ComplectFilter(sys, 10, ComplectSubGroups(1, true), 1), *stulp->RightFlugel)),
              (QStringList{"VK-ST-M21"}));
    // The table is left without the filter.
    EXPECT_FALSE(DM().T_FrnComp.Filtered());
    EXPECT_TRUE(FilteredRows(DM().T_FrnComp, QStringLiteral("Nonsense=="), "ID", "Name").isEmpty());
    EXPECT_FALSE(DM().T_FrnComp.Filtered());
}

TEST_F(SetFurnCatalog, PropertyQueryOnTheCatalog)
{
    std::array<int, FurnPartCount> keys{};
    keys[fpComplect] = ComponentPropKey(QStringLiteral("AV-PO-L"));
    keys[fpHandle] = ComponentPropKey(QStringLiteral("VK-HANDLE"));
    // Without a handle key there would be no handle property to check.
    ASSERT_NE(keys[fpHandle], 0);
    TPropCategories cats = BuildPropRows(ReadPropRows(keys), keys);
    ASSERT_EQ(cats[fpHandle].size(), 1);
    EXPECT_EQ(cats[fpHandle][0].Caption, QStringLiteral("Исполнение ручки"));
    EXPECT_EQ(cats[fpHandle][0].Values.size(), 3);
    EXPECT_EQ(cats[fpComplect].size(), 2);
    // The stored choices show the defaults picked for each property.
    EXPECT_EQ(StorePropChoices(cats), (QStringList{"0=1051", "0=1061", "1=1011"}));
    EXPECT_EQ(ComponentPropKey(QString()), 0);
}

// The specification page prices each item as the sash's material list does: a cut-to-length
// article by its metres (length × count / 1000), so the page's total is the position's cost.
// The stulp window of demo order 1001, position 001, has such articles.
TEST_F(SetFurnCatalog, SpecificationTotalIsThePositionsCost)
{
    // Values the order sets are copied in; the remaining fields are given directly for this stulp
    // window.
    auto pos = Position(1, 1400, 1600, 700, 700);
    TFurnChoice choice;
    choice.Color = Order.FurnColor;
    choice.Falz = 101;
    choice.StulpType = 302;
    choice.OpenType = 401;
    choice.ProfWidth = choice.Thickness = 70;
    choice.Left.Dorn = choice.Right.Dorn = Order.DornType;
    choice.Left.Components.Complect = QStringLiteral("VK-ST-P12");
    choice.Left.Components.Hinge = QStringLiteral("VK-HINGE");
    choice.Right.Components.Complect = QStringLiteral("VK-ST-M21");
    choice.Right.Components.Hinge = QStringLiteral("VK-HINGE");
    choice.Right.Components.Handle = QStringLiteral("VK-HANDLE");
    choice.Right.Props = {QStringLiteral("0=1052"), QStringLiteral("1=1012")};
    ApplyFittings(*pos, QStringLiteral("110"), QStringLiteral("V58"), choice);
    // A positive cost keeps the equality of total and cost from passing on two zeros.
    ASSERT_TRUE(pos->Cost > TMoney());

    TMoney total;
    const QList<TSpecRow> rows = SpecRows(*pos, total);
    EXPECT_EQ(total, pos->Cost);
    bool measured = false;
    for (const TSpecRow& row : rows) {
        // Only cut-to-length rows, those with an item of positive length, are checked by price.
        if (!row.Item || row.Item->Length <= 0)
            continue;
        measured = true;
        const TMoney perMetre = ArticlePrice(row.Item->Article);
        // A row's cost is the price per metre times metres, e.g. length 1400 and count 2 give 2.8
        // metres.
        EXPECT_EQ(row.Cost, perMetre.mulDouble(row.Item->Length * row.Item->Count / 1000.0)) << row.Texts.join(' ').toStdString();
        // Column 8 shows the cost with 4 decimals and the configured decimal separator.
        EXPECT_EQ(row.Texts[8], row.Cost.toString(4, FormatSettings().DecimalSeparator));
    }
    // Fails if no cut-to-length row was found, so the loop cannot pass by checking nothing.
    EXPECT_TRUE(measured);
}

// The note above the main complect list names the sash's size when the system has complects
// for the sash but none fits it; it stays empty when one fits or the filter admits none.
TEST_F(SetFurnCatalog, NoteWhenNoComplectFitsTheSashSize)
{
    const QString filter = ComplectFilter(SystemGroupOf(SystemCommonGrp(QStringLiteral("110"))), 10,
                                          ComplectSubGroups(2, false), 1);
    // A 6000 wide window gives a sash no complect fits, while the filter itself still admits
    // complects.
    const auto wide = Position(0, 6000, 1400);
    int32_t w = 0, h = 0;
    // The note must quote the sash size as Size reports it.
    wide->LeftFlugel->Size(w, h);
    ASSERT_TRUE(ComplectRows(filter, *wide->LeftFlugel).isEmpty());
    EXPECT_EQ(NoFittingComplectNote(filter, *wide->LeftFlugel),
              QStringLiteral("Ни один комплект системы не подходит к размерам створки %1 x %2 мм.").arg(w).arg(h));
    EXPECT_TRUE(NoFittingComplectNote(filter, *Position(0, 1000, 1400)->LeftFlugel).isEmpty());
    // A filter admitting no complect gives no note even when the sash fits nothing.
    EXPECT_TRUE(NoFittingComplectNote(QStringLiteral("Group=-1"), *wide->LeftFlugel).isEmpty());
    EXPECT_FALSE(DM().T_FrnComp.Filtered());
}
