/*
 * Qt Test GUI tests for the reference dialogs. Each test runs on a fresh test installation with
 * loaded settings, a data module seeded with two currencies, three price groups and two catalog
 * articles, and a shown main form. Dialogs are opened either by triggering main-window actions,
 * with an OnModal handler set up beforehand to act inside the modal dialog, or by constructing the
 * dialog directly and showing it non-modally. Results are checked by reading the shared DM tables,
 * the settings object and its file, and the text of exported reports. cleanup releases everything
 * in the reverse order of init.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/RecClipBoard.h"
#include "core/engine/CatalogService.h"
#include "core/engine/PriceImport.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Formats.h"
#include "core/model/vxfOrder.h"
#include "core/reports/DM_Report.h"
#include "core/reports/ReportList.h"
#include "core/reports/frReport.h"
#include "desktop/common/DbGrid.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/refdata/CatalogDlg.h"
#include "desktop/refdata/CurrencyDlg.h"
#include "desktop/refdata/FirmInfoDlg.h"
#include "desktop/refdata/PriceGroupDlg.h"
#include "desktop/reports/PreviewForm.h"
#include "GuiTestSupport.h"
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace vx;
using namespace vxtest;

// The reference dialogs on a test installation: exchange rates, price groups with the record
// clipboard, firm details and the catalog browser with its price-list import.

class TestRefData : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestInstallation> Inst;
    // Owned here and installed globally with SetSetup in init; cleanup uninstalls it before
    // destroying it.
    std::unique_ptr<TvxfSetup> Settings;
    std::unique_ptr<TDM> Module;
    std::unique_ptr<TMainForm> Main;
    // Outlives every test; TScopedUI is built on it first in init and released last in cleanup.
    TDialogInteraction Dialogs;
    std::unique_ptr<TScopedUI> ScopedUI;

    // Locate moves the shared T_Currency cursor to the row. An id with no row gives an empty
    // string, so the comparison fails instead of reading a stale record. Values come back with a
    // decimal comma, e.g. 98.5 reads as "98,5".
    static QString Rate(int id)
    {
        TTable& t = DM().T_Currency;
        return t.Locate(QStringLiteral("ID"), id) ? t.FieldByName(QStringLiteral("Value"))->AsString() : QString();
    }
    // Walks T_PriceGrp from First to Eof, so the cursor ends past the last row. Each entry is
    // "GroupID Name Reduce_1" joined by single spaces, so an empty Reduce_1 leaves a trailing
    // space, as in "7 Новая ".
    static QStringList Groups()
    {
        QStringList rows;
        TTable& t = DM().T_PriceGrp;
        for (t.First(); !t.Eof(); t.Next())
            rows << t.FieldByName(QStringLiteral("GroupID"))->AsString() + QLatin1Char(' ')
                        + t.FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char(' ')
                        + t.FieldByName(QStringLiteral("Reduce_1"))->AsString();
        return rows;
    }
    // Linear scan of the model's display text in one column; returns the first matching row, or -1
    // when no row shows the text.
    static int RowOf(TDbGrid* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->Model()->rowCount(); ++r)
            if (grid->Model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
    // Types the text into the cell's editor and moves on, as a user does.
    static void TypeInto(TDbGrid* grid, int row, int column, const QString& text)
    {
        // The grid gets the cell as current before editing, so leaving it later commits to the
        // right row.
        const QModelIndex index = grid->Model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // The grid's editor must be a QLineEdit reachable through indexWidget. QVERIFY in this
        // void helper only returns from the helper, and the calling test goes on to its own
        // checks.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        QVERIFY(editor);
        // selectAll before insert replaces the old cell text instead of appending to it.
        editor->selectAll();
        editor->insert(text);
    }
    // Answers the next input boxes with the texts, one after the other.
    static void AnswerInputs(QStringList texts, QStringList* prompts)
    {
        // An empty list sets up no handler, which ends the chain after the last answer.
        if (texts.isEmpty())
            return;
        OnModal<QInputDialog>([texts, prompts](QInputDialog* d) mutable {
            prompts->append(d->labelText() + QStringLiteral(" [") + d->textValue() + QLatin1Char(']'));
            d->setTextValue(texts.takeFirst());
            AnswerInputs(texts, prompts);
            d->accept();
        });
    }

private Q_SLOTS:
    // The order matters. The scoped UI comes first, and the configuration is opened before
    // settings load. Settings are installed before the data module is created, and the module is
    // installed before it connects the catalog. Seed data: currency 1 at 1 and currency 2 "EUR" at
    // 98.5; groups 1–3 with Reduce_1 0, -5 and -10; article K1 priced 10 in currency 1, and K2
    // priced 7 in currency 2.
    void init()
    {
        ScopedUI = std::make_unique<TScopedUI>(&Dialogs);
        Inst = std::make_unique<TTestInstallation>();
        QVERIFY(OpenConfiguration(QStringLiteral("Тест"), QString()));
        RunState().NoPresentation = true;
        Settings = std::make_unique<TvxfSetup>();
        QVERIFY(Settings->Loaded);
        // Off, so opening the workspace brings up no order registry window; test_registry's last
        // test shows start-up opening one when this is on.
        Settings->AutoOpenReg = false;
        SetSetup(Settings.get());
        Module = std::make_unique<TDM>();
        SetDM(Module.get());
        Module->ConnectCatalog(ResolvePath(RunPaths().CatalogDir));
        TDatabase& db = Module->DB_Catalog;
        db.ExecSQL(QStringLiteral("INSERT INTO Currency (ID, Name, Value) VALUES (1, 'руб', 1), (2, 'EUR', 98.5)"));
        db.ExecSQL(QStringLiteral("INSERT INTO PriceGrp (GroupID, Name, Reduce_1) VALUES (1, 'Розница', 0), "
                                  "(2, 'Опт', -5), (3, 'Дилер', -10)"));
        db.ExecSQL(QStringLiteral("INSERT INTO Catalog (ID, Article, Name, Unit, Price, Currency, PriceGrp) VALUES "
                                  "('K1', 'A-1', 'Привод', 'шт', 10, 1, 0), ('K2', 'A-2', 'Ручка', 'шт', 7, 2, 1)"));
        Main = std::make_unique<TMainForm>();
        Main->OpenWorkspace();
        Main->show();
        // Tests send keys and clicks to the main form, so they wait until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    }

    void cleanup()
    {
        // The main form goes first, while the data module and settings it uses are still
        // installed. Each global pointer is cleared before the object it points to is destroyed.
        Main.reset();
        SetDM(nullptr);
        Module.reset();
        SetSetup(nullptr);
        Settings->Loaded = false;   // nothing to store from a test
        Settings.reset();
        Inst.reset();
        // Copied records would otherwise carry over into the next test.
        RecClipBoard().Clear();
        ScopedUI.reset();
    }

    // Cancel forgets an edited rate; OK stores it and, with automatic loading on, notes today
    // as the day of the last update.
    void ratesEditedAndCancelledOrStored()
    {
        // Folder whose last-currency-update date is read and written below.
        const QString server = RunPaths().ServerDir;
        QVERIFY(Main->CurrencyItem->isEnabled());
        QString caption;
        // The caption is only captured here and compared after the dialog closes, since the
        // handler runs inside the modal loop.
        OnModal<TCurrencyDlg>([&](TCurrencyDlg* d) {
            caption = d->windowTitle();
            TypeInto(d->Grid, RowOf(d->Grid, 0, QStringLiteral("EUR")), 1, QStringLiteral("11,25"));
            d->Buttons->button(QDialogButtonBox::Cancel)->click();
        });
        Main->CurrencyItem->trigger();
        // A short extra wait lets pending events run before the table is read.
        QVERIFY(WaitFor([] { return !QApplication::activeModalWidget(); }));
        QTest::qWait(50);
        QCOMPARE(caption, QStringLiteral("Курсы валют на ") + FormatShortDate(QDate::currentDate()));
        // Cancel left the seeded 98.5 in the table.
        QCOMPARE(Rate(2), QStringLiteral("98,5"));
        // Cancel also leaves the last-update date untouched.
        QVERIFY(ReadLastCurrencyUpdate(server) < QDate::currentDate());

        bool done = false;
        OnModal<TCurrencyDlg>([&](TCurrencyDlg* d) {
            // The grid opens with the stored value, so nothing of the cancelled edit survived.
            QCOMPARE(d->Grid->Model()->index(RowOf(d->Grid, 0, QStringLiteral("EUR")), 1).data().toString(),
                     QStringLiteral("98,5"));
            TypeInto(d->Grid, RowOf(d->Grid, 0, QStringLiteral("EUR")), 1, QStringLiteral("99,75"));
            d->Buttons->button(QDialogButtonBox::Ok)->click();
            // Lets the wait below tell that the handler ran rather than that no dialog appeared.
            done = true;
        });
        Main->CurrencyItem->trigger();
        QVERIFY(WaitFor([&] { return done && !QApplication::activeModalWidget(); }));
        QCOMPARE(Rate(2), QStringLiteral("99,75"));
        // Only the edited row changed; the rouble rate stays 1.
        QCOMPARE(Rate(1), QStringLiteral("1"));
        QCOMPARE(ReadLastCurrencyUpdate(server), QDate::currentDate());
    }

    // At start-up the rates are asked for while the last update lies before today.
    void startupPromptFollowsTheLastUpdate()
    {
        const QString server = RunPaths().ServerDir;
        // Two passes: a last update three days ago, which should prompt, and today, which should
        // not.
        for (const QDate last : {QDate::currentDate().addDays(-3), QDate::currentDate()}) {
            WriteLastCurrencyUpdate(server, last);
            // A fresh main form for each pass replaces, and so destroys, the previous one.
            Main = std::make_unique<TMainForm>();
            Main->OpenWorkspace();
            bool shown = false;
            // A handler is set up only when a prompt is expected.
            if (last < QDate::currentDate())
                OnModal<TCurrencyDlg>([&](TCurrencyDlg* d) {
                    shown = true;
                    d->accept();
                });
            Main->QueueStartupRequests();
            if (last < QDate::currentDate())
                QVERIFY(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }));
            else
                QTest::qWait(200);
            QCOMPARE(shown, last < QDate::currentDate());
            // Both passes end with today as the last update: the first through the accepted
            // dialog, the second because it was already today.
            QCOMPARE(ReadLastCurrencyUpdate(server), QDate::currentDate());
        }
    }

    // Ctrl+C copies the selected groups, Ctrl+V pastes them, each with the name asked for and
    // the next free code; an empty table copies nothing and another table takes nothing.
    void priceGroupsCopiedAndPasted()
    {
        // Built directly and shown non-modally, so key clicks can reach its grid.
        TPriceGroupDlg d(Main.get());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.Pages->tabText(d.Pages->currentIndex()), QStringLiteral("Группы скидок"));
        TDbGrid* grid = d.Grid;
        QCOMPARE(grid->Model()->rowCount(), 3);
        grid->setFocus();
        grid->selectAll();
        // With every row selected, Ctrl+C puts all three groups on the record clipboard.
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(RecClipBoard().Count(), 3);
        QStringList prompts;
        // Paste asks for a name for each record, so the answers must be queued before Ctrl+V.
        AnswerInputs({QStringLiteral("Копия 1"), QStringLiteral("Копия 2"), QStringLiteral("Копия 3")}, &prompts);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        // The first box opens with an empty default; each later one opens with the previous
        // answer.
        QCOMPARE(prompts, QStringList({QStringLiteral("Наименование новой группы []"),
                                       QStringLiteral("Наименование новой группы [Копия 1]"),
                                       QStringLiteral("Наименование новой группы [Копия 2]")}));
        // Pasted rows get codes 4, 5 and 6, following the highest code 3. They keep the source
        // rows' Reduce_1 values in order: 0, -5, -10.
        QCOMPARE(Groups(), QStringList({"1 Розница 0", "2 Опт -5", "3 Дилер -10", "4 Копия 1 0", "5 Копия 2 -5",
                                        "6 Копия 3 -10"}));
        QCOMPARE(grid->Model()->rowCount(), 6);

        // Ctrl+Delete on two selected rows asks with their count.
        TBoxSeen seen;
        // Records the next box's text in seen and answers it with OK.
        AnswerBox(&seen, QStringLiteral("OK"));
        grid->clearSelection();
        // Selects the last two grid rows across columns 0 to 2.
        grid->selectionModel()->select(QItemSelection(grid->Model()->index(4, 0), grid->Model()->index(5, 2)),
                                       QItemSelectionModel::Select);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(seen.Text, QStringLiteral("Удалить 2 записей?"));
        // Six groups less the two deleted leaves four.
        QCOMPARE(Groups().size(), 4);

        // Every record goes after "Удалить все записи?"; copying from the empty table keeps
        // the clipboard, and the catalog takes nothing from it.
        AnswerBox(&seen, QStringLiteral("OK"));
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(seen.Text, QStringLiteral("Удалить все записи?"));
        QVERIFY(DM().T_PriceGrp.IsEmpty());
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Copying from the empty table left the three earlier records on the clipboard.
        QCOMPARE(RecClipBoard().Count(), 3);
        const int articles = DM().T_Catalog.RecordCount();
        // PasteRecords returns how many records it pasted. The price-group records give 0 into the
        // catalog, and its row count is unchanged.
        QCOMPARE(RecClipBoard().PasteRecords(&DM().T_Catalog, true), 0);
        QCOMPARE(DM().T_Catalog.RecordCount(), articles);

        // Insert adds a row that is posted when the grid leaves it, or on OK.
        QTest::keyClick(grid, Qt::Key_Insert);
        // The emptied table shows just the inserted row.
        QCOMPARE(grid->Model()->rowCount(), 1);
        TypeInto(grid, 0, 0, QStringLiteral("7"));
        TypeInto(grid, 0, 1, QStringLiteral("Новая"));
        d.OkBut->click();
        // Only code and name were typed, so Reduce_1 is empty and the entry ends in a space.
        QCOMPARE(Groups(), QStringList({"7 Новая "}));
    }

    // Every field goes through the settings file and back unchanged and shows on the invoice;
    // Cancel changes nothing.
    void firmDetailsRoundTripAndPrint()
    {
        // Fifteen object-name/value pairs. Their order matches keys below, index by index:
        // values[0] is the name and the last is the bookkeeper. The values hold quotes, a
        // semicolon, a backslash, an equals sign and parentheses.
        const QList<std::pair<const char*, QString>> values = {
            {"NameEdit", QStringLiteral("ООО \"Окна; и двери\"")}, {"LogoEdit", QStringLiteral("нет\\logo.bmp")},
            {"AddressEdit", QStringLiteral("г. Тверь, ул. Ленина, 1")}, {"JustAddressEdit", QStringLiteral("Москва = центр")},
            {"ZipCodeEdit", QStringLiteral("(4822)")}, {"Phone1Edit", QStringLiteral("11-22-33")},
            {"Phone2Edit", QStringLiteral("44-55")}, {"Phone3Edit", QStringLiteral("66")},
            {"FaxEdit", QStringLiteral("77-88")}, {"EMailEdit", QStringLiteral("info@okna.example")},
            {"InternetEdit", QStringLiteral("okna.example")}, {"INNEdit", QStringLiteral("6901234567")},
            {"AccountEdit", QStringLiteral("40702810000000000001")}, {"DirectorEdit", QStringLiteral("Иванов И. И.")},
            {"BookKeeperEdit", QStringLiteral("Петрова П. П.")}};
        // Sets each line edit found by its object name.
        auto fill = [&](TFirmInfoDlg* d) {
            for (const auto& [name, value] : values)
                d->findChild<QLineEdit*>(QLatin1String(name))->setText(value);
        };
        OnModal<TFirmInfoDlg>([&](TFirmInfoDlg* d) {
            fill(d);
            d->reject();
        });
        Main->FirmNameItem->trigger();
        // The rejected dialog stored nothing.
        QCOMPARE(Settings->FirmName, QString());
        OnModal<TFirmInfoDlg>([&](TFirmInfoDlg* d) {
            fill(d);
            d->accept();
        });
        Main->FirmNameItem->trigger();
        QCOMPARE(Settings->FirmName, values[0].second);
        QCOMPARE(Settings->FirmBookKeeper, values.last().second);
        QVERIFY(Settings->Store());
        QFile ini(Settings->FileName);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray bytes = ini.readAll();
        ini.close();
        // Listed in the same order as values, so keys[i] belongs to values[i].
        const char* keys[] = {"Name", "Logo", "Address", "JustAddress", "ZipCode", "Phone1", "Phone2", "Phone3",
                              "Fax", "EMail", "Internet", "INN", "Account", "Director", "BookKeeper"};
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(bytes.contains(QByteArray(keys[i]) + '=' + ToCp1251(values[i].second) + "\r\n"), keys[i]);
        {
            // A second settings object reads the same file. Loaded is cleared, as in cleanup, so
            // destroying it stores nothing.
            TvxfSetup again(Settings->FileName);
            again.Loaded = false;
            QCOMPARE(again.FirmName, Settings->FirmName);
            QCOMPARE(again.FirmLogo, Settings->FirmLogo);
            QCOMPARE(again.FirmJustAddress, Settings->FirmJustAddress);
            QCOMPARE(again.FirmPhones(), Settings->FirmPhones());
            QCOMPARE(again.FileValues(), Settings->FileValues());
        }
        // The dialog shows what was stored; OK without a change writes the same bytes.
        OnModal<TFirmInfoDlg>([&](TFirmInfoDlg* d) {
            for (const auto& [name, value] : values)
                QCOMPARE(d->findChild<QLineEdit*>(QLatin1String(name))->text(), value);
            d->accept();
        });
        Main->FirmNameItem->trigger();
        // Storing again after an unchanged OK must reproduce the file byte for byte.
        QVERIFY(Settings->Store());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), bytes);
        ini.close();

        // The order carries only a number; the firm details on the invoice come from the settings.
        TvxfOrder order;
        order.OrderNo = QStringLiteral("З-1");
        TfrReport report;
        BuildReport(report, QStringLiteral(":/reports/order_invoice.vxr"), TReportDocument{&order, nullptr});
        // The report source is cleared once the report is built and before its text is exported.
        DM_Report().ClearSource();
        const QString text = report.ExportText();
        // The phone line is the zip code, a space, then Phone1–3 and the fax joined by commas:
        // "(4822)" with 11-22-33, 44-55, 66 and 77-88 gives "(4822) 11-22-33,44-55,66,77-88".
        for (const QString& part : {values[0].second, values[2].second, QStringLiteral("6901234567"),
                                    QStringLiteral("40702810000000000001"), QStringLiteral("info@okna.example"),
                                    QStringLiteral("(4822) 11-22-33,44-55,66,77-88")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n") + text));
    }

    // The logo shows when its file exists (PNG and JPEG too); a missing one leaves the picture
    // empty without a message.
    void logoPicture()
    {
        const QString dir = RunPaths().CatalogDir;
        // A 60×30 image saved as both PNG and JPEG in the catalog folder.
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(dir + QStringLiteral("/logo.png")));
        QVERIFY(image.save(dir + QStringLiteral("/logo.jpg")));
        // The stored logo names a file that does not exist, so the dialog opens with an empty
        // picture.
        Settings->FirmLogo = dir + QStringLiteral("/gone.bmp");
        bool checked = false;
        OnModal<TFirmInfoDlg>([&](TFirmInfoDlg* d) {
            QVERIFY(d->LogoImage->pixmap().isNull());
            // Replaces the file chooser, so Browse takes the JPEG path without a file dialog.
            d->ChooseLogoFile = [&](const QString&) { return dir + QStringLiteral("/logo.jpg"); };
            d->LogoBrowseBut->click();
            QCOMPARE(d->LogoEdit->text(), dir + QStringLiteral("/logo.jpg"));
            QVERIFY(!d->LogoImage->pixmap().isNull());
            d->ShowLogo(dir + QStringLiteral("/logo.png"));
            QVERIFY(!d->LogoImage->pixmap().isNull());
            d->ShowLogo(dir + QStringLiteral("/gone.png"));
            QVERIFY(d->LogoImage->pixmap().isNull());
            checked = true;
            d->accept();
        });
        Main->FirmNameItem->trigger();
        QVERIFY(checked);
        // Accepting stores the path chosen through Browse.
        QCOMPARE(Settings->FirmLogo, dir + QStringLiteral("/logo.jpg"));
    }

    // A price edited in the catalog browser is the one the next resolution prices with; the
    // currency is chosen by name and stored by code.
    void catalogBrowserEditsPrices()
    {
        // The catalog command stays hidden until developer mode is on and the menu items are
        // updated.
        QVERIFY(!Main->CatalogItem->isVisible());
        RunState().DeveloperMode = true;
        Main->UpdateMenuItems();
        QVERIFY(Main->CatalogItem->isVisible() && Main->CatalogItem->isEnabled());
        // Rates for the order: currency 1 at 1.0 and currency 2 at 100.0.
        Settings->SetOrderContext(1, 20, {{1, 1.0f}, {2, 100.0f}});
        // K1 is priced 10 in currency 1, and 10 × 1.0 = 10.
        QCOMPARE(ArticlePrice(QStringLiteral("K1")), TMoney::FromInt(10));
        // Set so the check inside the dialog shows it was replaced by a blank while the dialog is
        // open.
        FormatSettings().CurrencyString = QStringLiteral("руб");
        bool done = false;
        OnModal<TCatalogDlg>([&](TCatalogDlg* d) {
            QCOMPARE(FormatSettings().CurrencyString, QStringLiteral(" "));
            const QRect area(Main->MDIArea->mapToGlobal(QPoint(0, 0)), Main->MDIArea->size());
            // The dialog sits 50 pixels in from the workspace's top-left corner and is 100 pixels
            // smaller each way, which leaves a 50-pixel margin on every side.
            QCOMPARE(d->pos(), area.topLeft() + QPoint(50, 50));
            QCOMPARE(d->size(), area.size() - QSize(100, 100));
            TDbGrid* grid = d->Grid;
            const int row = RowOf(grid, 0, QStringLiteral("A-1"));
            QCOMPARE(grid->Model()->index(row, 5).data().toString(), QStringLiteral("руб"));
            TypeInto(grid, row, 4, QStringLiteral("12,5"));
            // Setting the currency by code "2" makes the cell show the name "EUR".
            QVERIFY(grid->Model()->setData(grid->Model()->index(row, 5), QStringLiteral("2")));
            QCOMPARE(grid->Model()->index(row, 5).data().toString(), QStringLiteral("EUR"));
            d->OkBut->click();
            done = true;
        });
        Main->CatalogItem->trigger();
        QVERIFY(done);
        QCOMPARE(DM().T_Catalog.Locate(QStringLiteral("ID"), QStringLiteral("K1")), true);
        QCOMPARE(DM().T_Catalog.FieldByName(QStringLiteral("Price"))->AsString(), QStringLiteral("12,5"));
        QCOMPARE(DM().T_Catalog.FieldByName(QStringLiteral("Currency"))->AsInteger(), 2);
        // 12.5 in currency 2 at rate 100.0 gives 1250.
        QCOMPARE(ArticlePrice(QStringLiteral("K1")).toString(2), TMoney::FromInt(1250).toString(2));
        // Reached only when every check passed; later tests expect developer mode off.
        RunState().DeveloperMode = false;
    }

    // The price list through the browser: preview, apply, undo; the catalog list into a PDF.
    void catalogImportUndoAndPrint()
    {
        const QString dir = RunPaths().CatalogDir;
        const QString csv = dir + QStringLiteral("/prices.csv");
        // The CP1251 file has a header and three rows. A-1 changes from 10 to 15.5, A-2 repeats
        // its price of 7, and X-9 is not in the catalog, so one price changes.
        TTestInstallation::WriteFile(csv, ToCp1251(QStringLiteral("Артикул;Цена\nA-1;15,5\nA-2;7\nX-9;1\n")));
        const QString pdf = dir + QStringLiteral("/catalog.pdf");
        // Created over the workspace and shown non-modally, so its buttons can be clicked
        // directly.
        TCatalogDlg d(Main->MDIArea, Main.get());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QStringList preview;
        // Both hooks stand in for user dialogs: the file choice returns the CSV, and the
        // confirmation keeps the plan's report lines and agrees.
        d.ChoosePriceFile = [&] { return csv; };
        d.ConfirmImport = [&](const TPriceImportPlan& plan) {
            preview = plan.ReportLines();
            return true;
        };
        TBoxSeen seen;
        AnswerBox(&seen, QStringLiteral("OK"));
        d.ImportBut->click();
        QCOMPARE(seen.Text, QStringLiteral("Изменено цен: 1"));
        // The plan reports three lines, and the second names the unknown article X-9.
        QCOMPARE(preview.size(), 3);
        QVERIFY(preview[1].contains(QStringLiteral("X-9")));
        const int row = RowOf(d.Grid, 0, QStringLiteral("A-1"));
        QCOMPARE(d.Grid->Model()->index(row, 4).data().toString(), QStringLiteral("15,5"));

        AnswerBox(&seen, QStringLiteral("OK"));
        // Undo shows two boxes. The second answer is set up from the event loop, and seen ends
        // with the text of the last box.
        QTimer::singleShot(0, [&] { AnswerBox(&seen, QStringLiteral("OK")); });
        d.UndoImportBut->click();
        QCOMPARE(seen.Text, QStringLiteral("Восстановлено цен: 1"));
        // Undo restores A-1's price of 10.
        QCOMPARE(d.Grid->Model()->index(row, 4).data().toString(), QStringLiteral("10"));

        // The list opens in the preview, which exports it.
        // The preview is closed whatever happens, so a slow build fails the test instead of
        // leaving the modal window open.
        bool built = false, exported = false;
        OnModal<TPreviewForm>([&](TPreviewForm* preview) {
            // Waits up to 60 seconds for the preview to finish building; export is tried only
            // after a finished build.
            built = WaitFor([&] { return !preview->Building(); }, 60000);
            exported = built && preview->ExportTo(pdf);
            preview->reject();
        });
        d.PrintBut->click();
        QVERIFY(built);
        QVERIFY(exported);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with "%PDF".
        QVERIFY(file.read(4) == "%PDF");
        d.accept();
    }
};

// Creates the application and runs each private slot as a test, each one between init and cleanup.
QTEST_MAIN(TestRefData)
#include "test_refdata.moc"
