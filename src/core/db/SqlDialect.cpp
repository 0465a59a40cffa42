/*
 * Converts values between the program's field types and the forms SQLite stores, builds the SQL
 * that creates tables, indexes and row-log triggers, and supplies the SQLite implementation of
 * TSqlDialect returned by SqliteDialect(). On the way in, NormalizeValue coerces any input to the
 * field's canonical type and ToStorage turns dates and booleans into stored text and integers; on
 * the way out, FromStorage runs NormalizeValue again and keeps the raw value when it does not fit.
 * The base CreateTableSql emits the table and its indexes, and the SQLite class appends the
 * row-log table and triggers; PruneRowLog later trims that log. SqlErrorText records the native
 * error code in a per-thread variable that LastSqlErrorCode reads back.
 */
#include "core/db/SqlDialect.h"
#include "core/foundation/Error.h"
#include "core/foundation/Money.h"
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace vx {

// Doubles any embedded double quote and wraps the result in quotes, so a"b becomes "a""b" and any
// name, even one with spaces or quotes, is a single identifier.
QString QuoteIdent(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

namespace {
// Per thread, so an error formatted on one connection's thread never overwrites the code another
// thread is about to read.
thread_local QString LastCode;
}

// Answers whatever SqlErrorText last stored on the calling thread, so it must be called after that
// formatting call and before the next one.
QString LastSqlErrorCode()
{
    return LastCode;
}

// Besides formatting, stores the native code for LastSqlErrorCode; the driver's own text is
// preferred and Qt's generic text is used only when the driver gave none.
QString SqlErrorText(const QSqlError& error)
{
    LastCode = error.nativeErrorCode();
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

namespace {

// Accepts both decimal comma and decimal point and drops spaces and no-break spaces used as digit
// groups: "1 234,5" becomes "1234.5" and parses as 1234.5. Empty text, infinities and NaN fail;
// "1,234.5" becomes "1.234.5" and fails too.
bool ParseNumber(QString text, double& out)
{
    text = text.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return false;
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

double RoundTo(double value, int decimals)
{
    // On the shortest decimal text of the value, half away from zero: 2.345 is "2.345" to
    // the user and rounds to 2.35 as an exact decimal would.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    int dot = int(text.indexOf(QLatin1Char('.')));
    // A value with no fraction, or with no more fraction digits than asked for, is already rounded
    // and is returned unchanged.
    if (dot < 0 || text.size() - dot - 1 <= decimals)
        return value;
    // Only the first dropped digit decides: for 2.345 to 2 places the text is "2.345", dot is 1,
    // the digit at 4 is '5', so "234" is raised to "235" and read back as 2.35.
    bool up = text[dot + 1 + decimals] >= QLatin1Char('5');
    QString digits = text.left(dot) + text.mid(dot + 1, decimals);
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran past every digit, so the integer part grows by one: 9.96 to 1 place gives
        // "99" -> "00", then "100" with dot moved to 2, read as "10.0".
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++dot;
        }
    }
    QString result = digits.left(dot);
    if (decimals > 0)
        result += QLatin1Char('.') + digits.mid(dot);
    double d = result.toDouble();
    // The sign was stripped before rounding so the rounding is away from zero for negatives too,
    // and it is put back here.
    return negative ? -d : d;
}

// ISO is tried on the first ten characters so a stored timestamp text also yields its date; then
// zero-padded dotted day-month-year, then the unpadded dotted form. An invalid QDate means none
// matched.
QDate ParseDate(const QString& text)
{
    QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d;
}

// Tries ISO with milliseconds (the form ToStorage writes), then dotted date with time, then any
// date ParseDate accepts at midnight.
QDateTime ParseDateTime(const QString& text)
{
    QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!dt.isValid()) {
        QDate d = ParseDate(t);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Integer-typed variants are taken as they are and booleans become 0 or 1. Unsigned 64-bit values
// above the qint64 maximum fail. Doubles must be finite and within 9e18, which stays below the
// qint64 limit, before RoundHalfEven is applied. Other variants go through their text: a plain
// integer first, then ParseNumber, which must give a whole number, so "12,0" gives 12 while "12,5"
// fails.
bool ToInteger(const QVariant& v, qint64& out)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out = v.toLongLong();
        return true;
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        out = v.toLongLong();
        return true;
    case QMetaType::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9e18)
            return false;
        out = RoundHalfEven(static_cast<long double>(d));
        return true;
    }
    default: {
        QString t = v.toString().trimmed();
        bool ok = false;
        out = t.toLongLong(&ok);
        if (ok)
            return true;
        double d;
        if (ParseNumber(t, d) && d == std::floor(d) && std::fabs(d) < 9e18) {
            out = qint64(d);
            return true;
        }
        return false;
    }
    }
}

// Numeric and boolean variants convert directly and must be finite; everything else, strings
// included, goes through ParseNumber with its comma and space handling.
bool ToDouble(const QVariant& v, double& out)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        out = v.toDouble();
        return std::isfinite(out);
    default:
        return ParseNumber(v.toString(), out);
    }
}

// Invalid, null, and empty strings count as no value; a string of spaces does not and reaches the
// type conversion.
bool IsEmptyVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

} // namespace

// Empty input always gives null with ok true. Otherwise the value is coerced to the canonical form
// of the type, and ok is set false with a null result when it cannot be: a non-number for a
// numeric field, an out-of-range integer, an unparsable date. Strings take doubles with 15
// significant digits, dates as dd.MM.yyyy and booleans as True or False.
QVariant NormalizeValue(TFieldType type, int size, const QVariant& value, bool* ok)
{
    *ok = true;
    if (IsEmptyVariant(value))
        return QVariant();
    switch (type) {
    case TFieldType::String: {
        QString s;
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            s = QString::number(value.toDouble(), 'g', 15);
            break;
        case QMetaType::QDate:
            s = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case QMetaType::Bool:
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        default:
            s = value.toString();
        }
        // Size counts UTF-16 units; a size of zero or less means no limit. A string that ends up
        // empty is stored as null like any other empty value.
        if (size > 0 && s.size() > size)
            s.truncate(size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::AutoInc: {
        qint64 n;
        if (!ToInteger(value, n)) {
            *ok = false;
            return QVariant();
        }
        // SmallInt allows -32768 to 32767, Integer and AutoInc the 32-bit range, so 40000 fails
        // for a SmallInt field and is accepted for an Integer one.
        qint64 lo = type == TFieldType::SmallInt ? -32768 : std::numeric_limits<qint32>::min();
        qint64 hi = type == TFieldType::SmallInt ? 32767 : std::numeric_limits<qint32>::max();
        if (n < lo || n > hi) {
            *ok = false;
            return QVariant();
        }
        return QVariant(int(n));
    }
    case TFieldType::Boolean: {
        // Only the words true and false, in any case, are read as text; any other string must be a
        // number, nonzero meaning true, so "yes" fails.
        if (value.metaType().id() == QMetaType::QString) {
            QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        qint64 n;
        if (!ToInteger(value, n)) {
            *ok = false;
            return QVariant();
        }
        return QVariant(n != 0);
    }
    case TFieldType::Decimal:
    case TFieldType::Money:
    case TFieldType::Float: {
        double d;
        if (!ToDouble(value, d)) {
            *ok = false;
            return QVariant();
        }
        // For Decimal the size is the number of fraction digits, clamped to 0..15: size 2 turns
        // 1.005 into 1.01 through RoundTo's decimal text. Money goes through TMoney's conversion
        // and back; Float is kept as parsed.
        if (type == TFieldType::Decimal)
            d = RoundTo(d, std::clamp(size, 0, 15));
        else if (type == TFieldType::Money)
            d = TMoney::FromDouble(d).toDouble();
        return QVariant(d);
    }
    case TFieldType::Date: {
        QDate d;
        if (value.metaType().id() == QMetaType::QDate)
            d = value.toDate();
        else if (value.metaType().id() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else
            d = ParseDate(value.toString());
        if (!d.isValid()) {
            *ok = false;
            return QVariant();
        }
        return QVariant(d);
    }
    case TFieldType::DateTime: {
        QDateTime dt;
        if (value.metaType().id() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = ParseDateTime(value.toString());
        if (!dt.isValid()) {
            *ok = false;
            return QVariant();
        }
        return QVariant(dt);
    }
    }
    *ok = false;
    return QVariant();
}

QVariant TSqlDialect::FromStorage(TFieldType type, int size, const QVariant& raw) const
{
    bool ok = true;
    // Reading applies the same coercion as writing, so stored text longer than the field size
    // comes back cut and a Decimal comes back rounded to its places.
    QVariant v = NormalizeValue(type, size, raw, &ok);
    if (ok)
        return v;
    // A value that does not fit its declared type is shown as it is rather than lost.
    return raw.isNull() ? QVariant() : raw;
}

// Answers the statements in the order they must run: CREATE TABLE first, then one CREATE INDEX per
// secondary index. Only fields of kind Data become columns; folded columns follow them, then the
// primary key clause. A secondary index is named table$index; a case-insensitive one gets the
// dialect's collation on its string fields only, and a folded unique index is built by
// FoldedIndexSql instead.
QStringList TSqlDialect::CreateTableSql(const TTableDef& def) const
{
    QStringList result;
    QString table = def.SqlName();
    QStringList columns;
    for (const TFieldDef& f : def.Fields)
        if (f.Kind == TFieldKind::Data)
            columns.append(QuoteIdent(f.Name) + QLatin1Char(' ') + ColumnType(f));
    for (const QString& f : FoldedFields(def))
        columns.append(FoldedColumnSql(f));
    // A primary key without fields adds no PRIMARY KEY clause.
    if (const TIndexDef* pk = def.PrimaryKey(); pk && !pk->Fields.isEmpty()) {
        QStringList keys;
        for (const QString& k : pk->Fields)
            keys.append(QuoteIdent(k));
        columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", "))));
    }
    result.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(table), columns.join(QLatin1String(", "))));
    for (const TIndexDef& index : def.Indexes) {
        // The primary key is already in the table statement, and an index without fields would be
        // invalid SQL.
        if (index.IsPrimary() || index.Fields.isEmpty())
            continue;
        if (IsFoldedUnique(index)) {
            result.append(FoldedIndexSql(def, index));
            continue;
        }
        QStringList cols;
        for (const QString& k : index.Fields) {
            QString c = QuoteIdent(k);
            const TFieldDef* f = def.FindField(k);
            if (index.CaseInsensitive && f && f->Type == TFieldType::String)
                c += CaseInsensitiveCollation();
            cols.append(c);
        }
        result.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(),
                               QuoteIdent(table + QLatin1Char('$') + index.Name), QuoteIdent(table),
                               cols.join(QLatin1String(", "))));
    }
    return result;
}

// The insert, update and delete trigger names of a table; RowLogSql creates them under these names
// and MissingRowLogSql looks for them, so both must use this function.
QStringList RowLogTriggers(const QString& sqlName)
{
    return {sqlName + QStringLiteral("$vx_log_i"), sqlName + QStringLiteral("$vx_log_u"), sqlName + QStringLiteral("$vx_log_d")};
}

namespace {

// Entries kept at least, and how many more before the older ones are pruned.
constexpr int RowLogKept = 4096;
// The log is cut only when it spans 4096 + 1024 = 5120 entries and then back to 4096, so a delete
// runs once per 1024 new entries rather than on every write.
constexpr int RowLogPruneEvery = 1024;

// Every statement uses IF NOT EXISTS, so running them on a database that already has the log or
// triggers changes nothing. The log table statement is added only when withLog is set.
QStringList RowLogSql(const TTableDef& def, bool withLog)
{
    QStringList result;
    if (withLog) {
        result.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY, tbl TEXT NOT NULL, rid INTEGER NOT NULL, moved INTEGER)")
                          .arg(RowLogTable));
    }
    const QString table = QuoteIdent(def.SqlName());
    QString name = RowLogName(def.SqlName());
    // The table name goes into the trigger body as an SQL string literal, so apostrophes are
    // doubled; trigger bodies cannot take bound parameters.
    name = QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    const QStringList triggers = RowLogTriggers(def.SqlName());
    // The two-argument arg fills %1 and %2 and leaves %3, which each trigger then fills with
    // NEW.rowid or OLD.rowid.
    const QString insert = QStringLiteral("INSERT INTO %1 (tbl, rid) VALUES (%2, %3);").arg(RowLogTable, name);
    result.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                      .arg(QuoteIdent(triggers[0]), table, insert.arg(QStringLiteral("NEW.rowid"))));
    // A row given another rowid is logged with both. Every statement on the table compiles its
    // triggers, so each is one short statement.
    result.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 BEGIN "
                                 "INSERT INTO %3 (tbl, rid, moved) VALUES (%4, OLD.rowid, NULLIF(NEW.rowid, OLD.rowid)); END")
                      .arg(QuoteIdent(triggers[1]), table, RowLogTable, name));
    result.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                      .arg(QuoteIdent(triggers[2]), table, insert.arg(QStringLiteral("OLD.rowid"))));
    return result;
}

} // namespace

// Collects the character and its upper, lower, title and folded forms without repeats, the
// original first: 'a' gives "aA", and a character with no case gives itself alone. Characters
// folding to k, s, å or ω also get the separate sign that folds to the same letter.
QString CaseForms(QChar c)
{
    QString forms;
    auto add = [&forms](QChar f) {
        if (!forms.contains(f))
            forms.append(f);
    };
    add(c);
    add(c.toUpper());
    add(c.toLower());
    add(c.toTitleCase());
    add(c.toCaseFolded());
    // Signs that fold to letters of their own.
    const char16_t folded = c.toCaseFolded().unicode();
    if (folded == u'k')
        add(QChar(0x212A));
    else if (folded == u's')
        add(QChar(0x017F));
    else if (folded == u'\u00e5')
        add(QChar(0x212B));
    else if (folded == u'\u03c9')
        add(QChar(0x2126));
    return forms;
}

QString TSqlDialect::FoldedColumnSql(const QString& field) const
{
    return QuoteIdent(FoldedColumn(field)) + QLatin1Char(' ') + ColumnType(TFieldDef::A(FoldedColumn(field), 0));
}

// Builds a unique index over the folded columns of the index's fields; each name is taken as the
// field definition spells it, or as the index spells it when the table has no such field.
QString TSqlDialect::FoldedIndexSql(const TTableDef& def, const TIndexDef& index) const
{
    QStringList cols;
    for (const QString& k : index.Fields) {
        const TFieldDef* f = def.FindField(k);
        cols.append(QuoteIdent(FoldedColumn(f ? f->Name : k)));
    }
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
        .arg(QuoteIdent(def.SqlName() + QLatin1Char('$') + index.Name), QuoteIdent(def.SqlName()), cols.join(QLatin1String(", ")));
}

// ---------------------------------------------------------------------------------------------

namespace {

// One SQLite file per alias, named the alias plus ".sqlite" in the database directory.
class TSqliteDialect final : public TSqlDialect {
public:
    QString DatabaseFile(const QString& directory, const QString& alias) const override
    {
        return QDir(directory).filePath(alias + QLatin1String(".sqlite"));
    }

    // The directory must exist, since SQLite would otherwise fail or create the file elsewhere.
    // Busy connections wait up to 5000 ms for a lock. On failure the connection name is removed
    // before throwing, so the same name can be used again.
    QSqlDatabase Connect(const QString& connectionName, const QString& directory,
                         const QString& alias) const override
    {
        if (directory.isEmpty() || !QFileInfo(directory).isDir())
            throw EValtrixError(QStringLiteral("Каталог базы данных [%1] не найден!").arg(directory));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(DatabaseFile(directory, alias));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            // A double-quoted name that is no column reads as a text in SQLite's default: a column
            // another program dropped would read as its own name in every row.
            const QVariant handle = db.driver()->handle();
            // The handle is used only when the driver reports it as a sqlite3 pointer.
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                sqlite3_db_config(*static_cast<sqlite3* const*>(handle.constData()), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        } else {
            QString text = SqlErrorText(db.lastError());
            // The local handle is released before removeDatabase, which Qt expects to be called
            // with no live copy of the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw EValtrixError(QStringLiteral("Ошибка открытия базы данных [%1]!\r\n(%2)")
                                    .arg(DatabaseFile(directory, alias), text));
        }
        return db;
    }

    QString RowId() const override { return QStringLiteral("rowid"); }

    // SQLite changes this value when another connection commits, so callers can compare it to tell
    // whether data changed elsewhere.
    QString DataVersionSql() const override { return QStringLiteral("PRAGMA data_version"); }

    // Every table the program creates gets the row-log table and its three triggers along with it.
    QStringList CreateTableSql(const TTableDef& def) const override
    {
        return TSqlDialect::CreateTableSql(def) + RowLogSql(def, true);
    }

    // The program prunes the log, not a trigger: every statement on a table compiles the
    // triggers it may fire, and a bulk write of single statements would pay for it each time.
    void PruneRowLog(QSqlDatabase& db) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A read first, so that a transaction that wrote nothing takes no write lock.
        if (!q.exec(QStringLiteral("SELECT max(seq) - min(seq), max(seq) FROM main.%1").arg(RowLogTable)) || !q.next())
            return;
        // For a log holding seq 1 to 5200 the span is 5199, which reaches 5120, so entries up to
        // 5200 - 4096 = 1104 are deleted and 4096 remain. An empty log gives nulls, read as 0, and
        // nothing is deleted.
        const qint64 span = q.value(0).toLongLong(), last = q.value(1).toLongLong();
        // The read statement is finished before the delete so it holds no open cursor on the log.
        q.finish();
        if (span >= RowLogKept + RowLogPruneEvery)
            q.exec(QStringLiteral("DELETE FROM main.%1 WHERE seq <= %2").arg(RowLogTable).arg(last - RowLogKept));
    }

    // Answers the statements that add the log to tables already in the file that lack any of their
    // three triggers; names are compared in lower case. The log table statement is asked for only
    // with the first such table, so it appears once. A failed catalog query yields no statements.
    QStringList MissingRowLogSql(QSqlDatabase& db, const QList<TTableDef>& defs) const override
    {
        QSet<QString> tables, triggers;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT type, lower(name) FROM main.sqlite_master WHERE type IN ('table', 'trigger')")))
            return {};
        while (q.next())
            (q.value(0).toString() == QLatin1String("table") ? tables : triggers).insert(q.value(1).toString());
        q.finish();
        QStringList result;
        for (const TTableDef& def : defs) {
            if (!tables.contains(def.SqlName().toLower()))
                continue;
            bool present = true;
            for (const QString& t : RowLogTriggers(def.SqlName()))
                present = present && triggers.contains(t.toLower());
            if (!present)
                result += RowLogSql(def, result.isEmpty());
        }
        return result;
    }

    QString ColumnType(const TFieldDef& f) const override
    {
        // The declared types keep the field kinds, so that a table can be described from the
        // file alone; SQLite derives the storage class from them.
        switch (f.Type) {
        case TFieldType::String:
            return f.Size > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.Size) : QStringLiteral("TEXT");
        case TFieldType::SmallInt: return QStringLiteral("SMALLINT");
        case TFieldType::Integer: return QStringLiteral("INTEGER");
        // The scale carries the field size, which TypeFromDeclaration reads back as the Decimal
        // places.
        case TFieldType::Decimal: return QStringLiteral("DECIMAL(20,%1)").arg(f.Size);
        case TFieldType::Money: return QStringLiteral("MONEY");
        case TFieldType::AutoInc: return QStringLiteral("AUTOINC");
        case TFieldType::Date: return QStringLiteral("DATE");
        case TFieldType::Boolean: return QStringLiteral("BOOLEAN");
        case TFieldType::Float: return QStringLiteral("DOUBLE");
        case TFieldType::DateTime: return QStringLiteral("TIMESTAMP");
        }
        return QStringLiteral("TEXT");
    }

    QString CaseInsensitiveCollation() const override { return QStringLiteral(" COLLATE NOCASE"); }

    // GLOB compares exactly, so each character becomes the class of its case forms: the
    // database then passes only values that a case-insensitive comparison may accept.
    QString CaseInsensitiveCandidates(const QString& column, const QString& text, QVariantList& params) const override
    {
        if (text.isEmpty())
            return QString();
        QString pattern;
        for (QChar c : text) {
            if (c.isSurrogate())
                return QString();
            QString forms = CaseForms(c);
            if (forms.size() == 1 && c != u'*' && c != u'?' && c != u'[') {
                pattern.append(c);
                continue;
            }
            // "]" stands first in a class, "^" never does.
            if (forms.contains(u']'))
                forms = QStringLiteral("]") + QString(forms).remove(u']');
            if (forms.startsWith(u'^'))
                forms = forms.mid(1) + QStringLiteral("^");
            pattern += QStringLiteral("[") + forms + QStringLiteral("]");
        }
        pattern.append(u'*');
        params.append(pattern);
        return column + QStringLiteral(" GLOB ?");
    }

    // Dates become yyyy-MM-dd text and timestamps ISO text with milliseconds, both of which sort
    // in time order and are the first forms ParseDate and ParseDateTime try; booleans become 1 or
    // 0.
    QVariant ToStorage(TFieldType type, const QVariant& v) const override
    {
        if (v.isNull())
            return QVariant();
        switch (type) {
        case TFieldType::Date:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case TFieldType::DateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        case TFieldType::Boolean:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }

    // Takes the write lock at the start, so a conflicting writer is met at BEGIN, within the busy
    // timeout, rather than partway through the transaction.
    QString BeginWriteSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    bool IsKeyViolation(const QSqlError& error) const override
    {
        // SQLITE_CONSTRAINT_PRIMARYKEY (1555) and SQLITE_CONSTRAINT_UNIQUE (2067), or the text.
        QString code = error.nativeErrorCode();
        if (code == QLatin1String("1555") || code == QLatin1String("2067") || code == QLatin1String("19"))
            return true;
        QString text = error.databaseText();
        return text.contains(QLatin1String("UNIQUE constraint failed"))
            || text.contains(QLatin1String("PRIMARY KEY"));
    }

    bool HasColumn(QSqlDatabase& db, const QString& sqlName, const QString& column) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdent(sqlName))))
            return false;
        while (q.next())
            if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    QStringList TableNames(QSqlDatabase& db) const override
    {
        QStringList names;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The escape makes the underscore literal, so only names starting with "sqlite_" are left
        // out, together with the row-log table.
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name <> 'vx_rowlog' ORDER BY name")))
            while (q.next())
                names.append(q.value(0).toString());
        return names;
    }

    // Rebuilds a definition from the file alone: columns from table_info (name in 1, declared type
    // in 2, key position in 5), skipping folded columns, then indexes from index_list and
    // index_xinfo. Answers false when the table has no columns, as for a table that does not
    // exist. The primary key index, unnamed, is put first.
    bool ReadTableDef(QSqlDatabase& db, const QString& sqlName, TTableDef& def) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdent(sqlName))))
            return false;
        QList<QPair<int, QString>> pk;
        def.Fields.clear();
        def.Indexes.clear();
        def.Lookups.clear();
        while (q.next()) {
            TFieldDef f;
            f.Name = q.value(1).toString();
            if (IsFoldedColumn(f.Name))
                continue;
            TypeFromDeclaration(q.value(2).toString(), f);
            def.Fields.append(f);
            // Key positions start at 1 in key order, so a key on (A, B) gives A 1 and B 2; they
            // are sorted below when no pk index exists.
            if (int k = q.value(5).toInt(); k > 0)
                pk.append({k, f.Name});
        }
        if (def.Fields.isEmpty())
            return false;
        if (def.FileName.isEmpty())
            def.FileName = sqlName;
        // The stored spelling of the name is needed to strip the table$ prefix from index names
        // when the caller's spelling differs in case.
        QString realName = sqlName;
        {
            QSqlQuery n(db);
            n.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
            n.addBindValue(sqlName);
            if (n.exec() && n.next())
                realName = n.value(0).toString();
        }
        QList<QPair<QString, QString>> indexes;   // name, origin
        QList<bool> uniques;
        if (q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdent(sqlName))))
            while (q.next()) {
                indexes.append({q.value(1).toString(), q.value(3).toString()});
                uniques.append(q.value(2).toInt() != 0);
            }
        bool havePk = false;
        for (int i = 0; i < indexes.size(); ++i) {
            TIndexDef index;
            index.Unique = uniques[i];
            const QString& origin = indexes[i].second;
            if (origin == QLatin1String("pk")) {
                havePk = true;
            } else {
                QString name = indexes[i].first;
                QString prefix = realName + QLatin1Char('$');
                index.Name = name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
                // An index named exactly table$ would get the empty name that marks the primary
                // key, so it is left out.
                if (index.Name.isEmpty())
                    continue;
            }
            QSqlQuery x(db);
            x.setForwardOnly(true);
            if (!x.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(QuoteIdent(indexes[i].first))))
                continue;
            while (x.next()) {
                // Column 5 of index_xinfo is zero for the rowid SQLite appends to an index; only
                // key columns belong to the definition.
                if (x.value(5).toInt() == 0)
                    continue;
                QString column = x.value(2).toString();
                // A folded column stands for its field, so the prefix FoldedColumn adds is
                // stripped and the index is marked case-insensitive.
                if (IsFoldedColumn(column)) {
                    column = column.mid(FoldedColumn(QString()).size());
                    index.CaseInsensitive = true;
                }
                index.Fields.append(column);
                if (x.value(4).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                    index.CaseInsensitive = true;
            }
            if (origin == QLatin1String("pk"))
                def.Indexes.prepend(index);
            else
                def.Indexes.append(index);
        }
        // A rowid table keyed by a single INTEGER PRIMARY KEY column has no pk index in
        // index_list, so the key is rebuilt from the table_info positions.
        if (!havePk && !pk.isEmpty()) {
            std::sort(pk.begin(), pk.end());
            TIndexDef index;
            index.Unique = true;
            for (const auto& p : pk)
                index.Fields.append(p.second);
            def.Indexes.prepend(index);
        }
        return true;
    }

    // The file is bound as a parameter; the schema name cannot be and is quoted as an identifier
    // instead.
    void Attach(QSqlDatabase& db, const QString& file, const QString& schema) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QuoteIdent(schema)));
        q.addBindValue(file);
        if (!q.exec())
            throw EValtrixError(QStringLiteral("Ошибка подключения базы данных [%1]!\r\n(%2)")
                                    .arg(file, SqlErrorText(q.lastError())));
    }

private:
    // The inverse of ColumnType: "VARCHAR(40)" gives String of size 40, "DECIMAL(20,2)" Decimal of
    // size 2, "BIGINT" Integer through the INT test. The exact names are checked before the
    // substring tests so SMALLINT and AUTOINC keep their types; any unknown declaration, TEXT
    // included, becomes String of size 0.
    static void TypeFromDeclaration(const QString& declared, TFieldDef& f)
    {
        static const QRegularExpression sized(QStringLiteral("^\\s*(\\w+)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
        QString t = declared.trimmed().toUpper();
        QString base = t;
        int a = 0, b = 0;
        if (auto m = sized.match(t); m.hasMatch()) {
            base = m.captured(1);
            a = m.captured(2).toInt();
            b = m.captured(3).toInt();
        }
        f.Size = 0;
        if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER")) {
            f.Type = TFieldType::String;
            f.Size = a;
        } else if (base == QLatin1String("SMALLINT")) {
            f.Type = TFieldType::SmallInt;
        } else if (base == QLatin1String("AUTOINC")) {
            f.Type = TFieldType::AutoInc;
        } else if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC")) {
            f.Type = TFieldType::Decimal;
            f.Size = b;
        } else if (base == QLatin1String("MONEY")) {
            f.Type = TFieldType::Money;
        } else if (base == QLatin1String("DATE")) {
            f.Type = TFieldType::Date;
        } else if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL")) {
            f.Type = TFieldType::Boolean;
        } else if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME")) {
            f.Type = TFieldType::DateTime;
        } else if (t.contains(QLatin1String("INT"))) {
            f.Type = TFieldType::Integer;
        } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))) {
            f.Type = TFieldType::Float;
        } else {
            f.Type = TFieldType::String;
        }
    }
};

} // namespace

// One instance, built on first call under C++'s guarded static initialization and shared by every
// caller.
const TSqlDialect& SqliteDialect()
{
    static const TSqliteDialect dialect;
    return dialect;
}

} // namespace vx
