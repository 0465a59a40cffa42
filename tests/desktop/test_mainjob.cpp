/*
 * Drives one whole order through the desktop windows on a freshly generated demo catalog and
 * compares the result with the fittings engine. Each dialog step is done by a handler queued with
 * OnModal before the action that opens that dialog, and the handler then acts on the dialog as a
 * user would. The test creates an order, adds three positions and hand-adds an article. It then
 * switches the currency, saves, cancels an edit, closes and reopens the order. The reopened
 * positions are checked against constructions that Engine rebuilds from the shapes and choices
 * recorded in each TPlanned. init and cleanup give every test its own installation and workspace.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/SpecStream.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include "core/orders/PositionBuild.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include "desktop/main/MainForm.h"
#include "desktop/orders/ChangeFurnDlg.h"
#include "desktop/orders/OrderForm.h"
#include "desktop/orders/OrderPropDlg.h"
#include "desktop/orders/SetFurnDlg.h"
#include "desktop/orders/SimplePosPropDlg.h"
#include "OrderTestHelpers.h"
#include "OrderWorkspace.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QScrollBar>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Opens the list and picks the row with the key by the keyboard, as a user does.
bool Choose(TLookupCombo* combo, const QString& key)
{
    // The popup is opened first so that Return on its view commits the row the same way a user's
    // pick does.
    combo->showPopup();
    const int index = combo->findData(key);
    // When the key is absent, the popup is closed before returning false so that no open list is
    // left to catch later key presses.
    if (index < 0) {
        combo->hidePopup();
        QCoreApplication::processEvents();
        return false;
    }
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Success needs both the committed key and a closed popup, which shows that Return was taken
    // as a selection.
    return combo->Key() == key && !combo->view()->isVisible();
}

// Types into a field as the user does.
void Type(TNumEdit* edit, const QString& text)
{
    edit->setFocus();
    // Selecting everything first makes the typed text replace the field's default rather than
    // extend it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// One position as the user enters it: the shape in the position dialog, then the fittings.
struct TPlanned {
    // The value set on the position dialog's figure scroll, and 0 when left alone.
    int Figure = 0;
    QString Width;          // typed over the default when given
    TShapeRecord Shape;     // as the dialog gave it
    TFurnChoice Choice;     // what the user picks, for the engine
};

} // namespace

class TestMainJob : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    // Handed to StartWorkspace in init.
    TDialogInteraction Dialogs;

    // New position through the main window: the position dialog, then the fittings dialog
    // where pick runs as the user.
    void AddPosition(TOrderForm* form, TPlanned& plan, std::function<void(TSetFurnDlg*)> pick)
    {
        // The flag sits in a shared pointer so that the handler, which holds a copy, and this
        // method read the same value.
        auto picked = std::make_shared<bool>(false);
        // The shape is read only after the figure and width are set, so Engine can later rebuild
        // the same shape that the dialog produced.
        OnModal<TSimplePosPropDlg>([&plan](TSimplePosPropDlg* d) {
            d->FigScroll->setValue(plan.Figure);
            if (!plan.Width.isEmpty())
                Type(d->WidthEdit, plan.Width);
            plan.Shape = d->ShapeRecord();
            d->accept();
        });
        OnModal<TSetFurnDlg>([picked, pick](TSetFurnDlg* d) {
            pick(d);
            *picked = true;
            // A failed check inside pick returns from pick before OK is clicked, so the dialog is
            // rejected here to end its modal loop.
            if (d->isVisible())
                d->reject();
        });
        // Triggering New position must add exactly one row, counted against this value.
        const int before = form->Order().PositionCount();
        Main->NewPosBut->trigger();
        QVERIFY(*picked);
        QCOMPARE(form->Order().PositionCount(), before + 1);
    }

    // Fills in the order-level defaults and the setup's profile width and thickness, and gives
    // both sashes the order's dorn type. Components and props are left for the caller.
    TFurnChoice BaseChoice(const TvxfOrder& order) const
    {
        TFurnChoice c;
        c.Color = order.FurnColor;
        c.Falz = order.FalzType;
        c.StulpType = order.StulpFalzType;
        c.OpenType = order.FlugelType;
        c.ProfWidth = Setup().DefProfWidth;
        c.Thickness = Setup().DefProfThickness;
        c.Left.Dorn = c.Right.Dorn = order.DornType;
        return c;
    }

    // The engine's result for the planned choice on a fresh position of the same shape.
    std::unique_ptr<TvxfConstruction> Engine(TvxfOrder& order, const TPlanned& plan)
    {
        // A separate construction on the same order, built from the recorded shape. Its items and
        // cost are what the saved positions are compared against after reopening.
        auto pos = std::make_unique<TvxfConstruction>(&order);
        TPositionInput in;
        in.PosNo = QStringLiteral("000");
        in.Name = QStringLiteral("Окно");
        in.Shape = plan.Shape;
        BuildPosition(TNewPositionContext::OfOrder(order), in, *pos);
        pos->SetFittings(order.FurnSys, order.ProfSys, plan.Choice);
        return pos;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test. The demo catalog directory is wiped and regenerated, so prices do
        // not depend on any earlier run.
        Inst = std::make_unique<TTestInstallation>(QStringList{QStringLiteral("Демо")}, false);
        const QString catalog = Inst->ConfigDir(QStringLiteral("Демо")) + QStringLiteral("/catalog");
        QVERIFY(QDir(catalog).removeRecursively());
        CreateDemoCatalog(catalog);
        QVERIFY(StartWorkspace(QStringLiteral("Демо"), &Dialogs));
    }

    void cleanup()
    {
        // The workspace is stopped before the installation it was started on is released.
        StopWorkspace();
        Inst.reset();
    }

    // A new order priced on the demo catalog through the real windows, saved, opened again and
    // held against the fittings engine.
    void newOrderToSavedFile()
    {
        // The new order opens its properties by itself.
        OnModal<TOrderPropDlg>([](TOrderPropDlg* d) {
            // The new order opens this dialog by itself, so the handler must be queued before
            // NewOrderItemClick.
            d->OrderNoEdit->setText(QStringLiteral("Д-101"));
            d->CustomerEdit->setText(QStringLiteral("Петров"));
            d->accept();
        });
        Main->NewOrderItemClick();
        auto* form = qobject_cast<TOrderForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        // The order number is polled because it shows up only once the properties dialog has been
        // handled.
        QVERIFY(WaitFor([&] { return form->Order().OrderNo == QStringLiteral("Д-101"); }));
        QCOMPARE(form->Order().Customer, QStringLiteral("Петров"));
        // The rest of the test depends on system "110", which Engine passes on as order.FurnSys.
        QCOMPARE(form->Order().FurnSys, QStringLiteral("110"));
        TvxfOrder& order = form->Order();

        // One sash, tilt-turn with the order's handle.
        TPlanned one;
        // Figure 0 with a typed width.
        one.Width = QStringLiteral("1000");
        one.Choice = BaseChoice(order);
        one.Choice.Left.Components.Complect = QStringLiteral("VK-PO-L");
        one.Choice.Left.Components.Hinge = QStringLiteral("VK-HINGE");
        one.Choice.Left.Components.Handle = QStringLiteral("VK-HANDLE");
        one.Choice.Left.Props = {QStringLiteral("0=1051"), QStringLiteral("1=1011")};
        AddPosition(form, one, [](TSetFurnDlg* d) {
            // The handle is already preset from the order, so only the complect and hinge are
            // picked.
            QCOMPARE(d->HandleCombo->Key(), QStringLiteral("VK-HANDLE"));
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-PO-L")));
            QVERIFY(Choose(d->HingeCombo, QStringLiteral("VK-HINGE")));
            d->OkBut->click();
        });
        // A failed QVERIFY inside AddPosition returns only from that method, so the failure flag
        // is checked here to stop the test.
        if (QTest::currentTestFailed())
            return;

        // Two sashes, main right: a new position takes the order's stulp type, which the user
        // sets to the stulp with the main sash on the right before the complects.
        TPlanned stulp;
        // Figure 1 gives two sashes, and the planned choice sets stulp type 302.
        stulp.Figure = 1;
        stulp.Width = QStringLiteral("1400");
        stulp.Choice = BaseChoice(order);
        stulp.Choice.StulpType = 302;
        stulp.Choice.Right.Components.Complect = QStringLiteral("VK-ST-M21");
        stulp.Choice.Right.Components.Hinge = QStringLiteral("VK-HINGE");
        stulp.Choice.Right.Components.Handle = QStringLiteral("VK-HANDLE");
        stulp.Choice.Right.Props = {QStringLiteral("0=1051"), QStringLiteral("1=1011")};
        stulp.Choice.Left.Components.Complect = QStringLiteral("VK-ST-P12");
        stulp.Choice.Left.Components.Hinge = QStringLiteral("VK-HINGE");
        // The combo keys are strings, so the order's stulp type is turned into text to compare
        // with the preselected key.
        const QString orderStulp = QString::number(order.StulpFalzType);
        AddPosition(form, stulp, [orderStulp](TSetFurnDlg* d) {
            QCOMPARE(d->StulpTypeCombo->Key(), orderStulp);
            QVERIFY(Choose(d->StulpTypeCombo, QStringLiteral("302")));
            // After stulp 302 is chosen the right sash is active, so the first complect and hinge
            // go to it. The left radio then switches to the other sash.
            QVERIFY(d->RightFlugelRadio->isChecked());
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-ST-M21")));
            QVERIFY(Choose(d->HingeCombo, QStringLiteral("VK-HINGE")));
            d->LeftFlugelRadio->click();
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-ST-P12")));
            QVERIFY(Choose(d->HingeCombo, QStringLiteral("VK-HINGE")));
            d->OkBut->click();
        });
        if (QTest::currentTestFailed())
            return;

        // An arch with the defaults of the position dialog.
        TPlanned arch;
        // No width is set, so the dialog's own defaults make up the arch shape that gets recorded.
        arch.Figure = 7;
        arch.Choice = BaseChoice(order);
        arch.Choice.Left.Components.Complect = QStringLiteral("VK-ARCH-L");
        arch.Choice.Left.Components.Hinge = QStringLiteral("VK-HINGE");
        arch.Choice.Left.Components.Handle = QStringLiteral("VK-HANDLE");
        arch.Choice.Left.Props = {QStringLiteral("0=1051"), QStringLiteral("1=1011")};
        AddPosition(form, arch, [](TSetFurnDlg* d) {
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-ARCH-L")));
            QVERIFY(Choose(d->HingeCombo, QStringLiteral("VK-HINGE")));
            d->OkBut->click();
        });
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(order.PositionCount(), 3);
        QCOMPARE(form->ListView->topLevelItemCount(), 3);
        // The stulp position must carry layout 1 and the type chosen in the dialog, not the
        // order's type.
        QCOMPARE(int(order.Position(1)->Layout), 1);
        QCOMPARE(order.Position(1)->StulpType, 302);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(order.Position(i)->Cost > TMoney(), qPrintable(order.Position(i)->PosNo));

        // Edit and add an article by hand: it stays after OK and counts in the cost.
        form->SelectRow(0);
        // Column 7 of the first row is kept so the test can show it changes once the hand article
        // is added.
        const QString handRow = form->ListView->topLevelItem(0)->text(7);
        const TMoney oneCost = order.Position(0)->Cost;
        bool added = false;
        OnModal<TSetFurnDlg>([&](TSetFurnDlg* d) {
            d->PageControl->setCurrentIndex(2);
            // Queued before AddArticleBut is clicked, because that click opens the article dialog.
            OnModal<TChangeFurnDlg>([](TChangeFurnDlg* c) {
                c->ArticleEdit->setText(QStringLiteral("UN-6001"));
                c->NumEdit->SetAsInteger(3);
                c->CommentEdit->setText(QStringLiteral("вручную"));
                c->accept();
            });
            d->AddArticleBut->click();
            // Stored and checked after the dialog closes, since adding an article by hand must
            // tick this box.
            added = d->NoRecalcCheck->isChecked();
            d->OkBut->click();
        });
        Main->EditPosBut->trigger();
        QVERIFY(added);
        QVERIFY(order.Position(0)->Cost > oneCost);
        // The article shows up with count 3 in the text that ItemTexts produces.
        QVERIFY(ItemTexts(*order.Position(0)).contains(QStringLiteral("UN-6001 3 0 0 ")));
        QVERIFY(form->ListView->topLevelItem(0)->text(7) != handRow);

        // Euros in the properties: the window warns and recalculates the order after asking.
        QList<TMoney> costs;
        for (int i = 0; i < order.PositionCount(); ++i)
            costs.append(order.Position(i)->Cost);
        QList<TBoxSeen> boxes;
        // Both expected message boxes are answered OK, and their texts are collected for the
        // comparison below.
        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("OK")});
        OnModal<TOrderPropDlg>([](TOrderPropDlg* d) {
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("Д-101"));
            d->PageControl->setCurrentWidget(d->TS_5);
            d->CurrencyCombo->setCurrentIndex(d->CurrencyCombo->findText(QStringLiteral("EUR")));
            d->accept();
        });
        form->PropertyItem->trigger();
        QVERIFY(WaitFor([&] { return boxes.size() == 2; }));
        QCOMPARE(Texts(boxes), QStringList({QStringLiteral("Были изменены настройки, влияющие на цену изделий.\nДля корректной "
                                                    "работы необходимо пересчитать заказ!"),
                                     QStringLiteral("Пересчитать выделенные изделия с текущими установками?")}));
        // The order stores the EUR choice as currency 2.
        QCOMPARE(order.Currency, 2);
        for (int i = 0; i < order.PositionCount(); ++i) {
            QVERIFY(order.Position(i)->Cost < costs.at(i));
            costs[i] = order.Position(i)->Cost;
        }
        // The hand-added article survives the recalculation.
        QVERIFY(ItemTexts(*order.Position(0)).contains(QStringLiteral("UN-6001 3 0 0 ")));

        // Save as into the orders directory.
        const QString file = Orders + QStringLiteral("/Д-101.vfo370");
        // Queued before SaveAsItemClick, which asks for the file path.
        ChooseFile(file);
        Main->SaveAsItemClick();
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(form->Saved());
        QVERIFY(!form->IsNewOrder());

        // Edit and Cancel, after the specification page resolved another choice: the saved order
        // stays as it was.
        QList<QByteArray> before;
        for (int i = 0; i < order.PositionCount(); ++i)
            before.append(BackupBytes(*order.Position(i)));
        const QString rowText = form->ListView->topLevelItem(0)->text(7);
        form->SelectRow(0);
        bool cancelled = false;
        OnModal<TSetFurnDlg>([&](TSetFurnDlg* d) {
            QCOMPARE(d->ComplectCombo->Key(), QStringLiteral("VK-PO-L"));
            // A different complect is picked, and the specification page then lists items for it
            // before Cancel throws it all away.
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-PO-R")));
            d->PageControl->setCurrentIndex(2);
            QVERIFY(d->ItemListView->topLevelItemCount() > 0);
            d->CancelBut->click();
            cancelled = true;
        });
        Main->EditPosBut->trigger();
        QVERIFY(cancelled);
        QCOMPARE(order.PositionCount(), 3);
        for (int i = 0; i < order.PositionCount(); ++i)
            QCOMPARE(BackupBytes(*order.Position(i)), before.at(i));
        QCOMPARE(form->ListView->topLevelItem(0)->text(7), rowText);
        QVERIFY(form->Saved());

        Main->CloseItem->trigger();
        // Once Close is disabled no order is open, so the following Open starts clean.
        QVERIFY(WaitFor([&] { return !Main->CloseItem->isEnabled(); }));

        // Opened again: positions and prices as the engine gives them for the same choices.
        ChooseFile(file);
        // The path is queued again because OpenItemClick asks for a file.
        Main->OpenItemClick(-1);
        auto* reopened = qobject_cast<TOrderForm*>(Main->ActiveChildWidget());
        QVERIFY(reopened);
        TvxfOrder& loaded = reopened->Order();
        QCOMPARE(loaded.OrderNo, QStringLiteral("Д-101"));
        QCOMPARE(loaded.Customer, QStringLiteral("Петров"));
        QCOMPARE(loaded.PositionCount(), 3);
        QCOMPARE(reopened->ListView->topLevelItemCount(), 3);
        // The plans are listed in the order their positions were added.
        const TPlanned* plans[] = {&one, &stulp, &arch};
        for (int i = 0; i < 3; ++i) {
            const TvxfConstruction& saved = *loaded.Position(i);
            // Positions are numbered from one with three digits, so i = 0 gives "001".
            QCOMPARE(saved.PosNo, QString::asprintf("%.3d", i + 1));
            QCOMPARE(int(saved.Layout), int(TvxfConstruction::LayoutOfFigure(plans[i]->Shape.Figure)));
            auto engine = Engine(loaded, *plans[i]);
            QVERIFY(engine->Cost > TMoney());
            // The engine does not know about the hand article, so the same article, count and
            // comment are added and the costs recomputed before comparing.
            if (i == 0) {
                // The engine's items and the hand-added one after them.
                engine->LeftFlugel->FurnComp->AddItem(QStringLiteral("UN-6001"), QString(), QString(), true, 0,
                                                      QStringLiteral("вручную"), 3, 0);
                engine->RecomputeCosts();
            }
            QCOMPARE(ItemTexts(saved), ItemTexts(*engine));
            QCOMPARE(saved.Cost, engine->Cost);
        }
        // The reopened first position keeps the euro cost from after the recalculation, which
        // shows that the save kept both the currency and the hand article.
        QCOMPARE(loaded.Position(0)->Cost, costs.at(0));
    }
};

QTEST_MAIN(TestMainJob)
#include "test_mainjob.moc"
