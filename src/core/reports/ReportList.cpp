/*
 * Lists the report templates of a kind from the report table and runs them against a document.
 * Each run resolves the stored file name under the report directory and checks that the template
 * exists. It then points the report data module at the document's selection, or else its order,
 * loads and attaches the template, and either previews it or builds and prints it. RunReport
 * handles one row and reports its failure. PrintReportGroup prints the default rows in turn,
 * asking after each problem whether to go on. BuildReport does the same setup for a report the
 * caller supplies.
 */
#include "core/reports/ReportList.h"
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/db/TableEngine.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/reports/DM_Report.h"
#include "core/reports/frReport.h"
#include <QFileInfo>

namespace vx {

namespace {

const QString ButtonGoOn = QStringLiteral("Продолжить");
const QString ButtonStop = QStringLiteral("Остановить");
const QString QuestionCaption = QStringLiteral("Вопрос");

// The provider's source for one template, cleared on every exit path.
class TSourceScope {
public:
    // A selection, when present, takes precedence over the order as the data source.
    explicit TSourceScope(const TReportDocument& document)
    {
        if (document.Selection)
            DM_Report().SetSource(document.Selection);
        else
            DM_Report().SetSource(document.Order);
    }
    // Runs on normal exit and during unwinding, so the next run starts with no source and no
    // attached report.
    ~TSourceScope()
    {
        DM_Report().ClearSource();
        DM_Report().AttachReport(nullptr);
    }
    TSourceScope(const TSourceScope&) = delete;
    TSourceScope& operator=(const TSourceScope&) = delete;
};

// An empty path counts as missing without any file lookup.
bool TemplateExists(const QString& path) { return !path.isEmpty() && QFileInfo(ResolvePath(path)).isFile(); }

// Steps 2 to 6 of a run; failures of the build and the output are passed on.
void RunPrepared(const QString& path, const TReportRow& row, const TReportDocument& document, TReportAction action,
                 TReportOutput& output, int printerIndex)
{
    // The scope is created before the report, so the source is already set when the template
    // loads.
    TSourceScope source(document);
    TfrReport report;
    try {
        report.LoadFromFile(ResolvePath(path));
    } catch (const std::exception& e) {
        ShowErrorDetail(QStringLiteral("Ошибка подготовки отчета"), ExceptionText(e));
    }
    DM_Report().AttachReport(&report);
    output.SelectPrinter(printerIndex);
    // Preview hands the report over without building it here; printing builds first, then prints
    // the row's number of copies.
    if (action == TReportAction::Preview) {
        output.Preview(report);
    } else {
        report.PrepareReport();
        output.Print(report, row.Copies);
    }
}

} // namespace

// Returns the query as separate lines: rows of group kind and, unless showAll, only those with USE
// = 1. Kind 3 without showAll adds "AND" and "USE = 1" after the group condition.
QStringList ReportListSQL(int kind, bool showAll)
{
    QStringList sql{QStringLiteral("SELECT *"), QStringLiteral("FROM \":ZNDB_Report:Report.db\" T"),
                    QStringLiteral("WHERE"), QStringLiteral("T.\"Group\" = %1").arg(kind)};
    if (!showAll)
        sql << QStringLiteral("AND") << QStringLiteral("USE = 1");
    return sql;
}

QList<TReportRow> ReadReportList(int kind, bool showAll)
{
    TWaitCursor wait;
    TQuery query(&DM().DB_Report);
    query.SetSQL(ReportListSQL(kind, showAll));
    query.Open();
    QList<TReportRow> rows;
    // Each record becomes one row, with its fields read by name.
    for (query.First(); !query.Eof(); query.Next()) {
        TReportRow r;
        r.Group = query.FieldByName(QStringLiteral("Group"))->AsInteger();
        r.SubGroup = query.FieldByName(QStringLiteral("SubGroup"))->AsInteger();
        r.Name = query.FieldByName(QStringLiteral("Name"))->AsString();
        r.FileName = query.FieldByName(QStringLiteral("FileName"))->AsString();
        r.Default = query.FieldByName(QStringLiteral("Default"))->AsInteger();
        r.Copies = query.FieldByName(QStringLiteral("Copies"))->AsInteger();
        r.Use = query.FieldByName(QStringLiteral("Use"))->AsInteger();
        rows << r;
    }
    query.Close();
    return rows;
}

QString ReportFilePath(const QString& storedFileName)
{
    return ExpandPath(RunPaths().ReportDir, storedFileName);
}

bool RunReport(const TReportRow& row, const TReportDocument& document, TReportAction action, TReportOutput& output,
               int printerIndex)
{
    const QString path = ReportFilePath(row.FileName);
    // A missing template is reported and the run skipped with false; an exception from the run is
    // also shown and gives false.
    if (!TemplateExists(path)) {
        ShowError(QStringLiteral("Невозможно найти файл отчета!\r\nФайл: %1.").arg(path));
        return false;
    }
    try {
        RunPrepared(path, row, document, action, output, printerIndex);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    return true;
}

void PrintReportGroup(const QList<TReportRow>& rows, const TReportDocument& document, TReportOutput& output,
                      int printerIndex)
{
    for (const TReportRow& row : rows) {
        // Only rows marked Default == 1 print in a group.
        if (row.Default != 1)
            continue;
        const QString path = ReportFilePath(row.FileName);
        if (!TemplateExists(path)) {
            // Any answer other than the first button (1) stops the whole group; the first button
            // skips this row and goes on.
            if (AskTwoButtons(QStringLiteral("Невозможно найти файл отчета!\r\n") + path, ButtonGoOn, ButtonStop,
                              QuestionCaption)
                != 1)
                break;
            continue;
        }
        try {
            RunPrepared(path, row, document, TReportAction::Print, output, printerIndex);
        } catch (const std::exception& e) {
            // After a failed print, the same question decides whether the remaining rows are
            // tried.
            if (AskTwoButtons(QStringLiteral("Ошибка печати группы отчетов!\r\n") + ExceptionText(e), ButtonGoOn,
                              ButtonStop, QuestionCaption)
                != 1)
                return;
        }
    }
}

// Unlike RunPrepared, nothing clears the source or attachment here, so both remain set after
// return. A load failure propagates before the report is attached.
void BuildReport(TfrReport& report, const QString& templateFile, const TReportDocument& document)
{
    if (document.Selection)
        DM_Report().SetSource(document.Selection);
    else
        DM_Report().SetSource(document.Order);
    report.LoadFromFile(templateFile);
    DM_Report().AttachReport(&report);
    report.PrepareReport();
}

} // namespace vx
