#pragma once
#include "core/db/DataSet.h"
#include "core/db/TableDef.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace vx {

class TDatabase;

class TTable : public TDataSet {
public:
    explicit TTable(TDatabase* database = nullptr, const QString& tableName = QString());
    ~TTable() override;

    TDatabase* Database() const { return FDatabase; }
    void SetDatabase(TDatabase* database);           // only while closed
    QString TableName() const { return FTableName; } // the file name, e.g. "FrnSet.DB"
    void SetTableName(const QString& name);          // only while closed
    QString DisplayName() const override { return FTableName; }
    // The definition in use (valid while open).
    const TTableDef& Def() const;

    // Order: by index name (empty = primary key; unknown names raise) or by a list of field
    // names separated by ";" (the leading fields of some index; otherwise it raises).
    // Setting one clears the other. A table without a primary key shows its records in the
    // order they were added.
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString& name);
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& fields);
    QStringList IndexNames() const;                  // of the definition, primary key as ""
    // The current record becomes the first whose leading fields of the current index equal
    // the values (compared as the index does); false leaves the cursor where it was.
    bool FindKey(const QVariantList& values);

    // Filter: field names, = <> < <= > >=, and, or, not, parentheses, text in single quotes
    // ('' inside for a quote), integer and decimal constants with ".". An empty field
    // compares as '' or 0. A text that does not parse, or names an unknown field, raises
    // naming the filter.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);

    // Deletes every record; when open the table is closed for it and opened again.
    void EmptyTable();
    bool Exists() const;

    // A read-mostly table (the catalog's): its rows are read into memory when first needed (Open
    // itself reads none, so an error of the rows is raised by that first use), shared by every
    // cached object of the table, and orders, filters, Locate, FindKey and lookups are
    // answered there with exactly the answers of the database. Every change of the table is
    // seen at the next access: a record posted through a table object is put into the rows
    // in memory, any other change (deletes, statements, imports, other connections, see
    // TDatabase::CheckExternalChanges) makes the rows read again. Set while closed.
    bool Cached() const { return FCached; }
    void SetCached(bool value);
    // The fields a cached table reads at its first use; the others are read together at the
    // first use of any of them. For a wide table whose frequent users need a few fields. Empty
    // (the default): every field at once. Set while closed.
    QStringList FirstFields() const { return FFirstFields; }
    void SetFirstFields(const QStringList& fields);
    // Reads the rows of those open cached tables that no use has read yet, several tables at
    // once (each through a connection of its own, on as many threads as the processor runs),
    // for a caller that is about to use them all. A table that cannot be read so is left to
    // its first use, which reports its fault.
    static void ReadTogether(const QList<TTable*>& tables);
    // For what callers keep derived from a cached table's rows: a number that changes whenever
    // the rows in memory do (after the check for other programs' commits every read makes) and
    // is never given to other rows, of this table object or another. 0 for a table that is not
    // open or not cached.
    quint64 RowsStamp();
    // The current record's data field as stored, which is what filters compare (a decimal
    // keeps the digits it was stored with); on a table that is not cached, the field's value.
    QVariant StoredValue(int field);

    struct TImpl;

protected:
    void DoOpen() override;
    void DoClose() override;
    int DoRowCount() override;
    void DoReadRow(int pos, std::vector<QVariant>& values) override;
    void DoReadRows(int first, std::vector<std::vector<QVariant>>& rows) override;
    qint64 DoRowKey(int pos) override;
    int DoFindRowKey(qint64 key) override;
    qint64 DoPost(bool inserting, qint64 key, const std::vector<QVariant>& values,
                  const std::vector<bool>& modified) override;
    void DoDelete(qint64 key) override;
    void DoRefresh() override;
    int DoLocate(const std::vector<int>& fields, const QVariantList& values,
                 TLocateOptions options) override;
    bool DoDefersRows() const override;
    bool DoReadsFields() const override;
    QVariant DoReadField(int pos, int field) override;
    bool DoReadInt(int pos, int field, qint32& value) override;
    bool DoReadText(int pos, int field, QString& value) override;
    int DoLocateOne(int field, const QVariant& value, TLocateOptions options) override;

private:
    void ApplyOrderAndFilter(const QString& indexName, const QString& indexFields,
                             const QString& filter, bool filtered);
    // The rows in memory.
    void MemApply(const QString& indexName, const QString& indexFields, const QString& filter, bool filtered);
    void MemSync();
    void MemBuildRows();
    int MemPositionOfRow(int row);
    QVariant MemLookupValue(size_t lookup, int row);
    int MemLocate(const int* fields, const QVariant* values, size_t count, TLocateOptions options);

    TDatabase* FDatabase;
    QString FTableName;
    QString FIndexName;
    QString FIndexFieldNames;
    QString FFilter;
    bool FFiltered = false;
    bool FCached = false;
    QStringList FFirstFields;
    std::unique_ptr<TImpl> D;
};

} // namespace vx
