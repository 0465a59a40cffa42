/*
 * Keeps a printer choice for the whole session, works out which printer reports go to, and sends a
 * built report to a QPrinter. CurrentPrinterName prefers the session choice, then the system
 * default, then the first installed printer. TPrinterOutput holds one printer name, taken from
 * that choice at construction or picked by index from InstalledPrinters. It passes that name to
 * the preview window or to PrintReport.
 */
#include "desktop/reports/PrinterOutput.h"
#include "core/foundation/Error.h"
#include "core/reports/frReport.h"
#include "desktop/reports/PreviewForm.h"
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace vx {

namespace {

QString& SessionPrinter()
{
    // A function-local static, so it is created on first use and lives until the process ends; it
    // stays empty until SetCurrentPrinterName is called.
    static QString name;
    return name;
}

} // namespace

QStringList InstalledPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString CurrentPrinterName()
{
    const QStringList printers = InstalledPrinters();
    const QString chosen = SessionPrinter();
    // A chosen printer that is no longer installed is ignored, so the choice falls back to the
    // default instead of naming a printer that cannot be opened.
    if (!chosen.isEmpty() && printers.contains(chosen))
        return chosen;
    // Without a default printer, the first one installed.
    const QString system = QPrinterInfo::defaultPrinterName();
    // Example: with no default and printers {A, B} this gives A. With no default and no printers
    // it gives the empty string, which PrintReport rejects.
    return !system.isEmpty() || printers.isEmpty() ? system : printers.first();
}

void SetCurrentPrinterName(const QString& name)
{
    SessionPrinter() = name;
}

void PrintReport(const TfrReport& report, const QString& printerName, int copies)
{
    if (printerName.isEmpty())
        throw EValtrixError(QStringLiteral("Принтер не установлен!"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    // The name is checked here so that a printer that cannot be used raises a readable error
    // before any page is drawn.
    if (!printer.isValid())
        throw EValtrixError(QStringLiteral("Принтер [%1] недоступен!").arg(printerName));
    printer.setFullPage(true);
    // Each page is repeated `copies` times by the report itself; the printer makes one copy.
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setDocName(QFileInfo(report.FileName).completeBaseName());
    report.PrintToDevice(printer, copies);
}

void TPrinterOutput::SelectPrinter(int index)
{
    const QStringList printers = InstalledPrinters();
    // An index outside the installed list leaves the current printer as it was.
    if (index >= 0 && index < printers.size())
        FPrinter = printers[index];
}

void TPrinterOutput::Preview(TfrReport& report)
{
    TPreviewForm preview(report, FParent);
    preview.SetPrinterName(FPrinter);
    preview.Execute();
}

void TPrinterOutput::Print(TfrReport& report, int copies)
{
    PrintReport(report, FPrinter, copies);
}

} // namespace vx
