/*
 * Carries out the two "db" actions, picked by the first positional word: "init" builds the schema
 * on a server database and "copy" moves one database's tables between two places. Both actions
 * first accept only their own options and one of the three known aliases. "init" checks every
 * schema table before creating any of them, then creates them all in one transaction. "copy"
 * decides separately for each end whether it is a directory or a connection, opens both ends,
 * hands them to CopyDatabase and prints the lines it returns.
 */
#include "cli/CliCommon.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/db/SqlDialect.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include <QDir>

using namespace vx;
using namespace vx::cli;

// Moving an installation's databases: the schema on an empty server database, and every table
// of one database copied between back ends (a directory or a server) in one transaction.

namespace {

// Returns the canonical spelling of the alias, so "catalog" in any case maps to Alias::Catalog. A
// value that matches none of the three, including an empty one, raises a usage error that lists
// them.
QString KnownAlias(const TArgs& a)
{
    const QString alias = a.Value(QStringLiteral("alias")).trimmed();
    for (const QString& known : {Alias::Catalog, Alias::Registry, Alias::Report})
        if (alias.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    throw EUsage(QStringLiteral("--alias: ожидается %1, %2 или %3").arg(Alias::Catalog, Alias::Registry, Alias::Report));
}

// The test looks only at the text: a postgres URI prefix, or any '=' as in key=value form, counts
// as a connection; anything else is a directory.
bool IsConnectionString(const QString& place)
{
    return place.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || place.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) || place.contains(QLatin1Char('='));
}

// A database of the alias in a directory or on a server.
void Place(TDatabase& db, const QString& place)
{
    // A connection goes in as the second parameter with an empty directory; a directory is
    // normalised with cleanPath first.
    if (IsConnectionString(place))
        db.SetParams(TDM::ConnectionParams(QString(), place));
    else
        db.SetParams(TDM::ConnectionParams(QDir::cleanPath(place)));
}

QString Shown(const QString& place)
{
    // Connection strings pass through RedactConnection before they are printed; directories are
    // shown with native separators.
    return IsConnectionString(place) ? RedactConnection(place) : QDir::toNativeSeparators(place);
}

int InitCommand(const TArgs& a)
{
    a.AllowOnly({QStringLiteral("alias"), QStringLiteral("server")});
    // Exactly one positional is allowed, and it is the action word itself.
    a.ExpectPositional(1, 1);
    const QString alias = KnownAlias(a);
    const QString server = a.Value(QStringLiteral("server")).trimmed();
    if (server.isEmpty())
        throw EUsage(QStringLiteral("Не задан сервер базы данных (--server)"));
    TDatabase db(alias);
    db.SetParams(TDM::ConnectionParams(QString(), server));
    // Every table is checked before any is created, so a database that holds even one schema table
    // is left untouched.
    db.Open();
    const QList<TTableDef> defs = SchemaTableDefs(alias);
    for (const TTableDef& def : defs)
        if (db.TableExists(def.FileName))
            throw EValtrixError(QStringLiteral("База данных [%1] уже содержит таблицу [%2]!").arg(db.FileName(), def.FileName));
    // All tables are created inside one transaction, so a failure part way leaves no partial
    // schema.
    db.RunInTransaction([&] {
        for (const TTableDef& def : defs)
            db.CreateTable(def);
    });
    Out(QStringLiteral("База данных %1 создана: %2, таблиц: %3").arg(alias, db.FileName()).arg(defs.size()));
    return 0;
}

int CopyCommand(const TArgs& a)
{
    a.AllowOnly({QStringLiteral("alias"), QStringLiteral("from"), QStringLiteral("to")});
    a.ExpectPositional(1, 1);
    const QString alias = KnownAlias(a);
    const QString from = a.Value(QStringLiteral("from")).trimmed();
    const QString to = a.Value(QStringLiteral("to")).trimmed();
    if (from.isEmpty() || to.isEmpty())
        throw EUsage(QStringLiteral("Не заданы --from и --to"));
    // Only a directory target is created; mkpath also succeeds when the directory already exists.
    if (!IsConnectionString(to) && !QDir().mkpath(to))
        throw EValtrixError(QStringLiteral("Невозможно создать каталог [%1]!").arg(to));

    TDatabase source(alias);
    TDatabase target(alias);
    Place(source, from);
    Place(target, to);
    // This check uses the file name that Place derived, and it runs only for a directory source; a
    // server source is checked only when Open connects.
    if (!IsConnectionString(from) && !QFileInfo::exists(source.FileName()))
        throw EValtrixError(QStringLiteral("Файл базы данных [%1] не найден!").arg(source.FileName()));
    source.Open();
    // Both ends are open before CopyDatabase runs, so a bad target fails before any rows are read.
    target.Open();
    const QStringList report = CopyDatabase(source, target, alias);
    Out(QStringLiteral("База данных %1 скопирована: %2 -> %3").arg(alias, Shown(from), Shown(to)));
    for (const QString& line : report)
        Out(QStringLiteral("  ") + line);
    return 0;
}

int DbCommand(const QStringList& args)
{
    TArgs a(args);
    // No action word at all is a usage error, and so is any word other than "init" or "copy".
    if (a.Positional.isEmpty())
        throw EUsage(QStringLiteral("Не задано действие: init или copy"));
    if (a.Positional[0] == QLatin1String("init"))
        return InitCommand(a);
    if (a.Positional[0] == QLatin1String("copy"))
        return CopyCommand(a);
    throw EUsage(QStringLiteral("Неизвестное действие: %1").arg(a.Positional[0]));
}

const TCommandRegistration Registration(
    "db",
    "db init --alias ALIAS --server CONNECTION\n"
    "      создает таблицы базы данных ALIAS (ZNDB_Catalog, ZNDB_Registry, ZNDB_Report)\n"
    "      в пустой базе данных сервера PostgreSQL\n"
    "db copy --alias ALIAS --from DIR|CONNECTION --to DIR|CONNECTION\n"
    "      копирует все таблицы базы данных ALIAS между каталогом и сервером в одной транзакции",
    DbCommand);

} // namespace
