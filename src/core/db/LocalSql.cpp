#include "core/db/LocalSql.h"
#include "core/db/Database.h"
#include "core/db/TableEngineInternal.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace vx {

TLocalSqlTranslation TranslateLocalSql(const QString& sql, TDatabase* own)
{
    static const QRegularExpression aliasRef(QStringLiteral("^:([^:]+):(.+)$"));
    static const QRegularExpression fileRef(QStringLiteral("^[^:\\\\/]+\\.db$"), QRegularExpression::CaseInsensitiveOption);

    struct TPiece {
        QString Text;
        TDatabase* Db = nullptr;    // a table reference when set
        QString Table;
    };
    std::vector<TPiece> pieces;
    TLocalSqlTranslation t;
    QString plain;
    auto flush = [&] {
        if (!plain.isEmpty()) {
            pieces.push_back({plain, nullptr, QString()});
            plain.clear();
        }
    };
    auto tableRef = [&](const QString& content) -> bool {
        auto m = aliasRef.match(content);
        if (m.hasMatch()) {
            TDatabase* db = TDatabase::FindDatabase(m.captured(1));
            if (!db)
                Fail(QStringLiteral("Псевдоним базы данных [%1] не найден!").arg(m.captured(1)));
            flush();
            pieces.push_back({QString(), db, m.captured(2)});
            return true;
        }
        if (own && fileRef.match(content).hasMatch()) {
            flush();
            pieces.push_back({QString(), own, content});
            return true;
        }
        return false;
    };
    int n = int(sql.size());
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            QString content;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        content += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                content += sql[j++];
            }
            int end = std::min(j + 1, n);
            if (!tableRef(content))
                plain += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            t.Params.append(sql.mid(i + 1, j - i - 1));
            plain += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            plain += sql.mid(i, j - i);
            i = j;
        } else {
            plain += c;
            ++i;
        }
    }
    flush();
    t.Main = own;
    for (const TPiece& p : pieces)
        if (p.Db && !t.Main)
            t.Main = p.Db;
    if (!t.Main)
        Fail(QStringLiteral("Для SQL-запроса не задана база данных!"));
    if (!t.Main->Connected())
        t.Main->Open();
    t.Involved.push_back(t.Main);
    for (const TPiece& p : pieces) {
        if (!p.Db) {
            t.Sql += p.Text;
            continue;
        }
        QString name = TableSqlName(p.Table);
        t.TableNames.push_back(name);
        t.TableDatabases.push_back(p.Db);
        if (p.Db == t.Main) {
            t.Sql += QuoteIdent(name);
            continue;
        }
        QString schema = QStringLiteral("vx_") + p.Db->AliasName();
        TDatabase::TImpl& main = t.Main->Impl();
        if (!main.Attached.contains(Lower(p.Db->AliasName()))) {
            if (!QFileInfo::exists(p.Db->FileName()))
                Fail(QStringLiteral("Файл базы данных [%1] не найден!").arg(p.Db->FileName()));
            QSqlDatabase db = main.Db();
            main.Dialect->Attach(db, p.Db->FileName(), schema);
            main.Attached.insert(Lower(p.Db->AliasName()));
        }
        if (std::find(t.Involved.begin(), t.Involved.end(), p.Db) == t.Involved.end())
            t.Involved.push_back(p.Db);
        t.Sql += QuoteIdent(schema) + QLatin1Char('.') + QuoteIdent(name);
    }
    return t;
}

void BindLocalSqlParams(QSqlQuery& q, const QStringList& order, const QHash<QString, QVariant>& values)
{
    for (int i = 0; i < order.size(); ++i) {
        QString key = Lower(order[i]);
        if (!values.contains(key))
            Fail(QStringLiteral("Не задано значение параметра [%1]!").arg(order[i]));
        QVariant v = values.value(key);
        switch (v.metaType().id()) {
        case QMetaType::QDate:
            v = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case QMetaType::Bool:
            v = v.toBool() ? 1 : 0;
            break;
        default:
            break;
        }
        q.bindValue(i, v);
    }
}

} // namespace vx
