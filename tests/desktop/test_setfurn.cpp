/*
 * Drives the fittings dialog against the demo catalog and checks its results against the fittings
 * engine. Each test builds a position in a fresh order and opens the dialog on it. It then picks
 * list entries by keyboard as a user would. Finally it compares what the dialog stored on the
 * position with what ApplyFittings computes for an equal TFurnChoice on a second position of the
 * same shape. initTestCase opens the catalog and installs the scripted interaction once. init
 * creates and publishes a new order before every test, and cleanup destroys the dialog first and
 * then the order.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include "core/orders/FittingsApply.h"
#include "core/orders/OrderEditing.h"
#include "core/orders/PositionBuild.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/ChangeFurnDlg.h"
#include "desktop/orders/SelectComplectDlg.h"
#include "desktop/orders/SetFurnDlg.h"
#include "DemoCatalogFixture.h"
#include "GuiTestSupport.h"
#include "OrderTestHelpers.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QGroupBox>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Guard created first inside each OnModal handler. If the handler returns early, or a QVERIFY or
// QCOMPARE in it fails and returns, the destructor rejects the still-visible dialog. Its modal
// loop then ends and the test goes on to fail on its next check instead of waiting forever. After
// accept() the dialog is hidden, so nothing more happens.
struct TCloser {
    // Must not be null: the destructor dereferences it without a check.
    QDialog* Dialog;
    ~TCloser()
    {
        if (Dialog->isVisible())
            Dialog->reject();
    }
};

} // namespace

class TestSetFurn : public QObject {
    Q_OBJECT

    std::unique_ptr<TDemoCatalogFixture> Demo;
    // Records the messages the code under test shows, through its Shown list and texts(). Tests
    // clear it before an action whose messages they count.
    TScriptedInteraction Script;
    // Keeps Script installed as the user interaction from initTestCase until cleanupTestCase,
    // where it is reset before the catalog fixture.
    std::unique_ptr<TScopedUI> ScopedUI;
    // Recreated with new-order defaults before every test, so positions never share order state
    // across tests.
    std::unique_ptr<TvxfOrder> Order;
    // Dialog under test. Open replaces it and cleanup destroys it.
    std::unique_ptr<TSetFurnDlg> Dlg;

    // Builds a window position in the current order. HX, HY and radius stay unset unless passed,
    // and CompleteShape fills in the rest of the shape for objType. Every call gives PosNo "001"
    // and the same name, so two calls with the same arguments give equal positions. EngineCost
    // relies on this for its comparison position.
    std::unique_ptr<TvxfConstruction> NewPosition(int figure, int width, int height, std::optional<double> hx = {},
                                                  std::optional<int32_t> hy = {}, std::optional<double> radius = {},
                                                  int objType = 0)
    {
        // The position is constructed with the current order, so init must have run and the order
        // must outlive it.
        auto pos = std::make_unique<TvxfConstruction>(Order.get());
        TPositionInput in;
        in.PosNo = QStringLiteral("001");
        in.Name = QStringLiteral("Окно");
        in.ObjType = uint8_t(objType);
        TShapeInput shape;
        shape.Figure = figure;
        shape.Width = width;
        shape.Height = height;
        shape.HX = hx;
        shape.HY = hy;
        shape.Radius = radius;
        in.Shape = CompleteShape(shape, objType);
        BuildPosition(TNewPositionContext::OfOrder(*Order), in, *pos);
        return pos;
    }

    // A failing QVERIFY here returns only from Open, not from the calling test. The test's next
    // check against the dialog then fails instead.
    void Open(TvxfConstruction* pos)
    {
        // Assigning destroys any dialog a previous Open left, so a test may reopen on the same
        // position.
        Dlg = std::make_unique<TSetFurnDlg>();
        Dlg->Prepare(pos);
        Dlg->show();
        // Waiting for exposure ensures that the later clicks, focus changes, key presses and grabs
        // reach a real window.
        QVERIFY(QTest::qWaitForWindowExposed(Dlg.get()));
    }

    // The keys a list offers when it opens; it closes again unchanged.
    static QStringList Offered(TLookupCombo* combo)
    {
        combo->showPopup();
        QStringList keys;
        for (int i = 0; i < combo->count(); ++i)
            keys.append(combo->itemData(i).toString());
        combo->hidePopup();
        // Lets the popup's hide take effect before the caller's next step.
        QCoreApplication::processEvents();
        // Sorted, so the result does not depend on the catalog's row order. The expected lists in
        // the tests are written sorted.
        keys.sort();
        return keys;
    }

    // Opens the list and picks the row with the key by the keyboard, as a user does.
    static bool Choose(TLookupCombo* combo, const QString& key)
    {
        combo->showPopup();
        // findData returns -1 for an absent key. The popup is then closed again and false makes
        // the caller's QVERIFY fail.
        const int index = combo->findData(key);
        if (index < 0) {
            combo->hidePopup();
            QCoreApplication::processEvents();
            return false;
        }
        // Selecting in the popup's view and pressing Return goes through the combo's own
        // activation path, as a click by a user does, rather than setting the index directly.
        combo->view()->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Success needs both that the combo's Key() became the key and that the popup closed.
        return combo->Key() == key && !combo->view()->isVisible();
    }

    // Looks under top-level row `category` of the property tree DI for the child whose first
    // column equals caption. It returns the editor in that child's second column as a combo box.
    // It returns null when no child matches or the editor is not a combo. category must be an
    // existing top-level index.
    QComboBox* PropValues(int category, const QString& caption)
    {
        QTreeWidgetItem* cat = Dlg->DI->topLevelItem(category);
        for (int i = 0; i < cat->childCount(); ++i)
            if (cat->child(i)->text(0) == caption)
                return qobject_cast<QComboBox*>(Dlg->DI->itemWidget(cat->child(i), 1));
        return nullptr;
    }

    // The engine's own result for a choice, on a fresh position of the same shape.
    TMoney EngineCost(std::unique_ptr<TvxfConstruction> pos, const TFurnChoice& choice, QStringList* items = nullptr)
    {
        ApplyFittings(*pos, QStringLiteral("110"), pos->ProfSys, choice);
        if (items)
            *items = ItemTexts(*pos);
        return pos->Cost;
    }

    // Fills the fields the tests never choose in the dialog from the order's defaults and the
    // setup's default profile width and thickness. Both sashes get the order's dorn type. Tests
    // then add only the complect, parts, properties and handle height they picked.
    TFurnChoice BaseChoice()
    {
        TFurnChoice c;
        c.Color = Order->FurnColor;
        c.Falz = Order->FalzType;
        c.StulpType = Order->StulpFalzType;
        c.OpenType = Order->FlugelType;
        c.ProfWidth = Setup().DefProfWidth;
        c.Thickness = Setup().DefProfThickness;
        c.Left.Dorn = c.Right.Dorn = Order->DornType;
        return c;
    }

    // With the environment variable unset or empty nothing is written, so screenshots never change
    // a normal run.
    void Shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VALTRIX_SHOTS");
        if (!dir.isEmpty())
            Dlg->grab().save(dir + QLatin1Char('/') + name);
    }

private Q_SLOTS:
    // The catalog is opened once for all tests. If it fails to open, the QVERIFY fails
    // initTestCase and QtTest runs no test function.
    void initTestCase()
    {
        Demo = std::make_unique<TDemoCatalogFixture>();
        QVERIFY(Demo->Opened);
        ScopedUI = std::make_unique<TScopedUI>(&Script);
    }

    void cleanupTestCase()
    {
        ScopedUI.reset();
        Demo.reset();
    }

    // Script is cleared so messages from a previous test never count, and the new order is
    // published before any position is built.
    void init()
    {
        Script.clear();
        Order = std::make_unique<TvxfOrder>();
        SetNewOrderDefaults(*Order);
        PublishOrderContext(*Order);
    }

    void cleanup()
    {
        Dlg.reset();
        Order.reset();
    }

    // One sash: lists, a property, a handle height and an additional complect, then the
    // specification page against the engine's result for the same choice.
    void oneSashWindow()
    {
        // 1000 x 1400, the default shape arguments and no object type: a single sash, so the sash
        // switch stays disabled and unchecked and the latch list is off.
        auto pos = NewPosition(0, 1000, 1400);
        Open(pos.get());
        QCOMPARE(Dlg->windowTitle(), QStringLiteral("Фурнитура"));
        QVERIFY(!Dlg->LeftFlugelRadio->isEnabled() && !Dlg->LeftFlugelRadio->isChecked());
        QVERIFY(!Dlg->RightFlugelRadio->isChecked());
        QVERIFY(!Dlg->LatchCombo->isEnabled());
        QCOMPARE(Dlg->FurnSysCombo->Key(), QStringLiteral("110"));
        QCOMPARE(Dlg->HandleCombo->Key(), QStringLiteral("VK-HANDLE"));
        QCOMPARE(Dlg->FalzSizeLab->text(), QStringLiteral("1000 x 1400"));
        // Exactly these four complects fit this sash size.
        QCOMPARE(Offered(Dlg->ComplectCombo), (QStringList{"VK-P-L", "VK-P-R", "VK-PO-L", "VK-PO-R"}));
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-PO-L")));
        QVERIFY(Choose(Dlg->HingeCombo, QStringLiteral("VK-HINGE")));
        // The first two property categories start expanded and the third collapsed.
        QVERIFY(Dlg->DI->topLevelItem(0)->isExpanded());
        QVERIFY(Dlg->DI->topLevelItem(1)->isExpanded());
        QVERIFY(!Dlg->DI->topLevelItem(2)->isExpanded());
        QComboBox* airing = PropValues(0, QStringLiteral("Щелевое проветривание"));
        QVERIFY(airing);
        QCOMPARE(airing->currentText(), QStringLiteral("Без проветривания"));
        airing->setCurrentIndex(airing->findText(QStringLiteral("С проветриванием")));

        // Clicking the check enables the height field, which starts at 700. The test sets 650 and
        // emits editingFinished itself. By then the preview copy's left sash already carries the
        // chosen complect.
        Dlg->UserDefineHeightCheck->click();
        QVERIFY(Dlg->UserDefineHeightEdit->isEnabled());
        QCOMPARE(Dlg->UserDefineHeightEdit->AsInteger(), 700);
        Dlg->UserDefineHeightEdit->SetAsInteger(650);
        Q_EMIT Dlg->UserDefineHeightEdit->editingFinished();
        QCOMPARE(Dlg->Preview()->LeftFlugel->FurnComp->Complect, QStringLiteral("VK-PO-L"));

        Dlg->PageControl->setCurrentIndex(1);
        // Registered before the click that opens the complect chooser. It scans every cell for the
        // display name of the wanted complect, selects that row and accepts. If the name is not
        // found it returns without accepting, TCloser rejects, and the count check below fails.
        OnModal<TSelectComplectDlg>([](TSelectComplectDlg* d) {
            TCloser closer{d};
            const QString name = ComplectName(QStringLiteral("VK-X-OGR"));
            for (int r = 0; r < d->Model->rowCount(); ++r)
                for (int c = 0; c < d->Model->columnCount(); ++c)
                    if (d->Model->index(r, c).data().toString() == name) {
                        d->Grid->SelectRow(r);
                        d->accept();
                        return;
                    }
        });
        Dlg->AddComplectBut->click();
        QCOMPARE(Dlg->ComplectListView->topLevelItemCount(), 1);
        // SashChoice(false) is the left sash, the one a single-sash position uses.
        QCOMPARE(Dlg->SashChoice(false).ExtraComplects, QStringList{QStringLiteral("VK-X-OGR")});
        QVERIFY(Dlg->DopCompExistsLab->isVisible());
        Shot(QStringLiteral("setfurn-2.png"));

        // Page 2 is the specification page. Showing it applies the choice to pos, which is why the
        // item texts and cost of pos are compared below before OK is pressed.
        Dlg->PageControl->setCurrentIndex(2);
        QCOMPARE(Dlg->PageControl->currentIndex(), 2);
        QVERIFY(Script.Shown.isEmpty());
        QCOMPARE(Dlg->SashChoice(false).Props, (QStringList{"0=1052", "1=1011"}));

        // The same choice the dialog was given, written out for the engine. It must give exactly
        // the items and cost the dialog produced.
        TFurnChoice c = BaseChoice();
        c.Left.Components.Complect = QStringLiteral("VK-PO-L");
        c.Left.Components.Handle = QStringLiteral("VK-HANDLE");
        c.Left.Components.Hinge = QStringLiteral("VK-HINGE");
        c.Left.Props = {QStringLiteral("0=1052"), QStringLiteral("1=1011")};
        c.Left.HeightUserDefined = true;
        c.Left.UserHandleHeight = 650;
        c.Left.ExtraComplects = {QStringLiteral("VK-X-OGR")};
        QStringList engineItems;
        const TMoney engineCost = EngineCost(NewPosition(0, 1000, 1400), c, &engineItems);
        QCOMPARE(ItemTexts(*pos), engineItems);
        QCOMPARE(pos->Cost, engineCost);
        QCOMPARE(Dlg->ItemListView->topLevelItemCount(), int(engineItems.size()));
        QCOMPARE(Dlg->ItemListView->topLevelItem(0)->text(0), QStringLiteral("1."));
        // The cost panel shows the position's cost with four decimals and a comma separator.
        QCOMPARE(Dlg->CostPanel->text(), pos->Cost.toString(4, QLatin1Char(',')));
        Shot(QStringLiteral("setfurn-3.png"));
        Dlg->OkBut->click();
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));

        // Opened again, the dialog shows the choice as it was stored.
        Open(pos.get());
        QCOMPARE(Dlg->ComplectCombo->Key(), QStringLiteral("VK-PO-L"));
        QVERIFY(Dlg->UserDefineHeightCheck->isChecked());
        QCOMPARE(Dlg->UserDefineHeightEdit->AsInteger(), 650);
        QCOMPARE(PropValues(0, QStringLiteral("Щелевое проветривание"))->currentText(),
                 QStringLiteral("С проветриванием"));
        QCOMPARE(Dlg->ComplectListView->topLevelItemCount(), 1);
        QVERIFY(Dlg->DopCompExistsLab->isVisible());
    }

    // Two sashes, main right: the switch, both choices, the missing-complect errors and the
    // engine's result for the same choices.
    void stulpWindow()
    {
        // Figure 1 with HX and HY of 700 gives layout 1, which the test checks before opening. Its
        // right sash is the main one and is selected first, and the latch list is enabled.
        auto pos = NewPosition(1, 1400, 1600, 700, 700);
        QCOMPARE(int(pos->Layout), 1);
        Open(pos.get());
        QVERIFY(Dlg->RightFlugelRadio->isChecked());
        QCOMPARE(Dlg->RightFlugelRadio->text(), QStringLiteral("Правая створка (Главная)"));
        QCOMPARE(Dlg->LeftFlugelRadio->text(), QStringLiteral("Левая створка"));
        QCOMPARE(Dlg->SashPartsBox->title(), QStringLiteral("КОМПЛЕКТАЦИЯ СТВОРКИ: ПРАВАЯ (ГЛАВНАЯ)"));
        QVERIFY(Dlg->LatchCombo->isEnabled());
        QCOMPARE(Offered(Dlg->ComplectCombo), QStringList{QStringLiteral("VK-ST-M21")});
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-ST-M21")));
        QVERIFY(Choose(Dlg->HingeCombo, QStringLiteral("VK-HINGE")));
        QComboBox* handleKind = PropValues(1, QStringLiteral("Исполнение ручки"));
        QVERIFY(handleKind);
        handleKind->setCurrentIndex(1);

        // The right sash is complete but the left has no complect. OK shows one message, keeps the
        // dialog open and commits nothing, not even the complete right sash.
        Dlg->OkBut->click();
        QCOMPARE(Script.texts(), QStringList{QStringLiteral("Не указан левый комплект фурнитуры!")});
        QVERIFY(Dlg->isVisible());
        QVERIFY(!pos->RightFlugel->FurnComp);

        // Switching to the left sash changes the group title and the bold marking and shows an
        // empty complect list. Switching back at 296 shows the right sash's choices kept.
        Dlg->LeftFlugelRadio->click();
        QVERIFY(!Dlg->CurrentIsRight() && !Dlg->RightFlugelRadio->isChecked());
        QCOMPARE(Dlg->SashPartsBox->title(), QStringLiteral("КОМПЛЕКТАЦИЯ СТВОРКИ: ЛЕВАЯ (ВТОРАЯ)"));
        QVERIFY(Dlg->LeftFlugelRadio->font().bold() && !Dlg->RightFlugelRadio->font().bold());
        QVERIFY(Dlg->ComplectCombo->Key().isEmpty());
        QCOMPARE(Offered(Dlg->ComplectCombo), QStringList{QStringLiteral("VK-ST-P12")});
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-ST-P12")));
        QVERIFY(Choose(Dlg->HingeCombo, QStringLiteral("VK-HINGE")));
        Dlg->RightFlugelRadio->click();
        QCOMPARE(Dlg->ComplectCombo->Key(), QStringLiteral("VK-ST-M21"));
        // The chosen complect's name is read whole.
        QVERIFY2(Dlg->ComplectCombo->width() - 30 >= Dlg->ComplectCombo->fontMetrics().horizontalAdvance(
                     Dlg->ComplectCombo->currentText()),
                 qPrintable(Dlg->ComplectCombo->currentText()));
        QCOMPARE(PropValues(1, QStringLiteral("Исполнение ручки"))->currentIndex(), 1);

        // The Delete key empties the main complect of the right sash.
        Dlg->ComplectCombo->setFocus();
        QTest::keyClick(Dlg->ComplectCombo, Qt::Key_Delete);
        // Cleared so only the message from this OK is compared.
        Script.clear();
        Dlg->OkBut->click();
        QCOMPARE(Script.texts(), QStringList{QStringLiteral("Не указан правый комплект фурнитуры!")});
        // Choosing the complect again keeps the property value chosen before it was cleared.
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-ST-M21")));
        QCOMPARE(PropValues(1, QStringLiteral("Исполнение ручки"))->currentIndex(), 1);
        Shot(QStringLiteral("setfurn-1.png"));

        // The specification page: the left sash's items, an empty row, the right sash's items.
        Script.clear();
        // Rows run as follows: the left sash's items, then one row with an empty first column,
        // then the right sash's items numbered again from "1.".
        Dlg->PageControl->setCurrentIndex(2);
        QVERIFY(Script.Shown.isEmpty());
        const int leftItems = int(pos->LeftFlugel->FurnComp->Items.size());
        QCOMPARE(Dlg->ItemListView->topLevelItemCount(),
                 leftItems + 1 + int(pos->RightFlugel->FurnComp->Items.size()));
        QVERIFY(Dlg->ItemListView->topLevelItem(leftItems)->text(0).isEmpty());
        QCOMPARE(Dlg->ItemListView->topLevelItem(leftItems + 1)->text(0), QStringLiteral("1."));
        // The tie rods are cut to length: the page prices them by the metre, as the position does.
        QCOMPARE(Dlg->CostPanel->text(), pos->Cost.toString(4, QLatin1Char(',')));
        Shot(QStringLiteral("setfurn-3-two-sashes.png"));

        Dlg->OkBut->click();
        QVERIFY(Script.Shown.isEmpty());
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        // The right sash takes the handle and the properties picked in the dialog. The left sash
        // takes only its complect and hinge.
        TFurnChoice c = BaseChoice();
        c.Right.Components = {QStringLiteral("VK-ST-M21"), QStringLiteral("VK-HINGE"), QStringLiteral("VK-HANDLE")};
        c.Right.Props = {QStringLiteral("0=1051"), QStringLiteral("1=1012")};
        c.Left.Components.Complect = QStringLiteral("VK-ST-P12");
        c.Left.Components.Hinge = QStringLiteral("VK-HINGE");
        QCOMPARE(Dlg->SashChoice(true).Props, c.Right.Props);
        QStringList engineItems;
        QCOMPARE(pos->Cost, EngineCost(NewPosition(1, 1400, 1600, 700, 700), c, &engineItems));
        QCOMPARE(ItemTexts(*pos), engineItems);
    }

    // An arch gets the arch complects only; the sketch copy follows the choice.
    void arch()
    {
        // Figure 7, 1200 x 1800, HX 600 and radius 600. Only two complects fit.
        auto pos = NewPosition(7, 1200, 1800, 600, {}, 600);
        Open(pos.get());
        QCOMPARE(Offered(Dlg->ComplectCombo), (QStringList{"VK-ARCH-L", "VK-ARCH-R"}));
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-ARCH-L")));
        QVERIFY(Choose(Dlg->HingeCombo, QStringLiteral("VK-HINGE")));
        QCOMPARE(Dlg->Preview()->LeftFlugel->FurnComp->Complect, QStringLiteral("VK-ARCH-L"));
        // The choice so far lives in the preview copy only. pos gets its complect when OK is
        // pressed.
        QVERIFY(!pos->LeftFlugel->FurnComp);
        Dlg->OkBut->click();
        QVERIFY(Script.Shown.isEmpty());
        QCOMPARE(pos->LeftFlugel->FurnComp->Complect, QStringLiteral("VK-ARCH-L"));
        QVERIFY(pos->Cost > TMoney());
    }

    // A door: the door groups, and a lever set of group 34 limits the locks and clears the one chosen.
    void doorLocksFollowTheHandle()
    {
        // Object type 1 with a 1000 x 2200 shape.
        auto pos = NewPosition(0, 1000, 2200, {}, {}, {}, 1);
        Open(pos.get());
        // Group 12 (tilt-turn, also balcony doors) is offered with the door complects.
        QCOMPARE(Offered(Dlg->ComplectCombo), (QStringList{"DR-MAIN-L", "DR-MAIN-R", "VK-PO-L", "VK-PO-R"}));
        // Choosing a lock expands property category 3. Changing the handle then clears the lock,
        // collapses the category and narrows the lock list to three keys.
        QVERIFY(Choose(Dlg->HandleCombo, QStringLiteral("DR-HS92")));
        QVERIFY(Choose(Dlg->LockCombo, QStringLiteral("DR-LKM")));
        QVERIFY(Dlg->DI->topLevelItem(3)->isExpanded());
        QVERIFY(Choose(Dlg->HandleCombo, QStringLiteral("DR-HR85")));
        QVERIFY(Dlg->LockCombo->Key().isEmpty());
        QVERIFY(!Dlg->DI->topLevelItem(3)->isExpanded());
        QCOMPARE(Offered(Dlg->LockCombo), (QStringList{"DR-LATCH", "DR-LK85", "DR-ROLL"}));
    }

    // A hand-added article turns recalculation off and survives OK; the costs count it.
    void handAddedArticleKeptOnOk()
    {
        auto pos = NewPosition(0, 1000, 1400);
        Open(pos.get());
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-PO-R")));
        Dlg->PageControl->setCurrentIndex(2);
        // Read after the specification page was first shown, so it is the cost of the engine's
        // result alone.
        const TMoney before = pos->Cost;
        const int rows = Dlg->ItemListView->topLevelItemCount();
        // The add dialog gets an article, a count of 3 and a note, which the loop below uses to
        // find the item.
        OnModal<TChangeFurnDlg>([](TChangeFurnDlg* d) {
            TCloser closer{d};
            d->ArticleEdit->setText(QStringLiteral("UN-6001"));
            d->NumEdit->SetAsInteger(3);
            d->CommentEdit->setText(QStringLiteral("вручную"));
            d->accept();
        });
        Dlg->AddArticleBut->click();
        // Adding by hand switches recalculation off, so later page switches keep the edited list.
        QVERIFY(Dlg->NoRecalcCheck->isChecked());
        QCOMPARE(Dlg->ItemListView->topLevelItemCount(), rows + 1);
        // Deleting an engine row takes it out of the complect; leaving and entering the page keeps
        // the hand edits.
        const size_t items = pos->LeftFlugel->FurnComp->Items.size();
        // Deleting the first row removes that engine item from the left sash's complect at once.
        // Leaving and re-entering the page then shows rows again: one row added, one removed.
        Dlg->ItemListView->setCurrentItem(Dlg->ItemListView->topLevelItem(0));
        Dlg->DeleteArticleBut->click();
        QCOMPARE(pos->LeftFlugel->FurnComp->Items.size(), items - 1);
        Dlg->PageControl->setCurrentIndex(0);
        Dlg->PageControl->setCurrentIndex(2);
        QCOMPARE(Dlg->ItemListView->topLevelItemCount(), rows);
        Dlg->OkBut->click();
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        // The hand item is found by its note. If several match, the last one wins.
        const TvxfFurnItem* hand = nullptr;
        for (const auto& item : pos->LeftFlugel->FurnComp->Items)
            if (item->Note == QStringLiteral("вручную"))
                hand = item.get();
        QVERIFY(hand);
        QCOMPARE(hand->Article, QStringLiteral("UN-6001"));
        QCOMPARE(hand->Count, 3);
        // A hand-added item belongs to no complect.
        QVERIFY(hand->ComplectKey.isEmpty());
        QVERIFY(pos->Cost > before);
    }

    // Enter does the dialog's default action even with the focus on "Добавить"; the add dialog
    // is captioned for adding and Enter there adds the article.
    void enterOnTheSpecificationPage()
    {
        auto pos = NewPosition(0, 1000, 1400);
        Open(pos.get());
        QVERIFY(Choose(Dlg->ComplectCombo, QStringLiteral("VK-PO-L")));
        Dlg->PageControl->setCurrentIndex(2);
        const int rows = Dlg->ItemListView->topLevelItemCount();
        QString caption;
        // Only the article is set. Return in its field must accept the add dialog, or TCloser
        // rejects it and the row count check fails.
        OnModal<TChangeFurnDlg>([&caption](TChangeFurnDlg* d) {
            TCloser closer{d};
            caption = d->windowTitle();
            d->ArticleEdit->setText(QStringLiteral("UN-6001"));
            QTest::keyClick(d->ArticleEdit, Qt::Key_Return);
        });
        Dlg->AddArticleBut->click();
        QCOMPARE(caption, QStringLiteral("Добавить"));
        QCOMPARE(Dlg->ItemListView->topLevelItemCount(), rows + 1);

        // No OnModal handler waits here, so the test expects Return on the focused Add button to
        // accept the main dialog rather than open the add dialog.
        Dlg->AddArticleBut->setFocus();
        QTest::keyClick(Dlg->AddArticleBut, Qt::Key_Return);
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        QVERIFY(!Dlg->isVisible());
        QVERIFY(Script.Shown.isEmpty());
    }

    // A sash no complect of the system fits: the note above the empty complect list says so
    // with the sash's size; a sash that has complects shows no note.
    void noComplectFitsTheSashSize()
    {
        struct TCase { int Width; bool Note; };
        // A 6000 mm wide sash fits no complect and shows the note. A 1000 mm sash has complects
        // and no note.
        for (const TCase& c : {TCase{6000, true}, TCase{1000, false}}) {
            auto pos = NewPosition(0, c.Width, 1400);
            Open(pos.get());
            QCOMPARE(Offered(Dlg->ComplectCombo).isEmpty(), c.Note);
            QCOMPARE(!Dlg->NoComplectLab->isHidden(), c.Note);
            if (c.Note)
                QCOMPARE(Dlg->NoComplectLab->text(),
                         QStringLiteral("Ни один комплект системы не подходит к размерам створки %1 мм.")
                             .arg(Dlg->FalzSizeLab->text()));
            if (c.Note)
                Shot(QStringLiteral("setfurn-no-complect.png"));
            // The dialog is destroyed before pos leaves scope at the end of the iteration.
            Dlg.reset();
        }
    }

    // Cancel after the specification page resolved the choice leaves the position as it was;
    // OK without a complect is refused; no position is refused.
    void cancelAndMissingComplect()
    {
        auto pos = NewPosition(0, 1000, 1400);
        // A byte snapshot of the position, compared after Cancel.
        const QByteArray before = BackupBytes(*pos);
        // Runs inside the modal dialog that ExecuteSetFurn opens. this is captured for Script and
        // Choose.
        OnModal<TSetFurnDlg>([this](TSetFurnDlg* d) {
            TCloser closer{d};
            d->OkBut->click();
            QCOMPARE(Script.texts(), QStringList{QStringLiteral("Не указан комплект фурнитуры!")});
            QVERIFY(d->isVisible());
            QVERIFY(Choose(d->ComplectCombo, QStringLiteral("VK-PO-L")));
            // Page 2 applies the choice, so the list has rows. The byte comparison after Cancel
            // therefore covers what the page wrote into the position.
            d->PageControl->setCurrentIndex(2);
            QVERIFY(d->ItemListView->topLevelItemCount() > 0);
            d->CancelBut->click();
        });
        // Cancel makes ExecuteSetFurn return false and leaves the position byte-identical, with no
        // complect.
        QVERIFY(!ExecuteSetFurn(nullptr, pos.get()));
        QCOMPARE(BackupBytes(*pos), before);
        QVERIFY(!pos->LeftFlugel->FurnComp);

        Script.clear();
        // A null position is refused with a message and false, without opening the dialog.
        QVERIFY(!ExecuteSetFurn(nullptr, nullptr));
        QCOMPARE(Script.texts(), QStringList{QStringLiteral("Указатель на текущий объект = nil!")});
    }
};

QTEST_MAIN(TestSetFurn)
#include "test_setfurn.moc"
