/*
 * Implements TMoney's arithmetic on its raw count of ten-thousandths, with every rounding going
 * through one half-to-even rule. Floating inputs are scaled in long double and rounded once by
 * RoundHalfEven. Products and quotients of two amounts are computed exactly in 128-bit integers
 * and then rounded, and parsing rounds the digits past the fourth decimal itself. Results outside
 * the 64-bit range throw EValtrixError instead of wrapping.
 */
#include "core/foundation/Money.h"
#include "core/foundation/Error.h"
#include <cmath>
#include <limits>

namespace vx {

int64_t RoundHalfEven(long double value)
{
    // NaN, infinities and values outside what int64_t can hold throw here, before the cast below,
    // which is only defined inside that range.
    if (!std::isfinite(double(value)) || value >= 9.2233720368547758e18L || value <= -9.2233720368547758e18L)
        throw EValtrixError(QStringLiteral("Переполнение денежной величины!"));
    long double fl = std::floor(value);
    long double diff = value - fl;
    int64_t result = int64_t(fl);
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while -2.5 (floor -3, difference
    // 0.5, odd) gives -2.
    if (diff > 0.5L || (diff == 0.5L && (result % 2 != 0)))
        ++result;
    return result;
}

TMoney TMoney::FromDouble(double value)
{
    // The double's exact value scaled in long double, then rounded once.
    return FromRaw(RoundHalfEven(static_cast<long double>(value) * Scale));
}

bool TMoney::TryParse(const QString& text, TMoney& out)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool any = false, dot = false;
    int roundDigit = -1;
    bool sticky = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (dot)
                return false;
            dot = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        any = true;
        int d = c.digitValue();
        if (!dot) {
            whole = whole * 10 + d;
            if (whole > __int128(std::numeric_limits<int64_t>::max() / Scale))
                return false;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        } else if (d != 0) {
            sticky = true;
        }
    }
    if (!any)
        return false;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    int64_t raw = int64_t(whole) * Scale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || raw % 2 != 0)))
        ++raw;
    // The sign is applied after rounding, so -x always rounds to the negation of x.
    out = FromRaw(neg ? -raw : raw);
    return true;
}

QString TMoney::toString(int decimals, QChar separator) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    int64_t div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    int64_t v = Raw;
    // Dropping decimals divides by 10^(4 - decimals) and rounds half to even: raw 12345 with two
    // decimals is 123.45, giving "1.23", and raw 12350 gives "1.24".
    if (div > 1)
        v = RoundHalfEven(static_cast<long double>(Raw) / div);
    bool neg = v < 0;
    uint64_t a = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    uint64_t p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    QString s = QString::number(a / p);
    if (decimals > 0)
        s += separator + QString::number(a % p).rightJustified(decimals, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}

TMoney TMoney::operator*(TMoney o) const
{
    __int128 p = __int128(Raw) * o.Raw;
    // The raw product carries Scale twice. C++ division truncates toward zero, so a negative
    // remainder is moved up to make q the floor before the half-even step: raws -15000 and 1 give
    // q -2 and r 5000, a tie kept at the even -2.
    __int128 q = p / Scale, r = p % Scale;
    if (r < 0) {
        r += Scale;
        q -= 1;
    }
    if (r * 2 > Scale || (r * 2 == Scale && (q % 2 != 0)))
        ++q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw EValtrixError(QStringLiteral("Переполнение денежной величины!"));
    return FromRaw(int64_t(q));
}

TMoney TMoney::operator/(TMoney o) const
{
    if (o.Raw == 0)
        throw EValtrixError(QStringLiteral("Деление на ноль!"));
    // The numerator gets one more Scale and the divisor's sign moves to it. For 1 / 3, n is
    // 100000000, d is 30000, q is 3333 and r is 10000, giving 0.3333.
    __int128 n = __int128(Raw) * Scale;
    __int128 d = o.Raw;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d, r = n % d;
    if (r < 0) {
        r += d;
        q -= 1;
    }
    if (r * 2 > d || (r * 2 == d && (q % 2 != 0)))
        ++q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw EValtrixError(QStringLiteral("Переполнение денежной величины!"));
    return FromRaw(int64_t(q));
}

TMoney TMoney::mulDouble(double factor) const
{
    // One rounding after the long double product; a NaN or out-of-range result reaches
    // RoundHalfEven and throws.
    return FromRaw(RoundHalfEven(static_cast<long double>(Raw) * factor));
}

TMoney TMoney::divDouble(double divisor) const
{
    if (divisor == 0)
        throw EValtrixError(QStringLiteral("Деление на ноль!"));
    return FromRaw(RoundHalfEven(static_cast<long double>(Raw) / divisor));
}

} // namespace vx
