#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;

namespace vx {

class TDatabase;

struct TLocalSqlTranslation {
    QString Sql;
    QStringList Params;
    TDatabase* Main = nullptr;
    std::vector<TDatabase*> Involved;
    std::vector<QString> TableNames;
    std::vector<TDatabase*> TableDatabases;
};

// Local SQL as the callers write it, into the database's own: ":ALIAS:File.DB" and "File.DB"
// become table names (other aliases attached), ":Name" parameters become "?".
TLocalSqlTranslation TranslateLocalSql(const QString& sql, TDatabase* own);

// Binds the values of the parameters in the order the text names them; a parameter without a
// value raises.
void BindLocalSqlParams(QSqlQuery& q, const QStringList& order, const QHash<QString, QVariant>& values);

} // namespace vx
