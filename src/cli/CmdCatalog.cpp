/*
 * Runs the catalog command, which routes on its first word: import-prices plans supplier prices
 * from a sheet and applies them, undo-prices reverts the last price import, and anything else must
 * be import-paradox, which copies Paradox tables into the database of an alias. The price
 * subcommands open the catalog through a TCliSession, while the Paradox import only resolves
 * directories. The static registration at the end enters the command into the list that
 * RunCommandLine dispatches from.
 */
#include "cli/CliCommon.h"
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/db/ParadoxImport.h"
#include "core/db/Schema.h"
#include "core/engine/PriceImport.h"
#include "core/foundation/UserInteraction.h"

using namespace vx;
using namespace vx::cli;

namespace {

// catalog import-prices FILE [--dry-run]: the preview, then (unless a dry run) the changes.
// Exit 0 when something was applied or, on a dry run, when something would be.
int ImportPrices(const QStringList& args)
{
    // "dry-run" is added both as a flag and as an allowed option, so it takes no value and is not
    // refused.
    QSet<QString> flags = EnvironmentFlags();
    flags << QStringLiteral("dry-run");
    TArgs a(args, flags);
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("dry-run");
    a.AllowOnly(allowed);
    a.ExpectPositional(2, 2);
    // The sheet is read before the session is opened, so an unreadable file raises without
    // connecting to the catalog; the session opens the catalog but no registry.
    const QList<TSheetRow> rows = ReadSheetFile(a.Positional[1]);
    TCliSession session(a, TCliSession::TOptions{true, false});
    TDatabase& db = DM().DB_Catalog;
    const TPriceImportPlan plan = PlanPriceImport(db, rows);
    for (const QString& line : plan.ReportLines())
        Out(line);
    if (a.Has(QStringLiteral("dry-run"))) {
        Out(QStringLiteral("Пробный запуск: справочник не изменен."));
        // A dry run that would change nothing ends with exit code 1.
        return plan.Changes.isEmpty() ? 1 : 0;
    }
    const int changed = ApplyPriceImport(db, plan);
    Out(QStringLiteral("Изменено записей справочника: %1").arg(changed));
    // Exit code 1 also when applying changed no record.
    return changed > 0 ? 0 : 1;
}

int UndoPrices(const QStringList& args)
{
    TArgs a(args, EnvironmentFlags());
    a.AllowOnly(EnvironmentOptions());
    // The single positional word is "undo-prices" itself.
    a.ExpectPositional(1, 1);
    TCliSession session(a, TCliSession::TOptions{true, false});
    const TPriceUndoResult result = UndoPriceImport(DM().DB_Catalog);
    if (!result.HadImport) {
        Out(QStringLiteral("Нет импорта цен для отмены."));
        return 1;
    }
    // Records changed after the import are listed and left alone; only the rest count as restored.
    for (const QString& id : result.Skipped)
        Out(QStringLiteral("Запись %1 изменена после импорта и оставлена как есть").arg(id));
    Out(QStringLiteral("Восстановлено цен: %1").arg(result.Restored));
    return 0;
}

int CatalogCommand(const QStringList& args)
{
    // Each price subcommand builds its own TArgs with its own allowed options, so the routing
    // looks only at the first word.
    if (!args.isEmpty() && args.first() == QLatin1String("import-prices"))
        return ImportPrices(args);
    if (!args.isEmpty() && args.first() == QLatin1String("undo-prices"))
        return UndoPrices(args);
    TArgs a(args, EnvironmentFlags());
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("alias");
    a.AllowOnly(allowed);
    // The texts name the missing word: the subcommand when there is none, the Paradox directory
    // when only the subcommand is given.
    a.ExpectPositional(2, 2, {QStringLiteral("Не указана команда catalog (import-paradox)"),
                              QStringLiteral("Не указан каталог с таблицами Paradox")});
    if (a.Positional[0] != QLatin1String("import-paradox"))
        throw EUsage(QStringLiteral("Неизвестная команда catalog %1").arg(a.Positional[0]));
    const QString source = a.Positional[1];
    const QString alias = a.Value(QStringLiteral("alias"), Alias::Catalog);
    if (!IsKnownAlias(alias))
        throw EUsage(QStringLiteral("Неизвестный псевдоним базы данных %1").arg(alias));

    // No TCliSession here: the console is installed by hand and only the directories are resolved,
    // so no data module is opened before the import.
    TConsoleInteraction console;
    console.AnswerYes = a.Has(QStringLiteral("yes"));
    TScopedUI scoped(&console);
    if (!ResolveDirectories(a))
        return 1;
    const TRunPaths& paths = RunPaths();
    // Registry and report aliases pick their directories case-insensitively; every other known
    // alias goes to the catalog directory.
    const QString target = alias.compare(Alias::Registry, Qt::CaseInsensitive) == 0 ? paths.RegistryDir
                         : alias.compare(Alias::Report, Qt::CaseInsensitive) == 0   ? paths.ReportDir
                                                                                     : paths.CatalogDir;
    if (target.isEmpty()) {
        ShowError(QStringLiteral("Не указан каталог базы данных %1!").arg(alias));
        return 1;
    }
    TParadoxImportResult result = ImportParadox(source, alias, target);
    Out(result.Summary());
    // The summary is printed and the exit code is 0 whatever it reports.
    return 0;
}

// Constructed during static initialisation, which enters "catalog" into the sorted command list
// before main runs.
const TCommandRegistration Registration(
    "catalog",
    "catalog import-paradox SOURCE_DIR [--alias ZNDB_Catalog|ZNDB_Registry|ZNDB_Report]\n"
    "      перенос таблиц Paradox в базу данных\n"
    "catalog import-prices FILE.csv|FILE.xlsx [--dry-run]\n"
    "      цены поставщика в справочник комплектующих (столбцы Артикул, Цена, Валюта, Ценовая группа)\n"
    "catalog undo-prices\n"
    "      отмена последнего импорта цен",
    CatalogCommand,
    "--config Демо catalog import-prices price-2027.xlsx --dry-run");

} // namespace
