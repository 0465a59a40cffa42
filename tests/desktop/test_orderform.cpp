/*
 * Drives the order window through its main window under Qt Test. Every test slot gets a fresh test
 * installation and workspace and tears both down afterwards. Orders are either written as files
 * into the orders directory and opened into a TOrderForm, or created through the main window's
 * commands. Modal dialogs and message boxes are answered by handlers registered before the call
 * that opens them, and the OrderAnswers hooks stand in for the fittings and export steps. Results
 * are read back from the form's list columns, status panels, order model, main-window command
 * states and the order registry table.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/foundation/CommonTools.h"
#include "core/model/vxfOrder.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/export/ExportDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/orders/OrderForm.h"
#include "desktop/orders/SimplePosPropDlg.h"
#include "OrderWorkspace.h"
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Runs the action on the next modal window with the object name.
void OnDialog(const QString& name, std::function<void(QDialog*)> action)
{
    // The predicate checks the type before the name, so a non-dialog window with the same object
    // name is passed over. Because of that check, the action can use a static_cast without testing
    // again.
    OnModalWindow([name](QWidget* w) { return qobject_cast<QDialog*>(w) && w->objectName() == name; },
                  [action](QWidget* w) { action(static_cast<QDialog*>(w)); });
}

// Fills the order properties and presses OK.
void AnswerProperties(const QString& number, const QString& customer = QString(), bool ok = true)
{
    // The lambda captures by value because it runs later, when the dialog opens, after this
    // function has returned and its parameters are gone.
    OnDialog(QStringLiteral("OrderPropDlg"), [=](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("OrderNoEdit"))->setText(number);
        // An empty customer leaves the field as the dialog filled it.
        if (!customer.isEmpty())
            d->findChild<QLineEdit*>(QStringLiteral("CustomerEdit"))->setText(customer);
        // A false ok rejects the dialog, so the caller can test a cancelled properties dialog with
        // the same helper.
        ok ? d->accept() : d->reject();
    });
}

// Every position gets the same 1000 x 1200 shape and a count of 2, so tests tell positions apart
// only by number, name, figure and cost. The figure is narrowed to uint8_t and must therefore fit
// 0 to 255.
std::unique_ptr<TvxfConstruction> MakePosition(TvxfOrder& order, const QString& no, const QString& name, int figure,
                                               double cost)
{
    // The position points back to its order from the start; the order owns it only once
    // AddPosition takes the returned pointer.
    auto p = std::make_unique<TvxfConstruction>(&order);
    p->PosNo = no;
    p->Name = name;
    p->Num = 2;
    TShapeRecord shape;
    shape.Width = 1000;
    shape.Height = 1200;
    shape.Figure = uint8_t(figure);
    shape.HX = 400;
    shape.HY = 600;
    p->BuildGeometry(shape, 0);
    // With Num set to 2, the cost column shows twice this value: a cost of 50 appears as 100 in
    // recalculationRestoresTheFailingPosition.
    p->Cost = TMoney::FromDouble(cost);
    return p;
}

// The window's own behaviour is tested on positions with their geometry only; the fittings
// dialog has its own tests.
bool SkipFittings(TvxfConstruction&)
{
    // Returning true keeps the position as built. A false return discards a new position and drops
    // an edit, as newOrderWithPositionsOfSeveralFigures and saveAllAndCommandStates check.
    return true;
}

} // namespace

// Each private slot runs between init and cleanup, which build and drop the installation and
// workspace, so no window, file or registry row carries from one test into the next. The workspace
// helpers come from the private TOrderWorkspace base.
class TestOrderForm : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    // Handed to StartWorkspace in init. As a member it lives as long as the test object, so it
    // outlives every workspace started during the run.
    TDialogInteraction Dialogs;

    TOrderForm* AddForm()
    {
        // The form is made with the main window as parent and then handed to AddChild to become
        // one of its children.
        auto* form = new TTestOrderForm(Main.get());
        Main->AddChild(form);
        // Handles the events the new child posted before the caller goes on to use it.
        QApplication::processEvents();
        return form;
    }

    // An order file in the orders directory with the positions given as (number, name, figure,
    // cost).
    QString WriteOrder(const QString& no, const QList<std::tuple<QString, QString, int, double>>& positions,
                       const QString& name = QString())
    {
        TvxfOrder order;
        order.OrderNo = no;
        order.Customer = QStringLiteral("Иванов");
        for (const auto& [posNo, posName, figure, cost] : positions)
            order.AddPosition(MakePosition(order, posNo, posName, figure, cost));
        // With no name given, the file name comes from the order number passed through
        // SafeFileName, with the .vfo370 extension added.
        const QString file = Orders + QLatin1Char('/') + (name.isEmpty() ? SafeFileName(no) + QStringLiteral(".vfo370") : name);
        // An empty path signals a failed write, so callers' checks on the file or the opened form
        // fail at once.
        if (!order.SaveToFile(file))
            return QString();
        return file;
    }

    TOrderForm* Open(const QString& file)
    {
        TOrderForm* form = AddForm();
        // On a failed load this returns null, but the window AddForm added stays among the main
        // window's children.
        if (!form->LoadOrder(file))
            return nullptr;
        return form;
    }

    // Collects the texts of one column from every top-level row, in the list's current order.
    static QStringList Column(TOrderForm* form, int column)
    {
        QStringList texts;
        for (int i = 0; i < form->ListView->topLevelItemCount(); ++i)
            texts << form->ListView->topLevelItem(i)->text(column);
        return texts;
    }

    // Reads numbers from the order model rather than the list, so comparing this with Column
    // checks that a sort reordered both.
    static QStringList PosNos(TOrderForm* form)
    {
        QStringList numbers;
        for (int i = 0; i < form->Order().PositionCount(); ++i)
            numbers << form->Order().Position(i)->PosNo;
        return numbers;
    }

    // Each row is rendered as No|OrderFile. The table is opened and closed here so the rows read
    // are those stored at the time of the call.
    QStringList RegistryRows()
    {
        TTable& t = DM().T_OrderList;
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next())
            rows << t.FieldByName(QStringLiteral("No"))->AsString() + QLatin1Char('|')
                        + t.FieldByName(QStringLiteral("OrderFile"))->AsString();
        t.Close();
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        Inst = std::make_unique<TTestInstallation>();
        QVERIFY(StartWorkspace(QStringLiteral("Тест"), &Dialogs));
        // Fittings are skipped by default so new positions go in without a fittings dialog. Tests
        // that change the hook either restore it or rely on the next init to reset it.
        OrderAnswers().Fittings = SkipFittings;
    }

    void cleanup()
    {
        // The workspace is stopped before the installation it was started on is released.
        StopWorkspace();
        Inst.reset();
    }

    void newOrderWithPositionsOfSeveralFigures()
    {
        // The new order opens its properties at once.
        AnswerProperties(QStringLiteral("З-1"), QStringLiteral("Петров"));
        // The properties answer is registered first because the new-order command opens that
        // dialog during the call.
        Main->NewOrderItemClick();
        auto* form = qobject_cast<TOrderForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        // The number is polled instead of read once, so the check also holds if the dialog's
        // result lands after the click returns.
        QVERIFY(WaitFor([&] { return form->Order().OrderNo == QStringLiteral("З-1"); }));
        // A new order has no file yet, so the title shows a default file name.
        QCOMPARE(form->windowTitle(), QStringLiteral("NewOrder.vfo370"));
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("З-1"));
        QCOMPARE(form->StatusPanels[1]->text(), QStringLiteral("Петров"));
        QVERIFY(form->IsNewOrder());
        QVERIFY(!form->Saved());
        QVERIFY(Main->SaveItem->isEnabled());
        // Menu bar positions 1 to 3 hold the order window's menus while it is active.
        QCOMPARE(Main->menuBar()->actions().at(1)->text(), QStringLiteral("&Редактировать"));
        QCOMPARE(Main->menuBar()->actions().at(2)->text(), QStringLiteral("&Заказ"));
        QCOMPARE(Main->menuBar()->actions().at(3)->text(), QStringLiteral("Сервис"));

        // A cancelled dialog adds nothing.
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* d) { d->reject(); });
        Main->NewPosBut->trigger();
        QCOMPARE(form->Order().PositionCount(), 0);

        // A cancelled fittings dialog discards the new position as well.
        OrderAnswers().Fittings = [](TvxfConstruction&) { return false; };
        // The position dialog is accepted, so only the fittings refusal can account for the count
        // staying at zero.
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* d) { d->accept(); });
        form->NewPosition();
        QCOMPARE(form->Order().PositionCount(), 0);
        // The default is restored so the loop below adds its positions without refusals.
        OrderAnswers().Fittings = SkipFittings;

        // One position per figure: rectangle, two sashes, triangle, arch.
        for (int figure : {0, 1, 5, 7}) {
            // The figure is captured by value because the handler runs when the dialog opens, by
            // which time the loop variable has moved on.
            OnModal<TSimplePosPropDlg>([figure](TSimplePosPropDlg* d) {
                d->FigScroll->setValue(figure);
                d->accept();
            });
            form->NewPosition();
        }
        QCOMPARE(form->Order().PositionCount(), 4);
        // Positions made through the dialog get three-digit numbers counting up from 001.
        QCOMPARE(Column(form, 1), QStringList({"001", "002", "003", "004"}));
        // Two sashes count both widths.
        QCOMPARE(Column(form, 2), QStringList({"700", "700", "700", "700"}));
        QCOMPARE(Column(form, 3), QStringList({"1400", "1400", "1400", "1400"}));
        // The two-sash position's layout differs from the value 2 that the arch, with its single
        // sash, has below.
        QCOMPARE(form->Order().Position(1)->Layout != 2, true);
        QCOMPARE(form->ListView->topLevelItem(0)->checkState(0), Qt::Checked);
        // The last added position stays selected: four additions leave index 3.
        QCOMPARE(form->SelectedIndex(), 3);
        QCOMPARE(form->ListView->headerItem()->text(7), QStringLiteral("Стоимость"));

        // The selected position is sketched and described.
        QVERIFY(form->ConstructionInfo->toPlainText().startsWith(QStringLiteral("Фурнитура: \nПрофиль: ")));
        // The dornmass line names the sashes the position has: the arch has one.
        QCOMPARE(form->Order().Position(3)->Layout, uint8_t(2));
        for (const auto& [row, dorn] : {std::pair{3, QStringLiteral("Дорнмасс: ")},
                                        std::pair{1, QStringLiteral("Дорнмасс (ств 1 / ств 2):  / ")}}) {
            form->SelectRow(row);
            QApplication::processEvents();
            QCOMPARE(form->ConstructionInfo->toPlainText().split(QLatin1Char('\n')).value(4), dorn);
        }
        // Counts non-white pixels in the grabbed sketch; more than 200 shows that an outline was
        // drawn and not just a blank background.
        const QImage sketch = form->PaintBox->grab().toImage();
        int drawn = 0;
        for (int y = 0; y < sketch.height(); ++y)
            for (int x = 0; x < sketch.width(); ++x)
                drawn += sketch.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(drawn > 200);
        // A row of -1 clears the selection, which empties the description and disables deleting.
        form->SelectRow(-1);
        QApplication::processEvents();
        QVERIFY(form->ConstructionInfo->toPlainText().isEmpty());
        QVERIFY(!Main->DeletePosBut->isEnabled());
    }

    void deleteSortDragAndCheckBoxes()
    {
        // Numbers 2, 10 and 1 make byte order differ from numeric order, and names b, A and a make
        // case matter in the name sort.
        const QString file = WriteOrder(QStringLiteral("A-1"), {{"2", "b", 0, 1}, {"10", "A", 0, 2}, {"1", "a", 0, 3}});
        TOrderForm* form = Open(file);
        QVERIFY(form);
        QVERIFY(form->Saved());
        QCOMPARE(form->windowTitle(), QFileInfo(file).absoluteFilePath());

        // Sorting by the position header compares bytes: "1", "10", "2".
        form->ListView->header()->sectionClicked(1);
        // Both the model and the list follow the sort, and the sort counts as an unsaved change.
        QCOMPARE(PosNos(form), QStringList({"1", "10", "2"}));
        QCOMPARE(Column(form, 1), QStringList({"1", "10", "2"}));
        QVERIFY(!form->Saved());
        form->ListView->header()->sectionClicked(5);
        // Byte order puts the capital A before the lowercase letters.
        QCOMPARE(Column(form, 5), QStringList({"A", "a", "b"}));
        form->ListView->header()->sectionClicked(3);   // other headers do nothing
        QCOMPARE(Column(form, 5), QStringList({"A", "a", "b"}));

        // Row 0 dragged onto row 2 lands at index 2 of the shortened list.
        form->ListViewDragDrop(0, 2);
        // Worked through: after the name sort the rows are A, a, b. Taking row 0 out leaves a, b,
        // and inserting at index 2 gives a, b, A.
        QCOMPARE(Column(form, 5), QStringList({"a", "b", "A"}));
        QCOMPARE(form->Order().Position(2)->Name, QStringLiteral("A"));
        // Drops from elsewhere are refused.
        QMimeData mime;
        // A text payload dropped on the first row's centre stands for a drag from outside the
        // list; the order stays as it was.
        mime.setText(QStringLiteral("x"));
        const QPoint at = form->ListView->visualItemRect(form->ListView->topLevelItem(0)).center();
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->ListView->viewport(), &drop);
        QCOMPARE(Column(form, 5), QStringList({"a", "b", "A"}));

        // A check box goes into its position's flag; header 0 toggles them all.
        form->ListView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Unticking one row clears that position's Active flag and lowers the active count from 3
        // to 2.
        QVERIFY(!form->Order().Position(1)->Active);
        QCOMPARE(form->Order().ActiveCount(), 2);
        form->ListView->header()->sectionClicked(0);
        // With two of three ticked, the first header click clears every tick and the second sets
        // all three again.
        QCOMPARE(form->Order().ActiveCount(), 0);
        // Recalculation is only offered while some position is active.
        QVERIFY(!form->RecalcItem->isEnabled());
        form->ListView->header()->sectionClicked(0);
        QCOMPARE(form->Order().ActiveCount(), 3);

        // Delete asks; Cancel keeps the position.
        form->SelectRow(1);
        // AnswerBoxes appends every box it answers to this list, so later checks see all questions
        // asked so far in order.
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        form->DeletePosition();
        QCOMPARE(form->Order().PositionCount(), 3);
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        Main->DeletePosBut->trigger();
        // Both attempts asked the same question, the first through the form and the second through
        // the main window's button.
        QCOMPARE(Texts(boxes), QStringList({"Удалить позицию?", "Удалить позицию?"}));
        QCOMPARE(Column(form, 5), QStringList({"a", "A"}));
        // After row 1 is deleted, the selection and focus stay at index 1, which now holds the
        // next row, A.
        QCOMPARE(form->SelectedIndex(), 1);
        QCOMPARE(form->FocusedIndex(), 1);

        // Clearing asks as well.
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        form->ClearOrderItemClick();
        QCOMPARE(form->Order().PositionCount(), 0);
        QCOMPARE(form->ListView->topLevelItemCount(), 0);
        // With no rows left, select-all is disabled.
        QVERIFY(!form->SelectAllItem->isEnabled());
    }

    void recalculationRestoresTheFailingPosition()
    {
        const QString file = WriteOrder(QStringLiteral("R-1"), {{"1", "first", 0, 10}, {"2", "second", 0, 50}, {"3", "third", 0, 77}});
        TOrderForm* form = Open(file);
        QVERIFY(form);
        // The second position prices an article the catalog does not have.
        TvxfFlugel* sash = form->Order().Position(1)->LeftFlugel.get();
        // The sash gets its own fittings component holding one item, which the recalculation
        // cannot price.
        sash->FurnComp = std::make_unique<TvxfFurnComp>(sash);
        sash->FurnComp->AddItem(QStringLiteral("MISSING"), QString(), QString(), false, 0, QString(), 1, 0);

        QList<TBoxSeen> boxes;
        // Cancel at the first question means nothing is recalculated, so costs and the saved state
        // stay as loaded.
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        form->RecalcItemClick();
        QCOMPARE(form->Order().Position(0)->Cost, TMoney::FromDouble(10));
        QVERIFY(form->Saved());

        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("OK")});
        form->RecalcItemClick();
        // Three boxes in all: the one cancelled earlier, the recalculation question, and the error
        // raised at position 2.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(Texts(boxes).at(1), QStringLiteral("Пересчитать выделенные изделия с текущими установками?"));
        QVERIFY(Texts(boxes).at(2).endsWith(QStringLiteral("\n[Позиция: 2]")));
        QCOMPARE(boxes.at(2).Icon, QMessageBox::Critical);
        // Recalculation stops at the first failure. The first position was re-priced, the failing
        // one gets back its old cost and fittings, and the third is never reached.
        QCOMPARE(form->Order().Position(0)->Cost, TMoney());                    // recalculated
        QCOMPARE(form->Order().Position(1)->Cost, TMoney::FromDouble(50));      // restored
        QCOMPARE(form->Order().Position(2)->Cost, TMoney::FromDouble(77));      // not reached
        QVERIFY(form->Order().Position(1)->LeftFlugel->FurnComp);
        QVERIFY(!form->Saved());
        QVERIFY(form->ListView->topLevelItem(0)->text(6).startsWith(QStringLiteral("0,0000")));
        // Column 7 shows cost times count: the restored 50 with a count of 2 reads 100.
        QVERIFY(form->ListView->topLevelItem(1)->text(7).startsWith(QStringLiteral("100,0000")));
    }

    // Roubles (rate 1) and euros (rate 100) in the catalog, and an order in roubles with VAT
    // added: position 1 unticked, position 2 ticked.
    QString WriteRoubleOrder()
    {
        // Currencies are written to the table first, because LoadRates below reads the rates from
        // it.
        TTable& t = DM().T_Currency;
        t.Open();
        for (const auto& [id, name, value] : {std::tuple{1, "RUB", 1.0}, std::tuple{2, "EUR", 100.0}}) {
            t.Append();
            t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            t.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
            t.FieldByName(QStringLiteral("Value"))->SetAsFloat(value);
            t.Post();
        }
        TvxfOrder order;
        order.OrderNo = QStringLiteral("V-1");
        order.Currency = 1;
        LoadRates(order.Rates);
        order.NDSTax = 20;
        // TotalNDS adds VAT at 20% on top of the total, as the status line shows.
        order.TotalNDS = true;
        // At a count of 2 this position is worth 4883.81. It is unticked, so it only enters the
        // total once theTotalFollowsTheTicks ticks it.
        order.AddPosition(MakePosition(order, QStringLiteral("1"), QStringLiteral("first"), 0, 2441.905));
        order.Position(0)->Active = false;
        order.AddPosition(MakePosition(order, QStringLiteral("2"), QStringLiteral("second"), 0, 100));
        const QString file = Orders + QStringLiteral("/V-1.vfo370");
        return order.SaveToFile(file) ? file : QString();
    }

    // Another currency converts every cost at once, ticked or not; the recalculation that
    // follows only re-prices the ticked positions from the catalog, or leaves them converted.
    void changingTheCurrencyConvertsEveryCost_data()
    {
        // Each row gives the answer to the recalculation question, the second position's expected
        // unit price and the expected status total.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("secondPrice");
        QTest::addColumn<QString>("total");
        // Recalculated, the ticked second position is re-priced to zero, so every total is zero.
        QTest::newRow("recalculated") << QStringLiteral("OK") << QStringLiteral("0,0000 EUR")
                                      << QStringLiteral("Итого: 0,0000 EUR   НДС 20%: 0,0000 EUR   Всего: 0,0000 EUR");
        // Not recalculated, the second position stays at its converted 1 EUR. Times 2 that is 2,
        // with VAT 0.4 for 2.4; the unticked first position is left out.
        QTest::newRow("not recalculated") << QStringLiteral("Отмена") << QStringLiteral("1,0000 EUR")
                                          << QStringLiteral("Итого: 2,0000 EUR   НДС 20%: 0,4000 EUR   Всего: 2,4000 EUR");
    }

    void changingTheCurrencyConvertsEveryCost()
    {
        QFETCH(QString, answer);
        QFETCH(QString, secondPrice);
        QFETCH(QString, total);
        const QString file = WriteRoubleOrder();
        QVERIFY(!file.isEmpty());
        TOrderForm* form = Open(file);
        QVERIFY(form);
        // Only the ticked second position counts: 100 times 2 is 200, VAT at 20% is 40, together
        // 240.
        QCOMPARE(form->StatusPanels[3]->text(),
                 QStringLiteral("Итого: 200,0000 RUB   НДС 20%: 40,0000 RUB   Всего: 240,0000 RUB"));

        OnDialog(QStringLiteral("OrderPropDlg"), [](QDialog* d) {
            // Index 1 is the second currency written by WriteRoubleOrder, at rate 100.
            d->findChild<QComboBox*>(QStringLiteral("CurrencyCombo"))->setCurrentIndex(1);
            d->accept();
        });
        QList<TBoxSeen> boxes;
        // The first OK answers the conversion box; the second answer goes to the recalculation
        // question.
        AnswerBoxes(&boxes, {QStringLiteral("OK"), answer});
        form->ShowOrderProperties();
        // Before any recalculation no figure stands in roubles under the new name.
        QCOMPARE(Column(form, 6), QStringList({QStringLiteral("24,4190 EUR"), QStringLiteral("1,0000 EUR")}));
        // The recalculation question comes after ShowOrderProperties has returned, which is why
        // the columns above could be read before it.
        QVERIFY(WaitFor([&] { return boxes.size() == 2; }));
        QApplication::processEvents();
        QCOMPARE(Texts(boxes).at(1), QStringLiteral("Пересчитать выделенные изделия с текущими установками?"));
        QCOMPARE(form->Order().Currency, 2);
        // The conversion divides by the new rate: 2441.905 / 100 gives 24.419 at the precision
        // shown, and the unticked first position keeps that in both data rows.
        QCOMPARE(form->Order().Position(0)->Cost, TMoney::FromDouble(24.419));
        QCOMPARE(Column(form, 6), QStringList({QStringLiteral("24,4190 EUR"), secondPrice}));
        QCOMPARE(form->StatusPanels[3]->text(), total);
    }

    // The total follows a tick as it follows every other change.
    void theTotalFollowsTheTicks()
    {
        const QString file = WriteRoubleOrder();
        QVERIFY(!file.isEmpty());
        TOrderForm* form = Open(file);
        QVERIFY(form);
        form->ListView->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // With both ticked: 4883.81 + 200 = 5083.81, VAT 1016.762, together 6100.572.
        QCOMPARE(form->StatusPanels[3]->text(),
                 QStringLiteral("Итого: 5 083,8100 RUB   НДС 20%: 1 016,7620 RUB   Всего: 6 100,5720 RUB"));
        form->SelectRow(1);
        // The deletion confirmation is answered OK without recording the box.
        AnswerBox(nullptr, QStringLiteral("OK"));
        form->DeletePosition();
        // Deleting the second position takes its 200 away: 4883.81, VAT 976.762, together
        // 5860.572.
        QCOMPARE(form->StatusPanels[3]->text(),
                 QStringLiteral("Итого: 4 883,8100 RUB   НДС 20%: 976,7620 RUB   Всего: 5 860,5720 RUB"));
    }

    // The window state the user leaves an order window in is the one the next only window
    // takes, also after the window closed.
    void theWindowStateIsKept()
    {
        // Starts from the stored value 0, so the 2 read below can only come from the maximize.
        Setup().TechnologOrderWinState = 0;
        TOrderForm* form = Open(WriteRoubleOrder());
        QVERIFY(form);
        auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        window->showMaximized();
        QApplication::processEvents();
        // The stored state follows the sub-window as soon as it changes, not only when the window
        // closes.
        QCOMPARE(Setup().TechnologOrderWinState, 2);
        window->close();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 0; }));
        // Closing the window leaves the stored state as it was.
        QCOMPARE(Setup().TechnologOrderWinState, 2);
        TOrderForm* next = Open(WriteRoubleOrder());
        QVERIFY(next);
        window = qobject_cast<QMdiSubWindow*>(next->parentWidget());
        // The next window opens in the stored state.
        QVERIFY(window->isMaximized());
        window->showNormal();
        QApplication::processEvents();
        // Returning to normal stores 0 again.
        QCOMPARE(Setup().TechnologOrderWinState, 0);
    }

    void savingUnderARegisteredNumber()
    {
        TTable& t = DM().T_OrderList;
        // The loaded order exists before its number is registered, so the later check on it
        // concerns saving a number already in the registry.
        TOrderForm* first = Open(WriteOrder(QStringLiteral("Р-1"), {}));
        QVERIFY(first);
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("No"))->SetAsString(QStringLiteral("Р-1"));
        t.FieldByName(QStringLiteral("RegDate"))->SetAsDateTime(TDateTime::FromDate(QDate(2024, 5, 6)));
        t.Post();
        t.Close();

        // A new order may not take it: the save fails and the properties open again.
        TOrderForm* form = AddForm();
        // Lower case against the registered capital: the refusal below shows that numbers are
        // compared without regard to case.
        form->Order().OrderNo = QStringLiteral("р-1");
        form->ListView->setFocus();
        QList<TBoxSeen> boxes;
        // The save dialog is answered with a path in the orders directory; the check below shows
        // nothing is written there.
        ChooseFile(Orders + QStringLiteral("/new.vfo370"));
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        bool propertiesShown = false;
        OnDialog(QStringLiteral("OrderPropDlg"), [&](QDialog* d) {
            propertiesShown = true;
            d->reject();
        });
        // The save is refused, the properties open again, and the refusal message names the
        // number.
        QVERIFY(!Main->SaveChild(form));
        QVERIFY(WaitFor([&] { return propertiesShown; }));
        QCOMPARE(Texts(boxes), QStringList({"Заказ с номером р-1 был зарегистрирован 06.05.2024!\nУкажите другой номер заказа."}));
        QVERIFY(!QFileInfo::exists(Orders + QStringLiteral("/new.vfo370")));
        QVERIFY(form->IsNewOrder());

        // A loaded order keeps its registered number, and saving updates its row.
        first->Order().Customer = QStringLiteral("Сидоров");
        // Saving the loaded order under its own registered number is allowed.
        QVERIFY(Main->SaveChild(first));
        QVERIFY(first->Saved());
        // The registry still has a single row, now carrying that order's file name.
        QCOMPARE(RegistryRows(), QStringList({"Р-1|%Р-1.VFO370"}));
    }

    void changedNumberRenamesTheFile()
    {
        const QString file = WriteOrder(QStringLiteral("A-1"), {{"1", "x", 0, 5}});
        TOrderForm* form = Open(file);
        QVERIFY(form);
        // The slash in B/2 cannot be used in a file name, which the proposed name below handles.
        AnswerProperties(QStringLiteral("B/2"));
        Main->OrderPropBut->trigger();
        QCOMPARE(form->Order().OrderNo, QStringLiteral("B/2"));
        QVERIFY(Main->SaveItem->isEnabled());

        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        QString proposed;
        // Records the name the save dialog proposes, then types the target path into the dialog's
        // file name field and accepts the dialog through a queued-free invoke.
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            proposed = dialog->selectedFiles().value(0);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Orders + QStringLiteral("/B_2.vfo370"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        Main->SaveItemClick();
        QCOMPARE(Texts(boxes), QStringList({"Изменился номер заказа. Переименовать файл согласно нового номера?"}));
        // The proposed name replaces the slash with an underscore.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("B_2.vfo370"));
        const QString renamed = Orders + QStringLiteral("/B_2.vfo370");
        QCOMPARE(form->DocumentFileName(), renamed);
        QCOMPARE(form->windowTitle(), renamed);
        // The old file is gone, so the file was renamed rather than copied.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(form->Saved());
        QVERIFY(!Main->SaveItem->isEnabled());
        // Registration on saving is on by default: the order's row carries the new number.
        QCOMPARE(RegistryRows(), QStringList({"B/2|%B_2.VFO370"}));
    }

    void closingWithUnsavedChanges()
    {
        const QString file = WriteOrder(QStringLiteral("C-1"), {{"1", "x", 0, 5}, {"2", "y", 0, 6}});
        TOrderForm* form = Open(file);
        QVERIFY(form);
        // The guard becomes null once the form is deleted, which lets the test wait for the window
        // to close.
        QPointer<TOrderForm> guard(form);
        form->SortNameItemClick();   // any change
        QVERIFY(!form->Saved());

        // Cancel keeps the window, and the main window with it.
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        // Cancel at the save question stops the whole main window from closing.
        QVERIFY(!Main->close());
        QCOMPARE(Texts(boxes), QStringList({"Сохранить заказ?"}));
        QVERIFY(guard);
        QVERIFY(Main->isVisible());

        // No closes without saving.
        const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // The status panel is given a text so the test can check that closing the order clears it.
        Main->StatusPanel(2)->setText(QStringLiteral("x"));
        AnswerBoxes(&boxes, {QStringLiteral("Нет")});
        Main->CloseItemClick();
        QVERIFY(WaitFor([&] { return !guard; }));
        // Answering No leaves the file byte for byte as it was.
        QCOMPARE([&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);
        QVERIFY(Main->StatusPanel(2)->text().isEmpty());

        // Yes saves first; a new order goes through the save dialog.
        TOrderForm* fresh = AddForm();
        // A new order with one position, so the Yes answer below has content to write.
        QPointer<TOrderForm> freshGuard(fresh);
        fresh->Order().OrderNo = QStringLiteral("C-2");
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* d) { d->accept(); });
        fresh->NewPosition();
        AnswerBoxes(&boxes, {QStringLiteral("Да")});
        // The new order has no file, so Yes goes through the save dialog, answered with this path.
        ChooseFile(Orders + QStringLiteral("/C-2.vfo370"));
        Main->CloseAllItemClick();
        QVERIFY(WaitFor([&] { return !freshGuard; }));
        TvxfOrder saved;
        QVERIFY(saved.LoadFromFile(Orders + QStringLiteral("/C-2.vfo370")));
        QCOMPARE(saved.PositionCount(), 1);
        QCOMPARE(Main->ChildCount(), 0);
        // With no child left, Save As is disabled and the order toolbar hidden.
        QVERIFY(!Main->SaveAsItem->isEnabled());
        QVERIFY(!Main->OrderToolBar->isVisible());
    }

    void saveAllAndCommandStates()
    {
        TOrderForm* loaded = Open(WriteOrder(QStringLiteral("D-1"), {{"1", "x", 0, 5}}));
        QVERIFY(loaded);
        TOrderForm* fresh = AddForm();
        fresh->Order().OrderNo = QStringLiteral("D-2");

        // The fresh window: saved, nothing selected, nothing to print or recalculate.
        QCOMPARE(Main->ActiveChildWidget(), fresh);
        // A fresh window counts as saved, so Save is off while Save As stays on.
        QVERIFY(!Main->SaveItem->isEnabled());
        QVERIFY(!Main->SaveBut->isEnabled());
        QVERIFY(Main->SaveAsItem->isEnabled());
        QVERIFY(!Main->SaveAllItem->isEnabled());
        QVERIFY(Main->NewPosBut->isEnabled());
        QVERIFY(!Main->DeletePosBut->isEnabled());
        QVERIFY(!Main->EditPosBut->isEnabled());
        QVERIFY(!fresh->RecalcItem->isEnabled());
        QVERIFY(Main->OrderToolBar->isVisible());
        QVERIFY(Main->CloseAllItem->isEnabled());

        // The loaded one, changed, with its row selected.
        Main->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(loaded->parentWidget()));
        QApplication::processEvents();
        loaded->SelectRow(0);
        // Sorting stands in for any change, which turns on every save command.
        loaded->SortPosItemClick();
        QVERIFY(Main->SaveItem->isEnabled());
        QVERIFY(Main->SaveBut->isEnabled());
        QVERIFY(Main->SaveAllItem->isEnabled());
        QVERIFY(Main->DeletePosBut->isEnabled());
        QVERIFY(loaded->RecalcItem->isEnabled());
        QVERIFY(loaded->CopyItem->isEnabled());
        // Paste stays disabled until something is copied.
        QVERIFY(!loaded->PasteItem->isEnabled());
        QVERIFY(Main->PrintBut->isEnabled());   // the order has active positions
        // Editing is the fittings dialog on a copy.
        OrderAnswers().Fittings = [](TvxfConstruction& p) {
            p.Name = QStringLiteral("edited");
            return true;
        };
        // The command states are refreshed once the hook is in place.
        Main->UpdateMenuItems();
        QVERIFY(Main->EditPosBut->isEnabled());
        TvxfConstruction* before = loaded->Order().Position(0);
        Main->EditPosBut->trigger();
        QCOMPARE(loaded->Order().Position(0)->Name, QStringLiteral("edited"));
        // The edited copy replaces the original position, so a different object now sits at index
        // 0.
        QVERIFY(loaded->Order().Position(0) != before);
        QCOMPARE(loaded->ListView->topLevelItem(0)->text(5), QStringLiteral("edited"));
        OrderAnswers().Fittings = [](TvxfConstruction& p) {
            p.Name = QStringLiteral("dropped");
            return false;
        };
        loaded->EditPosition();
        // A refused edit drops the copy and leaves the earlier name in place.
        QCOMPARE(loaded->Order().Position(0)->Name, QStringLiteral("edited"));

        // Copy here, paste into the other window: the number is kept where it is free.
        loaded->CopyItemClick();
        QVERIFY(loaded->PasteItem->isEnabled());
        // The first paste keeps number 1 because the fresh order is empty; the second finds 1
        // taken and gets the next three-digit number, 002.
        fresh->PasteItemClick();
        fresh->PasteItemClick();
        QCOMPARE(PosNos(fresh), QStringList({"1", "002"}));
        QCOMPARE(fresh->Order().Position(0)->Name, QStringLiteral("edited"));
        // The pasted position points to the order it was pasted into.
        QCOMPARE(fresh->Order().Position(0)->Order, &fresh->Order());

        // Save all: the new order through the dialog, the loaded one to its file.
        ChooseFile(Orders + QStringLiteral("/D-2.vfo370"));
        Main->SaveAllItemClick();
        QVERIFY(fresh->Saved());
        QVERIFY(loaded->Saved());
        QVERIFY(!fresh->IsNewOrder());
        TvxfOrder check;
        QVERIFY(check.LoadFromFile(Orders + QStringLiteral("/D-2.vfo370")));
        QCOMPARE(check.PositionCount(), 2);
        QVERIFY(!Main->SaveItem->isEnabled());
    }

    // The order window reports its commands as a value that the main window sets its buttons
    // from: a selected position enables editing and deleting it, a change enables saving.
    void commandStatesReachTheMainWindow()
    {
        TOrderForm* form = Open(WriteOrder(QStringLiteral("C-1"), {{"1", "a", 0, 1}, {"2", "b", 0, 2}}));
        QVERIFY(form);
        form->SelectRow(-1);
        // ChildCommands returns a value computed at the time of the call, so it is fetched again
        // after every change.
        TChildCommands commands = form->ChildCommands();
        QVERIFY(!commands.EditPosition && !commands.DeletePosition && !commands.Save);
        // Print is offered because the order has active positions, even though nothing is
        // selected.
        QVERIFY(commands.NewPosition && commands.Properties && commands.SaveAs && commands.Print);
        QVERIFY(!Main->EditPosBut->isEnabled());
        QVERIFY(!Main->DeletePosBut->isEnabled());
        QVERIFY(!Main->SaveBut->isEnabled());
        QVERIFY(Main->NewPosBut->isEnabled());
        QVERIFY(Main->OrderPropBut->isEnabled());

        form->SelectRow(1);
        commands = form->ChildCommands();
        QVERIFY(commands.EditPosition && commands.DeletePosition);
        QVERIFY(Main->EditPosBut->isEnabled());
        QVERIFY(Main->DeletePosBut->isEnabled());
        QVERIFY(Main->PrintBut->isEnabled());   // the order has active positions

        form->SortNameItemClick();
        QVERIFY(form->ChildCommands().Save);
        QVERIFY(Main->SaveBut->isEnabled());
        QVERIFY(Main->SaveItem->isEnabled());
    }

    void aFileOfANewerVersionOpensNoWindow()
    {
        const QString file = WriteOrder(QStringLiteral("N-1"), {{"1", "a", 0, 1}});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Overwrites a fixed ten-byte string in the saved file with another of the same length so
        // the load reports a newer version. Equal lengths leave every other byte where it was.
        const int at = int(bytes.indexOf("26.12.2019"));
        QVERIFY(at > 0);
        bytes.replace(at, 10, "01.02.2020");
        // readAll left the file position at the end, so the position is rewound before the bytes
        // are written back over the file.
        f.seek(0);
        f.write(bytes);
        f.close();
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        // A bare TOrderForm, never added to the main window, so the test deletes it itself.
        auto* form = new TOrderForm(Main.get());
        // Such a window would hold an empty order and could save it over the file.
        QVERIFY(!form->LoadOrder(file));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(Texts(boxes).at(0).startsWith(QStringLiteral("Вы пытаетесь открыть заказ, созданный более новой версией")));
        delete form;
    }

    void aDamagedFileOpensOnlyWhatWasReadAsANewOrder()
    {
        const QString file = WriteOrder(QStringLiteral("G-1"), {{"1", "a", 0, 1}, {"2", "b", 1, 2}, {"3", "c", 0, 3}});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Dropping the last ten bytes leaves the first two positions whole and cuts the third.
        const QByteArray damaged = f.readAll().chopped(10);   // cut in the third position
        f.close();
        TTestInstallation::WriteFile(file, damaged);
        // The expected message names the file and gives the damaged size as the offset where the
        // data ran out.
        const QString question = QStringLiteral("Ошибка загрузки заказа!\n(Файл \"%1\" поврежден!\n"
                                                "Неожиданный конец данных в позиции %2!)\n"
                                                "Открыть то, что удалось прочитать?")
                                     .arg(file)
                                     .arg(damaged.size());

        // Cancel: no window.
        QList<TBoxSeen> boxes;
        ChooseFile(file);
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        Main->OpenItemClick(0);
        // A short wait lets the open command finish before the checks.
        QTest::qWait(50);
        QCOMPARE(Texts(boxes), QStringList{question});
        QVERIFY(WaitFor([&] { return Main->ChildWidgets().isEmpty(); }));

        // OK: the whole positions in a new order that has no file yet.
        boxes.clear();
        ChooseFile(file);
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        Main->OpenItemClick(0);
        QCOMPARE(Texts(boxes), QStringList{question});
        auto* form = qobject_cast<TOrderForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        // Only the two whole positions are kept, under the order's original number.
        QCOMPARE(PosNos(form), QStringList({"1", "2"}));
        QCOMPARE(form->Order().OrderNo, QStringLiteral("G-1"));
        // The result opens as a new order with no file, so saving cannot write over the damaged
        // file without asking for a name.
        QVERIFY(form->IsNewOrder());
        QVERIFY(!form->Saved());
        QVERIFY(Main->SaveItem->isEnabled());

        // Saving asks for a name; cancelled, the damaged file is as it was.
        bool asked = false;
        OnModal<QFileDialog>([&](QFileDialog* d) {
            asked = true;
            d->reject();
        });
        Main->SaveItemClick();
        QVERIFY(asked);
        QVERIFY(!form->Saved());
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Cancelling the save dialog leaves the damaged bytes untouched.
        QCOMPARE(after.readAll(), damaged);
    }

    // A file that is not an order: one plain message naming it, and no window, whatever bytes.
    void aFileThatIsNotAnOrderOpensNoWindow()
    {
        QByteArray random(2048, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        for (const QByteArray& bytes : {random, QByteArray()}) {
            // WriteOrder is used only to get a path in the orders directory; the file is then
            // overwritten with the test bytes.
            const QString file = WriteOrder(QStringLiteral("R-1"), {{"1", "a", 0, 1}});
            TTestInstallation::WriteFile(file, bytes);
            QList<TBoxSeen> boxes;
            ChooseFile(file);
            AnswerBoxes(&boxes, {QStringLiteral("OK")});
            Main->OpenItemClick(0);
            QTest::qWait(50);
            // Both the patterned bytes and the empty file give the same plain message naming the
            // file.
            QCOMPARE(Texts(boxes), QStringList{QStringLiteral("Файл \"%1\" не является файлом заказа.").arg(file)});
            QVERIFY(WaitFor([&] { return Main->ChildWidgets().isEmpty(); }));
        }
    }

    void exportsAskFirst()
    {
        TOrderForm* form = Open(WriteOrder(QStringLiteral("X-1"), {{"1", "a", 0, 1}, {"2", "b", 0, 2}, {"3", "c", 0, 3}}));
        QVERIFY(form);
        // Of the export items, only XML is visible.
        QVERIFY(form->ServiceMenu->menuAction()->isVisible());
        QVERIFY(form->ExportXMLItem->isVisible());
        QVERIFY(!form->ExportTBMItem->isVisible());
        QVERIFY(!form->ExportVorneItem->isVisible());
        int exported = 0;
        // The hook records that the XML item exports with the VBH kind and passes the form's own
        // order.
        OrderAnswers().Export = [&](TExportKind kind, TvxfOrder& order) {
            QCOMPARE(kind, TExportKind::VBH);
            QCOMPARE(&order, &form->Order());
            ++exported;
        };
        // Unticking one row makes the order partly active, which adds a second question about
        // working with the selection.
        form->ListView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QList<TBoxSeen> boxes;
        // OK to the export question and Cancel to the selection question: nothing is exported.
        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("Отмена")});
        form->ExportXMLItem->trigger();
        QCOMPARE(exported, 0);
        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("OK")});
        form->ExportXMLItem->trigger();
        QCOMPARE(exported, 1);
        QCOMPARE(Texts(boxes), QStringList({"Экспортировать данные в формат \"XML\"?",
                                            "Заказ включен в расчет не полностью!\nПродолжать работу с выборкой?",
                                            "Экспортировать данные в формат \"XML\"?",
                                            "Заказ включен в расчет не полностью!\nПродолжать работу с выборкой?"}));
        // With nothing active there is nothing to export, and nothing is asked.
        form->ListView->header()->sectionClicked(0);
        // The header click clears every tick, leaving nothing active.
        QCOMPARE(form->Order().ActiveCount(), 0);
        form->ExportXMLItem->trigger();
        QTest::qWait(50);
        // The box count stays at four, so no question was asked.
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(exported, 1);
    }

    // Without a test's answer the export item opens the export's dialog for the order; its
    // Cancel writes nothing.
    void theExportItemOpensItsDialog()
    {
        TOrderForm* form = Open(WriteOrder(QStringLiteral("X-2"), {{"1", "a", 0, 1}}));
        QVERIFY(form);
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        QString caption, orders;
        // The handler reads the dialog's title and order field, then cancels through the dialog's
        // own button.
        OnModal<TZNExpVBHDlg>([&](TZNExpVBHDlg* dlg) {
            caption = dlg->windowTitle();
            orders = dlg->OrderNameEdit->text();
            dlg->CancelBtn->click();
        });
        form->ExportXMLItem->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Экспортировать данные в формат \"XML\"?"}));
        QCOMPARE(caption, QStringLiteral("Экспорт XML"));
        QCOMPARE(orders, QStringLiteral("X-2"));
    }

    void addFromFile()
    {
        const QString source = WriteOrder(QStringLiteral("E-1"), {{"7", "x", 0, 5}, {"8", "y", 1, 6}});
        TOrderForm* form = Open(WriteOrder(QStringLiteral("E-2"), {{"1", "z", 0, 1}}));
        QVERIFY(form);
        QList<TBoxSeen> boxes;
        ChooseFile(source);
        // The first OK answers the notice that a recalculation is needed; Cancel answers the
        // recalculation question that follows.
        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("Отмена")});
        form->MergeItemClick();
        // Merged positions are appended after the existing one and keep the numbers they had in
        // the source file.
        QCOMPARE(PosNos(form), QStringList({"1", "7", "8"}));
        QCOMPARE(Column(form, 2), QStringList({"1000", "1000", "1000"}));
        QVERIFY(!form->Saved());
        // The deferred recalculation asks once the command has returned.
        QVERIFY(WaitFor([&] { return boxes.size() == 2; }));
        // The notice comes first, then the recalculation question.
        QCOMPARE(Texts(boxes), QStringList({"Для корректной работы необходимо пересчитать заказ!",
                                            "Пересчитать выделенные изделия с текущими установками?"}));
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOrderForm)
#include "test_orderform.moc"
