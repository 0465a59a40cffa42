/*
 * Runs the "order" subcommands. "build" turns a JSON description into an order file and can
 * register that file; "show" prints an order as text or JSON; "recalc" recalculates the active
 * positions and saves the order. The Options and Flags helpers add each subcommand's names to the
 * environment's shared options and flags. OrderCommand parses the flags for every subcommand at
 * once, and each subcommand then limits the options it accepts through AllowOnly.
 */
#include "cli/CliCommon.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/DocumentLoading.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderBuild.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/OrderJson.h"
#include "core/registry/OrderRegistry.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>

using namespace vx;
using namespace vx::cli;

namespace {

// Returns the environment options with the given names appended.
QStringList Options(std::initializer_list<const char*> extra)
{
    QStringList allowed = EnvironmentOptions();
    for (const char* name : extra)
        allowed << QString::fromLatin1(name);
    return allowed;
}

// Returns the environment flags with the given names added.
QSet<QString> Flags(std::initializer_list<const char*> extra)
{
    QSet<QString> flags = EnvironmentFlags();
    for (const char* name : extra)
        flags << QString::fromLatin1(name);
    return flags;
}

int Build(const TArgs& a)
{
    a.AllowOnly(Options({"out", "register"}));
    // The first message is empty because the first positional is always the word "build".
    a.ExpectPositional(2, 2, {QString(), QStringLiteral("Не указан файл описания заказа (JSON)")});
    const QString out = a.Value(QStringLiteral("out"));
    if (out.isEmpty())
        throw EUsage(QStringLiteral("Не указан файл заказа: -o OUT.vfo370"));
    // The input is checked to be a regular file before it is opened.
    RequireRegularFile(a.Positional[1]);
    QFile input(a.Positional[1]);
    if (!input.open(QIODevice::ReadOnly))
        throw EValtrixError(QStringLiteral("Невозможно прочитать [%1]!\r\n(%2)").arg(a.Positional[1], input.errorString()));
    TOrderJsonInput parsed;
    try {
        // Errors in the JSON input are turned into usage errors that keep their message.
        parsed = ParseOrderInput(input.readAll());
    } catch (const EOrderInputError& e) {
        throw EUsage(e.message());
    }
    // The session opens only after the input has parsed, so bad JSON fails without opening
    // anything.
    TCliSession session(a);
    std::unique_ptr<TvxfOrder> order = BuildOrder(parsed);
    // The file is written in one piece only after every position was built.
    if (!order->SaveToFile(out))
        return 1;
    if (a.Has(QStringLiteral("register"))) {
        // Registration needs a registry directory; the order file has already been written at this
        // point.
        if (RunPaths().RegistryDir.isEmpty())
            throw EValtrixError(QStringLiteral("Не указан каталог базы данных %1!").arg(Alias::Registry));
        // As saving with automatic registration does: the row is added or updated silently.
        if (!RegisterOrder(*order, QFileInfo(out).absoluteFilePath(), QString(), true))
            return 1;
    }
    return 0;
}

int Show(const TArgs& a)
{
    a.AllowOnly(Options({"json"}));
    a.ExpectPositional(2, 2, {QString(), QStringLiteral("Не указан файл заказа")});
    TCliSession session(a);
    TvxfOrder order;
    if (!LoadWholeOrder(order, a.Positional[1]))
        return 1;
    // The order context is published before OrderToJson or OrderToText runs.
    PublishOrderContext(order);
    if (a.Has(QStringLiteral("json")))
        Write(QString::fromUtf8(QJsonDocument(OrderToJson(order)).toJson(QJsonDocument::Indented)));
    else
        Write(OrderToText(order));
    return 0;
}

int Recalc(const TArgs& a)
{
    a.AllowOnly(Options({"out"}));
    a.ExpectPositional(2, 2, {QString(), QStringLiteral("Не указан файл заказа")});
    // Without --out the order is saved over its input file.
    const QString out = a.Value(QStringLiteral("out"), a.Positional[1]);
    TCliSession session(a);
    TvxfOrder order;
    if (!LoadWholeOrder(order, a.Positional[1]))
        return 1;
    // When the confirmation is refused, the command returns 1 before any recalculation.
    if (!Confirm(QStringLiteral("Пересчитать выделенные изделия с текущими установками?")))
        return 1;
    PublishOrderContext(order);
    const TRecalcOutcome outcome = RecalcActivePositions(order);
    if (outcome.Failed) {
        // Nothing is saved: a half-recalculated order is left to the user to look at.
        ShowError(outcome.Message);
        return 1;
    }
    // The order is saved only after every active position was recalculated without failure.
    return order.SaveToFile(out) ? 0 : 1;
}

int OrderCommand(const QStringList& args)
{
    TArgs a(args, Flags({"json", "register"}));
    // value(0) gives an empty string when there is no positional, which selects the "command
    // missing" message below.
    const QString sub = a.Positional.value(0);
    if (sub == QLatin1String("build"))
        return Build(a);
    if (sub == QLatin1String("show"))
        return Show(a);
    if (sub == QLatin1String("recalc"))
        return Recalc(a);
    throw EUsage(sub.isEmpty() ? QStringLiteral("Не указана команда order (build, show, recalc)")
                               : QStringLiteral("Неизвестная команда order %1").arg(sub));
}

const TCommandRegistration Registration(
    "order",
    "order build INPUT.json -o OUT.vfo370 [--register]\n"
    "      заказ из описания JSON; --register вносит его в реестр заказов\n"
    "order show FILE [--json]\n"
    "      спецификация заказа\n"
    "order recalc FILE [-o OUT] --yes\n"
    "      пересчет включенных позиций по текущим ценам каталога",
    OrderCommand,
    "--config Демо order build заказ.json -o ~/valtrix-demo/Server/Orders/2001.vfo370 --register\n"
    "order show ~/valtrix-demo/Server/Orders/1001.vfo370 --json");

} // namespace
