/*
 * Tests number, money and date formatting against the application's format settings. Several tests
 * change the shared FormatSettings() in place. The fixture therefore restores the application
 * formats before and after each test, so changes made in one test never reach the next. The
 * fixed-point overloads of FormatNumber and AppendNumber are compared with the double path over
 * many raw amounts, decimal counts and two separator setups.
 */
#include "core/foundation/Formats.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Each test starts from the application's formats and leaves them so.
class FormatsTest : public ::testing::Test {
protected:
    void SetUp() override { SetApplicationFormats(); }
    // Restoring after the test as well keeps in-place changes from reaching tests that do not use
    // this fixture.
    void TearDown() override { SetApplicationFormats(); }
};

TEST_F(FormatsTest, ApplicationFormats)
{
    const TFormatSettings& f = FormatSettings();
    EXPECT_EQ(f.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(f.ThousandSeparator, QLatin1Char(' '));
    // The currency string is a single blank, and it shows up as the symbol when an empty one is
    // passed to FormatMoney.
    EXPECT_EQ(f.CurrencyString, QStringLiteral(" "));
    EXPECT_EQ(f.CurrencyFormat, 3);
    EXPECT_EQ(f.NegCurrFormat, 8);
    EXPECT_EQ(f.ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
}

TEST_F(FormatsTest, Numbers)
{
    // Halves go away from zero: 1234567.125 gives ,13 at two decimals, and -1234.5 gives -1 235 at
    // none.
    EXPECT_EQ(FormatNumber(1234567.125, 2), QStringLiteral("1 234 567,13"));
    EXPECT_EQ(FormatNumber(-1234.5, 0), QStringLiteral("-1 235"));
    EXPECT_EQ(FormatNumber(999, 1), QStringLiteral("999,0"));
    // A value that rounds to zero at the given decimals is written without a minus sign.
    EXPECT_EQ(FormatNumber(-0.004, 2), QStringLiteral("0,00"));
}

// The fixed-point overload writes what the double path writes for the same amount: halves,
// negatives that round to zero, grouping, every decimal count, other separators, and amounts
// too large for the short way. Appending puts the same text after what is there.
TEST_F(FormatsTest, NumbersOfAmountsMatchTheirDoubles)
{
    // Raw amounts in ten-thousandths: halves at several decimal counts (50, 5000, 15000, 25000),
    // amounts just below and at the edge of sixteen digits, and one very large amount.
    QList<int64_t> raws{0, 1, 49, 50, 51, 150, 250, 4999, 5000, 5001, 15000, 25000, 99995, 999950, 12345678,
                        1234567890123, 999999999999994, 999999999999995, 1000000000000000, 4611686018427387904};
    // Adds the values 1, 10, 37, 118, 361 and so on below three million, which gives varied digit
    // patterns.
    for (int64_t r = 1; r < 3000000; r = r * 3 + 7)
        raws << r;
    const auto check = [&] {
        for (int64_t r : raws)
            for (int64_t raw : {r, -r})
                for (int decimals = -1; decimals <= 5; ++decimals) {
                    const TMoney m = TMoney::FromRaw(raw);
                    const QString expected = FormatNumber(m.toDouble(), decimals);
                    EXPECT_EQ(FormatNumber(m, decimals), expected) << raw << " " << decimals;
                    // The prefix checks that AppendNumber adds its text after what is already
                    // there instead of replacing it.
                    QString appended = QStringLiteral("Итого: ");
                    AppendNumber(appended, m, decimals);
                    EXPECT_EQ(appended, QStringLiteral("Итого: ") + expected) << raw << " " << decimals;
                }
    };
    check();
    // The second pass uses no thousands separator and a dot as the decimal separator; TearDown
    // restores both.
    FormatSettings().ThousandSeparator = QChar();
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    check();
}

TEST_F(FormatsTest, Money)
{
    const struct {
        double Value;
        int Decimals;
        const char* Symbol;
        const char* Expected;
    } cases[] = {
        {1234.5, -1, "", "1 234,50  "},          // the symbol is a blank after a blank
        {1234.5, 4, "руб", "1 234,5000 руб"},
        {-1234.5, 4, "EUR", "-1 234,5000 EUR"},
        {1234567.0, 2, "$", "1 234 567,00 $"},
        {-0.001, 2, "руб", "0,00 руб"},           // rounds to zero: no sign
        {0, 0, "руб", "0 руб"},
    };
    // Amounts go through TMoney::FromDouble, so -0.001 becomes a value that rounds to zero and
    // shows no sign at two decimals.
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoney(TMoney::FromDouble(c.Value), c.Decimals, QString::fromUtf8(c.Symbol)),
                  QString::fromUtf8(c.Expected))
            << c.Value;
}

TEST_F(FormatsTest, MoneyFollowsTheCurrencyFormats)
{
    // CurrencyFormat 0 puts the symbol before the amount with no blank, and NegCurrFormat 1 puts
    // the minus before the symbol, as $5,00 and -$5,00 show.
    FormatSettings().CurrencyFormat = 0;
    FormatSettings().NegCurrFormat = 1;
    EXPECT_EQ(FormatMoney(TMoney::FromDouble(5), 2, QStringLiteral("$")), QStringLiteral("$5,00"));
    EXPECT_EQ(FormatMoney(TMoney::FromDouble(-5), 2, QStringLiteral("$")), QStringLiteral("-$5,00"));
    // NegCurrFormat 15 encloses the amount and its trailing symbol in parentheses instead of using
    // a minus.
    FormatSettings().NegCurrFormat = 15;
    EXPECT_EQ(FormatMoney(TMoney::FromDouble(-5), 2, QStringLiteral("$")), QStringLiteral("(5,00 $)"));
}

TEST_F(FormatsTest, ShortDates)
{
    EXPECT_EQ(FormatShortDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    // Single d and m drop leading zeros and yy keeps two year digits, so 5 March 2024 becomes
    // 5.3.24.
    FormatSettings().ShortDateFormat = QStringLiteral("d.m.yy");
    EXPECT_EQ(FormatShortDate(QDate(2024, 3, 5)), QStringLiteral("5.3.24"));
}

} // namespace
