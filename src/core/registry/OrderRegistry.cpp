/*
 * Gives the order window and the saving their access to the registry: order-file paths turned into
 * and back from their stored form under the orders directory, a scope that readies the registry
 * table for one operation and restores it, a lookup of a row by number, and registering or
 * updating an order's row. FindRegisteredOrder and RegisterOrder each open a TOrderListScope, so
 * they work whether the table was open or not. Writes go through InRegistryTransaction, which
 * joins a transaction already open on the database instead of starting one.
 */
#include "core/registry/OrderRegistry.h"
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"

namespace vx {

QString StoreOrderFile(const QString& path)
{
    return StorePath(RunPaths().OrdersDir, path);
}

QString ExpandOrderFile(const QString& stored)
{
    return ExpandPath(RunPaths().OrdersDir, stored);
}

// ---------------------------------------------------------------------------------------------

TOrderListScope::TOrderListScope() : FTable(&DM().T_OrderList)
{
    // Only a table this scope opened is closed by it again, as FOpened records.
    if (!FTable->Active()) {
        // A registry directory made by hand or by a fresh server holds no table yet.
        TDatabase* db = FTable->Database();
        // The schema is made only when the database is connected and the table file is missing.
        if (db && db->Connected() && !db->TableExists(TableFile::OrderLst))
            EnsureSchema(*db, Alias::Registry);
        FTable->Open();
        FOpened = true;
    }
    // A bookmark is taken only when there is a current row to return to.
    FHadRow = !FTable->IsEmpty();
    if (FHadRow) {
        const TBookmark mark = FTable->GetBookmark();
        FBookmarkKey = mark.Key;
        FBookmarkSet = mark.Set;
    }
    FTable->DisableControls();
    // Filtering is switched off so that Locate sees every row.
    FFiltered = FTable->Filtered();
    if (FFiltered)
        FTable->SetFiltered(false);
}

TOrderListScope::~TOrderListScope()
{
    try {
        // A pending edit is cancelled before the filter is restored and the cursor moved back.
        if (FTable->State() != TDataSetState::Browse && FTable->Active())
            FTable->Cancel();
        if (FFiltered)
            FTable->SetFiltered(true);
        TBookmark mark;
        mark.Key = FBookmarkKey;
        mark.Set = FBookmarkSet;
        // The bookmark is checked first, since its row may have been deleted during the operation.
        if (FHadRow && FTable->BookmarkValid(mark))
            FTable->GotoBookmark(mark);
    } catch (...) {
        // Putting the cursor back is a courtesy; the table stays usable without it.
    }
    // Outside the try, so it always balances the DisableControls of the constructor.
    FTable->EnableControls();
    if (FOpened) {
        try {
            FTable->Close();
        } catch (...) {
        }
    }
}

bool TOrderListScope::Locate(const QString& orderNo) const
{
    TLocateOptions options;
    // Ignores case but is not a partial match: the whole number must be equal.
    options.CaseInsensitive = true;
    return FTable->Locate(QStringLiteral("No"), orderNo, options);
}

// ---------------------------------------------------------------------------------------------

TRegisteredOrder FindRegisteredOrder(const QString& orderNo)
{
    TRegisteredOrder result;
    TOrderListScope scope;
    // An unknown number answers Found false with the other fields empty.
    if (!scope.Locate(orderNo))
        return result;
    TTable& t = scope.Table();
    result.Found = true;
    result.OrderNo = t.FieldByName(QStringLiteral("No"))->AsString();
    result.RegDate = t.FieldByName(QStringLiteral("RegDate"))->AsDateTime();
    result.OrderFile = t.FieldByName(QStringLiteral("OrderFile"))->AsString();
    return result;
}

void WriteOrderFields(TDataSet& row, const TvxfOrder& order)
{
    row.FieldByName(QStringLiteral("RegDate"))->SetAsDateTime(order.RegDate);
    row.FieldByName(QStringLiteral("Customer"))->SetAsString(order.Customer);
    row.FieldByName(QStringLiteral("Phone"))->SetAsString(order.Phones);
    row.FieldByName(QStringLiteral("Object"))->SetAsString(order.ObjectName);
    row.FieldByName(QStringLiteral("Address"))->SetAsString(order.Address);
    row.FieldByName(QStringLiteral("Cost"))->SetAsCurrency(order.GrossTotal());
    row.FieldByName(QStringLiteral("Currency"))->SetAsInteger(order.Currency);
}

QString AlreadyRegisteredText(const QString& orderNo)
{
    return QStringLiteral("Загружаемый заказ № %1 уже существует\r\nв реестре заказов, Вы можете только\r\nобновить данные!")
        .arg(orderNo);
}

void InRegistryTransaction(TTable& table, const std::function<void()>& body)
{
    TDatabase& db = *table.Database();
    // Inside an open transaction the body runs directly, so its failure reaches the caller's
    // transaction.
    if (db.InTransaction())
        body();
    else
        db.RunInTransaction(body);
}

bool RegisterOrder(const TvxfOrder& order, const QString& fileName, const QString& loadedNo, bool silent)
{
    // The stored path is made before asking and before the table is touched.
    const QString stored = StoreOrderFile(fileName);
    if (!silent && !Confirm(QStringLiteral("Зарегистрировать заказ / обновить данные в реестре?")))
        return false;

    TOrderListScope scope;
    TTable& t = scope.Table();
    if (order.OrderNo.isEmpty()) {
        ShowError(QStringLiteral("Заказ не имеет номера!\r\nДля учета заказа необходимо наличие номера."));
        return false;
    }
    auto write = [&] {
        t.FieldByName(QStringLiteral("No"))->SetAsString(order.OrderNo);
        WriteOrderFields(t, order);
        t.FieldByName(QStringLiteral("OrderFile"))->SetAsString(stored);
        t.Post();
    };
    try {
        InRegistryTransaction(t, [&] {
            // Cancels an edit left open by an earlier run of the body.
            if (t.State() != TDataSetState::Browse)
                t.Cancel();
            // Rows other seats committed a moment ago are looked for too.
            t.Database()->CheckExternalChanges();
            // A renumbered order keeps its row.
            if (!loadedNo.isEmpty() && loadedNo.compare(order.OrderNo, Qt::CaseInsensitive) != 0 && scope.Locate(loadedNo))
                t.Edit();
            else if (scope.Locate(order.OrderNo))
                t.Edit();
            else
                t.Append();
            // On an edited row the number field is written too, so a renumbered row takes the new
            // number.
            write();
        });
    } catch (const EKeyViolation&) {
        // Another seat registered the number (in some letter case) in the same moment.
        if (t.State() != TDataSetState::Browse)
            t.Cancel();
        // Only key violations are caught here; any other failure propagates after the scope has
        // put the table back.
        ShowError(AlreadyRegisteredText(order.OrderNo));
        return false;
    }
    return true;
}

} // namespace vx
