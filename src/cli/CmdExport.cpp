/*
 * Writes a supplier request for an order or a selection, in one of three formats, from the command
 * line. The arguments are checked first, before the session exists or any document is loaded. Then
 * the loaded document supplies the default values through LoadExportValues, each given option
 * overrides its value, and the file name is derived unless --file gives one. RunExport does the
 * work, and its outcome sets what is printed and the exit code.
 */
#include "cli/CliCommon.h"
#include "cli/CliOrderFiles.h"
#include "core/config/vxfSetup.h"
#include "core/export/Export.h"
#include "core/foundation/CommonTools.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QDate>
#include <QRegularExpression>

using namespace vx;
using namespace vx::cli;

namespace {

// The word "xml" maps to TExportKind::VBH; any other word outside the three is a usage error.
TExportKind KindOf(const QString& word)
{
    if (word == QLatin1String("tbm"))
        return TExportKind::TBM;
    if (word == QLatin1String("vorne"))
        return TExportKind::Vorne;
    if (word == QLatin1String("xml"))
        return TExportKind::VBH;
    throw EUsage(QStringLiteral("Неизвестный вид экспорта %1 (tbm, vorne или xml)").arg(word));
}

int ExportCommand(const QStringList& args)
{
    QSet<QString> flags = EnvironmentFlags();
    // upload and no-upload are declared as flags, so they take no value.
    flags << QStringLiteral("upload") << QStringLiteral("no-upload");
    TArgs a(args, flags);
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("firm-id") << QStringLiteral("firm-name") << QStringLiteral("number")
            << QStringLiteral("name") << QStringLiteral("date") << QStringLiteral("file");
    a.ExpectPositional(2, 2, {QStringLiteral("Не указан вид экспорта (tbm, vorne или xml)"),
                              QStringLiteral("Не указан файл заказа или выборки")});
    const TExportKind kind = KindOf(a.Positional[0]);
    const bool xml = kind == TExportKind::VBH;
    // comment, upload and no-upload are allowed only for xml, so "tbm ... --comment x" fails in
    // AllowOnly. The kind is parsed first, so an unknown kind is reported before an unknown
    // option.
    if (xml)
        allowed << QStringLiteral("comment") << QStringLiteral("upload") << QStringLiteral("no-upload");
    a.AllowOnly(allowed);
    if (a.Has(QStringLiteral("upload")) && a.Has(QStringLiteral("no-upload")))
        throw EUsage(QStringLiteral("Заданы одновременно --upload и --no-upload"));

    // The checks of the dialog's fields, before anything is opened.
    int number = -1;
    // Only one to four digits are accepted: "0042" becomes 42 and "12345" is refused. A number of
    // -1 means no --number was given.
    if (a.Has(QStringLiteral("number"))) {
        const QString text = a.Value(QStringLiteral("number"));
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
        if (!digits.match(text).hasMatch())
            throw EUsage(QStringLiteral("Номер заявки должен быть числом до 4 цифр: %1").arg(text));
        number = text.toInt();
    }
    QDate date;
    if (a.Has(QStringLiteral("date"))) {
        // The date must match dd.MM.yyyy exactly; any text that does not form a real date gives an
        // invalid QDate and a usage error.
        date = QDate::fromString(a.Value(QStringLiteral("date")), QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid())
            throw EUsage(QStringLiteral("Дата должна быть задана как дд.мм.гггг: %1").arg(a.Value(QStringLiteral("date"))));
    }

    TCliSession session(a);
    TCliDocument loaded;
    if (!loaded.Load(a.Positional[1]))
        return 1;
    // A selection takes priority over an order when the loaded document has one.
    const TExportDocument document = loaded.Selection ? TExportDocument(loaded.Selection.get())
                                                      : TExportDocument(loaded.Order.get());

    // The loaded values are the defaults, and each option given below overrides only its own
    // field.
    TExportValues values = LoadExportValues(kind, document);
    if (a.Has(QStringLiteral("firm-id")))
        values.FirmID = a.Value(QStringLiteral("firm-id"));
    if (a.Has(QStringLiteral("firm-name")))
        values.FirmName = a.Value(QStringLiteral("firm-name"));
    if (number >= 0)
        values.OrderNo = number;
    if (a.Has(QStringLiteral("name")))
        values.OrderName = a.Value(QStringLiteral("name"));
    if (date.isValid()) {
        // The date picker changes the day and keeps the time.
        values.OrderDate = TDateTime::FromQDateTime(QDateTime(date, values.OrderDate.toQDateTime().time()));
    }
    if (a.Has(QStringLiteral("comment")))
        values.Comment = a.Value(QStringLiteral("comment"));
    // --upload and --no-upload exclude each other, which was checked earlier, so at most one of
    // these assignments runs.
    if (a.Has(QStringLiteral("upload")))
        values.Upload = true;
    if (a.Has(QStringLiteral("no-upload")))
        values.Upload = false;
    // As in the dialog: a changed firm code or number gives a new name, which --file replaces.
    values.FileName = a.Has(QStringLiteral("file")) ? a.Value(QStringLiteral("file"))
                                                    : ExportFileName(kind, values.FirmID, values.OrderNo);

    const TExportResult result = RunExport(kind, document, values);
    // A failed export prints nothing here; only the exit code reports it.
    switch (result.File) {
    case TExportOutcome::Written:
        Out(QStringLiteral("Файл экспорта: %1").arg(values.FileName));
        break;
    case TExportOutcome::Cancelled:
        Out(QStringLiteral("Файл экспорта не записан: %1").arg(values.FileName));
        break;
    case TExportOutcome::Failed:
        break;
    }
    // The exit code comes from Succeeded(), not from the file outcome alone.
    return result.Succeeded() ? 0 : 1;
}

const TCommandRegistration Registration(
    "export",
    "export tbm|vorne|xml DOCUMENT [--firm-id ID] [--firm-name NAME] [--number N] [--name TEXT]\n"
    "      [--date дд.мм.гггг] [--comment TEXT] [--file PATH] [--upload|--no-upload] [--yes]\n"
    "      заявка поставщику для заказа (.vfo370, .vfo) или выборки (.vfs370)",
    ExportCommand,
    "export xml ~/valtrix-demo/Server/Orders/1001.vfo370 --firm-id 77 --no-upload");

} // namespace
