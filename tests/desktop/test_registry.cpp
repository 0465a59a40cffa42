/*
 * Qt Test GUI tests for the order registry window. Each test starts a workspace from the
 * TOrderWorkspace base on a fresh test installation. It writes order files with WriteOrder and
 * adds a TTestOrderListForm, whose file choice and find prompt return fields the test has set, so
 * registration and search need no dialogs. Actions come from the main window's buttons, the form's
 * items, keys or header clicks. Results are read from the model's display columns, the shared
 * T_OrderList table, recorded message box texts, the status panel, and the Recycled and Archive
 * folders under the server folder.
 */
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/vxfConstruction.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderRegistry.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/registry/OrderListForm.h"
#include "desktop/registry/OrderListModel.h"
#include "GuiTestSupport.h"
#include "OrderWorkspace.h"
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// The registry window with the files and search texts of the test in place of its dialogs.
class TTestOrderListForm : public TOrderListForm {
public:
    using TOrderListForm::TOrderListForm;
    // Returned as the user's choice whenever the form asks for order files.
    QStringList Files;
    QString FindText;
    // Every prompt passed to AskFindText, in call order.
    QStringList Prompts;

protected:
    QStringList ChooseOrderFiles() override { return Files; }
    // Always answers with FindText and returns true, so a search is never cancelled.
    bool AskFindText(const QString& prompt, QString& text) override
    {
        Prompts << prompt;
        text = FindText;
        return true;
    }
};

} // namespace

// The private base provides Main, Settings, Orders and the StartWorkspace and StopWorkspace calls
// used below.
class TestRegistry : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    TDialogInteraction Dialogs;

    QString Server() const { return ResolvePath(RunPaths().ServerDir); }

    // Writes an order with the given number and customer, a registration date of 1 May 2024 and
    // one construction costing 1234.5. The parent folder is created first. Returns the path, or an
    // empty string when saving fails.
    QString WriteOrder(const QString& path, const QString& no, const QString& customer)
    {
        TvxfOrder order;
        order.OrderNo = no;
        order.Customer = customer;
        order.ObjectName = QStringLiteral("Объект ") + no;
        order.RegDate = TDateTime::FromDate(QDate(2024, 5, 1));
        auto p = std::make_unique<TvxfConstruction>(&order);
        p->Cost = TMoney::FromDouble(1234.5);
        p->Num = 1;
        order.AddPosition(std::move(p));
        QDir().mkpath(QFileInfo(path).path());
        return order.SaveToFile(path) ? path : QString();
    }

    TTestOrderListForm* AddForm()
    {
        // Parented to the main window, which therefore owns it. processEvents lets the new child
        // window settle before the test uses it.
        auto* form = new TTestOrderListForm(Main.get());
        Main->AddChild(form);
        QApplication::processEvents();
        return form;
    }

    // A window over a registry of the files, registered without a word.
    TTestOrderListForm* FormWith(const QStringList& files)
    {
        TTestOrderListForm* form = AddForm();
        form->RegisterFiles(files);
        return form;
    }

    // Display texts of one column, top row first.
    static QStringList Column(TOrderListForm* form, int column)
    {
        QStringList texts;
        TOrderListModel* m = form->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->data(m->index(r, column), Qt::DisplayRole).toString();
        return texts;
    }

    // Menu titles as the bar holds them, with their & mnemonics.
    QStringList TopMenus() const
    {
        QStringList titles;
        for (QAction* a : Main->menuBar()->actions())
            titles.append(a->text());
        return titles;
    }

    QString Status() const { return Main->StatusPanel(0)->text(); }

private Q_SLOTS:
    void init()
    {
        Inst = std::make_unique<TTestInstallation>();
        QVERIFY(StartWorkspace(QStringLiteral("Тест"), &Dialogs));
        // On, so deleted orders' files are moved to the Recycled folder.
        Settings->MoveToRecycled = true;
    }

    void cleanup()
    {
        // The reverse of init: the workspace stops before its installation is removed.
        StopWorkspace();
        Inst.reset();
    }

    void registeringSeveralFilesRefusesTheBadOnes()
    {
        // The starting registry holds one order, numbered in lower case as a-1.
        TTestOrderListForm* form = FormWith({WriteOrder(Orders + "/a.vfo370", "a-1", "Петров")});
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"a-1"}));
        // Four files: B-2 and C-3 are fine, one has an empty number, and "A-1" differs from the
        // registered "a-1" only in case. It is refused as a duplicate, as the second box shows.
        form->Files = {WriteOrder(Orders + "/b.vfo370", "B-2", "Сидоров"), WriteOrder(Orders + "/none.vfo370", "", "Никто"),
                       WriteOrder(Orders + "/taken.vfo370", "A-1", "Другой"), WriteOrder(Orders + "/c.vfo370", "C-3", "Иванов")};
        // Starts on the second page, to check that registration returns to the first.
        form->PageControl->setCurrentIndex(1);
        QList<TBoxSeen> boxes;
        // One OK for each of the two refused files.
        AnswerBoxes(&boxes, {"OK", "OK"});
        Main->RegistrateOrderBut->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Загружаемый заказ не имеет номера!\nДля учета заказа необходимо наличие номера.",
                                            "Загружаемый заказ № A-1 уже существует\nв реестре заказов, Вы можете только\nобновить данные!"}));
        QCOMPARE(boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(form->PageControl->currentIndex(), 0);
        // Only the two good files joined the registry.
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"B-2", "C-3", "a-1"}));
        QCOMPARE(Column(form, TOrderListModel::CustomerColumn), QStringList({"Сидоров", "Иванов", "Петров"}));
        // The date is shown as dd.MM.yyyy and the cost with a space between thousands and a
        // decimal comma; only the start of the cost text is compared.
        QCOMPARE(Column(form, TOrderListModel::DateColumn).first(), QStringLiteral("01.05.2024"));
        QVERIFY(Column(form, TOrderListModel::CostColumn).first().startsWith(QStringLiteral("1 234,50")));
        QCOMPARE(Status(), QStringLiteral("Заказов: 3"));
    }

    void registeringThroughTheDialog()
    {
        // A plain form, so registration opens the real file dialog.
        auto* form = new TOrderListForm(Main.get());
        Main->AddChild(form);
        const QString file = WriteOrder(Orders + "/Д-1.vfo370", "Д-1", "Иванов");
        OnModal<QFileDialog>([file](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Открыть заказ..."));
            QCOMPARE(dialog->nameFilters(), QStringList({"Заказ (*.vfo)", "Все файлы (*)"}));
            // Canonical paths are compared, so different spellings of the same folder still match.
            QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), QFileInfo(QFileInfo(file).path()).canonicalFilePath());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            // If the dialog is still open after accept, it is rejected so the test cannot hang on
            // it.
            QMetaObject::invokeMethod(dialog, "accept");
            if (dialog->isVisible())
                dialog->reject();
        });
        form->RegistrateOrderItem->trigger();
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"Д-1"}));
    }

    // The order window's registration of a renumbered order updates the row the window shows.
    void renumberingThroughRegisterOrderKeepsTheRow()
    {
        const QString file = WriteOrder(Orders + "/r.vfo370", "A-1", "Петров");
        TTestOrderListForm* form = FormWith({file, WriteOrder(Orders + "/z.vfo370", "Z-9", "Яковлев")});
        TvxfOrder order;
        QVERIFY(order.LoadFromFile(file));
        order.OrderNo = QStringLiteral("A-2");
        // The previous number is passed as "a-1", while the row stores "A-1". The renumbered order
        // replaces that row and adds none.
        QVERIFY(RegisterOrder(order, file, QStringLiteral("a-1"), true));
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"A-2", "Z-9"}));
        QVERIFY(DM().T_OrderList.Active());   // the window keeps its table open
    }

    void deletingSelectedRowsMovesTheirFiles()
    {
        QStringList files;
        // Three files with the same name, order.vfo370, in separate folders, plus one to keep.
        for (const char* dir : {"one", "two", "three"})
            files << WriteOrder(Orders + "/" + dir + "/order.vfo370", QStringLiteral("N-%1").arg(dir), "Петров");
        files << WriteOrder(Orders + "/keep.vfo370", "K-1", "Иванов");
        TTestOrderListForm* form = FormWith(files);
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"K-1", "N-one", "N-three", "N-two"}));
        form->SelectRow(1);
        // The true argument adds rows to the selection instead of replacing it.
        form->SelectRow(2, true);
        form->SelectRow(3, true);
        QCOMPARE(form->SelectedRowCount(), 3);
        QCOMPARE(form->SelectedOrderNos(), QStringList({"N-one", "N-three", "N-two"}));
        QCOMPARE(form->Model()->data(form->Model()->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(form->Model()->data(form->Model()->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {"OK"});
        Main->DeleteRegOrderBut->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Удалить заказ?"}));
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"K-1"}));
        // The moved files are renamed into Recycled with an upper-case base name and a .vfo
        // extension. Same names get ~1 and ~2, giving ORDER.vfo, ORDER~1.vfo and ORDER~2.vfo.
        QCOMPARE(QDir(Server() + "/Recycled").entryList(QDir::Files, QDir::Name),
                 QStringList({"ORDER.vfo", "ORDER~1.vfo", "ORDER~2.vfo"}));
        QCOMPARE(Status(), QStringLiteral("Заказов: 1"));

        // Ctrl+Delete asks nothing; with the setting off the file stays.
        Settings->MoveToRecycled = false;
        form->OrderGrid->setFocus();
        // No answer is queued, so any box here would fail the test; Ctrl+Delete removes the last
        // row without asking.
        QTest::keyClick(form->OrderGrid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(Column(form, TOrderListModel::NoColumn).isEmpty());
        QVERIFY(QFileInfo::exists(Orders + "/keep.vfo370"));
        // With the registry empty, of the commands checked only registering a file stays enabled,
        // and the note is read-only.
        QVERIFY(!Main->DeleteRegOrderBut->isEnabled());
        QVERIFY(!Main->OpenRegOrderBut->isEnabled());
        QVERIFY(!Main->MoveToArchiveBut->isEnabled());
        QVERIFY(Main->RegistrateOrderBut->isEnabled());
        QVERIFY(!form->RefreshLinkItem->isEnabled());
        QVERIFY(!Main->NavigatorActions.first()->isEnabled());
        QVERIFY(form->NoteMemo->isReadOnly());
        QCOMPARE(Status(), QStringLiteral("Заказов: 0"));
    }

    void archivingReplacesTheCharactersOfTheName()
    {
        // A file name containing a space and parentheses.
        TTestOrderListForm* form = FormWith({WriteOrder(Orders + "/Иванов (кухня).vfo370", "И-1", "Иванов")});
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {"OK"});
        Main->MoveToArchiveBut->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Поместить заказ в архив и удалить его из реестра?"}));
        QVERIFY(Column(form, TOrderListModel::NoColumn).isEmpty());
        // The archive copy is upper-cased, keeps the space, has parentheses replaced by
        // underscores and takes the .vfo extension: "Иванов (кухня)" becomes "ИВАНОВ _КУХНЯ_.vfo".
        QCOMPARE(QDir(Server() + "/Archive").entryList(QDir::Files), QStringList({"ИВАНОВ _КУХНЯ_.vfo"}));
    }

    void findInTheCustomerColumn()
    {
        TTestOrderListForm* form = FormWith({WriteOrder(Orders + "/1.vfo370", "001", "Петров"),
                                             WriteOrder(Orders + "/2.vfo370", "002", "Иванов"),
                                             WriteOrder(Orders + "/3.vfo370", "003", "Сидоров")});
        // A current cell in the customer column makes the search ask for a customer.
        form->OrderGrid->setCurrentIndex(form->Model()->index(0, TOrderListModel::CustomerColumn));
        // The lower-case "ива" finds "Иванов" in row 1.
        form->FindText = QStringLiteral("ива");
        form->FindOrderItem->trigger();
        QCOMPARE(form->Prompts, QStringList({"Заказчик"}));
        QCOMPARE(form->OrderGrid->currentIndex().row(), 1);
        // The table's cursor follows the grid to the found row.
        QCOMPARE(DM().T_OrderList.FieldByName("Customer")->AsString(), QStringLiteral("Иванов"));
        // Another column searches the number; no match stays where it is.
        form->OrderGrid->setCurrentIndex(form->Model()->index(1, TOrderListModel::CostColumn));
        form->FindText = QStringLiteral("9");
        form->FindOrderItem->trigger();
        QCOMPARE(form->Prompts.last(), QStringLiteral("Номер заказа"));
        QCOMPARE(form->OrderGrid->currentIndex().row(), 1);
    }

    void openingARowOpensItsOrderOrNamesTheMissingFile()
    {
        const QString file = WriteOrder(Orders + "/o.vfo370", "О-1", "Петров");
        TTestOrderListForm* form = FormWith({file, WriteOrder(Orders + "/p.vfo370", "П-2", "Иванов")});
        form->SelectRow(0);
        form->OrderGrid->setFocus();
        // Return on the selected row opens its order.
        QTest::keyClick(form->OrderGrid, Qt::Key_Return);
        // Deferred: the window comes after the key event.
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 2; }));
        auto* order = qobject_cast<TOrderForm*>(Main->ActiveChildWidget());
        QVERIFY(order);
        QCOMPARE(order->Order().OrderNo, QStringLiteral("О-1"));
        // The active order window brings its own tool bar and hides the registry's.
        QVERIFY(Main->OrderToolBar->isVisible());
        QVERIFY(!Main->RegistryToolBar->isVisible());

        // The form's parent is its MDI sub-window, so activating that brings the registry back.
        Main->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        QApplication::processEvents();
        QVERIFY(Main->RegistryToolBar->isVisible());
        QCOMPARE(Status(), QStringLiteral("Заказов: 2"));
        form->SelectRow(1);
        // The file is removed after registration, so the row points to a file that no longer
        // exists.
        QFile::remove(Orders + "/p.vfo370");
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {"OK"});
        Main->OpenRegOrderBut->trigger();
        QVERIFY(WaitFor([&] { return !boxes.isEmpty(); }));
        // The path in the message is the stored form of the file name expanded back again.
        const QString expanded = ExpandOrderFile(StoreOrderFile(Orders + "/p.vfo370"));
        QCOMPARE(Texts(boxes), QStringList({"Невозможно найти файл заказа № П-2!\nФайл: " + expanded + "."}));
        // No order window opens for the missing file.
        QCOMPARE(Main->ChildCount(), 2);
    }

    void clearingAnEmptyRegistryDoesNothing()
    {
        TTestOrderListForm* form = AddForm();
        form->ClearOrderListItem->trigger();   // an unexpected box would fail the test
        QCOMPARE(form->Model()->rowCount(), 0);

        form->RegisterFiles({WriteOrder(Orders + "/x.vfo370", "X-1", "Петров")});
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {"OK"});
        form->ClearOrderListItem->trigger();
        // With a row present, clearing asks first, and it removes the rows but not the files.
        QCOMPARE(Texts(boxes), QStringList({"Очистить реестр заказов не удаляя файлы заказов?"}));
        QCOMPARE(form->Model()->rowCount(), 0);
        QVERIFY(QFileInfo::exists(Orders + "/x.vfo370"));
    }

    void sortsAndTitleClicks()
    {
        TTestOrderListForm* form = FormWith({WriteOrder(Orders + "/1.vfo370", "001", "Петров"),
                                             WriteOrder(Orders + "/2.vfo370", "002", "Иванов"),
                                             WriteOrder(Orders + "/3.vfo370", "003", "Сидоров")});
        QHeaderView* header = form->OrderGrid->horizontalHeader();
        // Clicks 5 pixels inside the customer column's header section, at half its height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TOrderListModel::CustomerColumn) + 5, header->height() / 2));
        QVERIFY(form->SortCustomerItem->isChecked());
        // Sorting by customer uses the "CustName" index.
        QCOMPARE(DM().T_OrderList.IndexName(), QStringLiteral("CustName"));
        QCOMPARE(Column(form, TOrderListModel::CustomerColumn), QStringList({"Иванов", "Петров", "Сидоров"}));
        form->SortDateItem->trigger();
        QCOMPARE(DM().T_OrderList.IndexName(), QStringLiteral("Date"));
        // Clicking the cost column's title switches to sorting by number.
        form->OrderGridTitleButtonClick(TOrderListModel::CostColumn);
        QVERIFY(form->SortNoItem->isChecked());
        QCOMPARE(Column(form, TOrderListModel::NoColumn), QStringList({"001", "002", "003"}));

        // The check-box title selects every row, then clears the selection.
        form->OrderGrid->clearSelection();
        // The first click on the check-box column's title selects all three rows; the second click
        // clears them.
        form->OrderGridTitleButtonClick(TOrderListModel::SelectedColumn);
        QCOMPARE(form->SelectedRowCount(), 3);
        QCOMPARE(form->SelectedOrderFiles().size(), 3);
        // Selected files come back as expanded paths, in number order, so 1.vfo370 is first.
        QCOMPARE(form->SelectedOrderFiles().first(), ExpandOrderFile(StoreOrderFile(Orders + "/1.vfo370")));
        form->OrderGridTitleButtonClick(TOrderListModel::SelectedColumn);
        QCOMPARE(form->SelectedRowCount(), 0);
    }

    // The details page shows the current row; its edits are posted or cancelled through the
    // main window's navigator.
    void detailsAreEditedThroughTheNavigator()
    {
        TTestOrderListForm* form = FormWith({WriteOrder(Orders + "/1.vfo370", "a-1", "Петров"),
                                             WriteOrder(Orders + "/2.vfo370", "b-2", "Иванов")});
        form->SelectRow(1);
        form->PageControl->setCurrentIndex(1);
        // The stored number "b-2" is shown in upper case, and the file field shows its stored form
        // "%2.VFO370".
        QCOMPARE(form->NoEdit->text(), QStringLiteral("B-2"));
        QCOMPARE(form->CustomerEdit->text(), QStringLiteral("Иванов"));
        QCOMPARE(form->OrderFileEdit->text(), QStringLiteral("%2.VFO370"));
        QVERIFY(form->NoEdit->isReadOnly());
        QVERIFY(!form->OrderFileEdit->isReadOnly());
        // Index 0 goes to the first record, 5 posts and 6 cancels, as the checks below show.
        const QList<QAction*>& nav = Main->NavigatorActions;
        QCOMPARE(nav[5]->toolTip(), QStringLiteral("Записать изменения"));
        QCOMPARE(nav[6]->toolTip(), QStringLiteral("Отменить изменения"));

        form->NoteMemo->setFocus();
        // Typing in the note puts the shared table into Edit state.
        form->NoteMemo->insertPlainText(QStringLiteral("звонить"));
        QCOMPARE(DM().T_OrderList.State(), TDataSetState::Edit);
        nav[5]->trigger();
        QCOMPARE(DM().T_OrderList.State(), TDataSetState::Browse);
        QCOMPARE(DM().T_OrderList.FieldByName("Note")->AsString(), QStringLiteral("звонить"));

        QTest::keyClicks(form->OrderFileEdit, QStringLiteral("X"));
        // Cancelling discards the typed "X" in both the table and the edit.
        nav[6]->trigger();
        QCOMPARE(DM().T_OrderList.FieldByName("OrderFile")->AsString(), QStringLiteral("%2.VFO370"));
        QCOMPARE(form->OrderFileEdit->text(), QStringLiteral("%2.VFO370"));

        nav[0]->trigger();   // first
        QCOMPARE(form->NoEdit->text(), QStringLiteral("A-1"));
        // Row a-1 never had a note.
        QCOMPARE(form->NoteMemo->toPlainText(), QString());

        // Going to another row in the grid posts the edit and the grid stays on that row.
        form->SelectRow(1);
        form->NoteMemo->selectAll();
        form->NoteMemo->insertPlainText(QStringLiteral("позже"));
        QCOMPARE(DM().T_OrderList.State(), TDataSetState::Edit);
        // Moving to row 0 posts the pending note on row 1 first.
        form->SelectRow(0);
        QCOMPARE(DM().T_OrderList.State(), TDataSetState::Browse);
        QCOMPARE(form->OrderGrid->currentIndex().row(), 0);
        // The table keeps the number's stored lower case; only the edit shows it upper-cased.
        QCOMPARE(DM().T_OrderList.FieldByName("No")->AsString(), QStringLiteral("a-1"));
        QCOMPARE(form->NoEdit->text(), QStringLiteral("A-1"));
        QVERIFY(DM().T_OrderList.Locate("No", QStringLiteral("b-2")));
        QCOMPARE(DM().T_OrderList.FieldByName("Note")->AsString(), QStringLiteral("позже"));
    }

    // The main window's command and the start-up open the one registry window; its tool bar
    // and menus come with it.
    void mainWindowOpensTheOneRegistryWindow()
    {
        Main->OrderListBut->trigger();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 1; }));
        auto* form = qobject_cast<TOrderListForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Реестр заказов"));
        QVERIFY(Main->RegistryToolBar->isVisible());
        QVERIFY(!Main->SaveItem->isEnabled());
        QVERIFY(!Main->SaveAsItem->isEnabled());
        QCOMPARE(Status(), QStringLiteral("Заказов: 0"));
        QCOMPARE(TopMenus(), QStringList({"&Файл", "&Реестр заказов", "Сортировать", "&Установки", "&Окно", "&Помощь"}));
        // A second open command keeps the single registry window.
        Main->OrderListItem->trigger();
        QTest::qWait(50);
        QCOMPARE(Main->ChildCount(), 1);

        Main->CloseAllItemClick();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 0; }));
        // Closing frees the window, which closes its table.
        QVERIFY(WaitFor([&] { return !DM().T_OrderList.Active(); }));
        QVERIFY(WaitFor([&] { return !Main->RegistryToolBar->isVisible(); }));

        // "AutoOpenReg" at start-up.
        StopWorkspace();
        // Set again before the restart, so the new workspace starts with presentation off.
        RunState().NoPresentation = true;
        QVERIFY(StartWorkspace(QStringLiteral("Тест"), &Dialogs));
        // Off, so start-up puts up no exchange-rate prompt ahead of the registry window.
        Settings->AutoLoadCurrency = false;
        Settings->AutoOpenReg = true;
        Main->OpenWorkspace();
        // With AutoOpenReg on, the queued start-up requests open the registry window.
        Main->QueueStartupRequests();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 1; }));
        QVERIFY(qobject_cast<TOrderListForm*>(Main->ActiveChildWidget()));
    }
};

// Creates the application and runs each private slot as a test, each one between init and cleanup.
QTEST_MAIN(TestRegistry)
#include "test_registry.moc"
