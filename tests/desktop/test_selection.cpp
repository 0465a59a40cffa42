/*
 * Qt Test suite that drives the order-selection window inside a running demo workspace and checks
 * what the user would see. Each test starts a fresh workspace in init, creates fixture orders or
 * selections on disk with WriteOrder and WriteSelection, and then triggers main-window or form
 * actions. Modal dialogs are answered by handlers queued with OnDialog, AnswerProperties,
 * AnswerFileDialog or AnswerBoxes before the call that opens them. The results are read back
 * through Column, Keys and Included, which compare the list view with the selection model. cleanup
 * resets the shared print handler and stops the workspace.
 */
#include "core/config/ConfigList.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Formats.h"
#include "core/install/DemoInstallation.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderProps.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include "desktop/main/MainForm.h"
#include "desktop/export/ExportDlg.h"
#include "desktop/registry/OrderListForm.h"
#include "desktop/registry/OrderListModel.h"
#include "desktop/reports/ReportListDlg.h"
#include "desktop/selection/OrderSelectionForm.h"
#include "desktop/common/RowDragList.h"
#include "desktop/selection/SelectionPropDlg.h"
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
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Column indexes of the selection list view, in header order. ColActive holds each row's check
// box, and its header section toggles every row.
enum Column { ColActive, ColOrderNo, ColPosNo, ColWidth, ColHeight, ColNum, ColName, ColFile };

// Matches the next modal window that is a QDialog with the given objectName. The qobject_cast in
// the predicate guarantees that the static_cast in the action is valid.
void OnDialog(const QString& name, std::function<void(QDialog*)> action)
{
    OnModalWindow([name](QWidget* w) { return qobject_cast<QDialog*>(w) && w->objectName() == name; },
                  [action](QWidget* w) { action(static_cast<QDialog*>(w)); });
}

// Fills the selection's properties and presses OK (or Cancel).
void AnswerProperties(const QString& number, const QString& name = QString(), bool ok = true)
{
    // Captures number and name by value because the handler runs later, when the dialog opens,
    // after this function has returned.
    OnDialog(QStringLiteral("SelectionPropDlg"), [=](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("SelectionNoEdit"))->setText(number);
        // An empty name leaves whatever the dialog already shows in NameEdit.
        if (!name.isEmpty())
            d->findChild<QLineEdit*>(QStringLiteral("NameEdit"))->setText(name);
        ok ? d->accept() : d->reject();
    });
}

// Types the path into the next file dialog and accepts it, noting the dialog's title, folder and
// proposed name.
struct TFileDialogSeen {
    // Window title of the file dialog as it was shown.
    QString Title;
    // Name filter selected when the dialog opened, for example the selection filter in the open
    // test.
    QString Filter;
    // Absolute path of the folder the dialog opened in, so tests can compare it with the orders or
    // selections directory.
    QString Directory;
    // Text of the file name edit before the test overwrites it, which is the name the code under
    // test proposed.
    QString Proposed;
};
// seen may be null when the test only needs the answer. An empty path records what was seen and
// then cancels the dialog.
void AnswerFileDialog(TFileDialogSeen* seen, const QString& path)
{
    OnModal<QFileDialog>([seen, path](QFileDialog* dialog) {
        // The file name edit is found by its object name. Its proposed text is read before it is
        // replaced.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (seen) {
            seen->Title = dialog->windowTitle();
            seen->Filter = dialog->selectedNameFilter();
            seen->Directory = dialog->directory().absolutePath();
            seen->Proposed = edit->text();
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        edit->setText(path);
        // If accept does not close the dialog, the check below rejects it so the modal loop still
        // ends and the test can go on.
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A registry window with selected rows, as the main window sees one.
class TFakeRegistry : public QWidget, public TMdiChild {
public:
    // Rows the fake reports as selected; the main window reads them through SelectedOrders.
    QList<TSelectedOrder> Rows;
    // Set once the main window has taken the rows over, so tests can wait for the hand-over to
    // finish.
    bool Cleared = false;
    TChildKind ChildKind() const override { return TChildKind::Registry; }
    int SelectedRowCount() const override { return int(Rows.size()); }
    QList<TSelectedOrder> SelectedOrders() const override { return Rows; }
    // Records the clear as well as emptying Rows, so a declined hand-over can be told apart by
    // Cleared staying false.
    void ClearSelectedRows() override
    {
        Rows.clear();
        Cleared = true;
    }
};

} // namespace

// The private TOrderWorkspace base is started in init and stopped in cleanup, so every test slot
// runs against its own workspace.
class TestSelection : public QObject, private TOrderWorkspace {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    // Passed to StartWorkspace for the workspace's dialog handling.
    TDialogInteraction Dialogs;
    // Resolved selections directory, set again in each init. WriteSelection saves its files here.
    QString Selections;

    // Parents the form to the main window and registers it as an MDI child. Processing events lets
    // it become the active child before the test uses it.
    TOrderSelectionForm* AddForm()
    {
        auto* form = new TOrderSelectionForm(Main.get());
        Main->AddChild(form);
        QApplication::processEvents();
        return form;
    }

    // Path of a demo order file; for example, "1001" gives Orders + "/1001.vfo370".
    QString Demo(const QString& no) const { return Orders + QLatin1Char('/') + no + QStringLiteral(".vfo370"); }

    // An order file in the orders directory; each position a rectangle 1000 wide and
    // 100 × its index + 1200 high.
    QString WriteOrder(const QString& file, const QString& no, const QList<std::pair<QString, QString>>& positions)
    {
        // For three positions the heights come out as 1200, 1300 and 1400, because the
        // post-increment gives the first position index 0.
        TvxfOrder order;
        order.OrderNo = no;
        int i = 0;
        for (const auto& [posNo, name] : positions) {
            auto p = std::make_unique<TvxfConstruction>(&order);
            p->PosNo = posNo;
            p->Name = name;
            p->Num = 1;
            TShapeRecord shape;
            shape.Width = 1000;
            shape.Height = 1200 + 100 * i++;
            p->BuildGeometry(shape, 0);
            order.AddPosition(std::move(p));
        }
        const QString path = Orders + QLatin1Char('/') + file;
        // Returns an empty string when saving fails, so callers check isEmpty before using the
        // path.
        return order.SaveToFile(path) ? path : QString();
    }

    // A selection file of the orders' positions, saved under the number.
    QString WriteSelection(const QString& file, const QString& no, const QStringList& orders)
    {
        // AddOrderFiles fills the selection from the given order files. An empty result means the
        // save failed.
        TvxfOrderSelection selection;
        selection.SelectionNo = no;
        AddOrderFiles(selection, orders);
        const QString path = Selections + QLatin1Char('/') + file;
        return selection.SaveToFile(path) ? path : QString();
    }

    // Cell texts of one column, top to bottom, taken from the view and not from the model.
    static QStringList Column(TOrderSelectionForm* form, int column)
    {
        QStringList texts;
        for (int i = 0; i < form->ListView->topLevelItemCount(); ++i)
            texts << form->ListView->topLevelItem(i)->text(column);
        return texts;
    }

    // "order/position" of each item.
    static QStringList Keys(TOrderSelectionForm* form)
    {
        // Read from the selection model, so comparing Keys with Column output checks that view and
        // model agree on the row order.
        QStringList keys;
        for (int i = 0; i < form->Selection().ItemCount(); ++i)
            keys << form->Selection().Item(i)->OrderNo + QLatin1Char('/') + form->Selection().Item(i)->PosNo;
        return keys;
    }

    // Returns an empty list at the first row whose model Active flag differs from its check box.
    // Any QCOMPARE against expected flags then fails on a mismatch as well as on wrong values.
    static QList<bool> Included(TOrderSelectionForm* form)
    {
        QList<bool> flags;
        for (int i = 0; i < form->Selection().ItemCount(); ++i) {
            const bool active = form->Selection().Item(i)->Active;
            const bool checked = form->ListView->topLevelItem(i)->checkState(ColActive) == Qt::Checked;
            if (active != checked)
                return {};
            flags << active;
        }
        return flags;
    }

    // An unreadable file gives an empty array, which lets tests compare file contents before and
    // after a save.
    static QByteArray ReadAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The demo data is installed once for the whole suite under the test installation's root.
    void initTestCase()
    {
        Inst = std::make_unique<TTestInstallation>();
        InstallDemo(Inst->Root + QStringLiteral("/demo"));
    }

    // Removes the test installation after the last test.
    void cleanupTestCase() { Inst.reset(); }

    // Each test gets a new workspace on the demo configuration. The selections directory must
    // exist because several tests save selections there.
    void init()
    {
        QVERIFY(StartWorkspace(DemoConfigName, &Dialogs));
        Selections = ResolvePath(RunPaths().SelectionDir);
        QVERIFY(QFileInfo(Selections).isDir());
    }

    // The print handler is reset first because a handler installed by a test captures that test's
    // locals by reference.
    void cleanup()
    {
        TOrderSelectionForm::SetPrintHandler(nullptr);
        StopWorkspace();
    }

    // Runs the whole path through the menus: create, fill from two demo orders, save through the
    // dialog, then reopen in a second window.
    void newSelectionFromTwoDemoOrders()
    {
        // "Выборка" under "New" opens the window and then its properties.
        QVERIFY(Main->NewOrderSelectionItem->isEnabled());
        // The properties handler is queued before the trigger. The wait below is needed because
        // the number appears only after the dialog has been answered.
        AnswerProperties(QStringLiteral("В-1"), QStringLiteral("Демонстрация"));
        Main->NewOrderSelectionItem->trigger();
        auto* form = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        QVERIFY(WaitFor([&] { return form->Selection().SelectionNo == QStringLiteral("В-1"); }));
        QCOMPARE(form->windowTitle(), QStringLiteral("NewSel.vfs370"));
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("В-1"));
        QCOMPARE(form->StatusPanels[1]->text(), QStringLiteral("Демонстрация"));
        QVERIFY(form->IsNewSelection());
        QVERIFY(!form->Saved());
        QVERIFY(Main->SaveItem->isEnabled());
        QVERIFY(Main->SaveAllItem->isEnabled());
        QVERIFY(Main->SaveAsItem->isEnabled());
        // With a selection window active, the second menu is the selection menu and the third is
        // the service menu.
        QCOMPARE(Main->menuBar()->actions().at(1)->text(), QStringLiteral("&Выборка"));
        QCOMPARE(Main->menuBar()->actions().at(2)->text(), QStringLiteral("Сервис"));
        QVERIFY(!form->ExportTBMItem->isVisible());
        QVERIFY(!form->ExportVorneItem->isVisible());
        QVERIFY(form->ExportXMLItem->isVisible());
        QVERIFY(Main->OrderToolBar->isVisible());
        QVERIFY(Main->NewPosBut->isEnabled());
        QVERIFY(!Main->EditPosBut->isEnabled());
        QVERIFY(!Main->DeletePosBut->isEnabled());
        QCOMPARE(form->AddOrderItem->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(form->DeletePosItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));

        // The main window's "Добавить" asks for order files in the orders directory.
        TFileDialogSeen seen;
        // The main window's add button takes the file from the queued answer. The second order is
        // added directly, without a dialog.
        AnswerFileDialog(&seen, Demo(QStringLiteral("1001")));
        Main->NewPosBut->trigger();
        QCOMPARE(seen.Title, QStringLiteral("Открыть заказ..."));
        QCOMPARE(seen.Directory, QFileInfo(Orders).absoluteFilePath());
        form->AddOrdersFromFiles({Demo(QStringLiteral("1002"))});

        // Order 1001 gives eight rows and order 1002 gives one, in the order the files were added.
        QCOMPARE(Column(form, ColOrderNo), QStringList({"1001", "1001", "1001", "1001", "1001", "1001", "1001", "1001", "1002"}));
        QCOMPARE(Column(form, ColPosNo), QStringList({"001", "002", "003", "004", "005", "006", "007", "008", "001"}));
        QCOMPARE(Column(form, ColWidth), QStringList({"1400", "1500", "1000", "1000", "1400", "1200", "1400", "900", "1000"}));
        QCOMPARE(Column(form, ColHeight), QStringList({"1600", "1600", "1400", "1400", "800", "1800", "1800", "2050", "1400"}));
        QCOMPARE(Column(form, ColNum), QStringList({"1", "1", "1", "1", "1", "1", "1", "1", "2"}));
        QCOMPARE(Column(form, ColName).first(), QStringLiteral("Окно штульповое, главная правая створка"));
        QCOMPARE(Column(form, ColFile).first(), QStringLiteral("%1001.VFO370"));
        QCOMPARE(Column(form, ColFile).last(), QStringLiteral("%1002.VFO370"));
        QCOMPARE(Included(form), QList<bool>(9, true));
        QCOMPARE(form->ListView->headerItem()->text(ColActive), QStringLiteral("[..]"));
        // Width cells are right-aligned; only the AlignRight bit is compared.
        QCOMPARE(form->ListView->topLevelItem(0)->textAlignment(ColWidth) & Qt::AlignRight, int(Qt::AlignRight));
        // The last row added is the focused one.
        QCOMPARE(form->SelectedIndex(), 8);
        // Delete becomes available once a row has focus.
        QVERIFY(Main->DeletePosBut->isEnabled());

        // Saving a new selection goes through the save dialog, in the selections directory.
        const QString file = Selections + QStringLiteral("/demo1.vfs370");
        AnswerFileDialog(&seen, file);
        // A selection that has never been saved is saved through the file dialog, which proposes
        // the selection number as the file name.
        Main->SaveItemClick();
        QCOMPARE(seen.Title, QStringLiteral("Сохранить выборку..."));
        QCOMPARE(seen.Directory, QFileInfo(Selections).absoluteFilePath());
        QCOMPARE(seen.Proposed, QStringLiteral("В-1"));
        QVERIFY(form->Saved());
        QVERIFY(!form->IsNewSelection());
        QCOMPARE(form->windowTitle(), file);
        QVERIFY(!Main->SaveItem->isEnabled());

        // The open dialog's selection filter opens the file in a window of its own.
        AnswerFileDialog(&seen, file);
        // Opening the saved file makes a second window rather than reusing the first, so the child
        // count is two.
        Main->OpenItemClick(-1);
        QCOMPARE(seen.Filter, QStringLiteral("Выборка (*.vfs370)"));
        QCOMPARE(seen.Directory, QFileInfo(Selections).absoluteFilePath());
        auto* opened = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(opened && opened != form);
        QCOMPARE(Main->ChildCount(), 2);
        QVERIFY(opened->Saved());
        QCOMPARE(Keys(opened), Keys(form));
        QCOMPARE(Column(opened, ColWidth), Column(form, ColWidth));
        QCOMPARE(opened->StatusPanels[1]->text(), QStringLiteral("Демонстрация"));
    }

    // Adding an order again rewrites its rows in place; size cells are then shown with one decimal
    // and a comma.
    void addingAnOrderRewritesThePositionsItHolds()
    {
        TOrderSelectionForm* form = AddForm();
        form->AddOrdersFromFiles({Demo(QStringLiteral("1002"))});
        QCOMPARE(Column(form, ColWidth), QStringList({"1000"}));
        // The same order again: still one row for its position, rewritten with one decimal.
        form->AddOrdersFromFiles({Demo(QStringLiteral("1002"))});
        QCOMPARE(Keys(form), QStringList({"1002/001"}));
        // The first add showed "1000"; the rewritten row shows "1000,0".
        QCOMPARE(Column(form, ColWidth), QStringList({"1000,0"}));
        QCOMPARE(Column(form, ColHeight), QStringList({"1400,0"}));
        QVERIFY(!form->Saved());

        // Of an order's 001 to 003 the selection holds 002: 001 and 003 come after it.
        const QString file = WriteOrder(QStringLiteral("three.vfo370"), QStringLiteral("Т-3"),
                                        {{"001", "Окно"}, {"002", "Дверь"}, {"003", "Окно"}});
        QVERIFY(!file.isEmpty());
        TOrderSelectionForm* held = AddForm();
        held->AddOrdersFromFiles({file});
        QList<TBoxSeen> boxes;
        // Row 2 is deleted before row 0 so that row 0 still holds 001. Deleting row 0 first would
        // shift 003 to row 1.
        for (int row : {2, 0}) {
            held->SelectRow(row);
            AnswerBoxes(&boxes, {QStringLiteral("OK")});
            Main->DeletePosBut->trigger();
        }
        QCOMPARE(Texts(boxes), QStringList({"Удалить позицию?", "Удалить позицию?"}));
        QCOMPARE(Keys(held), QStringList({"Т-3/002"}));
        // A stale name proves the held item is rewritten from the file ("Дверь") and not kept as
        // it was.
        held->Selection().Item(0)->Name = QStringLiteral("старое");
        held->AddOrdersFromFiles({file});
        QCOMPARE(Keys(held), QStringList({"Т-3/002", "Т-3/001", "Т-3/003"}));
        QCOMPARE(Column(held, ColName), QStringList({"Дверь", "Окно", "Окно"}));
        // The held 002 is rewritten as "1300,0" (1200 + 100 × 1). The new rows 001 and 003 show
        // their heights 1200 and 1400 without a decimal.
        QCOMPARE(Column(held, ColHeight), QStringList({"1300,0", "1200", "1400"}));
        // Focus moves to the last row added, which is index 2.
        QCOMPARE(held->SelectedIndex(), 2);
    }

    // Covers the three ways to change a row's flag: its check box, Space on the focused row and
    // the header section of ColActive.
    void includedFlagsByCheckBoxSpaceAndTheColumn()
    {
        const QString file = WriteSelection(QStringLiteral("flags.vfs370"), QStringLiteral("F"), {Demo(QStringLiteral("1001"))});
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->LoadSelection(file));
        QVERIFY(form->Saved());
        QCOMPARE(Included(form), QList<bool>(8, true));

        // "[..]" with the first row ticked clears every row; a second click ticks every row.
        form->ListView->header()->sectionClicked(ColActive);
        QCOMPARE(Included(form), QList<bool>(8, false));
        QVERIFY(!form->Saved());
        form->ListView->header()->sectionClicked(ColActive);
        QCOMPARE(Included(form), QList<bool>(8, true));

        // A check box, and Space on the focused row.
        form->ListView->topLevelItem(1)->setCheckState(ColActive, Qt::Unchecked);
        form->SelectRow(3);
        form->ListView->setFocus();
        QTest::keyClick(form->ListView, Qt::Key_Space);
        // Row 1 was cleared by its box and row 3 by Space, so six of the eight rows stay included.
        QCOMPARE(Included(form), QList<bool>({true, false, true, false, true, true, true, true}));
        QCOMPARE(form->Selection().ActiveCount(), 6);
        // With the first row cleared, "[..]" ticks them all.
        QTest::keyClick(form->ListView, Qt::Key_Space);
        form->ListView->topLevelItem(0)->setCheckState(ColActive, Qt::Unchecked);
        form->ListView->header()->sectionClicked(ColActive);
        QCOMPARE(Included(form), QList<bool>(8, true));
    }

    // Checks that each sort gives the same order whether it comes from a column header or from the
    // menu.
    void sortsByMenuAndColumn()
    {
        // Order "А" lives in z.vfo370, order "Б" in y.vfo370; names repeat across the orders.
        const QString a = WriteOrder(QStringLiteral("z.vfo370"), QStringLiteral("А"), {{"1", "Рама"}, {"10", "Окно"}});
        const QString b = WriteOrder(QStringLiteral("y.vfo370"), QStringLiteral("Б"), {{"2", "Рама"}, {"1", "Окно"}});
        TOrderSelectionForm* form = AddForm();
        // b is added before a, and each order keeps its positions in file order, which gives Б/2,
        // Б/1, А/1, А/10.
        form->AddOrdersFromFiles({b, a});
        QCOMPARE(Keys(form), QStringList({"Б/2", "Б/1", "А/1", "А/10"}));

        const struct {
            const char* Name;
            QAction* Item;
            int Column;
            QStringList Keys;
        } sorts[] = {
            {"by order", form->SortOrderItem, ColOrderNo, {"А/1", "А/10", "Б/1", "Б/2"}},
            {"by position", form->SortPosItem, ColPosNo, {"А/1", "Б/1", "А/10", "Б/2"}},
            // Equal names: the order number decides, then the position number.
            {"by name", form->SortNameItem, ColName, {"А/10", "Б/1", "А/1", "Б/2"}},
            {"by file", form->SortFileNameItem, ColFile, {"Б/1", "Б/2", "А/1", "А/10"}},
        };
        // Each case starts from a known order, is scrambled by moving item 3 to the front, and
        // then has to be reordered by the sort under test.
        for (const auto& s : sorts) {
            form->SortFileNameItem->trigger();
            form->SortOrderItem->trigger();
            // Clicking the width header must leave the order unchanged.
            form->ListView->header()->sectionClicked(ColWidth);   // sizes do not sort
            form->Selection().MoveItem(3, 0);
            form->ListView->header()->sectionClicked(s.Column);
            QVERIFY2(Keys(form) == s.Keys, s.Name);
            // The menu item is applied after the header sort and must give the same result.
            s.Item->trigger();
            QVERIFY2(Keys(form) == s.Keys, s.Name);
            // Every row is rewritten from its item.
            QStringList shown;
            for (int i = 0; i < form->ListView->topLevelItemCount(); ++i)
                shown << Column(form, ColOrderNo).at(i) + QLatin1Char('/') + Column(form, ColPosNo).at(i);
            QVERIFY2(shown == s.Keys, s.Name);
            // All four widths read "1000,0" because every row was rewritten after sorting.
            QCOMPARE(Column(form, ColWidth), QStringList(4, QStringLiteral("1000,0")));
        }
        // Sorting counts as a change to the selection.
        QVERIFY(!form->Saved());
    }

    // ListViewDragDrop(from, to) moves the item at from so that it ends up at to, and the target
    // row becomes the selected one.
    void dragMovesTheItemToTheTargetRow()
    {
        const QString file = WriteSelection(QStringLiteral("drag.vfs370"), QStringLiteral("D"), {Demo(QStringLiteral("1001"))});
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->LoadSelection(file));
        form->ListViewDragDrop(0, 2);
        // Dragging 001 from row 0 to row 2 shifts 002 and 003 up by one row.
        QCOMPARE(Keys(form).mid(0, 4), QStringList({"1001/002", "1001/003", "1001/001", "1001/004"}));
        QCOMPARE(Column(form, ColPosNo).mid(0, 4), QStringList({"002", "003", "001", "004"}));
        QCOMPARE(Column(form, ColWidth).mid(0, 3), QStringList({"1500,0", "1000,0", "1400,0"}));
        QCOMPARE(form->SelectedIndex(), 2);
        QVERIFY(!form->Saved());
        // Dragging the last row to the top puts 008 first.
        form->ListViewDragDrop(7, 0);
        QCOMPARE(Keys(form).mid(0, 2), QStringList({"1001/008", "1001/002"}));

        // Drops from elsewhere are refused.
        QMimeData mime;
        mime.setText(QStringLiteral("x"));
        const QPoint at = form->ListView->visualItemRect(form->ListView->topLevelItem(3)).center();
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->ListView->viewport(), &drop);
        QCOMPARE(Keys(form).mid(0, 2), QStringList({"1001/008", "1001/002"}));
    }

    // A changed number asks whether to rename the file on save; cancelling the save dialog writes
    // nothing.
    void changedNumberSavedOnlyWhenTheRenameIsChosen()
    {
        const QString file = WriteSelection(QStringLiteral("n1.vfs370"), QStringLiteral("Н-1"), {Demo(QStringLiteral("1002"))});
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->LoadSelection(file));
        // The number "Н/2" contains a slash; the proposed file name below replaces it with "_".
        AnswerProperties(QStringLiteral("Н/2"));
        Main->OrderPropBut->trigger();
        QCOMPARE(form->Selection().SelectionNo, QStringLiteral("Н/2"));
        QVERIFY(!form->Saved());
        const QByteArray before = ReadAll(file);

        // OK to the rename, then Cancel in the save dialog: nothing is written.
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        TFileDialogSeen seen;
        // An empty path makes the save dialog cancel after it has been recorded.
        AnswerFileDialog(&seen, QString());
        Main->SaveItemClick();
        QCOMPARE(Texts(boxes), QStringList({"Изменился номер выборки. Переименовать файл согласно нового номера?"}));
        QCOMPARE(seen.Title, QStringLiteral("Сохранить выборку..."));
        QCOMPARE(seen.Proposed, QStringLiteral("Н_2"));
        QCOMPARE(seen.Directory, QFileInfo(Selections).absoluteFilePath());
        // The file on disk is byte-for-byte what it was before the cancelled save.
        QCOMPARE(ReadAll(file), before);
        QVERIFY(!form->Saved());
        QVERIFY(Main->SaveItem->isEnabled());

        // OK and a name: written and moved there.
        const QString renamed = Selections + QStringLiteral("/n2.vfs370");
        boxes.clear();
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        AnswerFileDialog(nullptr, renamed);
        Main->SaveItemClick();
        QVERIFY(form->Saved());
        QCOMPARE(form->windowTitle(), renamed);
        // After the rename, the old file is gone and the new one holds the new number.
        QVERIFY(!QFileInfo::exists(file));
        TvxfOrderSelection loaded;
        QVERIFY(loaded.LoadFromFile(renamed));
        QCOMPARE(loaded.SelectionNo, QStringLiteral("Н/2"));
    }

    // A new selection without a number refuses to save, shows a critical box and then opens its
    // properties.
    void savingWithoutANumberNamesTheSelection()
    {
        TOrderSelectionForm* form = AddForm();
        form->AddOrdersFromFiles({Demo(QStringLiteral("1002"))});
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        bool asked = false;
        // The properties handler only records that the dialog was opened, and rejects it.
        OnDialog(QStringLiteral("SelectionPropDlg"), [&](QDialog* d) {
            asked = true;
            d->reject();
        });
        QVERIFY(!form->SaveSelection(Selections + QStringLiteral("/none.vfs370")));
        QCOMPARE(Texts(boxes), QStringList({"Не указан номер выборки!"}));
        QCOMPARE(boxes.first().Icon, QMessageBox::Critical);
        // The properties follow, once the command has returned.
        QVERIFY(WaitFor([&] { return asked; }));
        QVERIFY(!QFileInfo::exists(Selections + QStringLiteral("/none.vfs370")));
        QVERIFY(!form->Saved());
    }

    // Refresh takes names and Active flags from the order files as they are now, after a
    // confirmation.
    void refreshShowsWhatTheOrderFilesHoldNow()
    {
        const QString order = WriteOrder(QStringLiteral("r.vfo370"), QStringLiteral("R-1"), {{"001", "Окно"}, {"002", "Дверь"}});
        const QString file = WriteSelection(QStringLiteral("refresh.vfs370"), QStringLiteral("R"), {order});
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->LoadSelection(file));
        // The order changes on disk: a new name, and 002 no longer included.
        TvxfOrder changed;
        QVERIFY(changed.LoadFromFile(order));
        changed.Position(0)->Name = QStringLiteral("Окно новое");
        changed.Position(1)->Active = false;
        QVERIFY(changed.SaveToFile(order));

        QList<TBoxSeen> boxes;
        // "Отмена" in the confirmation leaves the rows as they were.
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        form->RefreshSelectionItem->trigger();
        QCOMPARE(Column(form, ColName), QStringList({"Окно", "Дверь"}));
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        form->RefreshSelectionItem->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Обновить данные выборки?", "Обновить данные выборки?"}));
        QCOMPARE(Column(form, ColName), QStringList({"Окно новое", "Дверь"}));
        QCOMPARE(Included(form), QList<bool>({true, false}));
        // The refresh takes no sizes from the orders.
        QCOMPARE(Column(form, ColWidth), QStringList({"0,0", "0,0"}));
        // A confirmed refresh leaves the selection marked as saved.
        QVERIFY(form->Saved());
    }

    // Save All covers every selection window, and "Новый" creates a selection while a selection
    // window is active.
    void saveAllAndNewCoverSelectionWindows()
    {
        const QString first = WriteSelection(QStringLiteral("all1.vfs370"), QStringLiteral("A1"), {Demo(QStringLiteral("1002"))});
        const QString second = WriteSelection(QStringLiteral("all2.vfs370"), QStringLiteral("A2"), {Demo(QStringLiteral("1003"))});
        TOrderSelectionForm* a = AddForm();
        QVERIFY(a->LoadSelection(first));
        TOrderSelectionForm* b = AddForm();
        QVERIFY(b->LoadSelection(second));
        // Clearing all flags in each window marks both unsaved, which enables Save All.
        for (TOrderSelectionForm* form : {a, b})
            form->ListView->header()->sectionClicked(ColActive);
        QVERIFY(Main->SaveAllItem->isEnabled());
        Main->SaveAllItem->trigger();
        QVERIFY(a->Saved());
        QVERIFY(b->Saved());
        TvxfOrderSelection loaded;
        QVERIFY(loaded.LoadFromFile(first));
        // The first file was saved with its flags cleared, so it reloads with no included items.
        QCOMPARE(loaded.ActiveCount(), 0);

        // "Новый" with a selection window active starts another selection.
        AnswerProperties(QStringLiteral("A3"));
        Main->NewBut->click();
        auto* form = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(form && form != a && form != b);
        QVERIFY(WaitFor([&] { return form->Selection().SelectionNo == QStringLiteral("A3"); }));
    }

    void closingAsksOnlyAboutChanges()
    {
        const QString file = WriteSelection(QStringLiteral("close.vfs370"), QStringLiteral("C"), {Demo(QStringLiteral("1002"))});
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->LoadSelection(file));
        // Untouched: closes without a word (any box would fail the test).
        Main->CloseItemClick();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 0; }));

        form = AddForm();
        QVERIFY(form->LoadSelection(file));
        // Sorting marks the selection changed, so the close below has to ask first.
        form->SortPosItem->trigger();
        QList<TBoxSeen> boxes;
        // "Отмена" keeps the window open; "Нет" then closes it without saving.
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        Main->CloseItemClick();
        QCOMPARE(Texts(boxes), QStringList({"Сохранить выборку?"}));
        QCOMPARE(Main->ChildCount(), 1);
        AnswerBoxes(&boxes, {QStringLiteral("Нет")});
        Main->CloseItemClick();
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 0; }));
    }

    // Print and the three exports need at least one included item; called directly while disabled,
    // they do nothing.
    void noIncludedItemDisablesPrintAndExport()
    {
        int printed = 0;
        TOrderSelectionForm* form = AddForm();
        form->AddOrdersFromFiles({Demo(QStringLiteral("1002")), Demo(QStringLiteral("1003"))});
        // Printing opens the report list of the selection documents.
        QVERIFY(form->ChildCommands().Print);
        int kind = 0;
        // Without a print handler, printing opens the report list dialog for the selection report
        // kind; this handler rejects it.
        OnModal<TReportListDlg>([&](TReportListDlg* dialog) {
            kind = dialog->Document().Kind();
            dialog->reject();
        });
        form->PrintSelection();
        QCOMPARE(kind, SelectionReportKind);
        // The handler replaces the report dialog and adds the included count on each call, so the
        // total covers both PrintBut and ExecuteCommand.
        TOrderSelectionForm::SetPrintHandler([&](QWidget*, TvxfOrderSelection& s) { printed += s.ActiveCount(); });
        QVERIFY(form->ExportXMLItem->isEnabled());
        Main->PrintBut->trigger();
        form->ExecuteCommand(TChildCommand::Print);
        QCOMPARE(printed, 4);

        // The first row is ticked, so the header click clears every row.
        form->ListView->header()->sectionClicked(ColActive);
        QCOMPARE(form->Selection().ActiveCount(), 0);
        QVERIFY(!form->ChildCommands().Print);
        QVERIFY(!Main->PrintBut->isEnabled());
        for (QAction* item : {form->ExportTBMItem, form->ExportVorneItem, form->ExportXMLItem})
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        // Called anyway, they do nothing: no question, no file.
        form->PrintSelection();
        form->ExportXMLItemClick();
        form->ExportTBMItemClick();
        form->ExportVorneItemClick();
        QCOMPARE(printed, 4);

        // One included item: the export asks first.
        form->ListView->topLevelItem(1)->setCheckState(ColActive, Qt::Checked);
        QVERIFY(form->ExportXMLItem->isEnabled());
        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        form->ExportXMLItemClick();
        QCOMPARE(Texts(boxes), QStringList({"Экспортировать данные в формат \"XML\"?"}));
        // Confirmed (also for the part of the selection), the export's own dialog comes.
        boxes.clear();
        // Two OK answers: one for the export question and one for exporting only part of the
        // selection.
        AnswerBoxes(&boxes, {QStringLiteral("OK"), QStringLiteral("OK")});
        bool dialogShown = false;
        OnModal<TZNExpVBHDlg>([&](TZNExpVBHDlg* dialog) {
            dialogShown = true;
            dialog->reject();
        });
        form->ExportXMLItemClick();
        QVERIFY(dialogShown);
    }

    // Creating a selection while a registry window is active offers to fill it from the registry's
    // selected rows.
    void selectionFromThreeRegistryRows()
    {
        // A written and then removed order file gives a path that surely does not exist.
        const QString gone = WriteOrder(QStringLiteral("gone.vfo370"), QStringLiteral("9999"), {{"001", "Окно"}});
        QVERIFY(QFile::remove(gone));
        auto* registry = new TFakeRegistry;
        registry->Rows = {{QStringLiteral("1001"), StorePath(RunPaths().OrdersDir, Demo(QStringLiteral("1001")))},
                          {QStringLiteral("9999"), StorePath(RunPaths().OrdersDir, gone)},
                          {QStringLiteral("1003"), StorePath(RunPaths().OrdersDir, Demo(QStringLiteral("1003")))}};
        Main->AddChild(registry);
        QCOMPARE(Main->ActiveChildWidget(), registry);

        QList<TBoxSeen> boxes;
        // The confirmation and the properties dialog are both answered before the trigger.
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        AnswerProperties(QStringLiteral("Р-1"));
        Main->NewOrderSelectionItem->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Создать выборку на основании выделенных заказов?"}));
        auto* form = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        // After the properties the rows come in; the missing file is reported and skipped.
        boxes.clear();
        // Every missing order file raises its own box; here only 9999 is missing.
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        // The hand-over ends by clearing the registry rows, so the test waits for Cleared.
        QVERIFY(WaitFor([&] { return registry->Cleared; }));
        QCOMPARE(Texts(boxes), QStringList({QStringLiteral("Невозможно найти файл заказа № 9999!\nФайл: %1.")
                                                .arg(ExpandPath(RunPaths().OrdersDir, StorePath(RunPaths().OrdersDir, gone)))}));
        // The eight positions of 1001 and the one of 1003 are added; 9999 is skipped.
        QCOMPARE(Keys(form), QStringList({"1001/001", "1001/002", "1001/003", "1001/004", "1001/005", "1001/006",
                                          "1001/007", "1001/008", "1003/001"}));
        QCOMPARE(form->Selection().SelectionNo, QStringLiteral("Р-1"));
        // Once only: the next properties add nothing.
        AnswerProperties(QStringLiteral("Р-1"));
        // A second properties dialog must not fill the selection from the registry again.
        form->PropertyItemClick();
        QCOMPARE(form->Selection().ItemCount(), 9);

        // Declined, the new selection starts empty.
        registry->Rows = {{QStringLiteral("1002"), StorePath(RunPaths().OrdersDir, Demo(QStringLiteral("1002")))}};
        registry->Cleared = false;
        // The registry is made the active child again so that the next new selection sees its
        // rows.
        Main->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(registry->parentWidget()));
        // When the offer is declined, the new selection starts empty and the registry rows are not
        // cleared.
        AnswerBoxes(&boxes, {QStringLiteral("Отмена")});
        AnswerProperties(QStringLiteral("Р-2"));
        Main->NewOrderSelectionItem->trigger();
        auto* empty = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(empty && empty != form);
        QVERIFY(WaitFor([&] { return empty->Selection().SelectionNo == QStringLiteral("Р-2"); }));
        QCOMPARE(empty->Selection().ItemCount(), 0);
        QVERIFY(!registry->Cleared);
    }

    // The real registry window: the rows selected there are the new selection's orders.
    void selectionFromTheRegistryWindow()
    {
        // The registry list opens asynchronously, so the test waits for it to become the active
        // child.
        Main->OrderListItem->trigger();
        TOrderListForm* registry = nullptr;
        QVERIFY(WaitFor([&] { return (registry = qobject_cast<TOrderListForm*>(Main->ActiveChildWidget())); }));
        QVERIFY(registry->Model()->rowCount() >= 3);
        // Two rows are selected, as the size check on SelectedOrderNos below confirms.
        registry->SelectRow(0, false);
        registry->SelectRow(2, true);
        const QStringList nos = registry->SelectedOrderNos();
        QCOMPARE(nos.size(), 2);

        QList<TBoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        AnswerProperties(QStringLiteral("Р-3"));
        Main->NewOrderSelectionItem->trigger();
        QCOMPARE(Texts(boxes), QStringList({"Создать выборку на основании выделенных заказов?"}));
        auto* form = qobject_cast<TOrderSelectionForm*>(Main->ActiveChildWidget());
        QVERIFY(form);
        QVERIFY(WaitFor([&] { return form->Selection().ItemCount() > 0; }));
        QSet<QString> orders;
        for (const QString& key : Keys(form))
            orders.insert(key.section(QLatin1Char('/'), 0, 0));
        // The new selection holds positions of exactly the orders that were selected in the
        // registry.
        QCOMPARE(orders, QSet<QString>(nos.begin(), nos.end()));
        // The hand-over clears the registry's row selection.
        QCOMPARE(registry->SelectedRowCount(), 0);
    }

    // Exercises the properties dialog: the number check, the in-place rate editor, the rate reset,
    // notes, currency and round mode.
    void propertiesDialogRatesAndNotes()
    {
        TOrderSelectionForm* form = AddForm();
        QVERIFY(form->Selection().RateCount() >= 2);
        const float firstRate = form->Selection().Rate(0)->Rate;
        form->Selection().Notes = {QStringLiteral("заметка")};
        QString rateShown, cancelledShown, resetShown, notes;
        QList<TBoxSeen> boxes;
        OnDialog(QStringLiteral("SelectionPropDlg"), [&](QDialog* d) {
            auto* dlg = static_cast<TSelectionPropDlg*>(d);
            // Without a number OK warns and keeps the dialog open.
            AnswerBoxes(&boxes, {QStringLiteral("OK")});
            // OK with an empty number shows a warning and leaves the dialog open.
            dlg->accept();
            QVERIFY(dlg->isVisible());
            // The surrounding spaces are trimmed when the dialog is accepted, giving "П-1" and
            // "Имя".
            dlg->SelectionNoEdit->setText(QStringLiteral("  П-1 "));
            dlg->NameEdit->setText(QStringLiteral(" Имя "));
            // The in-place editor: Enter takes the rate, Escape leaves it.
            dlg->ListViewClick(dlg->ListView->topLevelItem(1));
            QVERIFY(dlg->RateEditing());
            // "2,5" is shown as "2,5000", with four decimals.
            dlg->RateEdit->setText(QStringLiteral("2,5"));
            QTest::keyClick(dlg->RateEdit, Qt::Key_Return);
            rateShown = dlg->ListView->topLevelItem(1)->text(1);
            dlg->ListViewClick(dlg->ListView->topLevelItem(0));
            dlg->RateEdit->setText(QStringLiteral("7"));
            // Escape cancels the edit, so row 0 still shows its first rate as formatted by
            // RateText.
            QTest::keyClick(dlg->RateEdit, Qt::Key_Escape);
            cancelledShown = dlg->ListView->topLevelItem(0)->text(1);
            // "Установить текущий курс" brings the table's rates back.
            dlg->CurrencyBut->click();
            resetShown = dlg->ListView->topLevelItem(1)->text(1);
            dlg->ListViewClick(dlg->ListView->topLevelItem(1));
            dlg->RateEdit->setText(QStringLiteral("3"));
            QTest::keyClick(dlg->RateEdit, Qt::Key_Return);
            notes = dlg->Memo->toPlainText();
            // Notes are read before ClearBut empties them.
            dlg->ClearBut->click();
            // Choosing currency index 1 makes the selection's currency the ID of Rate(1).
            dlg->CurrencyCombo->setCurrentIndex(1);
            dlg->RoundModeCombo->setCurrentIndex(1);
            dlg->accept();
        });
        form->PropertyItemClick();
        QCOMPARE(Texts(boxes), QStringList({"Не указан номер выборки!"}));
        QCOMPARE(boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(rateShown, QStringLiteral("2,5000"));
        QCOMPARE(cancelledShown, RateText(firstRate));
        QVERIFY(resetShown != QStringLiteral("2,5000"));
        QCOMPARE(notes, QStringLiteral("заметка"));
        TvxfOrderSelection& s = form->Selection();
        QCOMPARE(s.SelectionNo, QStringLiteral("П-1"));
        QCOMPARE(s.Name, QStringLiteral("Имя"));
        QCOMPARE(s.Rate(1)->Rate, 3.0f);
        QCOMPARE(s.Currency, s.Rate(1)->ID);
        QCOMPARE(int(s.RoundMode), 1);
        QVERIFY(s.Notes.isEmpty());
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("П-1"));
        QVERIFY(!form->Saved());

        // Values the dialog's lists cannot show pass through OK unchanged.
        s.PriceGrpNo = 50;
        s.RoundMode = 7;
        OnDialog(QStringLiteral("SelectionPropDlg"), [](QDialog* d) { d->accept(); });
        form->PropertyItemClick();
        QCOMPARE(s.PriceGrpNo, 50);
        QCOMPARE(int(s.RoundMode), 7);
        // The selection's currency and rates are the current ones now, and amounts show its
        // currency with its own decimals.
        QCOMPARE(Setup().CurrentCurrency, s.Currency);
        QCOMPARE(FormatSettings().CurrencyString, CurrencyName(s.Currency));
        QCOMPARE(FormatSettings().CurrencyDecimals, qMax(0, CurrencyDec(s.Currency)));
        QCOMPARE(Setup().CurrentRates.at(1).Rate, 3.0f);
    }
};

// Creates the application and runs every private slot of TestSelection as a test.
QTEST_MAIN(TestSelection)
#include "test_selection.moc"
