#pragma once
#include "core/db/TableDef.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace vx {

class TDatabase;

// Fast writing of many records (imports): one prepared INSERT, values by field position of the
// definition's data fields. Auto-increment values are written as given; an empty QVariant
// writes an empty field; text is cut to its size.
class TBulkInsert {
public:
    TBulkInsert(TDatabase& database, const QString& tableName);
    ~TBulkInsert();
    const TTableDef& Def() const;
    QList<TFieldDef> Fields() const;                 // the data fields, in value order
    void Insert(const QVariantList& values);
    // Values by field name (case-insensitive); fields not named are empty.
    void Insert(const QHash<QString, QVariant>& values);
    int Count() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

} // namespace vx
