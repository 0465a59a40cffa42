/*
 * Copies the demo report templates from the program's resources into a report directory and
 * registers each one in that directory's report database. The file loop runs first and skips any
 * template whose file already exists, so a changed demo template is never overwritten. The
 * register loop then adds a row only for a template whose stored file name is not found. Both
 * loops go over the same static list, so a template added to DemoReports is both installed and
 * registered.
 */
#include "core/install/DemoReports.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/reports/ReportList.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

const QList<TDemoReport>& DemoReports()
{
    // Group is the document kind, order or selection, and the last number goes to the Default
    // column. The list is built once and shared by both loops below.
    static const QList<TDemoReport> reports = {
        {QStringLiteral("order_spec.vxr"), OrderReportKind, QStringLiteral("Спецификация заказа"), 1},
        {QStringLiteral("order_matlist.vxr"), OrderReportKind, QStringLiteral("Требование на материалы"), 0},
        {QStringLiteral("order_invoice.vxr"), OrderReportKind, QStringLiteral("Счет"), 1},
        {QStringLiteral("sel_spec.vxr"), SelectionReportKind, QStringLiteral("Спецификация выборки"), 1},
        {QStringLiteral("sel_matlist.vxr"), SelectionReportKind, QStringLiteral("Сводная ведомость материалов"), 1},
    };
    return reports;
}

void InstallDemoReports(const QString& reportDir)
{
    // The path is resolved once, so the files are written and the stored names are computed
    // against the same directory even when reportDir is relative.
    const QString dir = ResolvePath(reportDir);
    if (!ForceDirectories(dir))
        throw EValtrixError(QStringLiteral("Невозможно создать каталог отчетов [%1]!").arg(reportDir));
    for (const TDemoReport& r : DemoReports()) {
        const QString target = QDir(dir).filePath(r.File);
        // An existing file is left as it is, whether it is still the demo template or the firm's
        // change of it.
        if (QFileInfo::exists(target))
            continue;
        QFile source(QStringLiteral(":/reports/") + r.File);
        if (!source.open(QIODevice::ReadOnly))
            throw EValtrixError(QStringLiteral("Ошибка установки шаблона отчета [%1]!\r\n(%2)").arg(target, source.errorString()));
        try {
            WriteFileDurably(target, source.readAll());
        } catch (const EFileWriteError& e) {
            throw EValtrixError(QStringLiteral("Ошибка установки шаблона отчета [%1]!\r\n(%2)").arg(target, e.reason()));
        }
    }

    // The register is opened on the resolved directory and its schema is ensured before the table
    // opens, so a first install creates it.
    TDatabase db(Alias::Report);
    db.SetDirectory(dir);
    db.Open();
    EnsureSchema(db, Alias::Report);
    {
        TTable table(&db, TableFile::Report);
        table.Open();
        for (const TDemoReport& r : DemoReports()) {
            const QString stored = StorePath(dir, QDir(dir).filePath(r.File));
            // A row is matched on the stored file name alone, so a row the firm renamed or
            // regrouped is kept and not added a second time.
            if (table.Locate(QStringLiteral("FileName"), stored, TLocateOptions{true, false}))
                continue;
            table.Append();
            table.FieldByName(QStringLiteral("Group"))->SetAsInteger(r.Group);
            table.FieldByName(QStringLiteral("SubGroup"))->SetAsInteger(0);
            table.FieldByName(QStringLiteral("Name"))->SetAsString(r.Name);
            table.FieldByName(QStringLiteral("FileName"))->SetAsString(stored);
            table.FieldByName(QStringLiteral("Default"))->SetAsInteger(r.Default);
            table.FieldByName(QStringLiteral("Copies"))->SetAsInteger(1);
            table.FieldByName(QStringLiteral("Use"))->SetAsInteger(1);
            table.Post();
        }
        table.Close();
    }
    db.Close();
}

} // namespace vx
