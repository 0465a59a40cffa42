/*
 * Parses each command's words into options and positional words, sets up the environment a command
 * runs in, and dispatches the whole command line to the commands registered in a list. Each static
 * TCommandRegistration inserts its command into a list kept sorted by name. RunCommandLine takes
 * the common options off the front, answers help and version itself, then calls the command with
 * those options followed by its own words, so one TArgs sees both. TCliSession installs the
 * console, settings and data module as current, and its destructor clears them only while they are
 * still its own. EUsage ends with exit code 2 and a usage text; any other std::exception ends with
 * 1.
 */
#include "cli/CliCommon.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "Version.h"
#include <QDir>
#include <algorithm>
#include <cstdio>

namespace vx::cli {

// Example with flags {yes}: "f.txt --out=a --yes -o b" gives Positional {f.txt}, Value("out") "b"
// and Values("out") {a, b}; "--yes" is stored with an empty value.
TArgs::TArgs(const QStringList& args, const QSet<QString>& flags)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString name;
        // A word is an option only as "-o" or as "--" followed by something; a lone "--" or a word
        // like "-x" stays positional.
        if (a == QLatin1String("-o"))
            name = QStringLiteral("out");
        else if (a.startsWith(QLatin1String("--")) && a.size() > 2)
            name = a.mid(2);
        if (name.isEmpty()) {
            Positional.append(a);
            continue;
        }
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // Only an '=' after the first character splits; "--=x" keeps "=x" as the name and takes
        // the next word as its value.
        if (equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            // A flag written with a value, such as "--yes=1", is refused at once, not deferred
            // like a missing value.
            if (flags.contains(name))
                throw EUsage(QStringLiteral("Параметр --%1 не принимает значения").arg(name));
        } else if (!flags.contains(name)) {
            // Reported by AllowOnly, after an unknown option (the likelier mistake).
            if (i + 1 >= args.size())
                FMissingValue = name;
            else
                value = args[++i];
        }
        // A repeated option keeps its last value in FOptions, while FAll keeps every value in the
        // order given.
        FOptions.insert(name, value);
        FAll[name].append(value);
    }
}

QString TArgs::Value(const QString& name, const QString& fallback) const
{
    // The fallback is used only for an absent option; a flag that is present answers an empty
    // text.
    auto it = FOptions.constFind(name);
    return it == FOptions.constEnd() ? fallback : it.value();
}

void TArgs::AllowOnly(const QStringList& allowed) const
{
    QStringList names = FOptions.keys();
    // Sorting makes the reported name independent of hash order: with unknown "--zz" and "--aa"
    // the error always names "--aa".
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        if (!allowed.contains(name))
            throw EUsage(QStringLiteral("Неизвестный параметр --%1").arg(name));
    if (!FMissingValue.isEmpty())
        throw EUsage(QStringLiteral("Не задано значение параметра --%1").arg(FMissingValue));
}

void TArgs::ExpectPositional(int min, int max, const QStringList& missing) const
{
    // missing is indexed by how many words there are, so it names the first word that is absent:
    // one word against min 2 shows missing[1], or the general text when missing is shorter.
    if (Positional.size() < min)
        throw EUsage(missing.value(Positional.size(), QStringLiteral("Не хватает параметров")));
    // The message names the first surplus word, Positional[max].
    if (max >= 0 && Positional.size() > max)
        throw EUsage(QStringLiteral("Лишний параметр: %1").arg(Positional[max]));
}

int TArgs::IntValue(const QString& name, int fallback) const
{
    if (!Has(name))
        return fallback;
    bool ok = false;
    // A present option with an empty value (a flag or a missing value) fails toInt just like "12x"
    // and raises EUsage.
    const int v = Value(name).toInt(&ok);
    if (!ok)
        throw EUsage(QStringLiteral("Параметр --%1 должен быть целым числом").arg(name));
    return v;
}

const QStringList& EnvironmentOptions()
{
    // A function-local static, built on first use and shared by every command.
    static const QStringList names{QStringLiteral("config"), QStringLiteral("catalog"), QStringLiteral("server"),
                                   QStringLiteral("reports"), QStringLiteral("yes"), QStringLiteral("debug"),
                                   QStringLiteral("database")};
    return names;
}

const QSet<QString>& EnvironmentFlags()
{
    static const QSet<QString> names{QStringLiteral("yes"), QStringLiteral("debug")};
    return names;
}

static bool ResolveConfiguredDirectories(const TArgs& args);

// "--database ALIAS=CONNECTION", repeatable: that database on a server for this run, over what
// the configuration says.
static void ApplyDatabaseOptions(const TArgs& args)
{
    // Without '=', eq is -1: left(-1) gives the whole text as the alias and the connection is
    // empty, so "--database NAME" clears that alias's server for this run.
    for (const QString& value : args.Values(QStringLiteral("database"))) {
        const int eq = int(value.indexOf(QLatin1Char('=')));
        const QString alias = value.left(eq).trimmed();
        const QString connection = eq < 0 ? QString() : value.mid(eq + 1).trimmed();
        TRunPaths& paths = RunPaths();
        // Aliases are matched without regard to letter case; any other alias is a usage error.
        if (alias.compare(Alias::Catalog, Qt::CaseInsensitive) == 0)
            paths.CatalogServer = connection;
        else if (alias.compare(Alias::Registry, Qt::CaseInsensitive) == 0)
            paths.RegistryServer = connection;
        else if (alias.compare(Alias::Report, Qt::CaseInsensitive) == 0)
            paths.ReportServer = connection;
        else
            throw EUsage(QStringLiteral("--database: ожидается ПСЕВДОНИМ=СТРОКА_ПОДКЛЮЧЕНИЯ, псевдоним %1, %2 или %3")
                             .arg(Alias::Catalog, Alias::Registry, Alias::Report));
    }
}

bool ResolveDirectories(const TArgs& args)
{
    // DeriveRunPaths in ResolveConfiguredDirectories replaces RunPaths as a whole, so the server
    // overrides are applied afterwards to survive.
    if (!ResolveConfiguredDirectories(args))
        return false;
    ApplyDatabaseOptions(args);
    return true;
}

static bool ResolveConfiguredDirectories(const TArgs& args)
{
    // Any one of --catalog, --server or --reports bypasses the configuration; those not given are
    // passed as empty texts.
    if (args.Has(QStringLiteral("catalog")) || args.Has(QStringLiteral("server")) || args.Has(QStringLiteral("reports"))) {
        RunPaths() = DeriveRunPaths(args.Value(QStringLiteral("catalog")), args.Value(QStringLiteral("server")),
                                    args.Value(QStringLiteral("reports")));
        return true;
    }
    QString name = args.Value(QStringLiteral("config"));
    if (name.isEmpty()) {
        TConfigList list = ListConfigurations();
        // With no --config, the list's preselected configuration is used if it has one; otherwise
        // the empty name goes to OpenConfiguration.
        if (list.Preselected >= 0)
            name = list.Names[list.Preselected];
    }
    // The command-line tool needs no temporary directory of its own.
    return OpenConfiguration(name, QString(), false);
}

TCliSession::TCliSession(const TArgs& args) : TCliSession(args, TOptions{}) {}

TCliSession::TCliSession(const TArgs& args, TOptions options)
{
    // The console answers and its scope are installed before the directories are resolved, so
    // every question or error shown while opening the configuration reaches the console.
    Console.AnswerYes = args.Has(QStringLiteral("yes"));
    // Console is declared before FScopedUI, so the scope is destroyed first and never outlives the
    // interaction it points to.
    FScopedUI = std::make_unique<TScopedUI>(&Console);
    if (!ResolveDirectories(args))
        throw EValtrixError(QStringLiteral("Не удалось открыть конфигурацию!"));
    const TRunPaths& paths = RunPaths();
    // Without a settings file everything stays at its default.
    FSetup = std::make_unique<TvxfSetup>();
    FSetup->DebugMode = args.Has(QStringLiteral("debug"));
    SetSetup(FSetup.get());

    FDM = std::make_unique<TDM>();
    SetDM(FDM.get());
    if (options.OpenCatalog) {
        // The catalog needs a directory even when a catalog server is set; ResolvePath is applied
        // to it only after this check.
        if (paths.CatalogDir.isEmpty())
            throw EValtrixError(QStringLiteral("Не указан каталог базы данных %1!").arg(QStringLiteral("ZNDB_Catalog")));
        FDM->ConnectCatalog(ResolvePath(paths.CatalogDir), paths.CatalogServer);
        // Both calls must succeed; the message lists the tables that FailedTables reports.
        if (!FDM->OpenCatalog() || !FDM->CatalogOpen())
            throw EValtrixError(QStringLiteral("Не удалось открыть таблицы каталога: %1")
                                    .arg(FDM->FailedTables().join(QStringLiteral(", "))));
    }
    if (options.OpenRegistry) {
        // A registry directory is created before connecting; with only a server the directory is
        // passed empty, and with neither the registry stays unconnected.
        if (!paths.RegistryDir.isEmpty()) {
            ForceDirectories(paths.RegistryDir);
            FDM->ConnectRegistry(ResolvePath(paths.RegistryDir), paths.RegistryServer);
        } else if (!paths.RegistryServer.isEmpty()) {
            FDM->ConnectRegistry(QString(), paths.RegistryServer);
        }
        // The report database is connected when its directory already exists or a server is given;
        // it is never created here.
        if ((!paths.ReportDir.isEmpty() && PathExists(paths.ReportDir)) || !paths.ReportServer.isEmpty())
            FDM->ConnectReport(ResolvePath(paths.ReportDir), paths.ReportServer);
    }
}

// Members go in reverse order of construction, data module before settings; a global pointer is
// reset only if it still points to this session's object, so one installed by other code since is
// left in place.
TCliSession::~TCliSession()
{
    if (HasDM() && &DM() == FDM.get())
        SetDM(nullptr);
    FDM.reset();
    if (HasSetup() && &Setup() == FSetup.get())
        SetSetup(nullptr);
    FSetup.reset();
}

void Out(const QString& text)
{
    // Unlike Write, Out always ends the text with a newline.
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void Write(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

namespace {
QList<TCommand>& Registry()
{
    // A function-local static exists before first use, so registrations from static objects in any
    // translation unit find it regardless of initialisation order.
    static QList<TCommand> commands;
    return commands;
}

const char* const ProgramName = "valtrix-cli";

// Each message of the tool on standard error, prefixed by the program's name as usual; the
// texts are sentences, so their first letter is lowered after the prefix (not an acronym's).
void Complain(const QString& text)
{
    QString t = text;
    // Only a capital followed by a small letter is lowered: "Не задано" becomes "не задано", while
    // "ZNDB" and a one-character text stay as they are.
    if (t.size() > 1 && t[0].isUpper() && t[1].isLower())
        t[0] = t[0].toLower();
    std::fprintf(stderr, "%s: %s\n", ProgramName, t.toUtf8().constData());
}

void Print(std::FILE* to, const QString& text)
{
    QString t = text;
    // Texts already ending in a newline, like UsageText, get no blank line after them.
    if (!t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    std::fputs(t.toUtf8().constData(), to);
}

const QString CommonOptions = QStringLiteral(
    "Общие параметры, до или после команды: --config NAME | --catalog DIR --server DIR [--reports DIR];\n"
    "  --yes (ответ OK на все вопросы); --debug (режим отладки)\n");

// A global option before the command, with its value if it takes one; false when args[i] is
// not one of them.
bool TakeCommonOption(const QStringList& args, int& i, QStringList& taken)
{
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--")))
        return false;
    // The name is the part between "--" and the first '='; "--config=Demo" is one word, "--config
    // Demo" takes two and leaves i on the value.
    const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
    // Any other word, "--out" included, returns false, which ends the leading run of common
    // options and leaves the word to the command.
    if (!EnvironmentOptions().contains(name))
        return false;
    taken << a;
    if (!EnvironmentFlags().contains(name) && !a.contains(QLatin1Char('='))) {
        if (i + 1 >= args.size())
            throw EUsage(QStringLiteral("Не задано значение параметра --%1").arg(name));
        taken << args[++i];
    }
    return true;
}

QString CommandList()
{
    QStringList names;
    for (const TCommand& c : Commands())
        if (!c.Usage.isEmpty())   // a command without usage text serves the tests only
            names << c.Name;
    // version and help are appended after the registered names rather than sorted among them.
    names << QStringLiteral("version") << QStringLiteral("help");
    return QStringLiteral("Команды: %1\nПодробнее: %2 help КОМАНДА\n").arg(names.join(QStringLiteral(", ")), QLatin1String(ProgramName));
}
} // namespace

TCommandRegistration::TCommandRegistration(const char* name, const char* usage, TCommandFn run, const char* example,
                                           bool draws)
{
    QList<TCommand>& commands = Registry();
    // A null example becomes an empty text, which CommandUsageText then skips.
    TCommand command{QString::fromUtf8(name), QString::fromUtf8(usage), run, QString::fromUtf8(example ? example : ""),
                     draws};
    // Inserting before the first larger name keeps the list sorted; an equal name goes after the
    // existing one, so FindCommand returns the earlier registration.
    auto at = std::find_if(commands.begin(), commands.end(), [&](const TCommand& c) { return c.Name > command.Name; });
    commands.insert(at, command);
}

const QList<TCommand>& Commands()
{
    return Registry();
}

const TCommand* FindCommand(const QString& name)
{
    for (const TCommand& c : Registry())
        if (c.Name == name)
            return &c;
    return nullptr;
}

QString CommandUsageText(const TCommand& command, bool withExample)
{
    QString text = QStringLiteral("Использование:\n");
    // A line starting with a space is a description and is only indented; any other line is a call
    // and gets the program's name, e.g. "catalog undo-prices" becomes "  valtrix-cli catalog
    // undo-prices".
    for (const QString& line : command.Usage.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        text += line.startsWith(QLatin1Char(' ')) ? QStringLiteral("  %1\n").arg(line)
                                                   : QStringLiteral("  %1 %2\n").arg(QLatin1String(ProgramName), line);
    if (withExample && !command.Example.isEmpty()) {
        text += QStringLiteral("Пример:\n");
        for (const QString& line : command.Example.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("  %1 %2\n").arg(QLatin1String(ProgramName), line);
    }
    text += CommonOptions;
    return text;
}

QString UsageText()
{
    QString text = QStringLiteral("Использование: %1 [общие параметры] <команда> [параметры]\n").arg(QLatin1String(ProgramName));
    for (const TCommand& c : Registry())
        for (const QString& line : c.Usage.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
    text += QStringLiteral("  version\n        версия программы\n  help [КОМАНДА]\n        эта справка или справка по команде с примером\n");
    text += CommonOptions;
    return text;
}

void PrintUsage()
{
    Print(stderr, UsageText());
}

bool CommandLineDraws(const QStringList& args)
{
    try {
        QStringList common;
        int i = 0;
        // The same leading-option skip as RunCommandLine, so both agree on which word is the
        // command.
        for (; i < args.size() && TakeCommonOption(args, i, common); ++i) {
        }
        if (i >= args.size())
            return false;
        const TCommand* command = FindCommand(args[i]);
        return command && command->Draws;
    } catch (const EUsage&) {
        return false;
    }
}

int RunCommandLine(QStringList args)
{
    QStringList common;
    // Declared outside the try so that the usage handler can show the usage of the command that
    // failed.
    const TCommand* command = nullptr;
    try {
        int i = 0;
        for (; i < args.size() && TakeCommonOption(args, i, common); ++i) {
        }
        args = args.mid(i);
        if (args.isEmpty()) {
            // Common options with no command after them are an error; an empty command line just
            // shows the usage, both with exit code 2.
            if (!common.isEmpty())
                Complain(QStringLiteral("Не указана команда"));
            PrintUsage();
            return 2;
        }
        const QString name = args.takeFirst();
        if (name == QLatin1String("--help") || name == QLatin1String("-h") || (name == QLatin1String("help") && args.isEmpty())) {
            Print(stdout, UsageText());
            return 0;
        }
        if (name == QLatin1String("help")) {
            // args cannot be empty here, since "help" with nothing after it was handled above;
            // words after the command name are ignored.
            const TCommand* wanted = FindCommand(args[0]);
            if (!wanted) {
                Complain(QStringLiteral("Неизвестная команда %1").arg(args[0]));
                Print(stderr, CommandList());
                return 2;
            }
            Print(stdout, CommandUsageText(*wanted, true));
            return 0;
        }
        if (name == QLatin1String("version") || name == QLatin1String("--version")) {
            Out(QStringLiteral("Valtrix Фурнитура %1").arg(QLatin1String(VALTRIX_VERSION_TEXT)));
            return 0;
        }
        command = FindCommand(name);
        if (!command) {
            // A dashed word here is an option that is not common, placed before the command, so it
            // is reported as an unknown option.
            Complain(name.startsWith(QLatin1Char('-')) ? QStringLiteral("Неизвестный параметр %1").arg(name)
                                                        : QStringLiteral("Неизвестная команда %1").arg(name));
            Print(stderr, CommandList());
            return 2;
        }
        // "--help" or "-h" anywhere among the command's words wins over running it.
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            Print(stdout, CommandUsageText(*command, true));
            return 0;
        }
        // The common options go first, so that a last option lacking its value stays the one
        // that is reported.
        return command->Run(common + args);
    } catch (const EUsage& e) {
        Complain(e.Text());
        if (command)
            Print(stderr, CommandUsageText(*command, false));
        else
            PrintUsage();
        return 2;
    } catch (const std::exception& e) {
        // Unwinding has already removed any scope a command installed, so a fresh console is
        // installed just to show this error.
        TConsoleInteraction console;
        TScopedUI scoped(&console);
        ShowError(ExceptionText(e));
        return 1;
    }
}

} // namespace vx::cli
