/*
 * Implements two commands that work through the report provider returned by DM_Report. "print"
 * loads an order or a selection, picks a template, builds a TfrReport and exports it to the file
 * given by -o. "eval" loads the same kinds of document, makes it the provider's source, attaches a
 * strict report and prints the value of one template expression, optionally with a chosen position
 * made current. In both commands a TSourceGuard is created before the report, so the provider's
 * source and attached report are cleared even when an exception leaves the command.
 */
#include "cli/CliCommon.h"
#include "cli/CliOrderFiles.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/Expression.h"
#include "core/foundation/Formats.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/reports/DM_Report.h"
#include "core/reports/frReport.h"
#include "core/reports/ReportList.h"
#include <QFileInfo>
#include <memory>

using namespace vx;
using namespace vx::cli;

namespace {

// The provider's source for the command, cleared on every exit path.
struct TSourceGuard {
    // Detaching with nullptr leaves the shared provider with no report.
    ~TSourceGuard()
    {
        DM_Report().ClearSource();
        DM_Report().AttachReport(nullptr);
    }
};

// A value of --template that resolves to an existing file is used directly, with no report
// database needed. Otherwise the report list for the kind is searched: with no --template the
// first row wins, and with one a row matches by its name, its file name or its base name, all
// ignoring case. For example, a template file "Quote.frx" is found by "quote" as well as by
// "Quote.frx".
QString TemplateFile(const TArgs& a, int kind)
{
    const QString wanted = a.Value(QStringLiteral("template"));
    if (!wanted.isEmpty() && QFileInfo(ResolvePath(wanted)).isFile())
        return ResolvePath(wanted);
    if (!DM().DB_Report.Connected())
        throw EValtrixError(QStringLiteral("Каталог отчетов не найден: укажите --reports или файл шаблона!"));
    // Whether a name was given is passed on to ReadReportList as its second argument.
    const QList<TReportRow> rows = ReadReportList(kind, !wanted.isEmpty());
    for (const TReportRow& row : rows) {
        const QString path = ResolvePath(ReportFilePath(row.FileName));
        if (wanted.isEmpty() || row.Name.compare(wanted, Qt::CaseInsensitive) == 0
            || QFileInfo(path).fileName().compare(wanted, Qt::CaseInsensitive) == 0
            || QFileInfo(path).completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0)
            return path;
    }
    // The two errors tell apart an empty list for this kind from a name that was not found in the
    // list.
    if (wanted.isEmpty())
        throw EValtrixError(QStringLiteral("Для документов этого вида нет шаблонов отчетов!"));
    throw EValtrixError(QStringLiteral("Шаблон отчета [%1] не найден!").arg(wanted));
}

int PrintCommand(const QStringList& args)
{
    TArgs a(args, EnvironmentFlags());
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("template") << QStringLiteral("out");
    a.AllowOnly(allowed);
    a.ExpectPositional(1, 1, {QStringLiteral("Не указан файл заказа или выборки")});
    const QString out = a.Value(QStringLiteral("out"));
    if (out.isEmpty())
        throw EUsage(QStringLiteral("Не задан файл результата (-o)"));
    // The suffix is lowercased before the check, so "OUT.PDF" is accepted as pdf.
    if (!TfrReport::ExportExtensions().contains(QFileInfo(out).suffix().toLower()))
        throw EUsage(QStringLiteral("Неизвестный формат результата %1 (ожидается %2)")
                         .arg(out, TfrReport::ExportExtensions().join(QStringLiteral(", "))));

    TCliSession session(a);
    TCliDocument loaded;
    if (!loaded.Load(a.Positional[0]))
        return 1;
    // The document carries both pointers, and only the one that was loaded is set.
    const TReportDocument document{loaded.Order.get(), loaded.Selection.get()};
    // The template is chosen only after loading, because the document's kind decides which list is
    // read.
    const QString templateFile = TemplateFile(a, document.Kind());
    TSourceGuard guard;
    TfrReport report;
    BuildReport(report, templateFile, document);
    report.ExportToFile(out);
    Out(QStringLiteral("Шаблон: %1").arg(templateFile));
    Out(QStringLiteral("Страниц: %1, файл: %2").arg(report.PageCount()).arg(out));
    return 0;
}

int EvalCommand(const QStringList& args)
{
    TArgs a(args, EnvironmentFlags());
    QStringList allowed = EnvironmentOptions();
    allowed << QStringLiteral("position");
    a.AllowOnly(allowed);
    a.ExpectPositional(2, 2, {QStringLiteral("Не указан файл заказа или выборки"), QStringLiteral("Не указано выражение")});
    // A position of 0 means that none was given; an explicit value below 1 is rejected.
    const int position = a.IntValue(QStringLiteral("position"), 0);
    if (a.Has(QStringLiteral("position")) && position < 1)
        throw EUsage(QStringLiteral("Номер позиции --position считается от 1"));

    TCliSession session(a);
    TCliDocument doc;
    if (!doc.Load(a.Positional[0]))
        return 1;
    TSourceGuard guard;
    TDM_Report& provider = DM_Report();
    if (doc.Selection)
        provider.SetSource(doc.Selection.get());
    else
        provider.SetSource(doc.Order.get());
    TfrReport report;
    // The report is marked strict before the expression is evaluated.
    report.StrictVariables = true;
    provider.AttachReport(&report);
    if (position > 0) {
        // The position's row, its first complect and that complect's first item become current.
        TfrUserDataset& rows = doc.Selection ? provider.frdSelPosSpec : provider.frdOrderPosSpec;
        rows.OnFirst();
        // The walk stops at the end of the rows; --position 3 makes two OnNext calls, and a
        // document with only two positions then reaches EOF and raises the error.
        for (int i = 1; i < position && !rows.OnCheckEOF(); ++i)
            rows.OnNext();
        if (rows.OnCheckEOF())
            throw EValtrixError(QStringLiteral("Позиции %1 в документе нет!").arg(position));
        provider.frdFrameFurnCompSpec.OnFirst();
        provider.frdFurnCompItemSpec.OnFirst();
    }
    const QVariant value = report.Evaluate(a.Positional[1]);
    // Dates are printed in the short date format; every other value goes through ExprValueText.
    if (value.typeId() == QMetaType::QDate)
        Out(FormatShortDate(value.toDate()));
    else
        Out(ExprValueText(value));
    return 0;
}

const TCommandRegistration PrintRegistration(
    "print",
    "print DOCUMENT [--template NAME_OR_FILE] -o OUT.pdf|xlsx|rtf|csv|html|txt|png|jpg|bmp|tif\n"
    "      печать заказа (.vfo370, .vfo) или выборки (.vfs370) по шаблону отчета;\n"
    "      по умолчанию первый шаблон вида документа",
    PrintCommand,
    "print ~/valtrix-demo/Server/Orders/1001.vfo370 -o 1001.pdf", true);

const TCommandRegistration EvalRegistration(
    "eval",
    "eval DOCUMENT EXPRESSION [--position N]\n"
    "      значение выражения шаблона: переменные и функции отчетов, N-я позиция текущая",
    EvalCommand,
    "eval ~/valtrix-demo/Server/Orders/1001.vfo370 \"[_ORDER_CUSTOMER]\"", true);

} // namespace
