/*
 * Keeps the run's paths and state in function-local statics and reads and writes the
 * configurations kept under one registry root through TUserStore. At start ReadRunState takes the
 * switches and the previous run's temporary directory, which CleanLastTempDir may then delete.
 * SelectConfiguration lists the configurations and lets the chooser pick one. OpenConfiguration
 * reads its three directories, derives every other path and creates a fresh numbered temporary
 * directory, recording it in RunState, and WriteRunState stores it at the end so that the next run
 * can clean it up. Paths keep the separators they were given; JoinConfigPath continues whichever
 * separator a directory already uses.
 */
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include "core/foundation/Platform.h"
#include <QRandomGenerator>

namespace vx {

namespace {

// A directory value of a configuration: trimmed, without one trailing separator.
QString ConfigDir(const QString& text)
{
    // Only a value longer than one character loses its trailing '/', so a bare "/" root survives.
    QString s = CleanDirName(text);
    if (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// A fresh numbered subdirectory of base; empty when it cannot be created. A number already
// taken (another instance running) is not shared.
QString NewTempDir(const QString& base)
{
    if (base.isEmpty())
        return {};
    // Up to 100 random names in 0..999999 are tried; an existing name is skipped, so another
    // instance's directory is never reused, and 100 collisions give empty.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The number is not zero-padded, so names have one to six digits, which is exactly what
        // IsOwnTempDirName accepts.
        QString dir = JoinConfigPath(base, QString::number(QRandomGenerator::global()->bounded(1000000)));
        QString resolved = ResolvePath(dir);
        if (QFileInfo::exists(resolved))
            continue;
        // If mkpath fails on the first free name, no other name is tried.
        return QDir().mkpath(resolved) ? dir : QString();
    }
    return {};
}

bool IsOwnTempDirName(const QString& dir)
{
    QString name = dir;
    // Backslashes are turned into slashes so that a registry value in Windows form is also judged
    // by its last part.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // Example: "C:\Temp\042517\" gives "042517", which passes; "C:\Temp" gives "Temp", which
    // fails, and a seven-digit name fails as well.
    if (name.isEmpty() || name.size() > 6)
        return false;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TRunPaths& RunPaths()
{
    // Created on first call and shared by the whole process.
    static TRunPaths paths;
    return paths;
}

TRunState& RunState()
{
    static TRunState state;
    return state;
}

QString JoinConfigPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return {};
    // Example: "D:\Data" gives "D:\Data\Orders", "/srv/data/" gives "/srv/data/Orders", and a
    // value with no separator or with both kinds uses a backslash.
    bool slash = dir.contains(QLatin1Char('/')) && !dir.contains(QLatin1Char('\\'));
    QChar sep = slash ? QLatin1Char('/') : QLatin1Char('\\');
    return dir.endsWith(sep) ? dir + name : dir + sep + name;
}

bool ForceDirectories(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    QString resolved = ResolvePath(dir);
    // An existing directory succeeds without calling mkpath.
    return QFileInfo(resolved).isDir() || QDir().mkpath(resolved);
}

void SetHiddenDir(const QString& dir)
{
    platform::SetHidden(QDir::toNativeSeparators(ResolvePath(dir)));
}

bool HasSwitch(const QStringList& args, const QString& sw)
{
    QString bare = sw;
    while (bare.startsWith(QLatin1Char('/')) || bare.startsWith(QLatin1Char('-')))
        bare.remove(0, 1);
    for (const QString& a : args) {
        // First a case-insensitive substring test with the switch as given, so "/developer"
        // anywhere inside an argument counts.
        if (a.contains(sw, Qt::CaseInsensitive))
            return true;
        QString dashless = a;
        // Only arguments that start with dashes are then compared whole against the bare name, so
        // "--Developer" matches "/developer".
        if (dashless.startsWith(QLatin1String("--")))
            dashless.remove(0, 2);
        else if (dashless.startsWith(QLatin1Char('-')))
            dashless.remove(0, 1);
        else
            continue;
        if (dashless.compare(bare, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ReadRunState(const QStringList& args)
{
    TRunState& state = RunState();
    state.DeveloperMode = HasSwitch(args, QStringLiteral("/developer"));
    state.NoPresentation = HasSwitch(args, QStringLiteral("/nopresentation"));
    // Cleared first so that a failed registry read leaves it empty, and CleanLastTempDir then does
    // nothing.
    state.LastTempDir.clear();
    // The random generator is seeded by the system; nothing to do for it here.
    try {
        TUserStore reg;
        // A missing root key leaves the value empty; exceptions are shown, not passed on.
        if (reg.OpenKey(ConfigRootKey, false))
            state.LastTempDir = reg.ReadString(LastTempDirValue);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void CleanLastTempDir()
{
    const QString dir = RunState().LastTempDir.trimmed();
    // The name check comes before any deletion, so only a numeric last part can lead to a
    // deletion.
    if (dir.isEmpty() || !IsOwnTempDirName(dir))
        return;
    if (!QFileInfo(ResolvePath(dir)).isDir())
        return;
    DeleteDirTree(dir);
}

void WriteConfiguration(const QString& name, const QString& catalogDir, const QString& serverDir, const QString& reportDir)
{
    try {
        TUserStore reg;
        // The configuration's subkey is written first, then the root key is opened again for
        // DefaultConfig, so ListConfigurations preselects the new configuration.
        reg.OpenKey(ConfigRootKey + QLatin1Char('\\') + name, true);
        reg.WriteString(CatalogDirValue, QDir::toNativeSeparators(catalogDir));
        reg.WriteString(ServerNameValue, QDir::toNativeSeparators(serverDir));
        reg.WriteString(ReportDirValue, QDir::toNativeSeparators(reportDir));
        reg.WriteString(TempDirValue, QDir::toNativeSeparators(QDir::tempPath()));
        reg.OpenKey(ConfigRootKey, true);
        reg.WriteString(DefaultConfigValue, name);
    } catch (const std::exception& e) {
        // Any std::exception comes back rewrapped with the configuration's name.
        throw EValtrixError(QStringLiteral("Ошибка записи конфигурации %1 в реестр!\r\n(%2)").arg(name, ExceptionText(e)));
    }
}

QString ConfigurationDirsProblem(const QString& catalogDir, const QString& serverDir, const QString& reportDir)
{
    // Checks run in the order catalog, server, report, and only the first failure is reported.
    if (catalogDir.trimmed().isEmpty() || !QFileInfo(JoinConfigPath(catalogDir.trimmed(), SettingsFileName)).isFile())
        return QStringLiteral("В каталоге базы данных нет файла настроек %1!").arg(SettingsFileName);
    if (serverDir.trimmed().isEmpty() || !QFileInfo(serverDir.trimmed()).isDir())
        return QStringLiteral("Каталог сервера не найден!");
    if (reportDir.trimmed().isEmpty() || !QFileInfo(reportDir.trimmed()).isDir())
        return QStringLiteral("Каталог отчетов не найден!");
    return {};
}

TConfigList ListConfigurations()
{
    TConfigList list;
    TUserStore reg;
    if (!reg.OpenKey(ConfigRootKey, false))
        return list;
    list.Names = reg.GetKeyNames();
    // The Windows registry lists subkeys in alphabetical order without case.
    list.Names.sort(Qt::CaseInsensitive);
    if (list.Names.isEmpty())
        return list;
    const QString def = reg.ReadString(DefaultConfigValue);
    // Without a matching DefaultConfig the first name is preselected; -1 remains only for an empty
    // list or a missing root key.
    list.Preselected = 0;
    for (int i = 0; i < list.Names.size(); ++i)
        if (list.Names[i].compare(def, Qt::CaseInsensitive) == 0) {
            list.Preselected = i;
            break;
        }
    return list;
}

TRunPaths DeriveRunPaths(const QString& catalogDir, const QString& serverDir, const QString& reportDir)
{
    TRunPaths p;
    p.CatalogDir = catalogDir;
    p.ServerDir = serverDir;
    p.ReportDir = reportDir;
    // An empty directory value gives empty derived paths rather than paths at the root.
    p.SettingsFile = JoinConfigPath(p.CatalogDir, SettingsFileName);
    p.OrdersDir = JoinConfigPath(p.ServerDir, QStringLiteral("Orders"));
    p.SelectionDir = JoinConfigPath(p.ServerDir, QStringLiteral("Selection"));
    p.RecycledDir = JoinConfigPath(p.ServerDir, QStringLiteral("Recycled"));
    p.ArchiveDir = JoinConfigPath(p.ServerDir, QStringLiteral("Archive"));
    p.RegistryDir = JoinConfigPath(p.ServerDir, QStringLiteral("Registry"));
    p.ExportDir = JoinConfigPath(p.ServerDir, QStringLiteral("Export"));
    return p;
}

bool OpenConfiguration(const QString& name, const QString& programDir, bool makeTempDir)
{
    // An empty name comes from an empty list or from a chooser that returned an empty string.
    if (name.isEmpty()) {
        ShowError(QStringLiteral("В системе не установлены пути доступа к базам данных!\r\n"
                                 "Инсталлируйте заново программу!"));
        return false;
    }
    try {
        TUserStore reg;
        if (!reg.OpenKey(ConfigRootKey + QLatin1Char('\\') + name, false)) {
            ShowError(QStringLiteral("Ошибка открытия конфигурации %1!\r\n"
                                     "Указанная конфигурация не числиться в списке.").arg(name));
            return false;
        }
        // Directory values pass through ConfigDir; the server connection strings are only trimmed.
        TRunPaths p = DeriveRunPaths(ConfigDir(reg.ReadString(CatalogDirValue)),
                                     ConfigDir(reg.ReadString(ServerNameValue)),
                                     ConfigDir(reg.ReadString(ReportDirValue)));
        p.ConfigName = name;
        p.CatalogServer = reg.ReadString(CatalogServerValue).trimmed();
        p.RegistryServer = reg.ReadString(RegistryServerValue).trimmed();
        p.ReportServer = reg.ReadString(ReportServerValue).trimmed();
        const QString tempBase = ConfigDir(reg.ReadString(TempDirValue));

        // Without a temporary directory RunState().LastTempDir keeps the value read at start, so
        // WriteRunState stores that same value again.
        if (!makeTempDir) {
            RunPaths() = p;
            return true;
        }
        // When VXFTempDir is set, failure there is final; only an empty value falls back to the
        // program directory and then to the system's temporary directory plus "/Valtrix".
        if (!tempBase.isEmpty()) {
            p.TempDir = NewTempDir(tempBase);
            if (p.TempDir.isEmpty())
                throw EValtrixError(QStringLiteral("Не удалось создать временный каталог в %1").arg(tempBase));
        } else {
            const QString own = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
            p.TempDir = NewTempDir(own);
            // An installed program's directory is seldom writable outside Windows.
            if (p.TempDir.isEmpty())
                p.TempDir = NewTempDir(QDir::tempPath() + QStringLiteral("/Valtrix"));
            if (p.TempDir.isEmpty())
                throw EValtrixError(QStringLiteral("Не удалось создать временный каталог в %1").arg(own));
        }
        // RunPaths is replaced only after every step has succeeded, so a throw leaves the paths as
        // they were.
        RunPaths() = p;
        RunState().LastTempDir = p.TempDir;
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка чтения системного реестра!\r\n(%1)").arg(ExceptionText(e)));
        return false;
    }
}

bool SelectConfiguration(const TConfigChooser& chooser, const QString& programDir)
{
    // Cleared first, so a cancel or a failure leaves no paths from an earlier configuration.
    RunPaths().Clear();
    TConfigList list;
    try {
        list = ListConfigurations();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка чтения системного реестра!\r\n(%1)").arg(ExceptionText(e)));
        return false;
    }
    QString chosen;
    if (!list.Names.isEmpty()) {
        if (chooser) {
            std::optional<QString> answer = chooser(list);
            // Cancel (no value) fails silently; an empty string goes on to OpenConfiguration,
            // which shows its error box.
            if (!answer)
                return false;
            chosen = *answer;
        } else {
            // The index is valid here because a non-empty list always has Preselected of 0 or
            // more.
            chosen = list.Names[list.Preselected];
        }
    }
    return OpenConfiguration(chosen, programDir);
}

void WriteRunState()
{
    try {
        TUserStore reg;
        reg.OpenKey(ConfigRootKey, true);
        // An empty value is written too, replacing the stored one.
        reg.WriteString(LastTempDirValue, RunState().LastTempDir);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

} // namespace vx
