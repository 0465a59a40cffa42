#include "cli/CliCommon.h"
#include "core/foundation/Money.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/DocumentLoading.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderEditing.h"
#include <cstdio>
#include <string>

using namespace vx;
using namespace vx::cli;

namespace {

// A seat that stays open: the catalog is opened once and the order recalculated at every line
// of the input, its gross total written after each, as a workstation prices one order after
// another. The tests of several seats sharing a catalog drive it; it has no usage text, so
// that help leaves it out.
int RecalcLoop(const QStringList& args)
{
    TArgs a(args, EnvironmentFlags());
    QStringList allowed = EnvironmentOptions();
    a.AllowOnly(allowed);
    a.ExpectPositional(1, 1, {QStringLiteral("Не указан файл заказа")});
    TCliSession session(a);
    TvxfOrder order;
    if (!LoadWholeOrder(order, a.Positional[0]))
        return 1;
    PublishOrderContext(order);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const TRecalcOutcome outcome = RecalcActivePositions(order);
        if (outcome.Failed) {
            ShowError(outcome.Message);
            return 1;
        }
        Out(order.GrossTotal().toString(2, QLatin1Char('.')));
        std::fflush(stdout);
    }
    return 0;
}

const TCommandRegistration Registration("recalc-loop", "", RecalcLoop);

} // namespace
