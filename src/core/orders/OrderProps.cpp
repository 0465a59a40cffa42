/*
 * Moves the order header between a TvxfOrder and the flat TOrderProps that the properties dialog
 * edits, checks the number and the rates, and builds the filters and rows for the dialog's look-up
 * lists. ReadOrderProps copies the order out, the dialog edits the copy, the Validate functions
 * check it, and WriteOrderProps copies it back. When the chosen currency differs from the order's,
 * WriteOrderProps converts the positions' figures through ConvertOrderFigures. The order's rate
 * items are replaced by new ones built from the working copies, not edited in place. LookupRows
 * and TTableViewState both change a table's view for a while and put it back afterwards.
 */
#include "core/orders/OrderProps.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Formats.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderSaving.h"
#include "core/registry/OrderRegistry.h"
#include <QFile>
#include <cmath>

namespace vx {

namespace {

int CodeOf(const QString& key)
{
    // Blanks are trimmed first. Text that is not a whole number gives 0, as QString::toInt does,
    // so an empty Material key is written as 0.
    return key.trimmed().toInt();
}

} // namespace

TOrderProps ReadOrderProps(const TvxfOrder& order)
{
    TOrderProps p;
    p.OrderNo = order.OrderNo;
    p.AltOrderNo = order.AltOrderNo;
    p.Customer = order.Customer;
    p.ObjectName = order.ObjectName;
    p.Address = order.Address;
    p.Phones = order.Phones;
    p.Rem = order.Rem;
    p.RegDate = order.RegDate;
    p.RegDateSet = order.RegDateSet;
    // Assigning through the base copies only the technical default fields, so the header fields
    // set above are left as they are.
    p.TTechDefaults::operator=(order.TechDefaults());
    p.InnerProfColor = order.InnerProfColor;
    p.OuterProfColor = order.OuterProfColor;
    p.Handle = order.Handle;
    // The numeric code becomes the text key that the list holds; CodeOf turns it back into a
    // number on write.
    p.Material = QString::number(order.Material);
    p.NDSTax = order.NDSTax;
    // Null rate items are skipped, so the working list holds only real entries.
    for (const auto& item : order.Rates)
        if (item)
            p.Rates.append(TRateEntry{item->ID, item->Rate});
    // The position of the order's currency in its rate list; WriteOrderProps uses it as an index
    // into Rates to pick the currency back out.
    p.CurrencyIndex = RateIndex(&order.Rates, order.Currency);
    p.Notes = order.Notes;
    return p;
}

QString ValidateOrderNo(const QString& orderNo, const QString& openingNo)
{
    if (orderNo.trimmed().isEmpty())
        return QStringLiteral("Не указан номер заказа!");
    // The number the dialog opened with passes without a registry look-up, so reopening a
    // registered order does not flag its own number.
    if (orderNo == openingNo)
        return QString();
    // Without a registry there is nothing the number could clash with.
    if (!HasDM() || !DM().DB_Registry.Connected())
        return QString();
    // The look-up uses the trimmed number, while the message quotes the number as it was typed.
    const TRegisteredOrder found = FindRegisteredOrder(orderNo.trimmed());
    if (!found.Found)
        return QString();
    return QStringLiteral("Заказ с номером %1 был зарегистрирован %2!\r\nУкажите другой номер заказа.")
        .arg(orderNo, FormatShortDate(found.RegDate.date()));
}

QString NDSTaxProblem(double tax)
{
    // Both ends pass: 0 and 100 are accepted, while -0.5 or 100.5 give the warning.
    return tax >= 0 && tax <= 100 ? QString() : QStringLiteral("Ставка НДС должна быть от 0 до 100%!");
}

QString ValidateOrderRates(const TOrderProps& props)
{
    QString problem = NDSTaxProblem(props.NDSTax);
    // The loop stops at the first problem, so only one warning is returned, and the VAT rate's
    // problem comes before any rate's.
    for (int i = 0; problem.isEmpty() && i < props.Rates.size(); ++i)
        problem = RateProblem(props.Rates.at(i).ID, props.Rates.at(i).Rate);
    return problem;
}

bool WriteOrderProps(const TOrderProps& p, TvxfOrder& order)
{
    // Text fields are stored trimmed, so "  A-17 " becomes "A-17". Rem is also cut, so a
    // 20-character label keeps only its first 15 characters.
    order.OrderNo = p.OrderNo.trimmed();
    order.AltOrderNo = p.AltOrderNo.trimmed();
    order.Customer = p.Customer.trimmed();
    order.ObjectName = p.ObjectName.trimmed();
    order.Address = p.Address.trimmed();
    order.Phones = p.Phones.trimmed();
    order.Rem = p.Rem.trimmed().left(OrderRemLength);
    order.RegDate = p.RegDate;
    order.RegDateSet = p.RegDateSet;
    order.Notes = p.Notes;

    order.SetTechDefaults(p);
    order.InnerProfColor = p.InnerProfColor;
    order.OuterProfColor = p.OuterProfColor;
    order.Handle = p.Handle;
    order.Material = CodeOf(p.Material);

    // The VAT change is noted before the new value overwrites the old one.
    bool priceChanged = p.NDSTax != order.NDSTax;
    order.NDSTax = p.NDSTax;

    // The order's rate list is replaced as a whole by new items, in the order of the working
    // copies.
    order.ClearRates();
    for (const TRateEntry& r : p.Rates) {
        auto item = std::make_unique<TvxfCurrencyItem>();
        item->ID = r.ID;
        item->Rate = r.Rate;
        order.Rates.push_back(std::move(item));
    }
    // An index out of range, including -1, leaves Currency as it was. The conversion runs after
    // the new rates are in place, so both the old and the new currency are converted at their
    // edited rates.
    if (p.CurrencyIndex >= 0 && p.CurrencyIndex < p.Rates.size()) {
        const int currency = p.Rates.at(p.CurrencyIndex).ID;
        if (currency != order.Currency) {
            priceChanged = true;
            ConvertOrderFigures(order, order.Currency, currency);
        }
        order.Currency = currency;
    }
    return priceChanged;
}

bool ConvertOrderFigures(TvxfOrder& order, int fromCurrency, int toCurrency)
{
    if (fromCurrency == toCurrency)
        return true;
    // Both rates are read from the order's current rate list.
    const float fromRate = RateOf(&order.Rates, fromCurrency);
    const float toRate = RateOf(&order.Rates, toCurrency);
    // A missing currency answers -1 and no list 0: neither converts.
    if (!(fromRate > 0) || !std::isfinite(fromRate) || !(toRate > 0) || !std::isfinite(toRate)
        || TMoney::FromDouble(toRate).isZero())
        return false;
    // Every amount goes through the same ConvertAmount with the same two rates, so costs and
    // material figures convert alike.
    const auto convert = [&](TMoney& amount) { amount = ConvertAmount(amount, fromRate, toRate); };
    for (int i = 0; i < order.PositionCount(); ++i) {
        TvxfConstruction* position = order.Position(i);
        // These hold the sashes' material sums before and after conversion, so that a cost equal
        // to those sums can follow them exactly.
        TMoney oldSums;
        TMoney newSums;
        // Either sash may be absent. With neither sash both sums are 0, so a cost of 0 stays 0 and
        // any other cost is converted on its own.
        for (TvxfFlugel* sash : {position->LeftFlugel.get(), position->RightFlugel.get()}) {
            if (!sash)
                continue;
            for (const auto& item : sash->MatList) {
                // Each Sum is added once before its conversion and once after, so the two totals
                // describe the same items.
                oldSums += item->Sum;
                convert(item->Price);
                convert(item->Discount);
                convert(item->NetPrice);
                convert(item->Sum);
                newSums += item->Sum;
            }
        }
        // Rounding each figure alone must not part the cost from its material lists.
        if (position->Cost == oldSums)
            position->Cost = newSums;
        else
            convert(position->Cost);
    }
    return true;
}

void StoreOrderDefaults(const TvxfOrder& order, TvxfSetup& s)
{
    // Only fields of the given setup object are assigned; nothing here saves the setup. Header
    // texts such as the customer are not carried over.
    s.NDSTax = order.NDSTax;
    s.PriceGrpNo = order.PriceGrpNo;
    s.CurCurrency = order.Currency;
    s.TechDefaults = order.TechDefaults();
    s.DefInnerProfColor = order.InnerProfColor;
    s.DefOuterProfColor = order.OuterProfColor;
    s.DefHandle = order.Handle;
    s.DefMaterial = order.Material;
}

QString LastOrderNoText()
{
    QFile file(LastOrderNumberFile());
    const bool readable = file.open(QIODevice::ReadOnly);
    file.close();
    return QStringLiteral("Номер последнего заказа: ") + (readable ? ReadLastOrderNumber() : QStringLiteral("???"));
}

QString RateText(double rate)
{
    // For example, 1.5 gives "1.5000", which becomes "1,5000" when the format settings use a
    // comma.
    return QString::number(rate, 'f', 4).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

double RoundRate(double rate)
{
    // For example, 2.71828 times 10000 is 27182.8, which rounds to 27183 and gives 2.7183. Halves
    // round away from zero, as std::round does.
    return std::round(rate * 10000.0) / 10000.0;
}

QString FurnSysFilter()
{
    return QStringLiteral("Group=%1 and Use=%2").arg(1).arg(1);
}

QString ProfSysFilter(const QString& furnSys)
{
    if (furnSys.trimmed().isEmpty())
        return QString();
    // The system code is cut to its hundreds: "1234" gives 1200, and "57" or non-numeric text
    // gives 0.
    const int family = furnSys.trimmed().toInt() / 100 * 100;
    return QStringLiteral("FurnSysID='%1'").arg(family);
}

QString FurnColorFilter(const QString& furnSys)
{
    QString quoted = furnSys;
    // Single quotes are doubled so the name stays inside the quoted value: A'1 becomes
    // SYSTEM='A''1'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("SYSTEM='%1'").arg(quoted);
}

QString HandleFilter(const QString& furnSys)
{
    // The system's common group matches as it is, cut to its hundreds, or as 0. For example, a
    // group of 1234 admits 1234, 1200 and 0.
    const int group = SystemCommonGrp(furnSys);
    return QStringLiteral("(Group=%1 or Group=%2 or Group=%3) and Use=%4 and (CommonGrp=%5 or CommonGrp=%6 or "
                          "CommonGrp=%7)")
        .arg(30)
        .arg(31)
        .arg(32)
        .arg(1)
        .arg(group)
        .arg(group / 100 * 100)
        .arg(0);
}

QList<TLookupRow> LookupRows(TTable& table, const QString& keyField, const QString& shownField, const QString& filter)
{
    QList<TLookupRow> rows;
    if (!table.Active())
        return rows;
    // The view is saved before anything changes, so restore can put it back after a throw from any
    // later step.
    const QString oldFilter = table.Filter();
    const bool oldFiltered = table.Filtered();
    // An empty table has no current row to go back to, so the bookmark stays null and restore does
    // not move the cursor.
    const TBookmark mark = table.IsEmpty() ? TBookmark() : table.GetBookmark();
    // Controls stay disabled while the cursor walks the rows; restore enables them again on both
    // the normal and the exception path.
    table.DisableControls();
    auto restore = [&] {
        // Filter and Filtered are reset only when this call set them; without a filter the table's
        // own filter state was never touched.
        if (!filter.isEmpty()) {
            table.SetFilter(oldFilter);
            table.SetFiltered(oldFiltered);
        }
        // A bookmark that is no longer valid is not followed, and the table then stays on whatever
        // row the loop left it on.
        if (!mark.IsNull() && table.BookmarkValid(mark))
            table.GotoBookmark(mark);
        table.EnableControls();
    };
    try {
        if (!filter.isEmpty()) {
            table.SetFilter(filter);
            table.SetFiltered(true);
        }
        // Both fields are looked up once; on each row the loop reads the current values through
        // the same field objects.
        TField* key = table.FieldByName(keyField);
        TField* shown = table.FieldByName(shownField);
        for (table.First(); !table.Eof(); table.Next())
            rows.append({key->AsString(), shown->AsString()});
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return rows;
}

QString LookupText(TTable& table, const QString& keyField, const QString& shownField, const QString& key)
{
    if (key.isEmpty() || !table.Active())
        return QString();
    TField* field = table.FieldByName(keyField);
    // The key takes the key field's type: for a numeric field "12" becomes 12, and text that is
    // not a number becomes 0.
    const QVariant value = IsNumericType(field->DataType()) ? QVariant(key.toInt()) : QVariant(key);
    // On success the found row becomes the current one and the shown field is read from it. The
    // cursor is not put back afterwards.
    if (!table.Locate(keyField, value))
        return QString();
    return table.FieldByName(shownField)->AsString();
}

TTableViewState::TTableViewState(TTable* table) : FTable(table)
{
    // With a null table nothing is saved and Restore does nothing.
    if (!FTable)
        return;
    FFilter = FTable->Filter();
    FFiltered = FTable->Filtered();
    FIndexName = FTable->IndexName();
    FIndexFieldNames = FTable->IndexFieldNames();
}

TTableViewState::~TTableViewState()
{
    try {
        // Restore may already have run; FDone then makes this call do nothing.
        Restore();
    } catch (...) {
        // A table that cannot take its old view back stays usable as it is.
    }
}

void TTableViewState::Restore()
{
    if (!FTable || FDone)
        return;
    // FDone is set before any work, so after a first call, even one that threw part way, later
    // calls and the destructor do nothing.
    FDone = true;
    // Each property is set only when it differs, so an unchanged table is not refiltered or
    // resorted.
    if (FTable->Filter() != FFilter)
        FTable->SetFilter(FFilter);
    if (FTable->Filtered() != FFiltered)
        FTable->SetFiltered(FFiltered);
    // Saved field names come before the index name. The other branch also runs when field names
    // were set in the meantime, so the named index is set again even if its name is unchanged.
    if (!FIndexFieldNames.isEmpty()) {
        if (FTable->IndexFieldNames() != FIndexFieldNames)
            FTable->SetIndexFieldNames(FIndexFieldNames);
    } else if (FTable->IndexName() != FIndexName || !FTable->IndexFieldNames().isEmpty()) {
        FTable->SetIndexName(FIndexName);
    }
}

} // namespace vx
