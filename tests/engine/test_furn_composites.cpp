#include "core/engine/SetResolution.h"
#include "FurnTestCatalog.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace vx;
using namespace vxtest;

// The parts of a composite element take their colour by their own colour condition, not by the
// set row's and not the fittings colour.
TEST(FurnComposites, PartsTakeTheColourOfTheirOwnCondition)
{
    TFurnCatalog fx;
    fx.Comp("C");
    // The composite K has an article of its own in every colour, and so has its part P.
    for (const char* item : {"K", "P"}) {
        fx.Item(item, {{"HasColor", 1}});
        for (const auto& [suffix, color] :
             {std::pair{"-NONE", ""}, {"-WHITE", "RAL9016"}, {"-OUT", "AUSSEN"}, {"-IN", "INNEN"}}) {
            fx.Art(item, QString(item) + suffix, {{"Color", color}});
            fx.Article(QString(item) + suffix);
        }
    }
    // The colours: fittings RAL9016, outer profile AUSSEN, inner profile INNEN; opening code 401
    // is opening type 1, 402 opening type 2.
    const struct {
        int setRowCondition;
        int partCondition;
        int openCode;
        QString items;
    } cases[] = {
        {1, 0, 401, "K-OUT*1 P-WHITE*1"},   // no condition: the fittings colour
        {0, 1, 401, "K-WHITE*1 P-OUT*1"},   // outer
        {0, 2, 401, "K-WHITE*1 P-IN*1"},    // inner
        {0, 3, 401, "K-WHITE*1 P-OUT*1"},   // opening type 1: outer
        {0, 3, 402, "K-WHITE*1 P-IN*1"},    // otherwise inner
        {2, 1, 401, "K-IN*1 P-OUT*1"},
        {1, 2, 402, "K-OUT*1 P-IN*1"},
        {3, 3, 402, "K-IN*1 P-IN*1"},
        {2, 7, 401, "K-IN*1 P-WHITE*1"},    // an unknown condition: the fittings colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set row " << c.setRowCondition << ", part " << c.partCondition
                                        << ", opening " << c.openCode);
        fx.Clear("FrnSet.DB");
        fx.Clear("FrnItoI.DB");
        fx.Set("C", "K", {{"ColorCondition", c.setRowCondition}});
        fx.Add("FrnItoI.DB", {{"ID", "K"}, {"Item", "P"}, {"Number", 1}, {"ColorCondition", c.partCondition}});
        TTestPosition p(Shape(0, 1234, 1500));
        TFurnChoice choice = Choice("C");
        choice.OpenType = c.openCode;
        p.Pos.SetFittings(QStringLiteral("350"), QStringLiteral("PS1"), choice);
        EXPECT_EQ(ItemsText(*p.Pos.LeftFlugel), c.items);
        EXPECT_EQ(fx.UI.Shown.size(), 0);
    }
}
