/*
 * Finds the first bracketed expression of a report template that cannot be evaluated, either in
 * one memo text or in every memo of the template. Both entry points hold a TStrictScope for the
 * whole check. The scope switches on strict variables, wraps the report's value callback, and
 * restores both when it goes out of scope. CheckText pairs each "[" with its closing bracket,
 * evaluates the text inside, and turns a thrown exception into a fault whose line and column
 * FaultAt computes. CheckReportExpressions walks the bands in print order and moves datasets to
 * their first row first, so expressions read a current row.
 */
#include "core/reports/ExpressionCheck.h"
#include "core/foundation/Error.h"
#include "core/reports/ReportDataOffer.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"

namespace vx {

QString TfrExpressionFault::Text() const
{
    // With no object index and no expression, the fault comes from a band's missing dataset, so
    // only the message is shown, without a location.
    if (Object < 0 && Expression.isEmpty())
        return Message;
    return QStringLiteral("Ошибка в выражении [%1] (строка %2, позиция %3):\r\n%4")
        .arg(Expression)
        .arg(Line)
        .arg(Column)
        .arg(Message);
}

namespace {

// Unknown variables fail while the check runs; the provider's own names read as empty where
// the document has nothing for them.
class TStrictScope {
public:
    explicit TStrictScope(TfrReport& report)
        : R(report), SavedGetValue(report.OnGetValue), SavedStrict(report.StrictVariables)
    {
        auto inner = SavedGetValue;
        R.OnGetValue = [inner](const QString& name, QVariant& value) {
            if (inner)
                inner(name, value);
            // Only names the provider offers are turned into an empty string; any other unresolved
            // name stays invalid, so the strict report raises on it.
            if (!value.isValid() && IsOfferedVariable(name))
                value = QString();
        };
        R.StrictVariables = true;
    }
    ~TStrictScope()
    {
        // Restoring here puts the original callback and strictness back on every exit from the
        // check, including an exception leaving Evaluate.
        R.OnGetValue = SavedGetValue;
        R.StrictVariables = SavedStrict;
    }
    TStrictScope(const TStrictScope&) = delete;
    TStrictScope& operator=(const TStrictScope&) = delete;

private:
    TfrReport& R;
    std::function<void(const QString&, QVariant&)> SavedGetValue;
    bool SavedStrict;
};

TfrExpressionFault FaultAt(const QString& memo, int offset, int length, const QString& expression, const QString& message)
{
    TfrExpressionFault f;
    f.Offset = offset;
    f.Length = length;
    f.Line = 1;
    int lineStart = 0;
    for (int i = 0; i < offset && i < memo.size(); ++i)
        if (memo[i] == QLatin1Char('\n')) {
            ++f.Line;
            lineStart = i + 1;
        }
    f.Column = offset - lineStart + 1;
    f.Expression = expression;
    f.Message = message;
    return f;
}

TfrExpressionFault CheckText(TfrReport& report, const QString& memo)
{
    const int n = int(memo.size());
    for (int i = 0; i < n; ++i) {
        if (memo[i] != QLatin1Char('['))
            continue;
        // The matching bracket, as the engine finds it.
        const int j = ClosingBracket(memo, i);
        // Without a closing bracket, the fault spans from the "[" to the end of the memo and
        // reports the rest of the text as its expression.
        if (j < 0)
            return FaultAt(memo, i, n - i, memo.mid(i + 1).trimmed(), QStringLiteral("нет закрывающей скобки \"]\""));
        QString expr = memo.mid(i + 1, j - i - 1).trimmed();
        // Doubled brackets such as "[[x]]" are reduced to the inner x before it is evaluated.
        if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']')))
            expr = expr.mid(1, expr.size() - 2);
        if (!expr.isEmpty()) {
            try {
                report.Evaluate(expr);
            } catch (const std::exception& e) {
                return FaultAt(memo, i, j - i + 1, expr, ExceptionText(e));
            }
        }
        // Jumping to the closing bracket keeps brackets inside an expression from being scanned as
        // new placeholders.
        i = j;
    }
    return {};
}

TfrUserDataset* FindDataset(TfrReport& report, const QString& name)
{
    // An exact name is tried first; otherwise the first case-insensitive match in the map's key
    // order is taken.
    if (TfrUserDataset* ds = report.Datasets.value(name))
        return ds;
    for (auto it = report.Datasets.cbegin(); it != report.Datasets.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

} // namespace

TfrExpressionFault CheckMemoText(TfrReport& report, const QString& memo)
{
    TStrictScope strict(report);
    return CheckText(report, memo);
}

TfrExpressionFault CheckReportExpressions(TfrReport& report)
{
    TStrictScope strict(report);
    using T = TfrBandType;
    // The print order; a data band's dataset goes to its first row before the band's header.
    const T order[] = {T::ReportTitle,   T::PageHeader,      T::MasterHeader,    T::MasterData,
                       T::DetailHeader,  T::DetailData,      T::SubDetailHeader, T::SubDetailData,
                       T::SubDetailFooter, T::DetailFooter,  T::MasterFooter,    T::ReportSummary,
                       T::PageFooter};
    const auto bandIndex = [&report](T type) {
        for (size_t i = 0; i < report.Bands.size(); ++i)
            if (report.Bands[i]->Type == type)
                return int(i);
        return -1;
    };
    for (const T type : order) {
        const int b = bandIndex(type);
        if (b < 0)
            continue;
        TfrBand& band = *report.Bands[size_t(b)];
        if (type == T::MasterHeader || type == T::DetailHeader || type == T::SubDetailHeader) {
            // The data band's row is current for its header too.
            const int data = bandIndex(T(int(type) + 1));
            if (data >= 0 && !report.Bands[size_t(data)]->DatasetName.isEmpty())
                if (TfrUserDataset* ds = FindDataset(report, report.Bands[size_t(data)]->DatasetName); ds && ds->OnFirst)
                    ds->OnFirst();
        }
        if (!band.DatasetName.isEmpty()) {
            TfrUserDataset* ds = FindDataset(report, band.DatasetName);
            // A band naming a dataset the report does not have is reported at the band itself,
            // with Object left at -1.
            if (!ds) {
                TfrExpressionFault f;
                f.Band = b;
                f.Offset = 0;
                f.Message = QStringLiteral("Набор данных [%1] не найден!").arg(band.DatasetName);
                return f;
            }
            // A data band whose preceding type has a band already had its dataset reset there;
            // only one without it is moved to its first row here.
            if (bandIndex(T(int(type) - 1)) < 0 && ds->OnFirst)
                ds->OnFirst();
        }
        for (size_t o = 0; o < band.Objects.size(); ++o) {
            const auto* memo = dynamic_cast<const TfrMemoView*>(band.Objects[o].get());
            if (!memo)
                continue;
            // The first failing memo ends the check; the band and object indices are filled in so
            // the caller can locate the placeholder.
            TfrExpressionFault f = CheckText(report, memo->Memo);
            if (f.Found()) {
                f.Band = b;
                f.Object = int(o);
                return f;
            }
        }
    }
    return {};
}

} // namespace vx
