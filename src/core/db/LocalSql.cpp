/*
 * Translates local SQL into the main database's own SQL, and later binds its parameters.
 * TranslateLocalSql scans the text once and splits it into plain pieces and table references.
 * Table references are quoted alias or file names. Colon parameters become "?" and their names are
 * kept in text order. It then picks the main database and writes each reference as that database's
 * table, as a table of another alias on the same server file, or as an attached SQLite file under
 * a "vx_" schema. On a server dialect it also rewrites field words to exact quoted names and may
 * add a row-id order. BindLocalSqlParams binds values in that recorded parameter order.
 */
#include "core/db/LocalSql.h"
#include "core/db/Database.h"
#include "core/db/TableEngineInternal.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace vx {

namespace {

// The quoted text starting at i (a doubled quote stands for one): its content, and where
// the text after it begins.
int ScanQuoted(const QString& sql, int i, QString& content)
{
    // i must index the opening quote, and the same character closes it. Example: for 'it''s' at
    // index 0, content becomes it's.
    const QChar quote = sql[i];
    const int n = int(sql.size());
    int j = i + 1;
    while (j < n) {
        if (sql[j] == quote) {
            if (j + 1 < n && sql[j + 1] == quote) {
                content += quote;
                j += 2;
                continue;
            }
            break;
        }
        content += sql[j++];
    }
    // An unterminated text runs to the end: j is n here, and the result is n rather than past the
    // string.
    return std::min(j + 1, n);
}

// A server keeps names as they were created and folds bare words to lower case, where the
// callers write field names in any case, quoted or not: every word naming a field of the
// tables is written as that field's exact, quoted name.
QString ExactFieldNames(const QString& sql, const QHash<QString, QString>& fields)
{
    // A bare word that is also one of these keywords is copied as written even when a field shares
    // its name.
    static const QSet<QString> keywords = {
        QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("in"), QStringLiteral("order"),
        QStringLiteral("by"), QStringLiteral("as"), QStringLiteral("asc"), QStringLiteral("desc"),
        QStringLiteral("is"), QStringLiteral("null"), QStringLiteral("like"), QStringLiteral("between"),
        QStringLiteral("distinct"), QStringLiteral("on"), QStringLiteral("join"), QStringLiteral("group"),
        QStringLiteral("having"), QStringLiteral("union"), QStringLiteral("all"), QStringLiteral("count"),
        QStringLiteral("sum"), QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("upper"),
        QStringLiteral("lower"), QStringLiteral("insert"), QStringLiteral("into"), QStringLiteral("values"),
        QStringLiteral("update"), QStringLiteral("set"), QStringLiteral("delete")};
    QString out;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString content;
            const int end = ScanQuoted(sql, i, content);
            // Only double-quoted text can name a field. Single-quoted text is a literal and is
            // copied whole, quotes included.
            auto it = c == QLatin1Char('"') ? fields.find(Lower(content)) : fields.end();
            out += it != fields.end() ? QuoteIdent(*it) : sql.mid(i, end - i);
            i = end;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            auto it = fields.find(Lower(word));
            out += (it != fields.end() && !keywords.contains(Lower(word))) ? QuoteIdent(*it) : word;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

TLocalSqlTranslation TranslateLocalSql(const QString& sql, TDatabase* own)
{
    // Group 1 is the alias and group 2 the table name; for ":A:T.DB" they are "A" and "T.DB".
    static const QRegularExpression aliasRef(QStringLiteral("^:([^:]+):(.+)$"));
    // A plain file name ending in .db in any case, with no colon, slash or backslash.
    static const QRegularExpression fileRef(QStringLiteral("^[^:\\\\/]+\\.db$"), QRegularExpression::CaseInsensitiveOption);

    // A piece is either plain text (Db null) or a table reference: its database and the table name
    // as written.
    struct TPiece {
        QString Text;
        TDatabase* Db = nullptr;    // a table reference when set
        QString Table;
    };
    std::vector<TPiece> pieces;
    TLocalSqlTranslation t;
    QString plain;
    // Closes the current run of plain text into a piece, so the pieces keep the order of the text.
    auto flush = [&] {
        if (!plain.isEmpty()) {
            pieces.push_back({plain, nullptr, QString()});
            plain.clear();
        }
    };
    // True when the quoted content is a table reference. An unknown alias raises. A bare file name
    // counts only when there is an own database.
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
            QString content;
            const int end = ScanQuoted(sql, i, content);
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
    // The own database is the main one. Without it, the first referenced database is.
    t.Main = own;
    for (const TPiece& p : pieces)
        if (p.Db && !t.Main)
            t.Main = p.Db;
    if (!t.Main)
        Fail(QStringLiteral("Для SQL-запроса не задана база данных!"));
    if (!t.Main->Connected())
        t.Main->Open();
    t.Main->Impl().EnsureConnected();
    // Main is always first in Involved. Other databases are added once each, in order of first
    // reference.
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
            t.Sql += p.Db->Impl().SqlTable(p.Table);
            continue;
        }
        // The attach schema name is built from the alias name as given.
        QString schema = QStringLiteral("vx_") + p.Db->AliasName();
        TDatabase::TImpl& main = t.Main->Impl();
        // On a server, no file is attached. The other alias must resolve to the same file as main,
        // or the query raises.
        if (main.Dialect->IsServer() || p.Db->OnServer()) {
            // Aliases on the same server database share its tables; others are out of reach.
            if (!p.Db->Connected())
                p.Db->Open();
            if (p.Db->Impl().CanonicalFile != main.CanonicalFile)
                Fail(QStringLiteral("Запрос к таблицам разных баз данных [%1] и [%2] невозможен!")
                         .arg(t.Main->FileName(), p.Db->FileName()));
            if (std::find(t.Involved.begin(), t.Involved.end(), p.Db) == t.Involved.end())
                t.Involved.push_back(p.Db);
            t.Sql += p.Db->Impl().SqlTable(p.Table);
            continue;
        }
        // Each alias is attached to the main connection only once, remembered by lower-case alias
        // name in Attached. Its file must exist.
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
    if (t.Main->Impl().Dialect->IsServer()) {
        QHash<QString, QString> fields;
        // Data fields of every referenced table, keyed in lower case. When two tables share a name
        // case-insensitively, the table inserted later decides the spelling.
        for (size_t i = 0; i < t.TableNames.size(); ++i)
            if (const TTableDef* def = t.TableDatabases[i]->FindTableDef(t.TableNames[i]))
                for (const TFieldDef& f : def->Fields)
                    if (f.Kind == TFieldKind::Data)
                        fields.insert(Lower(f.Name), f.Name);
        // A word equal to a referenced table's name is never rewritten as a field.
        for (const QString& name : t.TableNames)
            fields.remove(Lower(name));
        t.Sql = ExactFieldNames(t.Sql, fields);
        // Rows of a server's table come in no fixed order, where SQLite gives them in the order
        // they were added: a plain query of one table keeps that order by the hidden row id.
        QString plainText;
        int tables = 0;
        int tableIndex = -1;
        // Counts the table references and keeps the last one's index. The plain text is gathered
        // to test the statement's shape.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].Db) {
                ++tables;
                tableIndex = int(i);
            } else {
                plainText += pieces[i].Text;
            }
        }
        static const QRegularExpression unordered(QStringLiteral("^\\s*select\\s"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression ordered(QStringLiteral("\\b(order|group|union|distinct|limit)\\b|\\("),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'"));
        // Literals and quoted names are dropped so that words inside them do not affect the test
        // below.
        plainText.remove(quoted);
        // Example: "select * from 'x.db' where a = ?" has one table, starts with select and has no
        // order, group, union, distinct, limit or parenthesis, so it gets the row-id order. A join
        // of two tables does not.
        if (tables == 1 && unordered.match(plainText).hasMatch() && !ordered.match(plainText).hasMatch()) {
            // The text right after the table reference may hold a correlation name, with optional
            // "as". Example: "'x.db' t where" gives ORDER BY t.<row id>. A clause word such as
            // where is not taken as a name.
            static const QRegularExpression correlation(QStringLiteral("^\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*)"),
                                                        QRegularExpression::CaseInsensitiveOption);
            static const QSet<QString> clauses = {QStringLiteral("where"), QStringLiteral("order"), QStringLiteral("group"),
                                                  QStringLiteral("join"), QStringLiteral("left"), QStringLiteral("inner")};
            QString ref = pieces[size_t(tableIndex)].Db->Impl().SqlTable(pieces[size_t(tableIndex)].Table);
            if (size_t(tableIndex) + 1 < pieces.size())
                if (auto m = correlation.match(pieces[size_t(tableIndex) + 1].Text); m.hasMatch() && !clauses.contains(Lower(m.captured(1))))
                    ref = m.captured(1);
            // The new line keeps the ORDER BY out of a trailing line comment.
            t.Sql += QStringLiteral("\nORDER BY %1.%2").arg(ref, t.Main->Impl().Dialect->RowId());
        }
    }
    return t;
}

void BindLocalSqlParams(QSqlQuery& q, const QStringList& order, const QHash<QString, QVariant>& values)
{
    // Values are looked up by lower-case name, so the hash must be keyed in lower case. A name
    // repeated in the text is bound again at each position.
    for (int i = 0; i < order.size(); ++i) {
        QString key = Lower(order[i]);
        if (!values.contains(key))
            Fail(QStringLiteral("Не задано значение параметра [%1]!").arg(order[i]));
        QVariant v = values.value(key);
        // Dates become yyyy-MM-dd text and booleans become 1 or 0; other values are bound as they
        // are.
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
