/*
 * Installs a complete demo setup under one directory: Catalog, Server and Reports subdirectories,
 * the demo catalog database, the server folders with the registry database, demo reports, sample
 * orders, and finally a configuration entry pointing at them. InstallDemo runs these steps in a
 * fixed order, because sample orders are built against the catalog and registered in the registry
 * that earlier steps create. The order step swaps in a temporary data module, settings and run
 * paths through TDemoSession and restores the caller's afterwards.
 */
#include "core/install/DemoInstallation.h"
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/install/DemoCatalog.h"
#include "core/install/DemoReports.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderBuild.h"
#include "core/orders/OrderJson.h"
#include "core/registry/OrderRegistry.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vx {

namespace {

const QString DemoOrdersResource = QStringLiteral(":/demo-orders");

QString DatabaseFile(const QString& alias, const QString& directory)
{
    // Only asks TDatabase for the file name of an alias in a directory; nothing is opened.
    TDatabase database(alias);
    database.SetDirectory(directory);
    return database.FileName();
}

void RemoveDatabaseFiles(const QString& file)
{
    // Also removes the journal, WAL and shared-memory side files.
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// A fresh demo catalog. Over an existing one it is built beside it first, so that a failure
// leaves the old catalog working.
bool InstallCatalog(const QString& catalogDir)
{
    // Answers whether an existing catalog was replaced.
    const QString target = DatabaseFile(Alias::Catalog, catalogDir);
    if (!QFileInfo::exists(target)) {
        CreateDemoCatalog(catalogDir);
        return false;
    }
    const QString fresh = catalogDir + QStringLiteral(".new");
    // Clears anything left in the temporary directory before building.
    QDir(fresh).removeRecursively();
    CreateDemoCatalog(fresh);
    const QString built = DatabaseFile(Alias::Catalog, fresh);
    // The old file is removed only after the new one has been built. It has to go before the
    // rename, which does not overwrite an existing file.
    RemoveDatabaseFiles(target);
    const bool moved = QFile::rename(built, target);
    // The temporary directory is removed whether or not the move worked.
    QDir(fresh).removeRecursively();
    if (!moved)
        throw EValtrixError(QStringLiteral("Ошибка обновления демонстрационного каталога [%1]!")
                                .arg(QDir::toNativeSeparators(target)));
    // The user's settings stay; keys a newer demo adds are filled in.
    WriteDemoSettings(catalogDir);
    return true;
}

void InstallServer(const TRunPaths& p)
{
    for (const QString* dir : {&p.ServerDir, &p.OrdersDir, &p.SelectionDir, &p.RecycledDir, &p.ArchiveDir,
                               &p.RegistryDir, &p.ExportDir}) {
        // Creates each server folder together with any missing parents.
        if (!ForceDirectories(*dir))
            throw EValtrixError(QStringLiteral("Ошибка создания каталога [%1]!").arg(QDir::toNativeSeparators(*dir)));
    }
    SetHiddenDir(p.RecycledDir);
    // A missing registry database is created empty; an existing one is opened and brought up to
    // the current schema.
    if (!QFileInfo::exists(DatabaseFile(Alias::Registry, p.RegistryDir))) {
        CreateEmptyDatabase(Alias::Registry, p.RegistryDir);
        return;
    }
    TDatabase database(Alias::Registry);
    database.SetDirectory(p.RegistryDir);
    database.Open();
    EnsureSchema(database, Alias::Registry);
    database.Close();
}

// The data module, settings and run paths of the demo while the sample orders are built; the
// caller's come back afterwards.
class TDemoSession {
public:
    explicit TDemoSession(const TRunPaths& paths)
        : SavedPaths(RunPaths()), SavedDM(HasDM() ? &DM() : nullptr), SavedSetup(HasSetup() ? &Setup() : nullptr)
    {
        RunPaths() = paths;
        Module = std::make_unique<TDM>();
        SetDM(Module.get());
        Module->ConnectCatalog(paths.CatalogDir);
        if (!Module->OpenCatalog() || !Module->CatalogOpen())
            throw EValtrixError(QStringLiteral("Не удалось открыть таблицы каталога: %1")
                                    .arg(Module->FailedTables().join(QStringLiteral(", "))));
        Module->ConnectRegistry(paths.RegistryDir);
        Settings = std::make_unique<TvxfSetup>(paths.SettingsFile);
        // Only read here: the settings file is the user's, and this is no session of theirs.
        Settings->Loaded = false;
        SetSetup(Settings.get());
    }
    ~TDemoSession()
    {
        // Points the globals back before destroying the owned objects, so nothing is left
        // referring to a deleted module or settings.
        SetSetup(SavedSetup);
        Settings.reset();
        SetDM(SavedDM);
        Module.reset();
        RunPaths() = SavedPaths;
    }

private:
    TRunPaths SavedPaths;
    TDM* SavedDM;
    TvxfSetup* SavedSetup;
    std::unique_ptr<TDM> Module;
    std::unique_ptr<TvxfSetup> Settings;
};

void InstallSampleOrders(const TRunPaths& paths, TDemoInstallation& result)
{
    TDemoSession session(paths);
    for (const QString& source : DemoOrderSources()) {
        // For example, sample.json becomes sample.vfo370 in the orders folder.
        const QString target = QDir(paths.OrdersDir).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".vfo370"));
        // An existing file of that name is never overwritten; it is only reported as kept.
        if (QFileInfo::exists(target)) {
            result.OrdersKept << target;
            continue;
        }
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            throw EValtrixError(QStringLiteral("Невозможно прочитать [%1]!").arg(source));
        try {
            std::unique_ptr<TvxfOrder> order = BuildOrder(ParseOrderInput(file.readAll()));
            if (!order->SaveToFile(target))
                throw EValtrixError(QStringLiteral("Ошибка сохранения заказа [%1]!").arg(QDir::toNativeSeparators(target)));
            // The registry window lists the samples as it lists saved orders.
            RegisterOrder(*order, target, QString(), true);
        } catch (const std::exception& e) {
            // A failure in any one sample stops the installation and names the source file.
            throw EValtrixError(QStringLiteral("Ошибка создания демонстрационного заказа [%1]!\r\n(%2)")
                                    .arg(QFileInfo(source).fileName(), ExceptionText(e)));
        }
        result.OrdersWritten << target;
    }
}

} // namespace

QStringList DemoOrderSources()
{
    QStringList files;
    QDirIterator it(DemoOrdersResource, {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    // QDirIterator gives no defined order, so the list is sorted.
    std::sort(files.begin(), files.end());
    return files;
}

TDemoInstallation InstallDemo(const QString& directory, const QString& configName)
{
    // An empty or blank name, or one holding a backslash, is refused before anything is created.
    if (configName.trimmed().isEmpty() || configName.contains(QLatin1Char('\\')))
        throw EValtrixError(QStringLiteral("Недопустимое имя конфигурации [%1]!").arg(configName));
    // Absolute and cleaned, so the derived subdirectory paths do not depend on the current
    // directory.
    const QString root = QDir::cleanPath(QDir(directory).absolutePath());
    if (!ForceDirectories(root))
        throw EValtrixError(QStringLiteral("Ошибка создания каталога [%1]!").arg(QDir::toNativeSeparators(root)));
    TDemoInstallation result;
    result.CatalogDir = root + QStringLiteral("/Catalog");
    result.ServerDir = root + QStringLiteral("/Server");
    result.ReportDir = root + QStringLiteral("/Reports");
    const TRunPaths paths = DeriveRunPaths(result.CatalogDir, result.ServerDir, result.ReportDir);

    result.CatalogRefreshed = InstallCatalog(result.CatalogDir);
    InstallServer(paths);
    InstallDemoReports(result.ReportDir);
    InstallSampleOrders(paths, result);
    // Written last, so a configuration is recorded only after every step before it has succeeded.
    WriteConfiguration(configName, paths.CatalogDir, paths.ServerDir, paths.ReportDir);
    return result;
}

} // namespace vx
