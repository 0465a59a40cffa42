#include "core/config/ConfigList.h"
#include "core/foundation/Error.h"
#include "core/foundation/CommonTools.h"
#include "core/install/DemoInstallation.h"
#include "core/model/vxfOrder.h"
#include "core/reports/DM_Report.h"
#include "core/reports/ReportDataOffer.h"
#include "core/reports/ReportList.h"
#include "core/reports/frReport.h"
#include "core/reports/vxfFRDrawView.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/reports/DesignerPage.h"
#include "desktop/reports/ReportDesignerForm.h"
#include "desktop/reports/ReportListDlg.h"
#include "OrderWorkspace.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Builds the report and writes it where the test wants it, instead of showing it.
struct TPdfOutput : TReportOutput {
    QString Pdf;
    int Previews = 0;
    void SelectPrinter(int) override {}
    void Preview(TfrReport& report) override
    {
        ++Previews;
        report.PrepareReport();
        if (!Pdf.isEmpty())
            report.ExportToFile(Pdf);
    }
    void Print(TfrReport&, int) override {}
};

QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TDesignObjectKind KindOf(const TfrView& v)
{
    const QString t = v.TypeName();
    if (t == QLatin1String("line"))
        return TDesignObjectKind::Line;
    if (t == QLatin1String("rect"))
        return TDesignObjectKind::Rect;
    if (t == QLatin1String("picture"))
        return TDesignObjectKind::Picture;
    if (t == QLatin1String("sketch"))
        return TDesignObjectKind::Sketch;
    return TDesignObjectKind::Memo;
}

} // namespace

class TestDesigner : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    TDialogInteraction Dialogs;
    TDemoInstallation Demo;
    std::unique_ptr<TvxfOrder> Order;
    TReportDesignerForm* Designer = nullptr;

    QString ShippedFile(const QString& name) const { return QDir(ResolvePath(RunPaths().ReportDir)).filePath(name); }

private Q_SLOTS:
    void init()
    {
        Inst = std::make_unique<TTestInstallation>(QStringList{}, false);
        Demo = InstallDemo(Inst->Root + QStringLiteral("/demo"));
        RunState().DeveloperMode = true;
        QVERIFY(StartWorkspace(DemoConfigName, &Dialogs));
        Order = std::make_unique<TvxfOrder>();
        QVERIFY(Order->LoadFromFile(Orders + QStringLiteral("/1001.vfo370")));
        // "Дизайнер отчетов..." opens the designer on a new empty report.
        Main->UpdateMenuItems();
        QVERIFY(Main->ReportDesignItem->isVisible());
        QVERIFY(Main->ReportDesignItem->isEnabled());
        Main->ReportDesignItem->trigger();
        Designer = qobject_cast<TReportDesignerForm*>(Main->ActiveChildWidget());
        QVERIFY(Designer);
        QVERIFY(Designer->IsNewDocument());
        QVERIFY(Designer->Design().Report().Bands.empty());
        QVERIFY(!Main->OrderToolBar->isVisible());
        QVERIFY(Main->SaveItem->isEnabled());
        Designer->SetDocument(TReportDocument{Order.get(), nullptr});
    }

    void cleanup()
    {
        if (Designer)
            Designer->Design().UndoStack()->setClean();
        Designer = nullptr;
        StopWorkspace();
        Order.reset();
        Inst.reset();
    }

    // The demo's invoice built from the empty report by the designer's operations: the same
    // template text, the same printed text; undone step by step to the empty report and redone.
    void invoiceFromAnEmptyReport()
    {
        TfrReport shipped;
        shipped.LoadFromFile(ShippedFile(QStringLiteral("order_invoice.vxr")));
        TReportDesign& d = Designer->Design();
        const QByteArray empty = d.Report().SaveToXml();
        d.Snap = false;   // exact millimetres, as typed into the property editor
        d.SetComment(shipped.Comment);
        d.SetPage(shipped.Page);
        d.SetDefaultFont(shipped.DefaultFontFamily, shipped.DefaultFontSize);
        for (const auto& band : shipped.Bands) {
            const int b = d.AddBand(band->Type, band->Height, band->DatasetName);
            d.SetBandRepeat(b, band->Repeat);
            for (const auto& o : band->Objects) {
                const auto* memo = dynamic_cast<const TfrMemoView*>(o.get());
                const TDesignRef ref = d.AddObject(b, KindOf(*o), o->Rect, memo ? memo->Memo : QString());
                QVERIFY(ref.IsValid());
                QCOMPARE(d.Selection(), QList<TDesignRef>{ref});
                const TfrView& src = *o;
                d.ChangeSelected(QStringLiteral("Свойства"), [&src](TfrView& v) {
                    v.Name = src.Name;
                    v.Frame = src.Frame;
                    v.FrameWidth = src.FrameWidth;
                    v.Fill = src.Fill;
                    v.Stretched = src.Stretched;
                    auto* m = dynamic_cast<TfrMemoView*>(&v);
                    const auto* sm = dynamic_cast<const TfrMemoView*>(&src);
                    if (m && sm) {
                        m->FontSize = sm->FontSize;
                        m->Bold = sm->Bold;
                        m->Align = sm->Align;
                        m->Format = sm->Format;
                    }
                });
            }
        }
        const QByteArray built = d.Report().SaveToXml();
        QCOMPARE(QString::fromUtf8(built), QString::fromUtf8(shipped.SaveToXml()));

        // Printed through the designer's preview: the same text as the shipped template's.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        TPdfOutput output;
        output.Pdf = Inst->Root + QStringLiteral("/designed.pdf");
        Designer->SetOutput(&output);
        QVERIFY(Designer->PreviewTemplate());
        QCOMPARE(output.Previews, 1);
        TfrReport reference;
        BuildReport(reference, ShippedFile(QStringLiteral("order_invoice.vxr")), TReportDocument{Order.get(), nullptr});
        const QString shippedPdf = Inst->Root + QStringLiteral("/shipped.pdf");
        reference.ExportToFile(shippedPdf);
        DM_Report().ClearSource();
        const QString designedText = PdfText(output.Pdf);
        QVERIFY(designedText.contains(QStringLiteral("Сумма прописью")));
        QCOMPARE(designedText, PdfText(shippedPdf));

        // Every step undone gives the empty report back; redone, the invoice again.
        QUndoStack* undo = d.UndoStack();
        QVERIFY(undo->count() > 50);
        while (undo->canUndo())
            Designer->UndoAction->trigger();
        QCOMPARE(QString::fromUtf8(d.Report().SaveToXml()), QString::fromUtf8(empty));
        QVERIFY(d.Report().Bands.empty());
        while (undo->canRedo())
            Designer->RedoAction->trigger();
        QCOMPARE(QString::fromUtf8(d.Report().SaveToXml()), QString::fromUtf8(built));
    }

    // A broken expression stops the preview, named with its line and column in the memo's
    // text; the memo is selected with the placeholder marked.
    void brokenExpressionBeforePreview()
    {
        QVERIFY(Designer->LoadDocument(ShippedFile(QStringLiteral("order_invoice.vxr"))));
        TReportDesign& d = Designer->Design();
        // The memo "Итого:" of the summary.
        const int summary = int(d.Report().Bands.size()) - 1;
        const TDesignRef ref{summary, 0};
        d.SetMemoText(ref, QStringLiteral("Итого\nк оплате: [SUM([_OMS_COST]) * ]"));
        TPdfOutput output;
        Designer->SetOutput(&output);
        TBoxSeen seen;
        AnswerBox(&seen, QStringLiteral("OK"));
        QVERIFY(!Designer->PreviewTemplate());
        QCOMPARE(output.Previews, 0);
        QVERIFY2(seen.Text.startsWith(QStringLiteral("Ошибка в выражении [SUM([_OMS_COST]) *] (строка 2, позиция 11):")),
                 qPrintable(seen.Text));
        QCOMPARE(d.Selection(), QList<TDesignRef>{ref});
        QCOMPARE(Designer->TextEdit->textCursor().selectedText(), QStringLiteral("[SUM([_OMS_COST]) * ]"));

        // An unknown name is a fault too; the provider's names are not, even without a row.
        const TfrExpressionFault fault = [&] {
            d.SetMemoText(ref, QStringLiteral("[_ORDER_NO] [_POS_NAME] [_ORDER_NOSUCH]"));
            AnswerBox(nullptr, QStringLiteral("OK"));
            return Designer->CheckExpressions(false);
        }();
        QVERIFY(fault.Found());
        QCOMPARE(fault.Column, 25);
        QCOMPARE(fault.Expression, QStringLiteral("_ORDER_NOSUCH"));

        // Mended, the preview runs.
        d.SetMemoText(ref, QStringLiteral("Итого:"));
        QVERIFY(Designer->PreviewTemplate());
        QCOMPARE(output.Previews, 1);
    }

    // Objects placed with the mouse, moved and sized with the keys on the grid, aligned,
    // copied and pasted; each a step of its own.
    void mouseKeysAlignAndClipboard()
    {
        TReportDesign& d = Designer->Design();
        const int title = d.AddBand(TfrBandType::ReportTitle, 30);
        const int data = d.AddBand(TfrBandType::MasterData, 10, QStringLiteral("frdOrderPosSpec"));
        const int header = d.AddBand(TfrBandType::PageHeader, 8);
        // The page header goes before the data, after the title.
        QCOMPARE(header, 1);
        QCOMPARE(d.Report().Bands[2]->Type, TfrBandType::MasterData);
        Q_UNUSED(data);
        TDesignerPage* page = Designer->Page();
        Designer->show();
        QVERIFY(QTest::qWaitForWindowExposed(Designer));
        Designer->ZoomCombo->setCurrentIndex(Designer->ZoomCombo->findText(QStringLiteral("100 %")));
        QCOMPARE(page->Zoom(), 1.0);

        // The sketch tool places a sketch object where the page is clicked, snapped to the grid.
        Designer->InsertActions[5]->trigger();
        QCOMPARE(Designer->InsertActions[5]->toolTip(), QStringLiteral("Вставить эскиз створки"));
        const double k = page->PixelsPerMm();
        const QRect band = page->BandRect(title);
        QTest::mouseClick(page, Qt::LeftButton, {}, band.topLeft() + QPoint(int(10.4 * k), int(5.3 * k)));
        QCOMPARE(d.Selection().size(), 1);
        const auto* sketch = dynamic_cast<TvxfFRDrawView*>(d.Object(d.Selection().first()));
        QVERIFY(sketch);
        QCOMPARE(sketch->Name, QStringLiteral("VXFImage1"));
        QCOMPARE(sketch->Rect.topLeft(), QPointF(10, 5));
        QVERIFY(Designer->InsertActions[0]->isChecked());

        // Arrow keys: a grid step; with Shift the size.
        QTest::keyClick(page, Qt::Key_Right);
        QTest::keyClick(page, Qt::Key_Down);
        QTest::keyClick(page, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(d.Object(d.Selection().first())->Rect, QRectF(11, 6, 59, 40));
        // A drag moves it by whole grid steps.
        const QRect r = page->ObjectRect(d.Selection().first());
        QTest::mousePress(page, Qt::LeftButton, {}, r.center());
        QTest::mouseMove(page, r.center() + QPoint(int(3.2 * k), 0));
        QTest::mouseRelease(page, Qt::LeftButton, {}, r.center() + QPoint(int(3.2 * k), 0));
        QCOMPARE(d.Object(d.Selection().first())->Rect.topLeft(), QPointF(14, 6));

        // Two memos aligned to the first selected and sized alike.
        const TDesignRef a = d.AddObject(header, TDesignObjectKind::Memo, QRectF(0, 0, 30, 5), QStringLiteral("[PAGE]"));
        const TDesignRef b = d.AddObject(header, TDesignObjectKind::Memo, QRectF(50, 2, 20, 4), QStringLiteral("[DATE]"));
        // Tab walks the objects band by band, Shift+Tab back, round at the ends.
        d.Select({});
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Tab);
        QCOMPARE(d.Selection(), QList<TDesignRef>{TDesignRef(title, 0)});
        QTest::keyClick(page, Qt::Key_Tab);
        QCOMPARE(d.Selection(), QList<TDesignRef>{a});
        QTest::keyClick(page, Qt::Key_Backtab);
        QTest::keyClick(page, Qt::Key_Backtab);
        QCOMPARE(d.Selection(), QList<TDesignRef>{b});
        d.Select({a, b});
        QVERIFY(Designer->AlignActions[0]->isEnabled());
        Designer->AlignActions[2]->trigger();   // top edges
        Designer->AlignActions[6]->trigger();   // same width
        QCOMPARE(d.Object(b)->Rect, QRectF(50, 0, 30, 4));
        // The property editor moves every selected object.
        Designer->XEdit->setValue(5);
        QCOMPARE(d.Object(a)->Rect.x(), 5.0);
        QCOMPARE(d.Object(b)->Rect.x(), 5.0);

        // Copied and pasted into the data band, a grid step aside; the sketch keeps a name of its own.
        d.Select({TDesignRef{title, 0}});
        Designer->CopyAction->trigger();
        d.SelectBand(2);
        Designer->PasteAction->trigger();
        QCOMPARE(d.Selection().size(), 1);
        QCOMPARE(d.Selection().first().Band, 2);
        QCOMPARE(d.Object(d.Selection().first())->Name, QStringLiteral("VXFImage2"));
        QCOMPARE(d.Object(d.Selection().first())->Rect.topLeft(), QPointF(15, 7));
        // Delete, then undo: back in its place.
        QTest::keyClick(page, Qt::Key_Delete);
        QVERIFY(d.Report().Bands[2]->Objects.empty());
        Designer->UndoAction->trigger();
        QCOMPARE(d.Report().Bands[2]->Objects.size(), size_t(1));

        // A name dragged from the data tree into a memo is added to its text.
        QVERIFY(page->DropText(page->ObjectRect(b).center(), OfferedPlaceholder(QStringLiteral("_ORDER_NO"))));
        QCOMPARE(dynamic_cast<TfrMemoView*>(d.Object(b))->Memo, QStringLiteral("[DATE][_ORDER_NO]"));
        // Dropped beside the memos, it makes a memo of its own.
        QVERIFY(page->DropText(page->BandRect(header).topLeft() + QPoint(int(100 * k), int(1 * k)),
                               OfferedPlaceholder(QStringLiteral("_INIT_ORDERMATLIST(режим)"))));
        QCOMPARE(dynamic_cast<TfrMemoView*>(d.Object(d.Selection().first()))->Memo, QStringLiteral("[_INIT_ORDERMATLIST()]"));
        QCOMPARE(d.Object(d.Selection().first())->Rect.topLeft(), QPointF(100, 1));
        // A dataset dropped on a data band binds it; on another band it is refused.
        QVERIFY(page->DropText(page->BandRect(2).center(), QStringLiteral("frdOrderMatList")));
        QCOMPARE(d.Report().Bands[2]->DatasetName, QStringLiteral("frdOrderMatList"));
        QVERIFY(!page->DropText(page->BandRect(header).center(), QStringLiteral("frdOrderMatList")));
        // The tree offers the provider's names.
        QVERIFY(!Designer->DataTree->findItems(QStringLiteral("_MONEYBYWORD_RUS(сумма)"), Qt::MatchRecursive).isEmpty());
        QVERIFY(!Designer->DataTree->findItems(QStringLiteral("frdOrderMatList"), Qt::MatchRecursive).isEmpty());

        // Bands reordered and resized.
        d.SelectBand(0);
        Designer->BandDownAction->trigger();
        QCOMPARE(d.Report().Bands[1]->Type, TfrBandType::ReportTitle);
        d.SetBandHeight(1, 42.5);
        QCOMPARE(d.Report().Bands[1]->Height, 42.5);
        Designer->UndoAction->trigger();
        Designer->UndoAction->trigger();
        QCOMPARE(d.Report().Bands[0]->Type, TfrBandType::ReportTitle);
        QCOMPARE(d.Report().Bands[0]->Height, 30.0);

        // A page lower than a band is refused and the page stays; landscape swaps the sides.
        d.SetBandHeight(0, 200);
        TfrPageSetup low = d.Report().Page;
        low.Height = 150;
        QVERIFY_THROWS_EXCEPTION(EValtrixError, d.SetPage(low));
        QCOMPARE(d.Report().Page.Height, 297.0);
        Designer->UndoAction->trigger();
        d.SetLandscape(true);
        QCOMPARE(d.Report().Page.Width, 297.0);
        QCOMPARE(d.Report().Page.Height, 210.0);
        Designer->UndoAction->trigger();
        QCOMPARE(d.Report().Page.Width, 210.0);
    }

    // Saved, loaded back the same; the report list opens a template in the designer.
    void saveLoadAndTheReportList()
    {
        TReportDesign& d = Designer->Design();
        QVERIFY(Designer->LoadDocument(ShippedFile(QStringLiteral("order_spec.vxr"))));
        QCOMPARE(Designer->windowTitle(), QStringLiteral("Дизайнер отчетов - order_spec.vxr"));
        d.SetBandHeight(0, 31);
        QVERIFY(Designer->windowTitle().endsWith(QStringLiteral(" *")));
        const QString copy = Inst->Root + QStringLiteral("/copy.vxr");
        QVERIFY(Designer->SaveDocument(copy));
        QVERIFY(!d.IsModified());
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), d.Report().SaveToXml());

        // "Дизайнер..." of the report list closes the list and opens the current template.
        const int before = Main->ChildCount();
        OnModal<TReportListDlg>([](TReportListDlg* dlg) {
            QVERIFY(dlg->DesignBut->isVisible());
            dlg->Grid->setCurrentCell(0, 2);
            dlg->DesignBut->click();
        });
        TReportListDlg dialog(Main.get());
        dialog.Execute(TReportDocument{Order.get(), nullptr});
        QVERIFY(WaitFor([&] { return Main->ChildCount() == before + 1; }));
        auto* opened = qobject_cast<TReportDesignerForm*>(Main->ActiveChildWidget());
        QVERIFY(opened);
        QCOMPARE(QFileInfo(opened->DocumentFileName()).fileName().toLower(), QStringLiteral("order_spec.vxr"));
        QVERIFY(!opened->Design().Report().Bands.empty());

        // A template named on the command line opens in the designer too.
        Main->OpenDocuments({ShippedFile(QStringLiteral("sel_spec.vxr"))});
        auto* named = qobject_cast<TReportDesignerForm*>(Main->ActiveChildWidget());
        QVERIFY(named && named != opened);
        QCOMPARE(QFileInfo(named->DocumentFileName()).fileName(), QStringLiteral("sel_spec.vxr"));

        // A changed template asks before its window closes: "Отмена" keeps it, "Нет" lets it go.
        named->Design().SetBandHeight(0, 25);
        const int open = Main->ChildCount();
        TBoxSeen seen;
        AnswerBox(&seen, QStringLiteral("Отмена"));
        Main->CloseItem->trigger();
        QCOMPARE(seen.Text, QStringLiteral("Сохранить изменения в шаблоне отчета?"));
        QCOMPARE(Main->ChildCount(), open);
        AnswerBox(nullptr, QStringLiteral("Нет"));
        Main->CloseItem->trigger();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == open - 1; }));
    }
};

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
