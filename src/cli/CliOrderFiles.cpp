/*
 * Loads the file named on a command line, as a selection when its suffix is vfs370 in any letter
 * case and otherwise as an order, and publishes the loaded document as the current context.
 */
#include "cli/CliOrderFiles.h"
#include "core/model/DocumentLoading.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderEditing.h"
#include <QFileInfo>

namespace vx::cli {

TCliDocument::TCliDocument() = default;
TCliDocument::~TCliDocument() = default;

bool TCliDocument::Load(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("vfs370"), Qt::CaseInsensitive) == 0) {
        Selection = std::make_unique<TvxfOrderSelection>();
        // On failure the partly loaded object stays in its member, and no context is published.
        if (!LoadWholeSelection(*Selection, fileName))
            return false;
        PublishSelectionContext(*Selection);
        return true;
    }
    Order = std::make_unique<TvxfOrder>();
    if (!LoadWholeOrder(*Order, fileName))
        return false;
    PublishOrderContext(*Order);
    return true;
}

} // namespace vx::cli
