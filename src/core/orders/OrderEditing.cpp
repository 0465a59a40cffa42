/*
 * Sets up new orders, publishes an order's or a selection's currency, VAT and rates as the current
 * pricing context, recalculates positions, and works out and formats the order total. The pricing
 * context lives in the settings and format objects, so an order must be published before any work
 * that prices its positions. Totals come in three kinds: VAT added to the net sum, VAT shown as
 * included in the sum, or the sum alone.
 */
#include "core/orders/OrderEditing.h"
#include "core/config/vxfSetup.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/SpecStream.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <cmath>

namespace vx {

void SetNewOrderDefaults(TvxfOrder& order)
{
    const TvxfSetup& s = Setup();
    order.SetTechDefaults(s.TechDefaults);
    // The colours follow the systems' base colours; the settings' default colours are not used.
    order.InnerProfColor = SystemBaseColor(order.ProfSys);
    // Both profile colours take the base colour of the order's profile system, read after
    // SetTechDefaults has run.
    order.OuterProfColor = order.InnerProfColor;
    order.FurnColor = SystemBaseColor(order.FurnSys);
    order.Handle = s.DefHandle;
    order.Material = s.DefMaterial;
    order.Currency = s.CurCurrency;
    order.PriceGrpNo = s.PriceGrpNo;
    order.NDSTax = s.NDSTax;
    order.TotalNDS = s.TotalNDS;
    order.ShowIncludingNDS = s.ShowIncludingNDS;
    LoadRates(order.Rates);
}

namespace {
void PublishRates(int32_t currency, float ndsTax, const TRateList& list)
{
    // Only the ID and rate of each item go to the settings; the list itself stays with its owner.
    QList<TRateEntry> rates;
    rates.reserve(qsizetype(list.size()));
    for (const auto& item : list)
        rates.append(TRateEntry{item->ID, item->Rate});
    Setup().SetOrderContext(currency, ndsTax, rates);
}
} // namespace

void PublishOrderContext(const TvxfOrder& order)
{
    PublishRates(order.Currency, order.NDSTax, order.Rates);
    TFormatSettings& f = FormatSettings();
    f.CurrencyString = CurrencyName(order.Currency);
    // Only an order sets the currency name and four decimals for formatting; publishing a
    // selection leaves the formats as they were.
    f.CurrencyDecimals = 4;
}

void PublishSelectionContext(const TvxfOrderSelection& selection)
{
    PublishRates(selection.Currency, selection.NDSTax, selection.Rates);
}

// Stops at the first failure: positions before it keep their new costs, those after it are not
// recalculated, and FailedIndex tells the caller which row failed. Inactive positions are skipped.
TRecalcOutcome RecalcActivePositions(TvxfOrder& order)
{
    TRecalcOutcome outcome;
    for (int i = 0; i < order.PositionCount(); ++i) {
        TvxfConstruction* position = order.Position(i);
        if (!position->Active)
            continue;
        TSpecStream backup;
        position->Backup(backup);   // raises with its own message
        try {
            position->RecomputeCosts();
        } catch (const std::exception& e) {
            // The failing position keeps its previous prices; a failing restore raises.
            position->Restore(backup);
            outcome.Failed = true;
            outcome.FailedIndex = i;
            outcome.Message = QStringLiteral("%1\r\n[Позиция: %2]").arg(ExceptionText(e), position->PosNo);
            return outcome;
        }
    }
    return outcome;
}

TOrderTotal OrderTotal(const TvxfOrder& order)
{
    TOrderTotal t;
    t.Net = order.PositionsTotal();
    if (order.TotalNDS) {
        t.Kind = TOrderTotal::VatAdded;
        t.Vat = order.VatAmount();
        t.Gross = order.GrossTotal();
        return t;
    }
    t.Gross = t.Net;
    const double tax = double(order.NDSTax);
    // Example: a total of 120 at 20% gives VAT 120 × 20 / 120 = 20 and a net of 100. A rate of
    // −100 or less would make the divisor 100 + rate zero or negative, so such a rate shows the
    // plain total.
    if (order.ShowIncludingNDS && tax > -100) {
        // The VAT inside a gross amount, as the invoice prints it: total × rate / (100 + rate).
        t.Kind = TOrderTotal::VatIncluded;
        t.Vat = t.Gross.mulDouble(tax).divDouble(100 + tax);
        t.Net = t.Gross - t.Vat;
    }
    return t;
}

QString OrderTotalText(const TvxfOrder& order, const QString& currencySymbol)
{
    const TOrderTotal t = OrderTotal(order);
    // An empty symbol becomes a single space before it is passed to FormatMoney.
    const QString symbol = currencySymbol.isEmpty() ? QStringLiteral(" ") : currencySymbol;
    const auto money = [&](TMoney value) { return FormatMoney(value, 4, symbol); };
    // "20", "20,5": the rate without trailing zeros.
    QString rate = QString::number(std::round(double(order.NDSTax) * 100) / 100, 'f', 2);
    // QString::number always writes a point, which becomes a comma last. Example: 20.5 becomes
    // "20.50", then "20.5", then "20,5". For 10, "10.00" becomes "10." and then "10": the loop
    // stops at the point, so the zero of 10 stays.
    while (rate.endsWith(QLatin1Char('0')))
        rate.chop(1);
    if (rate.endsWith(QLatin1Char('.')))
        rate.chop(1);
    rate.replace(QLatin1Char('.'), QLatin1Char(','));
    switch (t.Kind) {
    case TOrderTotal::VatAdded:
        return QStringLiteral("Итого: %1   НДС %2%: %3   Всего: %4").arg(money(t.Net), rate, money(t.Vat), money(t.Gross));
    case TOrderTotal::VatIncluded:
        return QStringLiteral("Всего: %1   в т.ч. НДС %2%: %3").arg(money(t.Gross), rate, money(t.Vat));
    case TOrderTotal::Plain: break;
    }
    return QStringLiteral("Всего: %1").arg(money(t.Gross));
}

} // namespace vx
