/*
 * Tests TMoney, a fixed-point amount held as a raw integer count of ten-thousandths, so
 * FromRaw(5000) is 0.5. Conversion from double, products and quotients of amounts, and multiplying
 * or dividing by a double all round to four decimals. Exact ties go to the even neighbour on both
 * sides of zero, while a value just off a tie goes to the nearer raw value. Dividing by a default
 * amount throws EValtrixError. TryParse accepts a blank thousands separator and a comma, and
 * rejects stray letters and empty text.
 */
#include "core/foundation/Error.h"
#include "core/foundation/Money.h"
#include "TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

using vx::TMoney;

TEST(Money, FromDoubleRoundsHalfToEven)
{
    // Each case pairs a double with the raw value it must become; for example, -1.23456 has 6 as
    // its fifth decimal and rounds to -12346.
    struct { double in; int64_t raw; } cases[] = {
        {1.00005, 10001},   // the double lies just above the tie
        {1.00004, 10000},
        {2.5, 25000},
        {-1.23456, -12346},
        {0.0, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(TMoney::FromDouble(c.in).raw(), c.raw) << c.in;
}

TEST(Money, ProductsAndQuotientsRoundToFourDecimalsTiesToEven)
{
    TMoney a = TMoney::FromRaw(15);      // 0.0015
    TMoney half = TMoney::FromRaw(5000); // 0.5
    EXPECT_EQ((a * half).raw(), 8);      // 0.00075 -> 0.0008 (tie, to even)
    EXPECT_EQ((TMoney::FromRaw(25) * half).raw(), 12); // 0.00125 -> 0.0012
    // 10 / 3 is 3.33333…, and the fifth decimal 3 is below half, so the result is 33333; the
    // negative quotient mirrors it.
    EXPECT_EQ((TMoney::FromInt(10) / TMoney::FromInt(3)).raw(), 33333);
    EXPECT_EQ((TMoney::FromInt(-10) / TMoney::FromInt(3)).raw(), -33333);
    // 100 × 0.2 must come out as exactly 20, raw 200000, even though 0.2 is not exact as a double.
    EXPECT_EQ(TMoney::FromInt(100).mulDouble(0.2).raw(), 200000);
    EXPECT_THROW(TMoney::FromInt(1) / TMoney(), vx::EValtrixError);
}

TEST(Money, TextRoundTrip)
{
    TMoney m;
    // 1 234,56789 has five decimals; the fifth, 9, rounds the fourth up, giving raw 12345679.
    ASSERT_TRUE(TMoney::TryParse(QStringLiteral("1 234,56789"), m));
    EXPECT_EQ(m.raw(), 12345679);
    // toString writes no thousands separator, and 1234,5679 rounds to 1234,57 at two decimals.
    EXPECT_EQ(m.toString(2, QLatin1Char(',')), QStringLiteral("1234,57"));
    // Without arguments toString uses a dot and four decimals, so raw -5 keeps its sign as
    // -0.0005.
    EXPECT_EQ(TMoney::FromRaw(-5).toString(), QStringLiteral("-0.0005"));
    EXPECT_FALSE(TMoney::TryParse(QStringLiteral("12a"), m));
    EXPECT_FALSE(TMoney::TryParse(QString(), m));
}

// Exact ties of every operation go to the even neighbour on both sides of zero, and a hair off
// a tie goes to the nearer one (raw values in ten-thousandths).
TEST(Money, TiesRoundToEvenOnBothSidesOfZero)
{
    // A short alias for the factory, so each case below is written in raw values.
    const auto m = TMoney::FromRaw;
    // In the VAT cases each step rounds on its own: raw 75 × 2 is raw 150, and ÷ 100 gives 1.5, a
    // tie that goes to 2; raw 25 gives 0.5, which goes to 0; raw 125 gives 2.5, which goes to 2.
    const struct {
        const char* What;
        // Each operation is wrapped in a function so products, quotients and double factors can
        // share one table.
        std::function<TMoney()> Result;
        int64_t Raw;
    } cases[] = {
        // amount × amount
        {"0.0015 * 0.5", [&] { return m(15) * m(5000); }, 8},
        {"0.0025 * 0.5", [&] { return m(25) * m(5000); }, 12},
        {"-0.0015 * 0.5", [&] { return m(-15) * m(5000); }, -8},
        {"-0.0025 * 0.5", [&] { return m(-25) * m(5000); }, -12},
        {"0.0025 * -0.5", [&] { return m(25) * m(-5000); }, -12},
        {"-0.0025 * -0.5", [&] { return m(-25) * m(-5000); }, 12},
        {"0.0025 * 0.5001", [&] { return m(25) * m(5001); }, 13},
        {"-0.0025 * 0.5001", [&] { return m(-25) * m(5001); }, -13},
        {"0.0015 * 0.4999", [&] { return m(15) * m(4999); }, 7},
        {"-0.0015 * 0.4999", [&] { return m(-15) * m(4999); }, -7},
        // amount / amount
        {"0.0001 / 2", [&] { return m(1) / m(20000); }, 0},
        {"0.0003 / 2", [&] { return m(3) / m(20000); }, 2},
        {"0.0005 / 2", [&] { return m(5) / m(20000); }, 2},
        {"0.0007 / 2", [&] { return m(7) / m(20000); }, 4},
        {"-0.0003 / 2", [&] { return m(-3) / m(20000); }, -2},
        {"-0.0005 / 2", [&] { return m(-5) / m(20000); }, -2},
        {"0.0003 / -2", [&] { return m(3) / m(-20000); }, -2},
        {"-0.0003 / -2", [&] { return m(-3) / m(-20000); }, 2},
        {"-0.0001 / 2", [&] { return m(-1) / m(20000); }, 0},
        {"0.0005 / 1.9999", [&] { return m(5) / m(19999); }, 3},
        {"-0.0005 / 1.9999", [&] { return m(-5) / m(19999); }, -3},
        {"0.0005 / 2.0001", [&] { return m(5) / m(20001); }, 2},
        // amount × quantity or rate
        {"0.0025 x 0.5", [&] { return m(25).mulDouble(0.5); }, 12},
        {"0.0015 x 0.5", [&] { return m(15).mulDouble(0.5); }, 8},
        {"-0.0025 x 0.5", [&] { return m(-25).mulDouble(0.5); }, -12},
        {"-0.0015 x 0.5", [&] { return m(-15).mulDouble(0.5); }, -8},
        {"0.0025 x -0.5", [&] { return m(25).mulDouble(-0.5); }, -12},
        {"0.0003 x 1.5", [&] { return m(3).mulDouble(1.5); }, 4},
        {"-0.0003 x 1.5", [&] { return m(-3).mulDouble(1.5); }, -4},
        {"0.0025 x 0.50001", [&] { return m(25).mulDouble(0.50001); }, 13},
        {"-0.0025 x 0.50001", [&] { return m(-25).mulDouble(0.50001); }, -13},
        // amount ÷ number, and the VAT of a total: total × rate ÷ 100
        {"0.0025 : 2", [&] { return m(25).divDouble(2); }, 12},
        {"0.0015 : 2", [&] { return m(15).divDouble(2); }, 8},
        {"-0.0025 : 2", [&] { return m(-25).divDouble(2); }, -12},
        {"-0.0015 : 2", [&] { return m(-15).divDouble(2); }, -8},
        {"0.0015 : -2", [&] { return m(15).divDouble(-2); }, -8},
        {"VAT 2 % of 0.0025", [&] { return m(25).mulDouble(2).divDouble(100); }, 0},
        {"VAT 2 % of 0.0075", [&] { return m(75).mulDouble(2).divDouble(100); }, 2},
        {"VAT 2 % of -0.0075", [&] { return m(-75).mulDouble(2).divDouble(100); }, -2},
        {"VAT 2 % of 0.0125", [&] { return m(125).mulDouble(2).divDouble(100); }, 2},
    };
    // For example, 0.0015 × 0.5 is 0.00075, halfway between raw 7 and 8, so it goes to the even 8;
    // with 0.5001 the product 0.00125025 lies above the tie at 12.5 and becomes 13.
    for (const auto& c : cases)
        EXPECT_EQ(c.Result().raw(), c.Raw) << c.What;
}
