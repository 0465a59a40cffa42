#pragma once
#include "core/reports/ReportList.h"
#include <QString>
#include <QStringList>

class QWidget;

namespace vx {

class TfrReport;

// The installed printers, as the report list offers them.
QStringList InstalledPrinters();
// The printer documents go to: the one chosen in "&Настройка принтера..." during this session,
// else the system's default, else the first one installed.
QString CurrentPrinterName();
void SetCurrentPrinterName(const QString& name);

// Prints the built report on the named printer: all pages, each `copies` times before the next
// (not collated). Raises when the printer cannot be used.
void PrintReport(const TfrReport& report, const QString& printerName, int copies);

// Built reports on the screen and on the installed printers.
class TPrinterOutput : public TReportOutput {
public:
    explicit TPrinterOutput(QWidget* parent) : FParent(parent), FPrinter(CurrentPrinterName()) {}
    void SelectPrinter(int index) override;
    // The preview window builds the report page by page and shows the pages as they come.
    void Preview(TfrReport& report) override;
    void Print(TfrReport& report, int copies) override;
    QString PrinterName() const { return FPrinter; }

private:
    QWidget* FParent;
    QString FPrinter;
};

} // namespace vx
