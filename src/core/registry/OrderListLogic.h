#pragma once
#include <QString>
#include <QStringList>

// The work of the registry window on the registry table, shared with the command-line tool:
// registering order files, deleting and archiving rows with their files, refreshing a row from
// its file, finding, sorting and clearing. The table passed in is open; every operation re-reads
// it at the end whatever happened, and shows its questions and failures through the user
// interaction.

namespace vx {

class TTable;

// The orders of the registry in one of its four orders.
enum class TOrderListSort { No, Date, Customer, Object };
// The index of the order ("" is the primary order by number).
QString OrderListIndexName(TOrderListSort sort);
void SortOrderList(TTable& table, TOrderListSort sort);
// The order a grid column's title selects: date, customer and object their own, any other
// field the primary order.
TOrderListSort SortOfField(const QString& fieldName);

struct TRegisterResult {
    int Registered = 0;
    int Refused = 0;       // no number, already registered, or the row could not be written
    bool Aborted = false;  // the user stopped after a failed row
};
// Registers each file in turn: an order without a number, or one whose number is in the
// registry in any letter case, is refused with its message and the next file is taken; an
// existing row is never overwritten. A row that cannot be written asks whether to go on.
TRegisterResult RegisterOrderFiles(TTable& table, const QStringList& fileNames);

// Where removed rows' files go.
enum class TRemoveKind {
    Delete,   // into the recycled directory when "MoveToRecycled" is on, else left in place
    Archive   // always into the archive directory
};
// Removes the rows of the numbers (exact values, as the table holds them), in the given order,
// and moves their files by the file-moving rule. Asks first when confirm is set (archiving
// always asks). Nothing happens with an empty table. Answers false when the user declined or a
// row could not be deleted.
bool RemoveOrders(TTable& table, const QStringList& orderNos, TRemoveKind kind, bool confirm);

// Moves an order file into the directory (made with its parents when missing) under the file's
// name without its extension, with the characters a name must not hold replaced by "_", a tilde
// and a counter when the name is taken, and the extension ".vfo". Answers the new path, or
// empty after the failure was shown.
QString MoveOrderFileTo(const QString& fileName, const QString& targetDir);
// The name MoveOrderFileTo would give the file in the directory (the first free one).
QString FreeOrderFileName(const QString& fileName, const QString& targetDir);

// The current row's file when it exists; otherwise shows that it cannot be found and answers
// empty (also for an empty table, without a word).
QString CurrentOrderFile(TTable& table);

// Asks, then writes the current row's order fields from its file (not the number, the file or
// the note). A file whose number differs from the row's is refused. False when nothing was
// written.
bool RefreshOrderRow(TTable& table);

// The field a grid column's key search looks in: Customer and Object their own, any other No.
QString FindFieldOf(const QString& fieldName);
// The prompt of the search box for the field ("Заказчик", "Объект", "Номер заказа").
QString FindPrompt(const QString& findField);
// Moves to the first row in the current order whose field begins with the text, ignoring
// case; false leaves the cursor where it was.
bool FindOrder(TTable& table, const QString& findField, const QString& text);

// Asks, then empties the registry without touching order files. Nothing happens with an empty
// table. False when declined or failed.
bool ClearOrderList(TTable& table);

// "Заказов: %d".
QString OrderCountText(int count);

} // namespace vx
