/*
 * Checks the report preview window against the demo installation. init installs the demo and
 * starts an order workspace. OpenPreview loads demo order 1001, makes that order the report
 * source, loads the order item list report and wraps it in a 900 x 700 preview, which Build then
 * lays out in a shown window. The tests cover building page by page with cancel, zoom and
 * navigation, search, and exports. The exported files are read back: the workbook through an
 * external Python with openpyxl, CSV as text, and RTF through RtfPlainText. The last test opens
 * the preview from the report list instead. cleanup undoes the report wiring before the report and
 * workspace are destroyed.
 */
#include "core/config/ConfigList.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/foundation/CommonTools.h"
#include "core/install/DemoInstallation.h"
#include "core/model/vxfOrder.h"
#include "core/reports/DM_Report.h"
#include "core/reports/frReport.h"
#include "core/reports/ReportList.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/orders/OrderForm.h"
#include "desktop/reports/PreviewForm.h"
#include "desktop/reports/PrinterOutput.h"
#include "desktop/reports/ReportListDlg.h"
#include "OrderWorkspace.h"
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// The Python with openpyxl, which reads workbooks as Excel does; empty when there is none.
QString PythonWithOpenpyxl()
{
    // The absolute path is tried first, then python3 found through PATH. A candidate counts only
    // if importing openpyxl exits normally with code 0 within 20 seconds.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// The cells of the workbook's only sheet, row by row, as openpyxl reads them.
QJsonArray ReadWorkbook(const QString& python, const QString& file, QString* sheets)
{
    QProcess p;
    // The script prints the number of sheets on the first line and the active sheet's rows as one
    // JSON array on the second. The file is passed as sys.argv[1], and empty cells come out as
    // JSON null.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import json, sys, openpyxl\n"
                                    "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                    "print(len(wb.worksheets))\n"
                                    "print(json.dumps([list(r) for r in wb.active.iter_rows(values_only=True)]))\n"),
                     file});
    // On a timeout, or output with fewer than two lines such as a failed script, the result is an
    // empty array and *sheets is left unchanged.
    if (!p.waitForFinished(60000))
        return {};
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return {};
    *sheets = lines[0];
    return QJsonDocument::fromJson(lines[1].toUtf8()).array();
}

// The text of rich text: \uN? escapes decoded, control words and groups taken out.
QString RtfPlainText(const QByteArray& rtf)
{
    QString text;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        // Braces and raw line breaks carry no text. The text inside a group is kept; only the
        // brace characters are dropped.
        if (c == '{' || c == '}' || c == '\n' || c == '\r')
            continue;
        if (c != '\\') {
            text += QLatin1Char(c);
            continue;
        }
        const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
        // An escaped backslash or brace stands for the character itself.
        if (next == '\\' || next == '{' || next == '}') {
            text += QLatin1Char(next);
            ++i;
            continue;
        }
        // A control word is the letters after the backslash, followed by an optional parameter
        // made of a sign or digit and then more digits.
        int j = i + 1;
        while (j < rtf.size() && QChar::isLetter(uchar(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < rtf.size() && (rtf[k] == '-' || QChar::isDigit(uchar(rtf[k])))) {
            ++k;
            while (k < rtf.size() && QChar::isDigit(uchar(rtf[k])))
                ++k;
        }
        const QByteArray number = rtf.mid(j, k - j);
        if (word == "u") {
            text += QChar(ushort(number.toInt()));
            // The replacement character ends the escape; a blank after it is text.
            i = k < rtf.size() && rtf[k] == '?' ? k : k - 1;
            continue;
        } else if (word == "cell") {
            // Table cells become '|' and rows, lines and pages become line breaks, so tests can
            // match a cell between bars. Any other control word adds nothing.
            text += QLatin1Char('|');
        } else if (word == "row" || word == "line" || word == "page") {
            text += QLatin1Char('\n');
        }
        // One space after a control word only ends the word and is dropped.
        if (k < rtf.size() && rtf[k] == ' ')
            ++k;
        i = k - 1;
    }
    return text;
}

// Counts pixels with a grey level below 100, which tells whether a page was drawn onto the grab.
int DarkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

class TestPreview : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    TDialogInteraction Dialogs;
    TOrderForm* Form = nullptr;
    std::unique_ptr<TfrReport> Report;
    std::unique_ptr<TPreviewForm> Preview;

    // The demo order's item list document in a preview window, not yet built.
    void OpenPreview(const QString& orderFile = QStringLiteral("1001.vfo370"))
    {
        // The order form belongs to the main window, so it is gone once the workspace stops.
        auto* form = new TTestOrderForm(Main.get());
        Main->AddChild(form);
        // The demo order shows its note when it opens.
        AnswerBox(nullptr, QStringLiteral("OK"));
        QVERIFY(form->LoadOrder(Orders + QLatin1Char('/') + orderFile));
        Form = form;
        DM_Report().SetSource(&Form->Order());
        Report = std::make_unique<TfrReport>();
        Report->LoadFromFile(ResolvePath(ExpandPath(RunPaths().ReportDir, QStringLiteral("%ORDER_SPEC.VXR"))));
        DM_Report().AttachReport(Report.get());
        // The preview keeps a reference to *Report. The fixed 900 x 700 size gives the zoom checks
        // a known viewport.
        Preview = std::make_unique<TPreviewForm>(*Report, Main.get());
        Preview->resize(900, 700);
    }

    // Builds in the window shown without a modal loop, as Execute builds it.
    void Show()
    {
        Preview->show();
        // Waiting for exposure makes sure that painting and grabbing the viewport work while
        // building.
        QVERIFY(QTest::qWaitForWindowExposed(Preview.get()));
    }
    void Build()
    {
        Show();
        Preview->Build();
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh installation with the demo installed under its root, so exports
        // and orders do not carry over between tests.
        Inst = std::make_unique<TTestInstallation>(QStringList{}, false);
        InstallDemo(Inst->Root + QStringLiteral("/demo"));
        QVERIFY(StartWorkspace(DemoConfigName, &Dialogs));
    }

    void cleanup()
    {
        // The preview goes before the report it refers to, and the report source and attachment
        // are cleared before Report is freed. The workspace stops before its installation is
        // removed.
        Preview.reset();
        DM_Report().ClearSource();
        DM_Report().AttachReport(nullptr);
        Report.reset();
        Form = nullptr;
        StopWorkspace();
        Inst.reset();
    }

    // The first page is on the screen while the rest is laid out; "Отмена" stops the building
    // and the pages kept are numbered among themselves.
    void pagesAppearWhileBuilding()
    {
        OpenPreview();
        Show();
        bool wasBuilding = false;
        int pagesThen = 0;
        int thumbnailsThen = 0;
        int inkThen = 0;
        // A zero-time timer fires from the event processing inside Build. At that point only the
        // first page is laid out, and the timer checks it mid-build before pressing cancel.
        QTimer::singleShot(0, Preview.get(), [&] {
            wasBuilding = Preview->Building();
            pagesThen = Preview->Pages->PageCount();
            thumbnailsThen = Preview->Thumbnails->model()->rowCount();
            inkThen = DarkPixels(Preview->Pages->viewport()->grab().toImage());
            QVERIFY(Preview->CancelBuildBut->isVisible());
            QVERIFY(!Preview->ExportAction->isEnabled());
            Preview->CancelBuildBut->click();
        });
        Preview->Build();
        QVERIFY(wasBuilding);
        QCOMPARE(pagesThen, 1);
        QCOMPARE(thumbnailsThen, 1);
        // More than 500 dark pixels shows that the first page was actually painted, not just
        // counted.
        QVERIFY2(inkThen > 500, qPrintable(QString::number(inkThen)));
        QVERIFY(!Preview->Building());
        QVERIFY(Preview->BuildStopped());
        // Stopped on the first page's own update of the screen.
        QCOMPARE(Report->PageCount(), 1);
        QVERIFY(!Preview->CancelBuildBut->isVisible());
        QVERIFY(Preview->ExportAction->isEnabled());
        // The kept page carries a footer counting only the pages kept.
        QVERIFY(Report->ExportText().contains(QStringLiteral("Стр. 1 из 1")));
    }

    // Zoom modes, Ctrl+wheel, page navigation, the page field and thumbnails.
    void zoomAndPages()
    {
        OpenPreview();
        Build();
        const int pages = Report->PageCount();
        QVERIFY(pages >= 3);
        QCOMPARE(Preview->PageCountLabel->text().trimmed(), QStringLiteral("из %1").arg(pages));
        TPreviewPages* view = Preview->Pages;
        const QRect viewport = view->viewport()->rect();

        Preview->WholePageAction->trigger();
        // The whole-page zoom fits the current page inside the viewport.
        QVERIFY(viewport.contains(view->PageRect(view->CurrentPage())));
        Preview->PageWidthAction->trigger();
        const QRect wide = view->PageRect(view->CurrentPage());
        // The page-width zoom makes a page 24 pixels narrower than the viewport, give or take one
        // pixel.
        QVERIFY(qAbs(wide.width() - (viewport.width() - 24)) <= 1);
        Preview->FullSizeAction->trigger();
        QCOMPARE(view->Zoom(), 1.0);
        QVERIFY(Preview->FullSizeAction->isChecked());
        // One wheel notch up (an angle delta of 120) with Ctrl held zooms in from 1.0 to above
        // 1.1. It also unchecks the full-size mode.
        QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(view->Zoom() > 1.1);
        QVERIFY(!Preview->FullSizeAction->isChecked());

        Preview->WholePageAction->trigger();
        Preview->LastPageAction->trigger();
        QCOMPARE(view->CurrentPage(), pages - 1);
        // The page field counts from 1 and CurrentPage counts from 0, so the last page is shown as
        // pages.
        QCOMPARE(Preview->PageEdit->value(), pages);
        QVERIFY(!Preview->NextPageAction->isEnabled());
        Preview->PriorPageAction->trigger();
        QCOMPARE(view->CurrentPage(), pages - 2);
        // Typing 2 in the field shows page index 1.
        Preview->PageEdit->setValue(2);
        QCOMPARE(view->CurrentPage(), 1);
        Preview->FirstPageAction->trigger();
        QCOMPARE(Preview->PageEdit->value(), 1);
        // Clicking the third thumbnail shows page index 2.
        QTest::mouseClick(Preview->Thumbnails->viewport(), Qt::LeftButton, {},
                          Preview->Thumbnails->visualRect(Preview->Thumbnails->model()->index(2, 0)).center());
        QCOMPARE(view->CurrentPage(), 2);
    }

    // Search: every object holding the text is a hit; "Найти далее" walks them, page by page.
    void searchHighlightsHits()
    {
        OpenPreview();
        Build();
        const TvxfConstruction* first = Form->Order().Position(0);
        QVERIFY(first);
        // The text "Позиция" followed by the first position's number is found once, on the first
        // page.
        const int hits = Preview->Find(QStringLiteral("Позиция ") + first->PosNo);
        QCOMPARE(hits, 1);
        QCOMPARE(Preview->Hits()[0].Page, 0);
        const int all = Preview->Find(QStringLiteral("стр. "));
        // This text is expected once per page, so the hit count equals the page count and the
        // first hit is current.
        QCOMPARE(all, Report->PageCount());
        QCOMPARE(Preview->CurrentHit(), 0);
        // The next hit is on the second page, and the view moves there.
        Preview->FindNext();
        QCOMPARE(Preview->Pages->CurrentPage(), 1);
        // A search with no hits returns 0 and reports it in the status line.
        QCOMPARE(Preview->Find(QStringLiteral("нет такого текста")), 0);
        QVERIFY(Preview->StatusLabel->text().contains(QStringLiteral("не найден")));
    }

    // The exports read back: the workbook with openpyxl (numbers as numbers), CSV with ";",
    // rich text with its Cyrillic; the file dialog offers the formats and adds the suffix.
    void exportsReadBack()
    {
        OpenPreview();
        Build();
        const QString dir = Inst->Root + QStringLiteral("/export");
        QVERIFY(QDir().mkpath(dir));

        // The first sash of the first position, as the printed item list shows its items.
        const TvxfConstruction* position = Form->Order().Position(0);
        // The sash checked is whichever one has a furniture set, the left one if both do.
        const TvxfFlugel* sash = position->LeftFlugel->FurnComp ? position->LeftFlugel.get() : position->RightFlugel.get();
        QVERIFY(sash && sash->FurnComp && sash->FurnComp->Items.size() >= 3);
        const auto& items = sash->FurnComp->Items;

        const QString python = PythonWithOpenpyxl();
        // Without openpyxl, the workbook check is skipped with a warning and the CSV and RTF
        // checks still run.
        if (python.isEmpty()) {
            qWarning("python3-openpyxl is not installed: the workbook is not read back");
        } else {
            const QString xlsx = dir + QStringLiteral("/order-items.xlsx");
            QVERIFY(Preview->ExportTo(xlsx));
            QString sheets;
            const QJsonArray rows = ReadWorkbook(python, xlsx, &sheets);
            QCOMPARE(sheets, QStringLiteral("1"));
            QVERIFY(rows.size() > 20);
            QVERIFY(rows[1].toArray()[0].toString().startsWith(QStringLiteral("Спецификация заказа № 1001 от ")));
            int header = -1;
            // The header row is found by "Артикул" in its second column, so the title rows above
            // it can vary.
            for (int r = 0; r < rows.size() && header < 0; ++r)
                if (rows[r].toArray()[1].toString() == QStringLiteral("Артикул"))
                    header = r;
            QVERIFY(header > 0);
            QCOMPARE(rows[header].toArray().size(), 5);
            for (int i = 0; i < 3; ++i) {
                const QJsonArray row = rows[header + 1 + i].toArray();
                QVERIFY(row[0].isDouble());
                // The first and fifth columns must hold JSON numbers: the running item number i +
                // 1 and the count as an integer.
                QCOMPARE(row[0].toDouble(), double(i + 1));
                QCOMPARE(row[2].toString(), ArticleName(items[size_t(i)]->Article));
                QVERIFY2(row[4].isDouble(), qPrintable(QJsonDocument(row).toJson()));
                QCOMPARE(row[4].toDouble(), double(int(items[size_t(i)]->Count)));
            }
            // Page footers and the repeated table headers are not lines of the sheet.
            for (const QJsonValue& row : rows)
                QVERIFY(!row.toArray()[0].toString().startsWith(QStringLiteral("Заказ № 1001,")));
        }

        const QString csv = dir + QStringLiteral("/order-items.csv");
        QVERIFY(Preview->ExportTo(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QString csvText = QString::fromUtf8(csvFile.readAll());
        // CSV rows end in CRLF and their fields are separated by ';'.
        QVERIFY(csvText.contains(QStringLiteral("\r\n№;Артикул;Наименование;Длина, мм;Кол-во\r\n")));
        // The article column may hold anything except separators. The name and the count must
        // match the first item exactly.
        const QRegularExpression firstItem(QStringLiteral("\r\n1;[^;\r\n]+;%1;%2\r\n")
                                               .arg(QRegularExpression::escape(ArticleName(items[0]->Article)))
                                               .arg(int(items[0]->Count)));
        QVERIFY2(csvText.contains(firstItem), qPrintable(csvText.left(2000)));

        const QString rtf = dir + QStringLiteral("/order-items.rtf");
        QVERIFY(Preview->ExportTo(rtf));
        QFile rtfFile(rtf);
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        const QByteArray rtfBytes = rtfFile.readAll();
        QVERIFY(rtfBytes.startsWith("{\\rtf1"));
        const QString rtfText = RtfPlainText(rtfBytes);
        QVERIFY2(rtfText.contains(QStringLiteral("Спецификация заказа № 1001")), qPrintable(rtfText.left(1500)));
        // The article name has to appear as a whole table cell, with a bar on each side.
        QVERIFY(rtfText.contains(QStringLiteral("|%1|").arg(ArticleName(items[0]->Article))));
        // There is one page footer for each page of the built report.
        QCOMPARE(rtfText.count(QStringLiteral("Стр. ")), Report->PageCount());

        // Through the dialog: the HTML format chosen, the name typed without its suffix.
        OnModal<QFileDialog>([&](QFileDialog* d) {
            QCOMPARE(d->nameFilters(), TPreviewForm::ExportFilters());
            d->setDirectory(dir);
            d->selectNameFilter(TPreviewForm::ExportFilters()[3]);
            // The file name is entered in the dialog's own line edit, without a suffix. The chosen
            // filter determines the suffix, and the file is expected to come out as
            // from-dialog.html.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("from-dialog"));
            QMetaObject::invokeMethod(d, "accept");
        });
        Preview->ExportButClick();
        QVERIFY(QFileInfo(dir + QStringLiteral("/from-dialog.html")).size() > 1000);
    }

    // The report list's "Просмотр" opens the preview on the built order, and closing it while
    // the pages are built stops the building first.
    void previewFromTheList()
    {
        auto* form = new TTestOrderForm(Main.get());
        Main->AddChild(form);
        AnswerBox(nullptr, QStringLiteral("OK"));
        QVERIFY(form->LoadOrder(Orders + QStringLiteral("/1001.vfo370")));
        bool shown = false;
        // The preview handler is registered inside the list handler, before PreviewBut opens the
        // preview modally.
        OnModal<TReportListDlg>([&](TReportListDlg* list) {
            OnModal<TPreviewForm>([&](TPreviewForm* preview) {
                // Shown as soon as it opens, maybe amid the building: closing stops it first.
                shown = true;
                preview->CloseAction->trigger();
            });
            list->PreviewBut->click();
            list->reject();
        });
        // PrintOrder opens the report list, and both scripts run within this call.
        form->PrintOrder();
        QVERIFY(shown);
        // Once the list and preview have closed, the report source no longer points at the order.
        QVERIFY(DM_Report().SourceOrder() == nullptr);
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
