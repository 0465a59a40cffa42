/*
 * Implements the "selection" command with two subcommands: build gathers every position of one or
 * more order files into a new selection file numbered by --no, and show loads a selection file and
 * prints it with its summary of materials, as text or as indented JSON. SelectionCommand parses
 * the arguments once, with "json" as a flag, and dispatches on the first positional argument.
 * Build and Show each check their options and positional count before opening a TCliSession.
 * AddOrder fills or overwrites one selection item per order position. The Registration object at
 * namespace scope registers the command, its usage text and its examples.
 */
#include "cli/CliCommon.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/DocumentLoading.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/OrderJson.h"
#include <QFileInfo>
#include <QJsonDocument>

using namespace vx;
using namespace vx::cli;

namespace {

// Every position of an order into the selection, as "Добавить заказ..." adds them: an item
// already there (same order and position number) is overwritten, any other appended.
void AddOrder(TvxfOrderSelection& selection, const TvxfOrder& order, const QString& fileName)
{
    // The file name is made absolute before StorePath sees it, so a relative argument resolves
    // against the current directory; the one stored value goes into every item of this order.
    const QString stored = StorePath(RunPaths().OrdersDir, QFileInfo(fileName).absoluteFilePath());
    for (int i = 0; i < order.PositionCount(); ++i) {
        const TvxfConstruction& p = *order.Position(i);
        int32_t w = 0, h = 0;
        p.Size(w, h);
        // Items are keyed by order number and position number, so giving the same order twice
        // overwrites its items rather than duplicating them: order 1001, position 3 seen twice
        // leaves one item holding the later file's data.
        const int index = selection.FindItem(order.OrderNo, p.PosNo);
        TvxfOrderSelectionItem* item = index >= 0 ? selection.Item(index)
                                                  : selection.AddItem(std::make_unique<TvxfOrderSelectionItem>());
        item->OrderNo = order.OrderNo;
        item->PosNo = p.PosNo;
        // Size yields whole millimetres; the item keeps them as float.
        item->Width = float(w);
        item->Height = float(h);
        item->Num = p.Num;
        item->Name = p.Name;
        item->OrderFile = stored;
    }
}

int Build(const TArgs& a)
{
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("no") << QStringLiteral("name");
    a.AllowOnly(allowed);
    // Positional 0 is the subcommand itself, so the output file and at least one order file must
    // follow it.
    a.ExpectPositional(3, -1, {QString(), QStringLiteral("Не указан файл выборки"), QStringLiteral("Не указан ни один файл заказа")});
    // A --no that is present but blank counts as missing, since the number is used trimmed.
    if (!a.Has(QStringLiteral("no")) || a.Value(QStringLiteral("no")).trimmed().isEmpty())
        throw EUsage(QStringLiteral("Не задан номер выборки: --no N"));
    TCliSession session(a);
    TvxfOrderSelection selection;
    selection.SelectionNo = a.Value(QStringLiteral("no")).trimmed();
    selection.Name = a.Value(QStringLiteral("name")).trimmed();
    // Currency, tax and rates come from the setup current at build time; the price group is always
    // 0.
    selection.Currency = Setup().CurCurrency;
    selection.NDSTax = Setup().NDSTax;
    selection.PriceGrpNo = 0;
    LoadRates(selection.Rates);
    // mid(2) skips the subcommand and the output file name.
    for (const QString& file : a.Positional.mid(2)) {
        TvxfOrder order;
        // The first order that fails to load ends the command with 1, and nothing is saved, not
        // even the orders already added.
        if (!LoadWholeOrder(order, file))
            return 1;
        AddOrder(selection, order, file);
    }
    return selection.SaveToFile(a.Positional[1]) ? 0 : 1;
}

int Show(const TArgs& a)
{
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("json");
    a.AllowOnly(allowed);
    a.ExpectPositional(2, 2, {QString(), QStringLiteral("Не указан файл выборки")});
    TCliSession session(a);
    TvxfOrderSelection selection;
    if (!LoadWholeSelection(selection, a.Positional[1]))
        return 1;
    PublishSelectionContext(selection);
    TMatList materials;
    selection.CollectMaterials(&materials);
    if (a.Has(QStringLiteral("json")))
        Write(QString::fromUtf8(QJsonDocument(SelectionToJson(selection, materials)).toJson(QJsonDocument::Indented)));
    else
        Write(SelectionToText(selection, materials));
    return 0;
}

int SelectionCommand(const QStringList& args)
{
    // "json" joins the environment flags so that TArgs parses "--json" as a flag.
    QSet<QString> flags = EnvironmentFlags();
    flags << QStringLiteral("json");
    TArgs a(args, flags);
    const QString sub = a.Positional.value(0);
    if (sub == QLatin1String("build"))
        return Build(a);
    if (sub == QLatin1String("show"))
        return Show(a);
    // A missing subcommand and an unknown one get different usage messages; the unknown one is
    // named.
    throw EUsage(sub.isEmpty() ? QStringLiteral("Не указана команда selection (build, show)")
                               : QStringLiteral("Неизвестная команда selection %1").arg(sub));
}

// Built during static initialisation, it hands over the command name, the usage text, the handler
// and the examples.
const TCommandRegistration Registration(
    "selection",
    "selection build OUT.vfs370 --no N [--name TEXT] ORDER_FILE...\n"
    "      выборка из всех позиций заказов\n"
    "selection show FILE [--json]\n"
    "      выборка со сводной спецификацией по текущим ценам",
    SelectionCommand,
    "selection build итог.vfs370 --no 7 --name \"Май\" 1001.vfo370 1002.vfo370\n"
    "selection show итог.vfs370 --json");

} // namespace
