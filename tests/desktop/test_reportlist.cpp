/*
 * Tests for the order's report list dialog, driven through the demo installation with a fresh
 * workspace and order 1001 per test. Most tests swap in a recording output, so printing and
 * previewing become text lines that can be compared without a printer. The tests cover several
 * things: which templates the dialog lists, copies that last for one opening, group printing,
 * missing templates, failures mid-group, and the platform printer dialog. The last test sends
 * three copies through a real print queue and checks the collated pages by reading the PDF that
 * the queue writes.
 */
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/CommonTools.h"
#include "core/install/DemoInstallation.h"
#include "core/model/vxfOrder.h"
#include "core/reports/DM_Report.h"
#include "core/reports/frReport.h"
#include "core/reports/ReportList.h"
#include "desktop/common/BtnDlg2.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/orders/OrderForm.h"
#include "desktop/reports/PrinterOutput.h"
#include "desktop/reports/ReportListDlg.h"
#include "OrderWorkspace.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Records what the report list hands to the printer side.
struct TRecordingOutput : TReportOutput {
    // One entry per call in call order, such as "printer 2", "preview order_spec.vxr" or "print
    // order_spec.vxr x3".
    QStringList Calls;
    void SelectPrinter(int index) override { Calls << QStringLiteral("printer %1").arg(index); }
    void Preview(TfrReport& report) override
    {
        // The report is built before recording, so a preview goes through building while a
        // recorded print does not.
        report.PrepareReport();
        Calls << QStringLiteral("preview %1").arg(QFileInfo(report.FileName).fileName());
    }
    void Print(TfrReport& report, int copies) override
    {
        // Only the file name is kept, so expectations do not depend on the installation root.
        Calls << QStringLiteral("print %1 x%2").arg(QFileInfo(report.FileName).fileName()).arg(copies);
    }
    QStringList Printed() const
    {
        // Keeps the print entries without the six-character "print " prefix; "print
        // order_invoice.vxr x2" becomes "order_invoice.vxr x2".
        QStringList out;
        for (const QString& c : Calls)
            if (c.startsWith(QStringLiteral("print ")))
                out << c.mid(6);
        return out;
    }
};

QStringList Names(TReportListDlg* d)
{
    QStringList names;
    // Reads column 2, the "Документ" column, of each row in grid order.
    for (int r = 0; r < d->Grid->rowCount(); ++r)
        names << d->Grid->item(r, 2)->text();
    return names;
}

// A field of the register's row of the template named.
QVariant RegisterValue(const QString& name, const QString& field)
{
    TTable table(&DM().DB_Report, TableFile::Report);
    table.Open();
    QVariant value;
    // When no row has that name the QVariant stays invalid, and toInt() on it gives 0.
    if (table.Locate(QStringLiteral("Name"), name))
        value = table.FieldByName(field)->AsInteger();
    table.Close();
    return value;
}

void SetRegisterValue(const QString& name, const QString& field, int value)
{
    TTable table(&DM().DB_Report, TableFile::Report);
    table.Open();
    QVERIFY(table.Locate(QStringLiteral("Name"), name));
    // The row must be put into edit mode before the field is set, and Post writes it back to the
    // register.
    table.Edit();
    table.FieldByName(field)->SetAsInteger(value);
    table.Post();
    table.Close();
}

// The text of every page of a PDF, by pdftotext.
QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    // The "-" output argument makes pdftotext write to standard output, with a form feed after
    // each page.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A timeout yields an empty list, which the polling caller treats as "not yet whole".
    if (!process.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Text ending in a form feed splits into one empty trailing piece; "A\fB\f" gives "A", "B",
    // "", and the last one is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestReportList : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    // The workspace answers dialog prompts through this; AnswerBox queues answers for it.
    TDialogInteraction Dialogs;
    TDemoInstallation Demo;
    // The form is added to the main window as a child, so this pointer is only a reference to it.
    TOrderForm* Form = nullptr;

    // The order of the current form, with no second source.
    TReportDocument Document() const { return TReportDocument{&Form->Order(), nullptr}; }

    // Opens a report list for the order, runs the test's steps in it and closes it.
    void WithList(const std::function<void(TReportListDlg*)>& steps, TReportOutput* output = nullptr)
    {
        bool ran = false;
        // Execute blocks in the dialog's modal loop, so the steps must be registered before it;
        // ran proves the dialog actually opened and the steps ran.
        OnModal<TReportListDlg>([&](TReportListDlg* d) {
            steps(d);
            ran = true;
            d->reject();
        });
        TReportListDlg dialog(Form);
        // Without an output the dialog keeps the one it was built with.
        if (output)
            dialog.SetOutput(output);
        dialog.Execute(Document());
        QVERIFY(ran);
    }

private Q_SLOTS:
    void init()
    {
        // A new installation and demo for each test, so register edits and deleted templates from
        // one test do not reach the next.
        Inst = std::make_unique<TTestInstallation>(QStringList{}, false);
        Demo = InstallDemo(Inst->Root + QStringLiteral("/demo"));
        QVERIFY(StartWorkspace(DemoConfigName, &Dialogs));
        auto* form = new TTestOrderForm(Main.get());
        Main->AddChild(form);
        // The demo order shows its note when it opens.
        AnswerBox(nullptr, QStringLiteral("OK"));
        // The print command follows the active positions, so the loaded order must have at least
        // one.
        QVERIFY(form->LoadOrder(Orders + QStringLiteral("/1001.vfo370")));
        QVERIFY(form->Order().HasActive());
        Form = form;
    }

    void cleanup()
    {
        // The form pointer is dropped before the workspace that holds the form stops, and the
        // installation it runs from is removed last.
        Form = nullptr;
        StopWorkspace();
        Inst.reset();
    }

    // The main tool bar's "Печать" follows the order's active positions and opens the list of
    // the order's templates; "Показать все" adds the templates not in use.
    void listOfTheOrderTemplates()
    {
        // The requisition is marked unused, so it is listed only after "Показать все".
        SetRegisterValue(QStringLiteral("Требование на материалы"), QStringLiteral("Use"), 0);
        QVERIFY(Main->PrintBut->isEnabled());
        bool seen = false;
        OnModal<TReportListDlg>([&](TReportListDlg* d) {
            seen = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("Печать"));
            QCOMPARE(d->size(), QSize(674, 432));
            QCOMPARE(Names(d), (QStringList{QStringLiteral("Спецификация заказа"), QStringLiteral("Счет")}));
            QCOMPARE(d->Grid->horizontalHeaderItem(0)->text(), QStringLiteral("Печать"));
            QCOMPARE(d->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("Копий"));
            QCOMPARE(d->Grid->horizontalHeaderItem(2)->text(), QStringLiteral("Документ"));
            QVERIFY(!(d->Grid->item(0, 2)->flags() & Qt::ItemIsEditable));
            // Only the copies column can be edited; the document name cannot.
            QVERIFY(d->Grid->item(0, 1)->flags() & Qt::ItemIsEditable);
            QCOMPARE(d->Grid->item(0, 0)->checkState(), Qt::Checked);
            QVERIFY(d->PreviewBut->isDefault());
            QVERIFY(!d->SetupBut->isEnabled());
            QCOMPARE(d->PrinterCombo->count(), int(InstalledPrinters().size()));
            QCOMPARE(d->PrinterCombo->currentText(), CurrentPrinterName());
            // Clicking twice shows that switching back hides the unused template again.
            d->ShowAllCheck->click();
            QCOMPARE(Names(d), (QStringList{QStringLiteral("Спецификация заказа"), QStringLiteral("Требование на материалы"),
                                            QStringLiteral("Счет")}));
            d->ShowAllCheck->click();
            QCOMPARE(Names(d).size(), 2);
            d->CancelBut->click();
        });
        // The trigger opens the modal list, and seen confirms that the handler ran.
        Main->PrintBut->trigger();
        QVERIFY(seen);

        // Without an active position there is nothing to print.
        for (int i = 0; i < Form->Order().PositionCount(); ++i)
            Form->Order().Position(i)->Active = false;
        // The command state is refreshed only on UpdateCommands, so the check comes after it.
        Form->UpdateCommands();
        QVERIFY(!Main->PrintBut->isEnabled());
    }

    // Copies edited in the grid print that many copies and are forgotten on closing.
    void copiesHoldForOneOpening()
    {
        TRecordingOutput output;
        WithList([&](TReportListDlg* d) {
            // "Печать" prints only the current row, row 0. Unchecking "Счет" shows that the marks
            // do not matter for it, and 3 copies give "x3".
            d->Grid->setCurrentCell(0, 2);
            d->Grid->item(0, 1)->setData(Qt::EditRole, 3);
            d->Grid->item(int(Names(d).indexOf(QStringLiteral("Счет"))), 0)->setCheckState(Qt::Unchecked);
            d->PrintBut->click();
        }, &output);
        QCOMPARE(output.Printed(), QStringList{QStringLiteral("order_spec.vxr x3")});
        // After closing, the report data module no longer refers to the order.
        QVERIFY(DM_Report().SourceOrder() == nullptr);
        WithList([&](TReportListDlg* d) {
            // On reopening, the copies are back to 1 and the mark is restored.
            QCOMPARE(d->Grid->item(0, 1)->data(Qt::EditRole).toInt(), 1);
            QCOMPARE(d->Grid->item(int(Names(d).indexOf(QStringLiteral("Счет"))), 0)->checkState(), Qt::Checked);
        });
        // The register still holds its own values, so edits in the grid are never written back.
        QCOMPARE(RegisterValue(QStringLiteral("Спецификация заказа"), QStringLiteral("Copies")).toInt(), 1);
        QCOMPARE(RegisterValue(QStringLiteral("Счет"), QStringLiteral("Default")).toInt(), 1);
    }

    // Group print: the marked rows in order, each with its copies; with none marked nothing is
    // printed and the current row stays.
    void groupPrint()
    {
        TRecordingOutput output;
        WithList([&](TReportListDlg* d) {
            // With all three templates shown, only the marked rows 0 and 2 print, row 2 with its 2
            // copies. Row 1 is not among them.
            d->ShowAllCheck->click();
            QCOMPARE(d->Grid->rowCount(), 3);
            d->Grid->item(2, 1)->setData(Qt::EditRole, 2);
            d->Grid->setCurrentCell(1, 2);
            d->PrintGroupBut->click();
            // Group printing moves through the rows but returns to the row that was current.
            QCOMPARE(d->CurrentRow(), 1);
            QCOMPARE(output.Printed(), (QStringList{QStringLiteral("order_spec.vxr x1"), QStringLiteral("order_invoice.vxr x2")}));
            output.Calls.clear();
            for (int r = 0; r < 3; ++r)
                d->Grid->item(r, 0)->setCheckState(Qt::Unchecked);
            d->PrintGroupBut->click();
            QCOMPARE(d->CurrentRow(), 1);
            // Grid repainting is back on even when there was nothing to print.
            QVERIFY(d->Grid->updatesEnabled());
        }, &output);
        QVERIFY(output.Calls.isEmpty());
    }

    // A deleted template: the error names the expanded path and no preview opens; in a group
    // the question goes on or stops.
    void missingTemplate()
    {
        // The error shows the expanded path, while the file is removed at its resolved location.
        const QString path = ExpandPath(RunPaths().ReportDir, QStringLiteral("%ORDER_SPEC.VXR"));
        QVERIFY(QFile::remove(ResolvePath(path)));
        TBoxSeen box;
        WithList([&](TReportListDlg* d) {
            // Answers the error box that the preview raises instead of opening.
            AnswerBox(&box, QStringLiteral("OK"));
            d->PreviewBut->click();
        });
        QCOMPARE(box.Text, QStringLiteral("Невозможно найти файл отчета!\nФайл: %1.").arg(path));

        TRecordingOutput output;
        // Answer 1 is "Продолжить" and goes on to the invoice. Answer 2 is "Остановить" and prints
        // nothing.
        for (const int answer : {1, 2}) {
            output.Calls.clear();
            QString question, caption;
            QStringList buttons;
            WithList([&](TReportListDlg* d) {
                // Registered before the group print, since the question is modal and shows during
                // the click.
                OnModal<TBtnDlg2>([&](TBtnDlg2* q) {
                    question = q->TextLab->text();
                    caption = q->windowTitle();
                    buttons = QStringList{q->Button1->text(), q->Button2->text()};
                    (answer == 1 ? q->Button1 : q->Button2)->click();
                });
                d->Grid->setCurrentCell(1, 2);
                d->PrintGroupBut->click();
                QCOMPARE(d->CurrentRow(), 1);
            }, &output);
            QCOMPARE(caption, QStringLiteral("Вопрос"));
            QCOMPARE(buttons, (QStringList{QStringLiteral("Продолжить"), QStringLiteral("Остановить")}));
            QCOMPARE(question, QStringLiteral("Невозможно найти файл отчета!\n") + path);
            QCOMPARE(output.Printed(),
                     answer == 1 ? QStringList{QStringLiteral("order_invoice.vxr x1")} : QStringList{});
        }
    }

    // A failure while printing one template of a group: "Продолжить" goes on with the next one.
    void groupPrintFailure()
    {
        // The specification fails to print with an error, and the invoice prints through the
        // recording base.
        struct TFailingOutput : TRecordingOutput {
            void Print(TfrReport& report, int copies) override
            {
                if (report.FileName.endsWith(QStringLiteral("order_spec.vxr")))
                    throw EValtrixError(QStringLiteral("Принтер не отвечает!"));
                TRecordingOutput::Print(report, copies);
            }
        } output;
        QString question;
        WithList([&](TReportListDlg* d) {
            OnModal<TBtnDlg2>([&](TBtnDlg2* q) {
                question = q->TextLab->text();
                // Button1 is "Продолжить", so the group goes on to the invoice.
                q->Button1->click();
            });
            d->PrintGroupBut->click();
        }, &output);
        // The question is the fixed heading followed by the error's text.
        QCOMPARE(question, QStringLiteral("Ошибка печати группы отчетов!\nПринтер не отвечает!"));
        QCOMPARE(output.Printed(), QStringList{QStringLiteral("order_invoice.vxr x1")});
    }

    // "&Настройка принтера..." is the platform's printer dialog; its printer becomes the one the
    // report list offers first.
    void printerSetupChoosesTheSessionPrinter()
    {
        const QStringList printers = InstalledPrinters();
        if (printers.isEmpty())
            QSKIP("No printer is installed");
        // The last installed printer is chosen so the test can tell it apart from the first.
        const QString chosen = printers.last();
        bool asked = false;
        OnModal<QPrintDialog>([&](QPrintDialog* d) {
            asked = true;
            // Qt's non-native print dialog holds its printer list in a combo named "printers".
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(combo);
            combo->setCurrentIndex(combo->findText(chosen));
            QMetaObject::invokeMethod(d, "accept");
        });
        Main->PrinterSetupItem->trigger();
        QVERIFY(asked);
        // The dialog's choice becomes the session printer, which the list then preselects.
        QCOMPARE(CurrentPrinterName(), chosen);
        WithList([&](TReportListDlg* d) { QCOMPARE(d->PrinterCombo->currentText(), chosen); });
        // Clears the session printer name that the dialog set.
        SetCurrentPrinterName(QString());
    }

    // Three copies of the order specification through a real print queue: every page three
    // times in a row in the PDF the queue writes. scripts/test.sh starts CUPS with a cups-pdf
    // queue and names it and its output directory.
    void printThroughAQueue()
    {
        const QString queue = qEnvironmentVariable("VALTRIX_TEST_PRINTER");
        const QString outDir = qEnvironmentVariable("VALTRIX_TEST_PRINTER_DIR");
        if (queue.isEmpty() || outDir.isEmpty())
            QSKIP("No print queue: VALTRIX_TEST_PRINTER and VALTRIX_TEST_PRINTER_DIR name a cups-pdf queue and its "
                  "output directory (scripts/test.sh sets them up when run as root with CUPS installed)");
        // The combo lists the installed printers in the same order, so this index selects the
        // queue there.
        const int index = int(InstalledPrinters().indexOf(queue));
        if (index < 0)
            QSKIP(qPrintable(QStringLiteral("The print queue %1 is not among the installed printers").arg(queue)));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");

        // The pages as the report builds them.
        QStringList expected;
        {
            TfrReport report;
            // The report is built once, on its own, only to learn its page count.
            BuildReport(report, ResolvePath(ExpandPath(RunPaths().ReportDir, QStringLiteral("%ORDER_SPEC.VXR"))),
                        Document());
            // Detaches the report data module from the order and the report again, as closing the
            // list does.
            DM_Report().ClearSource();
            DM_Report().AttachReport(nullptr);
            for (int p = 0; p < report.PageCount(); ++p)
                expected << QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(report.PageCount());
        }
        // With one page, collated and uncollated copies would look the same.
        QVERIFY(expected.size() >= 2);

        // One second earlier allows for coarse file timestamps.
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        auto newPdfs = [&] {
            QStringList files;
            QDirIterator it(outDir, {QStringLiteral("*.pdf")}, QDir::Files);
            while (it.hasNext()) {
                const QString f = it.next();
                if (QFileInfo(f).lastModified() >= started)
                    files << f;
            }
            return files;
        };
        // PDFs that are already present are excluded from the search for the new one.
        const QStringList before = newPdfs();
        // The real printer output instead of a recording one.
        TPrinterOutput output(Form);
        WithList([&](TReportListDlg* d) {
            d->PrinterCombo->setCurrentIndex(index);
            d->Grid->setCurrentCell(0, 2);
            d->Grid->item(0, 1)->setData(Qt::EditRole, 3);
            d->PrintBut->click();
        }, &output);
        QString pdf;
        // The queue works in the background, so the test polls up to 90 s for a new, non-empty
        // PDF.
        QVERIFY2(WaitFor([&] {
                     for (const QString& f : newPdfs())
                         if (!before.contains(f) && QFileInfo(f).size() > 0) {
                             pdf = f;
                             return true;
                         }
                     return false;
                 }, 90000),
                 "the queue wrote no PDF within 90 s");
        // The queue writes the file while it grows; its text is read once it is whole.
        QStringList pages;
        QVERIFY(WaitFor([&] {
            pages = PdfPages(pdf);
            return pages.size() >= expected.size() * 3;
        }, 30000));
        // Exactly three copies of every page, with no extra sheets.
        QCOMPARE(pages.size(), expected.size() * 3);
        for (int p = 0; p < expected.size(); ++p)
            for (int c = 0; c < 3; ++c) {
                // Copies come in a row per page; with 2 pages the order is p1, p1, p1, p2, p2, p2,
                // so index 4 is page 2, copy 2.
                const QString& page = pages[p * 3 + c];
                QVERIFY2(page.contains(expected[p]), qPrintable(QStringLiteral("page %1: %2").arg(p * 3 + c + 1).arg(page)));
                QVERIFY(page.contains(QStringLiteral("Заказ № 1001")));
            }
        // Only the first page is checked for the customer heading.
        QVERIFY(pages[0].contains(QStringLiteral("Заказчик:")));
    }
};

// Builds the test application's main function and runs every private slot as a test.
QTEST_MAIN(TestReportList)
#include "test_reportlist.moc"
