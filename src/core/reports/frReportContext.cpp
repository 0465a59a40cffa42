/*
 * Turns memo templates into text and answers the expression context's lookups of variables and
 * functions for a report. ExpandMemo finds each bracketed expression with ClosingBracket,
 * evaluates it through the report and formats the value with FormatValue. TfrReportContext first
 * offers each name to the report's OnGetValue or OnUserFunction hooks, then to its built-in names;
 * SUM and COUNT read the totals kept in the report's implementation for the band in AggBand.
 * CallArguments, StripBrackets and ClosingBracket scan text the same way: a single quote toggles
 * quoted text, and brackets or parentheses inside quotes are ignored.
 */
#include "core/reports/frReportContext.h"
#include "core/foundation/Formats.h"
#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace vx {

namespace {

// An empty format shows dates as short dates and anything else as its text. Otherwise the format
// is upper-cased and a trailing Z is cut off and remembered. The first letter picks the kind, and
// any digits after it give the decimals. For example, "n3z" becomes "N3" with zeroEmpty set: 0
// gives "" and 1234.5 gives FormatNumber(1234.5, 3).
QString FormatValue(const QVariant& value, const QString& format)
{
    if (format.isEmpty()) {
        if (value.typeId() == QMetaType::QDate)
            return FormatShortDate(value.toDate());
        if (value.typeId() == QMetaType::QDateTime)
            return FormatShortDate(value.toDateTime().date());
        return ExprValueText(value);
    }
    QString f = format.toUpper();
    const bool zeroEmpty = f.endsWith(QLatin1Char('Z'));
    if (zeroEmpty)
        f.chop(1);
    if (f.startsWith(QLatin1Char('D'))) {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return FormatShortDate(value.toDate());
        return ExprValueText(value);
    }
    // A blank string gives empty text whatever the format, before any number conversion is tried.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QString();
    double number = 0;
    // Values that do not read as numbers come back as their plain text under N and M formats.
    if (!ExprValueNumber(value, number))
        return ExprValueText(value);
    if (zeroEmpty && number == 0)
        return QString();
    bool ok = false;
    // With "M" or "N" alone, mid(1) is empty and ok is false. N then uses 2 decimals, and M passes
    // -1 on to FormatMoney.
    const int decimals = f.mid(1).toInt(&ok);
    if (f.startsWith(QLatin1Char('N')))
        return FormatNumber(number, ok ? decimals : 2);
    if (f.startsWith(QLatin1Char('M')))
        return FormatMoney(TMoney::FromDouble(number), ok ? decimals : -1);
    // An unknown format letter falls back to the value's text.
    return ExprValueText(value);
}

} // namespace

// The function name goes into the pattern after a word boundary and is matched case-insensitively.
// Each match is scanned for its closing parenthesis, so "SUM([_A]) + sum(x(1))" gives "[_A]" and
// "x(1)". A call whose parentheses never close adds nothing.
QStringList CallArguments(const QString& text, const QString& function)
{
    QStringList out;
    const QRegularExpression re(QStringLiteral("\\b%1\\s*\\(").arg(function), QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        int depth = 1;
        bool quoted = false;
        int i = int(m.capturedEnd());
        const int start = i;
        for (; i < text.size() && depth > 0; ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('('))
                ++depth;
            else if (!quoted && c == QLatin1Char(')'))
                --depth;
        }
        // The loop stops one past the closing parenthesis, so i - 1 is its index and the argument
        // ends just before it.
        if (depth == 0)
            out << text.mid(start, i - 1 - start).trimmed();
    }
    return out;
}

// Templates write variables in brackets ("[_OMS_ID]") also inside expressions; the expressions
// themselves have no use for brackets outside quoted texts.
QString StripBrackets(const QString& expression)
{
    // Expressions without brackets come back unchanged, with no copy made.
    if (!expression.contains(QLatin1Char('[')))
        return expression;
    QString text;
    text.reserve(expression.size());
    bool quoted = false;
    for (const QChar c : expression) {
        // The quote character itself is kept, so "[_A] + '[x]'" becomes "_A + '[x]'".
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || (c != QLatin1Char('[') && c != QLatin1Char(']')))
            text += c;
    }
    return text;
}

// OnGetValue gets the first say, but it counts only when it leaves a valid value. Next come the
// built-in names, compared in upper case. Then the name is tried as a user function without
// parameters. Names that are still unknown succeed unless StrictVariables is set, with value as it
// then stands.
bool TfrReportContext::GetVariable(const QString& name, QVariant& value)
{
    if (Report.OnGetValue) {
        Report.OnGetValue(name, value);
        if (value.isValid())
            return true;
    }
    const QString n = name.toUpper();
    if (n == QLatin1String("PAGE")) {
        value = PageMarker;
        return true;
    }
    if (n == QLatin1String("TOTALPAGES")) {
        value = TotalMarker;
        return true;
    }
    if (n == QLatin1String("DATE")) {
        value = QDate::currentDate();
        return true;
    }
    if (n == QLatin1String("TIME")) {
        value = QTime::currentTime().toString(QStringLiteral("hh:mm"));
        return true;
    }
    if (n == QLatin1String("LINE")) {
        value = Report.Impl().Line;
        return true;
    }
    // A function without parameters may be written without parentheses ("[_LOADLOGO]").
    if (Report.OnUserFunction && Report.OnUserFunction(name, QStringList(), value))
        return true;
    return !Report.StrictVariables;
}

// Built-ins are matched in upper case. SUM looks up the totals of AggBand by the text of its first
// argument, not its value, and a missing band or key gives 0. COUNT ignores its arguments. A
// built-in called with the wrong number of arguments falls through to OnUserFunction, which
// receives the argument texts. Without that hook the call fails.
bool TfrReportContext::CallFunction(const QString& name, const TExprArgs& args, QVariant& result)
{
    const QString n = name.toUpper();
    TfrReport::TImpl& d = Report.Impl();
    if (n == QLatin1String("SUM")) {
        result = args.Count() > 0 ? d.Sums.value(d.AggBand).value(args.Text(0), 0.0) : 0.0;
        return true;
    }
    if (n == QLatin1String("COUNT")) {
        result = d.Counts.value(d.AggBand, 0);
        return true;
    }
    if (n == QLatin1String("IIF") && args.Count() == 3) {
        double c = 0;
        const QVariant cond = args.Value(0);
        // A boolean condition is used as it is. Any other condition is true only when it reads as
        // a non-zero number.
        const bool yes = cond.typeId() == QMetaType::Bool ? cond.toBool() : (ExprValueNumber(cond, c) && c != 0);
        result = args.Value(yes ? 1 : 2);
        return true;
    }
    if (n == QLatin1String("FORMATNUMBER") && args.Count() >= 1) {
        // The decimals argument is cut to an int, so FORMATNUMBER(x, 3.7) formats with "N3".
        result = FormatValue(args.Value(0), QStringLiteral("N%1").arg(args.Count() > 1 ? int(args.Number(1)) : 2));
        return true;
    }
    if (n == QLatin1String("FORMATMONEY") && args.Count() >= 1) {
        result = FormatValue(args.Value(0), args.Count() > 1 ? QStringLiteral("M%1").arg(int(args.Number(1)))
                                                             : QStringLiteral("M"));
        return true;
    }
    if (n == QLatin1String("FORMATDATE") && args.Count() == 1) {
        result = FormatValue(args.Value(0), QStringLiteral("D"));
        return true;
    }
    if ((n == QLatin1String("UPPERCASE") || n == QLatin1String("LOWERCASE") || n == QLatin1String("TRIM")
         || n == QLatin1String("STR"))
        && args.Count() == 1) {
        const QString s = ExprValueText(args.Value(0));
        result = n == QLatin1String("UPPERCASE") ? s.toUpper()
               : n == QLatin1String("LOWERCASE") ? s.toLower()
               : n == QLatin1String("TRIM")      ? s.trimmed()
                                                 : s;
        return true;
    }
    if (Report.OnUserFunction) {
        QStringList params;
        for (int i = 0; i < args.Count(); ++i)
            params << args.Text(i);
        return Report.OnUserFunction(name, params, result);
    }
    return false;
}

// Depth starts at 0 and the scan starts at open itself, so the opening '[' raises it to 1. For
// example, "[a[b]c]" with open 0 returns 6.
int ClosingBracket(const QString& memo, int open)
{
    int depth = 0;
    bool quoted = false;
    for (int j = open; j < memo.size(); ++j) {
        const QChar d = memo[j];
        if (d == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && d == QLatin1Char('['))
            ++depth;
        else if (!quoted && d == QLatin1Char(']') && --depth == 0)
            return j;
    }
    return -1;
}

// Text outside brackets is copied as it is. From an opening bracket that never closes, the rest of
// the memo is copied verbatim. Each expression is trimmed and formatted with the memo's format,
// and "[]" disappears. For example, "[[_X]]" closes at index 5, its inner text "[_X]" is unwrapped
// to "_X", and that is evaluated.
QString ExpandMemo(TfrReport& report, const QString& memo, const QString& format)
{
    QString out;
    out.reserve(memo.size());
    int i = 0;
    const int n = int(memo.size());
    while (i < n) {
        const QChar c = memo[i];
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        const int j = ClosingBracket(memo, i);
        if (j < 0) {
            out += memo.mid(i);
            break;
        }
        QString expr = memo.mid(i + 1, j - i - 1).trimmed();
        // "[[_VAR]]" and "[_VAR]" alike: a bracketed variable name inside is its name.
        if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']')))
            expr = expr.mid(1, expr.size() - 2);
        if (!expr.isEmpty())
            out += FormatValue(report.Evaluate(expr), format);
        // Scanning resumes after the closing bracket, so nested brackets are never expanded a
        // second time.
        i = j + 1;
    }
    return out;
}

} // namespace vx
