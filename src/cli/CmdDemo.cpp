/*
 * Builds a demonstration installation in the given directory using InstallDemo, then prints the
 * catalog, server and report directories and the sample orders it produced. The configuration name
 * comes from --config, or DemoConfigName when that option is absent.
 */
#include "cli/CliCommon.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoInstallation.h"
#include <QDir>

using namespace vx;
using namespace vx::cli;

namespace {

int DemoCommand(const QStringList& args)
{
    TArgs a(args);
    a.AllowOnly({QStringLiteral("config")});
    // Exactly one positional, the target directory, is required.
    a.ExpectPositional(1, 1, {QStringLiteral("Не указан каталог демонстрационной установки")});
    const QString name = a.Value(QStringLiteral("config"), DemoConfigName);
    // A name made only of whitespace is rejected, even though the untrimmed value is the one
    // passed on.
    if (name.trimmed().isEmpty())
        throw EUsage(QStringLiteral("Не задано имя конфигурации"));

    TConsoleInteraction console;
    // The console interaction is handed to a TScopedUI that lives until the command returns, so it
    // covers InstallDemo and all the output.
    TScopedUI scoped(&console);
    const TDemoInstallation d = InstallDemo(a.Positional[0], name);
    // The installation directory is printed as the parent of CatalogDir.
    Out(QStringLiteral("Демонстрационная установка: %1").arg(QDir::toNativeSeparators(QFileInfo(d.CatalogDir).path())));
    Out(QStringLiteral("Каталог: %1%2")
            .arg(QDir::toNativeSeparators(d.CatalogDir), d.CatalogRefreshed ? QStringLiteral(" (обновлен)") : QString()));
    Out(QStringLiteral("Сервер: %1").arg(QDir::toNativeSeparators(d.ServerDir)));
    Out(QStringLiteral("Отчеты: %1").arg(QDir::toNativeSeparators(d.ReportDir)));
    for (const QString& f : d.OrdersWritten)
        Out(QStringLiteral("Заказ: %1").arg(QDir::toNativeSeparators(f)));
    // Orders that already existed are listed separately, as left unchanged.
    for (const QString& f : d.OrdersKept)
        Out(QStringLiteral("Заказ: %1 (оставлен без изменений)").arg(QDir::toNativeSeparators(f)));
    Out(QStringLiteral("Конфигурация \"%1\" выбрана по умолчанию.").arg(name));
    return 0;
}

const TCommandRegistration Registration(
    "demo",
    "demo DIR [--config NAME]\n"
    "      демонстрационная установка в DIR: каталог, сервер, отчеты, образцы заказов,\n"
    "      конфигурация NAME (по умолчанию \"Демо\") в реестре пользователя",
    DemoCommand,
    "demo ~/valtrix-demo");

} // namespace
