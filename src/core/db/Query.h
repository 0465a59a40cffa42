#pragma once
#include "core/db/DataSet.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace vx {

class TDatabase;

// Local SQL query: SELECT of columns or *, FROM one or two tables named ":ALIAS:File.DB"
// (quoted, with correlation names) or "File.DB" of the query's own database, WHERE with =,
// IN lists, AND and parameters (":Name"). The rows are read at open; edits of a query change
// only the rows in memory and are never written back.
class TQuery : public TDataSet {
public:
    explicit TQuery(TDatabase* database = nullptr);
    ~TQuery() override;

    TDatabase* Database() const { return FDatabase; }
    void SetDatabase(TDatabase* database);           // for table names without alias
    QString SQL() const { return FSQL; }
    void SetSQL(const QString& sql);                 // only while closed
    void SetSQL(const QStringList& lines);           // lines joined with line breaks
    QString DisplayName() const override { return FSQL; }

    // Parameters written ":Name" in the text, case-insensitive.
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;
    void ClearParams();

    // The text as sent to the database (after Open or TranslatedSQL()).
    QString TranslatedSQL() const;
    // Runs a statement without result rows (INSERT, UPDATE, DELETE); answers the rows touched.
    int ExecSQL();

    struct TImpl;

protected:
    void DoOpen() override;
    void DoClose() override;
    int DoRowCount() override;
    void DoReadRow(int pos, std::vector<QVariant>& values) override;
    qint64 DoRowKey(int pos) override;
    int DoFindRowKey(qint64 key) override;
    qint64 DoPost(bool inserting, qint64 key, const std::vector<QVariant>& values,
                  const std::vector<bool>& modified) override;
    void DoDelete(qint64 key) override;
    void DoRefresh() override;

private:
    void Load(bool defineFields);

    TDatabase* FDatabase;
    QString FSQL;
    QHash<QString, QVariant> FParams;                // lower-case name -> value
    std::unique_ptr<TImpl> D;
};

} // namespace vx
