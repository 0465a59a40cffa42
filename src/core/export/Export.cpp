/*
 * Carries an export from the dialog's starting values to the written file. LoadExportValues fills
 * the values from defaults and the registry. RunExport checks the file name, stores the values
 * through StoreExportValues, then calls the writer for the kind. The requisition writers go
 * through WriteExportFile, which asks before overwriting, collects the document's materials and
 * hands them to a writer callback. A process-wide opener stays empty until SetExportFileOpener
 * installs one; it lets a written file be offered for viewing.
 */
#include "core/export/Export.h"
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/config/vxfSetup.h"
#include "core/export/ExpTBM.h"
#include "core/export/ExpVBH.h"
#include "core/export/ExpVorne.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

namespace {

const QString FirmIDValue = QStringLiteral("FirmID");
const QString FirmNameValue = QStringLiteral("FirmName");
const QString OrderNoValue = QStringLiteral("OrderNo");
const QString OrderDateValue = QStringLiteral("OrderDate");
const QString FileNameValue = QStringLiteral("FileName");

// A function-local static, so the opener lives for the whole program and stays empty until one is
// installed.
TExportFileOpener& Opener()
{
    static TExportFileOpener opener;
    return opener;
}

// "%.4d": at least four digits, the sign before them.
QString FourDigits(int n)
{
    // Widened to 64 bits so that negating the lowest int cannot overflow. For example, 42 gives
    // "0042", -5 gives "-0005" and 12345 stays "12345".
    const qint64 v = n;
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(4, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString ExportRegistryKey(TExportKind kind)
{
    switch (kind) {
    case TExportKind::TBM:
        return TBMRegistryKey;
    case TExportKind::Vorne:
        return VorneRegistryKey;
    case TExportKind::VBH:
        // VBH, and any value outside the enum, both fall through to the XML key.
        break;
    }
    return VBHRegistryKey;
}

QString TExportDocument::Number() const
{
    // A document holding both answers with the selection, as CollectMaterials does; with neither,
    // the number is empty.
    if (FSelection)
        return FSelection->SelectionNo;
    return FOrder ? FOrder->OrderNo : QString();
}

void TExportDocument::CollectMaterials(TMatList& list) const
{
    if (FSelection)
        FSelection->CollectMaterials(&list);
    else if (FOrder)
        FOrder->CollectMaterials(&list);
}

QString ExportFileName(TExportKind kind, const QString& firmID, int orderNo)
{
    // For example, TBM with firm "0000" and number 7 gives "Z00000007.txt", joined to the export
    // directory when one is set.
    const QString name = QStringLiteral("Z") + firmID + FourDigits(orderNo)
                       + (kind == TExportKind::VBH ? QStringLiteral(".xml") : QStringLiteral(".txt"));
    const QString dir = RunPaths().ExportDir;
    return dir.isEmpty() ? name : JoinConfigPath(dir, name);
}

TExportValues LoadExportValues(TExportKind kind, const TExportDocument& document)
{
    TExportValues v;
    const bool xml = kind == TExportKind::VBH;
    const TvxfSetup* setup = HasSetup() ? &Setup() : nullptr;
    // Defaults come first, and each remembered value present under the key replaces its default. A
    // failure part-way keeps whatever was read before it.
    v.FirmID = xml ? QString() : QStringLiteral("0000");
    v.FirmName = setup ? setup->FirmName : QString();
    v.OrderNo = 1;
    v.OrderName = document.Number();
    v.OrderDate = TDateTime::FromQDateTime(QDateTime::currentDateTime());
    v.Upload = xml && setup && setup->ftpUpload;
    try {
        TUserStore reg;
        reg.OpenKey(ExportRegistryKey(kind), true);
        if (reg.ValueExists(FirmIDValue))
            v.FirmID = reg.ReadString(FirmIDValue);
        if (reg.ValueExists(FirmNameValue))
            v.FirmName = reg.ReadString(FirmNameValue);
        if (reg.ValueExists(OrderNoValue))
            v.OrderNo = std::min(reg.ReadInteger(OrderNoValue, 0), std::numeric_limits<int>::max() - 1) + 1;
        if (reg.ValueExists(OrderDateValue))
            v.OrderDate = reg.ReadDateTime(OrderDateValue, v.OrderDate);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка загрузки параметров из системного реестра!\r\n(%1)").arg(ExceptionText(e)));
    }
    if (xml && setup) {
        // The XML order needs a customer number: the taxpayer number serves until one is entered.
        if (v.FirmID.isEmpty())
            v.FirmID = setup->FirmINN;
        if (v.FirmName.isEmpty())
            v.FirmName = setup->FirmName;
    }
    // The file name is made last, so it uses the firm code filled in just above.
    v.FileName = ExportFileName(kind, v.FirmID, v.OrderNo);
    return v;
}

void StoreExportValues(TExportKind kind, const TExportValues& values)
{
    try {
        TUserStore reg;
        // Only what differs from the remembered values is written: an export with the values
        // of the last one leaves the registry untouched.
        if (!reg.OpenKey(ExportRegistryKey(kind), true))
            throw EValtrixError(QStringLiteral("Не удалось открыть раздел [%1]").arg(ExportRegistryKey(kind)));
        // Values are compared as text, so the number is compared as its decimal string. A value
        // missing from the key always counts as different.
        auto differs = [&reg](const QString& name, const QString& text) {
            return !reg.ValueExists(name) || reg.ReadString(name) != text;
        };
        if (differs(FirmIDValue, values.FirmID))
            reg.WriteString(FirmIDValue, values.FirmID);
        if (differs(FirmNameValue, values.FirmName))
            reg.WriteString(FirmNameValue, values.FirmName);
        if (differs(OrderNoValue, QString::number(values.OrderNo)))
            reg.WriteInteger(OrderNoValue, values.OrderNo);
        // A date compares as the number it is kept as; one that cannot be read differs.
        const TDateTime unreadable{std::numeric_limits<double>::quiet_NaN()};
        // NaN is unequal to every date, so a missing or unreadable stored date always leads to a
        // write.
        if (reg.ReadDateTime(OrderDateValue, unreadable).Value != values.OrderDate.Value)
            reg.WriteDateTime(OrderDateValue, values.OrderDate);
        if (differs(FileNameValue, values.FileName))
            reg.WriteString(FileNameValue, values.FileName);
    } catch (const std::exception& e) {
        // Values written before a failure stay written; the ones after it are skipped.
        ShowError(QStringLiteral("Ошибка записи параметров в системный реестр!\r\n(%1)").arg(ExceptionText(e)));
    }
}

bool CheckExportFileName(const QString& fileName)
{
    // The firm code and number make the name: a line break or a colon there would make a file
    // that no one can open (or one in an unexpected place).
    const QString name = FileNamePart(fileName, false, true, true);
    if (IsValidFileName(name))
        return true;
    ShowError(QStringLiteral("Недопустимое имя файла экспорта [%1]!\r\n(имя не может содержать управляющие "
                             "символы и символы \\ / : * ? \" < > |)")
                  .arg(name));
    return false;
}

bool PrepareExportFile(const QString& fileName)
{
    const QString dir = FileNamePart(fileName, true, false, false);
    if (!dir.isEmpty())
        ForceDirectories(dir);   // a failure shows when the file cannot be created
    // Confirm's answer is the result: declining leaves the existing file untouched, and
    // WriteExportFile turns that into Cancelled.
    if (PathExists(fileName))
        return Confirm(QStringLiteral("Файл [%1] уже существует!\r\nПереписать?").arg(fileName));
    return true;
}

TExportOutcome WriteExportFile(const QString& fileName, const TExportDocument& document, const QString& failurePrefix,
                               const std::function<void(TMatList& list)>& arrange,
                               const std::function<TExportOutcome(const TMatList& list, const TExportFailure& fail)>& write)
{
    // Captures failurePrefix by reference, which stays valid because write runs inside this call.
    const TExportFailure fail = [&](const QString& text) {
        ShowError(failurePrefix + text);
        return TExportOutcome::Failed;
    };
    // The overwrite question comes before the wait cursor is set.
    if (!PrepareExportFile(fileName))
        return TExportOutcome::Cancelled;

    TWaitCursor wait;
    TMatList list;
    try {
        document.CollectMaterials(list);
        if (arrange)
            arrange(list);
    } catch (const std::exception& e) {
        return fail(ExceptionText(e));   // nothing written yet: an existing file stays as it was
    }
    return write(list, fail);
}

TExportResult RunExport(TExportKind kind, const TExportDocument& document, const TExportValues& values)
{
    TExportResult result;
    // An invalid document returns Failed without showing any message.
    if (!document.IsValid())
        return result;
    // The name is checked before the values are stored, so a rejected name is never remembered.
    // Once stored, the values stay remembered even if writing is cancelled or fails.
    if (!CheckExportFileName(values.FileName))
        return result;
    StoreExportValues(kind, values);
    switch (kind) {
    case TExportKind::TBM:
        result.File = WriteTBMFile(document, values);
        break;
    case TExportKind::Vorne:
        result.File = WriteVorneFile(document, values);
        break;
    case TExportKind::VBH:
        // FinishVBHExport sets the whole result, including the upload flags, and makes its own
        // offer to open the file.
        result = FinishVBHExport(document, values);
        break;
    }
    // The requisitions are offered for viewing as the XML order is, once written whole.
    if (kind != TExportKind::VBH && result.File == TExportOutcome::Written)
        OfferToOpenExportFile(values.FileName);
    return result;
}

void SetExportFileOpener(TExportFileOpener opener)
{
    Opener() = std::move(opener);
}

const TExportFileOpener& ExportFileOpener()
{
    return Opener();
}

QString WholeQuantity(float quantity)
{
    // The float widens to double exactly, and std::round takes halves away from zero: 2.5 gives
    // "3" and -2.5 gives "-3".
    double r = std::round(double(quantity));
    if (r == 0)
        r = 0;   // no "-0" for a small negative quantity
    return QString::number(r, 'f', 0);
}

} // namespace vx
