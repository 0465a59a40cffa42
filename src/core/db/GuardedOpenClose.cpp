/*
 * Wraps opening and closing of a data set so that a failure becomes a shown message and a false
 * answer instead of an exception. Both public calls go through one helper, which first tells a
 * table from a query because each reports its failure with different context: the table's name or
 * the query's SQL text.
 */
#include "core/db/GuardedOpenClose.h"
#include "core/db/Query.h"
#include "core/db/Table.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"

namespace vx {

namespace {
// Opens or closes a table or a query; a failure is shown with the data set's own message.
bool GuardedOpenClose(TDataSet* dataSet, bool open)
{
    auto* table = dynamic_cast<TTable*>(dataSet);
    // A table is tried first, so an object that casts to both is handled as a table.
    auto* query = table ? nullptr : dynamic_cast<TQuery*>(dataSet);
    if (!table && !query) {
        ShowError(QStringLiteral("Неопределенный тип объекта TDBDataSet"));
        return false;
    }
    const QString action = open ? QStringLiteral("открытия") : QStringLiteral("закрытия");
    try {
        if (table)
            open ? table->Open() : table->Close();
        else
            open ? query->Open() : query->Close();
        return true;
    } catch (const std::exception& e) {
        if (table)
            ShowError(QStringLiteral("Ошибка %1 файла [%2]\r\n(%3)").arg(action, table->TableName(), ExceptionText(e)));
        else
            ShowError(QStringLiteral("Ошибка %1 SQL-запроса:\r\n(%2)\r\nSQL:\r\n(%3)").arg(action, ExceptionText(e), query->SQL()));
        return false;
    }
}
} // namespace

bool OpenDataSet(TDataSet* dataSet)
{
    return GuardedOpenClose(dataSet, true);
}

bool CloseDataSet(TDataSet* dataSet)
{
    return GuardedOpenClose(dataSet, false);
}

} // namespace vx
