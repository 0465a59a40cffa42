/*
 * Wraps the model's loads so that a file read only up to its header counts as a failure: the order
 * or selection must be at the current version or converted. A selection also has each of its order
 * files read once through a scripted interaction, so that damage shows up before its totals are
 * built. Only the first damaged or unreadable order is reported.
 */
#include "core/model/DocumentLoading.h"
#include "core/config/ConfigList.h"
#include "core/engine/PositionRecords.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QFileInfo>
#include <QSet>

namespace vx {

namespace {

bool SelectionOrdersSound(const TvxfOrderSelection& selection)
{
    QSet<QString> checked;
    for (int i = 0; i < selection.ItemCount(); ++i) {
        // Items with an empty name, a name already checked or a missing file are skipped, so each
        // existing order file is read only once.
        const QString stored = ExpandPath(RunPaths().OrdersDir, selection.Item(i)->OrderFile);
        const QString path = stored.isEmpty() ? QString() : ResolvePath(stored);
        if (path.isEmpty() || checked.contains(path) || !QFileInfo(path).isFile())
            continue;
        checked.insert(path);
        QString damage;
        {
            // The scripted interaction confirms by default, so older orders load as converted, and
            // the messages are collected in quiet.Shown rather than shown.
            TScriptedInteraction quiet;
            quiet.DefaultConfirm = true;
            TScopedUI scope(&quiet);
            TvxfOrder order;
            // A load that fails without damage (a file that is not an order, one that cannot be
            // read) has told why; that reason is shown instead.
            if (!order.LoadFromFile(path, nullptr, &damage) && damage.isEmpty()) {
                for (const TShownMessage& m : quiet.Shown)
                    if (m.Kind == TMessageKind::Error)
                        damage = m.Text;
            }
        }
        if (!damage.isEmpty()) {
            ShowError(damage);
            return false;
        }
    }
    return true;
}

} // namespace

bool LoadWholeOrder(TvxfOrder& order, const QString& fileName, QString* damage)
{
    bool converted = false;
    if (!order.LoadFromFile(fileName, &converted, damage))
        return false;
    // False from the model means the failure was already reported. True with an older version that
    // was not converted means the conversion was refused and only the header was read.
    return converted || order.Version == OrderFileVersion;
}

bool LoadWholeSelection(TvxfOrderSelection& selection, const QString& fileName)
{
    bool converted = false;
    if (!selection.LoadFromFile(fileName, &converted))
        return false;
    return (converted || selection.Version == SelectionFileVersion) && SelectionOrdersSound(selection);
}

} // namespace vx
