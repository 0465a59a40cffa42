#include "core/foundation/Formats.h"
#include "core/foundation/CommonTools.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace vx {

namespace {

// "1234567.89" (digits, optional point, digits) to the integer part grouped by threes and
// the fraction after the decimal separator.
QString Group(const QString& plain, const TFormatSettings& f)
{
    const int point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0 && !f.ThousandSeparator.isNull())
            grouped += f.ThousandSeparator;
        grouped += whole[i];
    }
    if (point >= 0)
        grouped += f.DecimalSeparator + plain.mid(point + 1);
    return grouped;
}

QString PlaceSymbol(const QString& amount, const QString& s, bool negative, const TFormatSettings& f)
{
    if (!negative) {
        switch (f.CurrencyFormat) {
        case 0: return s + amount;
        case 1: return amount + s;
        case 2: return s + QLatin1Char(' ') + amount;
        default: return amount + QLatin1Char(' ') + s;
        }
    }
    const QString m = QStringLiteral("-");
    switch (f.NegCurrFormat) {
    case 0: return QLatin1Char('(') + s + amount + QLatin1Char(')');
    case 1: return m + s + amount;
    case 2: return s + m + amount;
    case 3: return s + amount + m;
    case 4: return QLatin1Char('(') + amount + s + QLatin1Char(')');
    case 5: return m + amount + s;
    case 6: return amount + m + s;
    case 7: return amount + s + m;
    case 9: return m + s + QLatin1Char(' ') + amount;
    case 10: return amount + QLatin1Char(' ') + s + m;
    case 11: return s + QLatin1Char(' ') + amount + m;
    case 12: return s + QLatin1Char(' ') + m + amount;
    case 13: return amount + m + QLatin1Char(' ') + s;
    case 14: return QStringLiteral("(") + s + QLatin1Char(' ') + amount + QLatin1Char(')');
    case 15: return QLatin1Char('(') + amount + QLatin1Char(' ') + s + QLatin1Char(')');
    default: return m + amount + QLatin1Char(' ') + s;
    }
}

} // namespace

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

void SetApplicationFormats()
{
    FormatSettings() = TFormatSettings();
}

QString FormatNumber(double value, int decimals)
{
    const TFormatSettings& f = FormatSettings();
    decimals = qBound(0, decimals, 15);
    const double rounded = RoundTo(decimals, value);
    QString plain = QString::number(rounded < 0 ? -rounded : rounded, 'f', decimals);
    const bool negative = rounded < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + Group(plain, f);
}

QString FormatNumber(TMoney value, int decimals)
{
    QString text;
    AppendNumber(text, value, decimals);
    return text;
}

void AppendNumber(QString& text, TMoney value, int decimals)
{
    QChar digits[NumberChars];
    text.append(digits, WriteNumber(digits, value, decimals));
}

qsizetype WriteNumber(QChar* out, TMoney value, int decimals)
{
    // Up to 15 significant digits the double of an amount reads back as the amount's own
    // decimals, so rounding them half away from zero is what the double path does. Beyond
    // that, and for more decimals than the amount has, the double path decides.
    constexpr int64_t Limit = 1'000'000'000'000'000;
    const int64_t raw = value.raw();
    if (decimals < 0 || decimals > 4 || raw <= -Limit || raw >= Limit) {
        // At most 15 digits before the decimals and 15 after, with their separators and sign.
        const QString text = FormatNumber(value.toDouble(), decimals);
        const qsizetype n = qMin(text.size(), NumberChars);
        std::copy_n(text.constData(), n, out);
        return n;
    }
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const int64_t rounded = ((raw < 0 ? -raw : raw) + unit / 2) / unit;
    const TFormatSettings& f = FormatSettings();
    // Written backwards from the last digit into a buffer long enough for 15 digits, their
    // separators, the sign and the decimals.
    char16_t digits[40];
    char16_t* p = digits + sizeof digits / sizeof digits[0];
    int64_t rest = rounded;
    for (int i = 0; i < decimals; ++i, rest /= 10)
        *--p = char16_t(u'0' + rest % 10);
    if (decimals > 0)
        *--p = f.DecimalSeparator.unicode();
    for (int n = 0; n == 0 || rest > 0; ++n, rest /= 10) {
        if (n > 0 && n % 3 == 0 && !f.ThousandSeparator.isNull())
            *--p = f.ThousandSeparator.unicode();
        *--p = char16_t(u'0' + rest % 10);
    }
    if (raw < 0 && rounded > 0)
        *--p = u'-';
    const qsizetype n = digits + sizeof digits / sizeof digits[0] - p;
    std::copy_n(reinterpret_cast<const QChar*>(p), n, out);
    return n;
}

QString FormatMoney(TMoney value, int decimals, const QString& symbol)
{
    const TFormatSettings& f = FormatSettings();
    if (decimals < 0)
        decimals = f.CurrencyDecimals;
    decimals = qBound(0, decimals, 4);
    const bool negative = value.raw() < 0;
    QString plain = (negative ? -value : value).toString(decimals, QLatin1Char('.'));
    // A negative amount that rounds to zero is written without its sign.
    const bool shownNegative = negative && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString s = symbol.isEmpty() ? f.CurrencyString : symbol;
    return PlaceSymbol(Group(plain, f), s, shownNegative, f);
}

QString FormatShortDate(QDate date)
{
    // The short date format is written the old way, with "m" for months.
    QString pattern = FormatSettings().ShortDateFormat;
    pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
    return QLocale::c().toString(date, pattern);
}

} // namespace vx
