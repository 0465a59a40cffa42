#include "core/model/DocumentLoading.h"
#include "core/config/ConfigList.h"
#include "core/engine/PositionRecords.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace vx {

namespace {

bool SelectionOrdersSound(const TvxfOrderSelection& selection)
{
    QSet<QString> checked;
    for (int i = 0; i < selection.ItemCount(); ++i) {
        const QString stored = ExpandPath(RunPaths().OrdersDir, selection.Item(i)->OrderFile);
        const QString path = stored.isEmpty() ? QString() : ResolvePath(stored);
        if (path.isEmpty() || checked.contains(path) || !QFileInfo(path).isFile())
            continue;
        checked.insert(path);
        QString damage;
        {
            TScriptedInteraction quiet;
            quiet.DefaultConfirm = true;
            TScopedUI scope(&quiet);
            TvxfOrder order;
            order.LoadFromFile(path, nullptr, &damage);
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
    return order.Signature == OrderSignature && (converted || order.Version == OrderFileVersion);
}

bool LoadWholeSelection(TvxfOrderSelection& selection, const QString& fileName)
{
    bool converted = false;
    if (!selection.LoadFromFile(fileName, &converted))
        return false;
    // The file's leading text is a 32-bit length and the bytes.
    QFile file(ResolvePath(fileName));
    const QByteArray signature = SelectionSignature.toLatin1();
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4 + signature.size());
    const QByteArray expected = QByteArray(1, char(signature.size())) + QByteArray(3, '\0') + signature;
    return head == expected && (converted || selection.Version == SelectionFileVersion)
           && SelectionOrdersSound(selection);
}

} // namespace vx
