#pragma once
#include "core/reports/ReportList.h"
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace vx {

// The report list "Печать": the templates registered for a kind of document, the printer, and
// preview, print and group print of the templates. The order window and the selection window
// open it for their document:
//
//     TReportListDlg dialog(this);
//     dialog.Execute(TReportDocument{nullptr, &selection});   // kind 12; an order gives kind 11
//
// The marks and copies edited in the grid hold for this opening only; the register keeps its own.
class TReportListDlg : public QDialog {
    Q_OBJECT
public:
    explicit TReportListDlg(QWidget* parent = nullptr);
    ~TReportListDlg() override;

    // Fills the list for the document's kind and shows the dialog modally.
    int Execute(const TReportDocument& document);
    // Previews and prints go to the output (not owned) instead of the screen and the printers.
    void SetOutput(TReportOutput* output) { FOutput = output; }
    const TReportDocument& Document() const { return FDocument; }
    // The grid's rows with the marks and copies as edited.
    QList<TReportRow> Rows() const;
    int CurrentRow() const;

    QComboBox* PrinterCombo;
    QTableWidget* Grid;
    QPushButton* PreviewBut;
    QPushButton* PrintBut;
    QPushButton* PrintGroupBut;
    QPushButton* SetupBut;
    QPushButton* CancelBut;
    QPushButton* DesignBut;     // developer mode: the current template in the report designer
    QCheckBox* ShowAllCheck;

    // Who opens a template in the report designer (the main window); the dialog closes first.
    using TDesignHandler = std::function<void(const QString& templateFile)>;
    static void SetDesignHandler(TDesignHandler handler);
    static const TDesignHandler& DesignHandler();

public Q_SLOTS:
    void PreviewButClick();
    void PrintButClick();
    void PrintGroupButClick();
    void ShowAllCheckClick();
    void DesignButClick();

protected:
    bool event(QEvent* event) override;

private:
    void FillPrinters();
    void FillList();
    void RunCurrent(TReportAction action);
    TReportOutput& Output();

    TReportDocument FDocument;
    QList<TReportRow> FRows;
    TReportOutput* FOutput = nullptr;
    std::unique_ptr<TReportOutput> FPrinterOutput;
};

} // namespace vx
