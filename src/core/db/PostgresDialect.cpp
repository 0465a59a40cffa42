/*
 * Implements the SQL dialect for a PostgreSQL server, from the connection string through table
 * creation to reading a schema back. A connection string, either a postgres URI or libpq key=value
 * text, is split by ConnPairs into libpq pairs and rejoined with every value quoted before it is
 * given to the QPSQL driver. CreateTableSql encodes what the column types alone lose: AutoInc and
 * Money go into column comments, the key into an index named "<table>$", and index names into
 * "<table>$<name>". ReadTableDef decodes all of these when it reads the catalog back. Connect
 * makes sure the change-counter table and trigger function exist before any CreateTableSql runs,
 * because its counter row and trigger use them.
 */
#include "core/db/SqlDialect.h"
#include "core/foundation/Error.h"
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <dlfcn.h>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

// The tables on a PostgreSQL server. Each table carries a hidden identity column that plays
// SQLite's rowid, and a statement trigger that counts its changes in vx_changes, which is how
// the other seats learn that the rows they keep in memory are stale.

namespace vx {

namespace {

// ReadTableDef hides this column from the field list and skips any index whose name ends with "$"
// followed by it.
const QString RowIdColumn = QStringLiteral("vx_rowid");
// TableNames and ReadTableDef both exclude this table, so it never shows up as a program table.
const QString ChangesTable = QStringLiteral("vx_changes");
// Case-folding of Cyrillic must not depend on the locale the server's database was made with.
const QString FoldCollation = QStringLiteral("\"und-x-icu\"");

// Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
// doubled again: O'K becomes 'O\'K'. An empty value becomes ''.
QString QuoteConnValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Only these two prefixes, in any case, are parsed as a URL. Anything else is treated as key=value
// text.
bool IsUri(const QString& s)
{
    return s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Key=value pairs of libpq's form, values unquoted.
QList<QPair<QString, QString>> ParseKeyValues(const QString& s)
{
    // For "host=h port = 5432 password='a b\'c'" the result is (host,h), (port,5432), (password,a
    // b'c). Blanks may surround '=', and a backslash escapes the next character in both quoted and
    // bare values.
    QList<QPair<QString, QString>> result;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        int start = i;
        while (i < n && s[i] != QLatin1Char('=') && !s[i].isSpace())
            ++i;
        QString key = s.mid(start, i - start);
        while (i < n && s[i].isSpace())
            ++i;
        // A word without '=' is kept with an empty value. An empty key can only stop at '=', so
        // the loop always moves forward.
        if (i >= n || s[i] != QLatin1Char('=')) {
            if (!key.isEmpty())
                result.append({key, QString()});
            continue;
        }
        ++i;
        while (i < n && s[i].isSpace())
            ++i;
        QString value;
        if (i < n && s[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && s[i] != QLatin1Char('\'')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s[i++];
            }
            // Skips the closing quote. When the quote is missing, i passes n, which still ends the
            // loop.
            ++i;
        } else {
            while (i < n && !s[i].isSpace()) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s[i++];
            }
        }
        // A value with no key before it, as in "=x", is dropped.
        if (!key.isEmpty())
            result.append({key, value});
    }
    return result;
}

QList<QPair<QString, QString>> ConnPairs(const QString& connection)
{
    const QString s = connection.trimmed();
    if (!IsUri(s))
        return ParseKeyValues(s);
    QList<QPair<QString, QString>> pairs;
    QUrl url(s);
    if (!url.host().isEmpty())
        pairs.append({QStringLiteral("host"), url.host()});
    // QUrl gives -1 for a missing port, so no port pair is added.
    if (url.port() > 0)
        pairs.append({QStringLiteral("port"), QString::number(url.port())});
    // The decoded path gives the database name with its leading slash removed, so "/my%20db"
    // becomes "my db".
    QString db = url.path(QUrl::FullyDecoded);
    if (db.startsWith(QLatin1Char('/')))
        db.remove(0, 1);
    if (!db.isEmpty())
        pairs.append({QStringLiteral("dbname"), db});
    if (!url.userName().isEmpty())
        pairs.append({QStringLiteral("user"), url.userName(QUrl::FullyDecoded)});
    if (!url.password().isEmpty())
        pairs.append({QStringLiteral("password"), url.password(QUrl::FullyDecoded)});
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        pairs.append({item.first, item.second});
    return pairs;
}

QString JoinPairs(const QList<QPair<QString, QString>>& pairs)
{
    QStringList parts;
    // Every value is quoted, so one blank between pairs is enough even when values contain blanks.
    for (const auto& [key, value] : pairs)
        parts.append(key + QLatin1Char('=') + QuoteConnValue(value));
    return parts.join(QLatin1Char(' '));
}

class TPostgresDialect final : public TSqlDialect {
public:
    explicit TPostgresDialect(QString connection) : Connection(std::move(connection)) {}

    bool IsServer() const override { return true; }

    // Both arguments are ignored because every table is on the one server. The connection shown
    // has its password removed.
    QString DatabaseFile(const QString&, const QString&) const override { return RedactConnection(Connection); }

    QSqlDatabase Connect(const QString& connectionName, const QString&, const QString& alias) const override
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw EValtrixError(QStringLiteral("Ошибка открытия базы данных [%1]!\r\n(%2)")
                                    .arg(alias, QStringLiteral("Не установлен драйвер PostgreSQL (QPSQL).")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        // Every parameter goes through the driver's options, the only way to pass all of libpq's
        // keys (service, sslmode, options...); the driver turns ";" into blanks.
        QList<QPair<QString, QString>> pairs = ConnPairs(Connection);
        // The default timeout of 10 seconds is added only when the caller gave none.
        // application_name is always added after the caller's pairs.
        bool hasTimeout = false;
        for (const auto& p : pairs)
            hasTimeout = hasTimeout || p.first == QLatin1String("connect_timeout");
        if (!hasTimeout)
            pairs.append({QStringLiteral("connect_timeout"), QStringLiteral("10")});
        pairs.append({QStringLiteral("application_name"), QStringLiteral("valtrix")});
        db.setConnectOptions(JoinPairs(pairs));
        if (!db.open()) {
            QString text = SqlErrorText(db.lastError());
            // The local handle is released before removeDatabase so the connection is no longer in
            // use when it is removed. The error names the redacted connection rather than the
            // alias, so no password reaches the message.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw EValtrixError(QStringLiteral("Ошибка открытия базы данных [%1]!\r\n(%2)")
                                    .arg(RedactConnection(Connection), text));
        }
        {
            QSqlQuery q(db);
            // Notices below warning level are kept from the client. The statement's result is not
            // checked.
            q.exec(QStringLiteral("SET client_min_messages = warning"));
        }
        // Runs on every connect, but returns early once the table and the function both exist.
        EnsureChangeCounter(db);
        return db;
    }

    QString RowId() const override { return RowIdColumn; }
    // Appended to an INSERT so that the statement returns the new identity value.
    QString ReturningRowId() const override { return QStringLiteral(" RETURNING ") + RowIdColumn; }

    QString DataVersionSql() const override
    {
        // One row per table with its count. A seat compares n between two reads to see whether the
        // table changed.
        return QStringLiteral("SELECT name, n FROM %1").arg(ChangesTable);
    }

    QString ColumnType(const TFieldDef& f) const override
    {
        switch (f.Type) {
        case TFieldType::String:
            // A size of 0 gives unbounded TEXT. The "C" collation orders by byte value rather than
            // by the server locale.
            return (f.Size > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.Size) : QStringLiteral("TEXT"))
                + QStringLiteral(" COLLATE \"C\"");
        case TFieldType::SmallInt: return QStringLiteral("SMALLINT");
        case TFieldType::Integer: return QStringLiteral("INTEGER");
        case TFieldType::AutoInc: return QStringLiteral("INTEGER");
        // For decimals, Size holds the digits after the point. TypeFromDeclaration reads it back
        // from the scale.
        case TFieldType::Decimal: return QStringLiteral("NUMERIC(20,%1)").arg(f.Size);
        // Four decimals exactly, as the program's money.
        case TFieldType::Money: return QStringLiteral("NUMERIC(19,4)");
        case TFieldType::Date: return QStringLiteral("DATE");
        case TFieldType::Boolean: return QStringLiteral("BOOLEAN");
        case TFieldType::Float: return QStringLiteral("DOUBLE PRECISION");
        // Millisecond precision matches the ".zzz" that ToStorage writes and the ".MS" that
        // CompareColumn reads.
        case TFieldType::DateTime: return QStringLiteral("TIMESTAMP(3)");
        }
        return QStringLiteral("TEXT");
    }

    QString NullsFirst() const override { return QStringLiteral(" NULLS FIRST"); }

    // Dates compare as the text SQLite keeps them in, flags as numbers.
    QString CompareColumn(const QString& column, TFieldType type) const override
    {
        switch (type) {
        case TFieldType::Date:
            // A date is compared as its cast text.
            return QStringLiteral("CAST(%1 AS TEXT)").arg(column);
        case TFieldType::DateTime:
            return QStringLiteral("to_char(%1, 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')").arg(column);
        case TFieldType::Boolean:
            // true compares as 1 and false as 0.
            return QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
        default:
            return column;
        }
    }

    // A number compares as a number whatever the field's own type: 2.5 must not become 3 for a
    // SMALLINT.
    QString CompareParameter(TFieldType type) const override
    {
        switch (type) {
        case TFieldType::String:
        case TFieldType::Date:
        case TFieldType::DateTime:
            return QStringLiteral("?");
        default:
            // The server widens the column to double precision to match, so both sides compare as
            // doubles.
            return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
        }
    }

    // Text orders that fold the case are sorted by the engine itself.
    QString CaseInsensitiveCollation() const override { return QString(); }

    // A regular expression anchored at the start whose every character is the class of its case
    // forms, as SQLite's GLOB pattern: the server passes only values that a case-insensitive
    // comparison may accept, rather than every row.
    QString CaseInsensitiveCandidates(const QString& column, const QString& text, QVariantList& params) const override
    {
        // An empty text gives no condition and binds no parameter.
        if (text.isEmpty())
            return QString();
        auto literal = [](QChar c) {
            // A backslash makes any character but a letter or digit stand for itself.
            return c.isLetterOrNumber() ? QString(c) : QStringLiteral("\\") + c;
        };
        QString pattern = QStringLiteral("^");
        for (QChar c : text) {
            // One character outside the basic plane gives up the whole filter, with no parameter
            // bound.
            if (c.isSurrogate())
                return QString();
            const QString forms = CaseForms(c);
            // If CaseForms gave "aA" and "bB", the text "ab" would become "^[aA][bB]".
            if (forms.size() == 1) {
                pattern += literal(c);
                continue;
            }
            pattern += QLatin1Char('[');
            for (QChar f : forms)
                pattern += literal(f);
            pattern += QLatin1Char(']');
        }
        params.append(pattern);
        // The pattern is bound as a parameter and never spliced into the SQL.
        return column + QStringLiteral(" ~ ?");
    }

    QStringList CreateTableSql(const TTableDef& def) const override
    {
        // The statements follow a fixed order: the table, the key index, the comments (which need
        // the columns), the rowid index, the other indexes, the counter row and the trigger.
        const QString table = QuoteIdent(def.SqlName());
        QStringList columns;
        // BY DEFAULT lets an INSERT supply its own rowid, while rows without one get the next
        // identity.
        columns.append(QuoteIdent(RowIdColumn) + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY"));
        QStringList comments;
        for (const TFieldDef& f : def.Fields)
            if (f.Kind == TFieldKind::Data) {
                columns.append(QuoteIdent(f.Name) + QLatin1Char(' ') + ColumnType(f));
                // Kinds the column types cannot tell apart.
                if (f.Type == TFieldType::AutoInc || f.Type == TFieldType::Money)
                    comments.append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'")
                                        .arg(table, QuoteIdent(f.Name),
                                             f.Type == TFieldType::AutoInc ? QStringLiteral("AUTOINC") : QStringLiteral("MONEY")));
            }
        // The folded columns follow the data columns. ReadTableDef skips them using
        // IsFoldedColumn.
        for (const QString& f : FoldedFields(def))
            columns.append(FoldedColumnSql(f));
        QStringList result;
        result.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QLatin1String(", "))));
        // The key as a unique index named "<table>$": like SQLite's key it admits empty fields.
        if (const TIndexDef* pk = def.PrimaryKey(); pk && !pk->Fields.isEmpty()) {
            QStringList keys;
            for (const QString& k : pk->Fields)
                keys.append(QuoteIdent(k));
            result.append(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                              .arg(QuoteIdent(def.SqlName() + QLatin1Char('$')), table, keys.join(QLatin1String(", "))));
        }
        result.append(comments);
        result.append(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                          .arg(QuoteIdent(def.SqlName() + QStringLiteral("$") + RowIdColumn), table, QuoteIdent(RowIdColumn)));
        // Unique folded indexes are built by FoldedIndexSql. Any other case-insensitive index
        // wraps its string columns in lower(... COLLATE "und-x-icu"), whose "lower(" prefix
        // ReadTableDef recognises.
        for (const TIndexDef& index : def.Indexes) {
            if (index.IsPrimary() || index.Fields.isEmpty())
                continue;
            if (IsFoldedUnique(index)) {
                result.append(FoldedIndexSql(def, index));
                continue;
            }
            QStringList cols;
            for (const QString& k : index.Fields) {
                // A key that names no field of the table is indexed as it stands.
                const TFieldDef* f = def.FindField(k);
                if (index.CaseInsensitive && f && f->Type == TFieldType::String)
                    cols.append(QStringLiteral("lower(%1 COLLATE %2)").arg(QuoteIdent(k), FoldCollation));
                else
                    cols.append(QuoteIdent(k));
            }
            result.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                              .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(),
                                   QuoteIdent(def.SqlName() + QLatin1Char('$') + index.Name), table,
                                   cols.join(QLatin1String(", "))));
        }
        // Quotes in the name are doubled for the literal, so a'b becomes 'a''b'. An existing
        // counter row is left as it is.
        result.append(QStringLiteral("INSERT INTO %1 (name, n) VALUES ('%2', 1) ON CONFLICT (name) DO NOTHING")
                          .arg(ChangesTable, QString(def.SqlName()).replace(QLatin1Char('\''), QLatin1String("''"))));
        // A statement-level trigger fires once per statement, even for one that changes no rows,
        // and it covers TRUNCATE as well.
        result.append(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                                     "FOR EACH STATEMENT EXECUTE FUNCTION vx_count_change()")
                          .arg(QuoteIdent(def.SqlName() + QStringLiteral("$vx_changes")), table));
        return result;
    }

    QVariant ToStorage(TFieldType type, const QVariant& v) const override
    {
        // Null stays null for every type.
        if (v.isNull())
            return QVariant();
        switch (type) {
        case TFieldType::Date:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case TFieldType::DateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        case TFieldType::Boolean:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case TFieldType::Money:
        case TFieldType::Decimal:
            // As the shortest decimal text, which the server keeps exactly.
            return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        default:
            return v;
        }
    }

    bool IsKeyViolation(const QSqlError& error) const override
    {
        // 23505 is the SQLSTATE for a unique violation.
        return error.nativeErrorCode() == QLatin1String("23505");
    }

    bool IsSerializationFailure(const QString& code) const override
    {
        // 40001 is a serialization failure and 40P01 a deadlock. Both are errors after which a
        // transaction may be retried.
        return code == QLatin1String("40001") || code == QLatin1String("40P01");
    }

    bool HasColumn(QSqlDatabase& db, const QString& sqlName, const QString& column) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Names are matched exactly, in the current schema only. A failed query gives false.
        q.prepare(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                                 "AND table_name = ? AND column_name = ?"));
        q.addBindValue(sqlName);
        q.addBindValue(column);
        return q.exec() && q.next();
    }

    QStringList TableNames(QSqlDatabase& db) const override
    {
        QStringList names;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A failed query gives an empty list.
        if (q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                  "AND table_type = 'BASE TABLE' AND table_name <> '%1' ORDER BY table_name")
                       .arg(ChangesTable)))
            while (q.next())
                names.append(q.value(0).toString());
        return names;
    }

    bool ReadTableDef(QSqlDatabase& db, const QString& sqlName, TTableDef& def) const override
    {
        QSqlQuery n(db);
        n.setForwardOnly(true);
        // The real name is found without regard to case, so the later catalog lookups use the name
        // exactly as stored.
        n.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                 "AND lower(table_name) = lower(?) AND table_name <> '%1'").arg(ChangesTable));
        n.addBindValue(sqlName);
        if (!n.exec() || !n.next())
            return false;
        const QString realName = n.value(0).toString();
        // Releases the first result before the next query runs on the same connection.
        n.finish();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), col_description(a.attrelid, a.attnum) "
            "FROM pg_attribute a WHERE a.attrelid = to_regclass(quote_ident(?)) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum"));
        q.addBindValue(realName);
        if (!q.exec())
            return false;
        // def is cleared only after the column query has succeeded. When every column is skipped,
        // def stays cleared and the method returns false.
        def.Fields.clear();
        def.Indexes.clear();
        def.Lookups.clear();
        while (q.next()) {
            TFieldDef f;
            f.Name = q.value(0).toString();
            if (f.Name == RowIdColumn || IsFoldedColumn(f.Name))
                continue;
            TypeFromDeclaration(q.value(1).toString(), q.value(2).toString(), f);
            def.Fields.append(f);
        }
        if (def.Fields.isEmpty())
            return false;
        // A file name the caller set beforehand is kept.
        if (def.FileName.isEmpty())
            def.FileName = realName;
        // Indexes: the key and the others over plain or case-folded columns.
        QSqlQuery x(db);
        x.setForwardOnly(true);
        x.prepare(QStringLiteral(
            "SELECT c.relname, i.indisprimary, i.indisunique, pg_get_indexdef(i.indexrelid) FROM pg_index i "
            "JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass(quote_ident(?)) ORDER BY c.relname"));
        x.addBindValue(realName);
        if (x.exec())
            while (x.next()) {
                const QString name = x.value(0).toString();
                if (name.endsWith(QLatin1Char('$') + RowIdColumn))
                    continue;
                TIndexDef index;
                index.Unique = x.value(2).toBool();
                const QString prefix = realName + QLatin1Char('$');
                // With table T, the index "T$ByName" becomes "ByName", and "T$" becomes empty,
                // which marks the key.
                index.Name = name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
                const bool primary = x.value(1).toBool() || index.Name.isEmpty();
                if (primary)
                    index.Name.clear();
                QString text = x.value(3).toString();
                const int open = int(text.indexOf(QLatin1Char('(')));
                // Keeps the text between the first "(" and the last ")" of the index definition,
                // then splits it into columns at ", ".
                text = text.mid(open + 1, text.lastIndexOf(QLatin1Char(')')) - open - 1);
                static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
                static const QRegularExpression bare(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)"));
                for (QString part : text.split(QStringLiteral(", "))) {
                    part = part.trimmed();
                    // A "lower(" prefix marks the index as case-insensitive. The column name is
                    // then the first quoted identifier, or failing that the first bare word.
                    if (part.startsWith(QLatin1String("lower("))) {
                        index.CaseInsensitive = true;
                        part = part.mid(6);
                    }
                    auto m = quoted.match(part);
                    if (!m.hasMatch())
                        m = bare.match(part);
                    if (m.hasMatch()) {
                        QString column = m.captured(1);
                        if (IsFoldedColumn(column)) {
                            // The prefix that FoldedColumn adds to an empty name is cut off,
                            // giving back the data field's name.
                            column = column.mid(FoldedColumn(QString()).size());
                            index.CaseInsensitive = true;
                        }
                        index.Fields.append(column);
                    }
                }
                // The key goes first in Indexes, whatever its name sorts as.
                if (primary)
                    def.Indexes.prepend(index);
                else
                    def.Indexes.append(index);
            }
        return true;
    }

    bool ConnectionBroken(const QSqlDatabase& db) const override
    {
        // libpq knows a connection is gone once a statement has failed on it; the driver's
        // library is already loaded, so its function is looked up there rather than linked.
        using TStatus = int (*)(const void*);
        static const TStatus status = [] {
            // RTLD_NOLOAD gives a handle only when the driver has already loaded the library. The
            // lookup runs once, and if it fails the connection is never reported broken.
            void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
            return lib ? reinterpret_cast<TStatus>(dlsym(lib, "PQstatus")) : nullptr;
        }();
        if (!status || !db.isOpen() || !db.driver())
            return false;
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || !handle.data())
            return false;
        // The driver's handle holds the libpq connection pointer, which is unwrapped here.
        const void* conn = *static_cast<void* const*>(handle.data());
        return conn && status(conn) != 0;   // CONNECTION_OK is 0
    }

    void Attach(QSqlDatabase&, const QString& file, const QString&) const override
    {
        // Tables on different servers cannot be joined in one query, so attaching always fails.
        throw EValtrixError(QStringLiteral("Запрос к таблицам разных серверов баз данных невозможен [%1]!").arg(file));
    }

private:
    QString Connection;

    // The change counter of the tables and its trigger function; made once per database. A role
    // that may not create them works without them only where they already are.
    static void EnsureChangeCounter(QSqlDatabase& db)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Returns only when both the table and the function exist. A failed check goes on to the
        // creation steps.
        if (q.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL, to_regprocedure('vx_count_change()') IS NOT NULL").arg(ChangesTable))
            && q.next() && q.value(0).toBool() && q.value(1).toBool())
            return;
        q.finish();
        // A table's count moves once per transaction that changes it: other seats see only
        // commits, and a copy of thousands of rows must not rewrite the counter thousands of times.
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, n BIGINT NOT NULL, xid BIGINT)").arg(ChangesTable));
        // The first statement of a transaction raises n and stamps that transaction's id. Later
        // statements in the same transaction match no row and fall to an INSERT that does nothing,
        // because the row exists. So three statements on a table at n=5 leave it at 6. A missing
        // row is inserted with n=1. RETURN NULL is what an AFTER statement trigger returns, since
        // its result is ignored.
        q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION vx_count_change() RETURNS trigger LANGUAGE plpgsql "
                              "SET search_path FROM CURRENT AS $$ BEGIN "
                              "UPDATE %1 SET n = n + 1, xid = txid_current() WHERE name = TG_TABLE_NAME "
                              "AND xid IS DISTINCT FROM txid_current(); "
                              "IF NOT FOUND THEN INSERT INTO %1 (name, n, xid) VALUES (TG_TABLE_NAME, 1, txid_current()) "
                              "ON CONFLICT (name) DO NOTHING; END IF; "
                              "RETURN NULL; END $$")
                   .arg(ChangesTable));
    }

    static void TypeFromDeclaration(const QString& declared, const QString& comment, TFieldDef& f)
    {
        // Captures the type words, then an optional size and scale: "character varying(40)" gives
        // 40, and "numeric(20,2)" gives 20 and 2.
        static const QRegularExpression sized(QStringLiteral("^([a-z ]+)(?:\\((\\d+)(?:,(\\d+))?\\))?"));
        const QString t = declared.trimmed().toLower();
        auto m = sized.match(t);
        const QString base = m.captured(1).trimmed();
        const int a = m.captured(2).toInt(), b = m.captured(3).toInt();
        f.Size = 0;
        // The comments decide first, so NUMERIC(19,4) with MONEY becomes Money rather than
        // Decimal.
        if (comment == QLatin1String("AUTOINC")) {
            f.Type = TFieldType::AutoInc;
        } else if (comment == QLatin1String("MONEY")) {
            f.Type = TFieldType::Money;
        } else if (base == QLatin1String("character varying") || base == QLatin1String("character")) {
            f.Type = TFieldType::String;
            f.Size = a;
        } else if (base == QLatin1String("smallint")) {
            f.Type = TFieldType::SmallInt;
        } else if (base == QLatin1String("integer") || base == QLatin1String("bigint")) {
            f.Type = TFieldType::Integer;
        } else if (base == QLatin1String("numeric")) {
            f.Type = TFieldType::Decimal;
            f.Size = b;
        } else if (base == QLatin1String("date")) {
            f.Type = TFieldType::Date;
        } else if (base == QLatin1String("boolean")) {
            f.Type = TFieldType::Boolean;
        } else if (base.startsWith(QLatin1String("timestamp"))) {
            f.Type = TFieldType::DateTime;
        } else if (base == QLatin1String("double precision") || base == QLatin1String("real")) {
            f.Type = TFieldType::Float;
        } else {
            // Any other type, TEXT included, reads as a string of size 0.
            f.Type = TFieldType::String;
        }
    }
};

} // namespace

std::unique_ptr<TSqlDialect> MakePostgresDialect(const QString& connection)
{
    return std::make_unique<TPostgresDialect>(connection);
}

QString ConnInfoFromString(const QString& connection)
{
    // Turns either form of connection string into quoted libpq key=value text.
    return JoinPairs(ConnPairs(connection));
}

QString RedactConnection(const QString& connection)
{
    const QString s = connection.trimmed();
    if (IsUri(s)) {
        QUrl url(s);
        // The password is removed both from the user part of the URI and from its query items.
        url.setPassword(QString());
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
        return url.toString();
    }
    // The key=value form is rebuilt without the password pair, with values written unquoted.
    QList<QPair<QString, QString>> pairs = ParseKeyValues(s);
    QStringList parts;
    for (const auto& [key, value] : pairs)
        if (key != QLatin1String("password"))
            parts.append(key + QLatin1Char('=') + value);
    return parts.join(QLatin1Char(' '));
}

} // namespace vx
