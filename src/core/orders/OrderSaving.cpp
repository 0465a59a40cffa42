/*
 * Saves an order document to disk, either to a given target or to its current file with an
 * optional rename after a changed number, and keeps the last-number file and the registry in step.
 * SaveOrder runs in a fixed order: check the number, write the file, record the number, mark the
 * document saved, register it, and only then update the Loaded fields. The rename question and
 * RegisterOrder both rely on the number the file was loaded with, which is why the Loaded fields
 * change last. The window supplies its dialogs through TOrderSaveHooks; without ChooseFileName a
 * rename counts as cancelled.
 */
#include "core/orders/OrderSaving.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderRegistry.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

// At most this many bytes of the number follow the length byte.
const int LastNumberLength = 30;

QString DirectoryOf(const QString& fileName)
{
    return QFileInfo(fileName).absolutePath();
}

bool SameFile(const QString& a, const QString& b)
{
    // Names are compared ignoring case, so a rename that changes only letter case is not treated
    // as a move.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString DefaultFileName(const TvxfOrder& order)
{
    return SafeFileName(order.OrderNo);
}

bool CheckOrderNumber(const TvxfOrder& order, bool isNew)
{
    // An empty number is refused for every order, whether new or not.
    if (order.OrderNo.isEmpty()) {
        ShowError(QStringLiteral("Не указан номер заказа!"));
        return false;
    }
    // A saved or loaded order may keep a number the registry has.
    if (!isNew || !HasDM() || !DM().DB_Registry.Connected())
        return true;
    TRegisteredOrder row;
    try {
        row = FindRegisteredOrder(order.OrderNo);
    } catch (const std::exception& e) {
        // An unreadable registry must not keep the order from being saved.
        ShowWarning(ExceptionText(e));
        return true;
    }
    if (!row.Found)
        return true;
    ShowError(QStringLiteral("Заказ с номером %1 был зарегистрирован %2!\r\nУкажите другой номер заказа.")
                  .arg(order.OrderNo, FormatShortDate(row.RegDate.date())));
    return false;
}

QString OrdersDirTarget(const QString& fileName)
{
    // With an orders directory set, only the name part of fileName is kept and joined to that
    // directory, so any folder the caller gave is replaced.
    const QString dir = RunPaths().OrdersDir;
    if (dir.isEmpty())
        return fileName;
    return ResolvePath(JoinConfigPath(dir, FileNamePart(fileName, false, true, true)));
}

QString LastOrderNumberFile()
{
    const QString dir = RunPaths().OrdersDir;
    if (dir.isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Valtrix.lon");
    return ResolvePath(JoinConfigPath(dir, QStringLiteral("Valtrix.lon")));
}

void WriteLastOrderNumber(const QString& orderNo)
{
    // The buffer is zero-filled to its full size, so a short number is followed by zeros and the
    // file always has the same length.
    QByteArray bytes(1 + LastNumberLength, '\0');
    // The text is cut to 30 characters before encoding and the bytes to 30 again after. For
    // example, "A-17" writes a length of 4 followed by its four bytes.
    const QByteArray number = ToCp1251(QStringView(orderNo).left(LastNumberLength));
    const int length = int(qMin<qsizetype>(number.size(), LastNumberLength));
    bytes[0] = char(length);
    std::copy(number.constData(), number.constData() + length, bytes.data() + 1);
    // Only a hint for the next order number: a file that cannot be written is skipped.
    try {
        WriteFileDurably(LastOrderNumberFile(), bytes);
    } catch (const std::exception&) {
    }
}

QString ReadLastOrderNumber()
{
    QFile file(LastOrderNumberFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(1 + LastNumberLength);
    if (bytes.isEmpty())
        return QString();
    // The length byte counts only as far as the bytes actually read: a 5-byte file claiming 20
    // yields the 4 bytes present, and a length above 30 is capped.
    const int length = qMin(int(uint8_t(bytes[0])), int(bytes.size()) - 1);
    return FromCp1251(bytes.mid(1, qMin(length, LastNumberLength)));
}

bool SaveOrder(TOrderDocument& doc, const QString& target, const TOrderSaveHooks& hooks)
{
    TvxfOrder& order = *doc.Order;
    // A refused number asks the window to show the properties dialog so the user can correct it;
    // nothing is written.
    if (!CheckOrderNumber(order, doc.IsNew)) {
        if (hooks.ShowOrderProperties)
            hooks.ShowOrderProperties();
        return false;
    }

    // Save as: the target becomes the document's file, the document is no longer new, and the last
    // number is written on every save as.
    if (!target.isEmpty()) {
        const QString file = OrdersDirTarget(target);
        ForceDirectories(DirectoryOf(file));
        if (!order.SaveToFile(file))
            return false;
        doc.FileName = file;
        doc.IsNew = false;
        WriteLastOrderNumber(order.OrderNo);
    } else {
        // Plain save: the current file is written first and only then moved, so a refused or
        // failed move still leaves the order saved under its old name.
        QString candidate = doc.FileName;
        // A rename is offered only when the number differs from the loaded one by more than letter
        // case.
        if (order.OrderNo.compare(doc.LoadedNo, Qt::CaseInsensitive) != 0
            && Confirm(QStringLiteral("Изменился номер заказа. Переименовать файл согласно нового номера?"))) {
            const QString dir = RunPaths().OrdersDir.isEmpty() ? DirectoryOf(doc.FileName) : ResolvePath(RunPaths().OrdersDir);
            const QString chosen = hooks.ChooseFileName ? hooks.ChooseFileName(DefaultFileName(order), dir) : QString();
            if (chosen.isEmpty())
                return false;
            candidate = chosen;
        }
        // An unchanged name also goes through OrdersDirTarget, so a file outside the orders
        // directory is moved into it on this save.
        candidate = OrdersDirTarget(candidate);

        ForceDirectories(DirectoryOf(doc.FileName));
        if (!order.SaveToFile(doc.FileName))
            return false;

        if (!SameFile(candidate, doc.FileName)) {
            ForceDirectories(DirectoryOf(candidate));
            // Declining to overwrite returns false after the order was already written to its old
            // file, and Saved is left unchanged.
            if (QFileInfo::exists(candidate)
                && !Confirm(QStringLiteral("Файл %1 уже существует! Переписать поверх?").arg(candidate)))
                return false;
            // A failed move is only reported; the document keeps its old file name and the save
            // goes on.
            if (ReplaceFile(doc.FileName, candidate))
                doc.FileName = candidate;
            else
                ShowError(QStringLiteral("Ошибка переноса файла заказа согласно статуса!"));
        }
        // This comparison respects case, so a number changed only in letter case is still written
        // to the last-number file.
        if (order.OrderNo != doc.LoadedNo)
            WriteLastOrderNumber(order.OrderNo);
    }

    // Saved is set before registration, so a registry error does not make the document look
    // unsaved.
    doc.Saved = true;
    if (HasSetup() && Setup().AutoReg) {
        // The file is saved; a registry that refuses the row is reported and saving stands.
        try {
            RegisterOrder(order, doc.FileName, doc.LoadedNo, true);
        } catch (const std::exception& e) {
            ShowError(ExceptionText(e));
        }
    }
    // The Loaded fields take the saved values only after RegisterOrder, which still receives the
    // previous number.
    doc.LoadedNo = order.OrderNo;
    doc.LoadedCustomer = order.Customer;
    doc.LoadedObject = order.ObjectName;
    return true;
}

} // namespace vx
