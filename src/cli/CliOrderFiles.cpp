#include "cli/CliOrderFiles.h"
#include "core/config/ConfigList.h"
#include "core/engine/PositionRecords.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderEditing.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace vx::cli {

bool LoadOrderFile(TvxfOrder& order, const QString& fileName)
{
    bool converted = false;
    if (!order.LoadFromFile(fileName, &converted))
        return false;
    return order.Signature == OrderSignature && (converted || order.Version == OrderFileVersion);
}

namespace {

// A selection is shown, printed and exported from its orders' files, and a damaged one would
// leave its positions out of the totals. The files are read here once without a word (older
// ones as converted); the first damaged one is shown and fails the command.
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

bool LoadSelectionFile(TvxfOrderSelection& selection, const QString& fileName)
{
    bool converted = false;
    if (!selection.LoadFromFile(fileName, &converted))
        return false;
    // A file of another kind is refused by the model with a message and still counts as loaded:
    // its leading text (a 32-bit length and the bytes) is not the signature.
    QFile file(ResolvePath(fileName));
    const QByteArray signature = SelectionSignature.toLatin1();
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4 + signature.size());
    const QByteArray expected = QByteArray(1, char(signature.size())) + QByteArray(3, '\0') + signature;
    return head == expected && (converted || selection.Version == SelectionFileVersion)
           && SelectionOrdersSound(selection);
}

TCliDocument::TCliDocument() = default;
TCliDocument::~TCliDocument() = default;

bool TCliDocument::Load(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("vfs370"), Qt::CaseInsensitive) == 0) {
        Selection = std::make_unique<TvxfOrderSelection>();
        if (!LoadSelectionFile(*Selection, fileName))
            return false;
        PublishSelectionContext(*Selection);
        return true;
    }
    Order = std::make_unique<TvxfOrder>();
    if (!LoadOrderFile(*Order, fileName))
        return false;
    PublishOrderContext(*Order);
    return true;
}

} // namespace vx::cli
