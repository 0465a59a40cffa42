/*
 * Tests selection editing: adding orders' positions to a selection, reading and writing selection
 * properties, saving a selection with a rename when its number changes, and the selection model's
 * MoveItem. The fixture sets temporary orders and selection directories in the run paths and
 * installs the same two hooks as the order-saving tests: a counter for the properties dialog and a
 * chooser that plays back queued names while logging each proposal. WriteOrder produces order
 * files whose sizes, counts and flags follow the position index, and Items flattens the selection
 * into one string per item, so each test compares whole item lists in order.
 */
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/SelectionEditing.h"
#include "OrderTestHelpers.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;
using namespace vxtest;

namespace {

// Empty result on an unopenable file, so a missing file fails a byte comparison rather than the
// test run.
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SelectionEditingTest : public ::testing::Test {
protected:
    TCatalogFixture Fx;
    QTemporaryDir Temp;
    QString OrdersDir;
    QString SelectionDir;
    TvxfOrderSelection Selection;
    TSelectionDocument Doc;
    TOrderSaveHooks Hooks;
    int PropertiesShown = 0;
    QStringList Chooser;        // answers of the save dialog, in turn
    QStringList ChooserAsked;   // "proposed|folder"

    void SetUp() override
    {
        RunPaths().Clear();
        const QString root = QFileInfo(Temp.path()).canonicalFilePath();
        OrdersDir = root + "/server/Orders";
        SelectionDir = root + "/server/Selections";
        QDir().mkpath(OrdersDir);
        QDir().mkpath(SelectionDir);
        RunPaths().OrdersDir = OrdersDir;
        RunPaths().SelectionDir = SelectionDir;
        // Edits to Selection are what SaveSelection writes, since the document refers to it.
        Doc.Selection = &Selection;
        Hooks.ShowOrderProperties = [this] { ++PropertiesShown; };
        // An empty queue returns an empty name, the tests' Cancel in the save dialog.
        Hooks.ChooseFileName = [this](const QString& proposed, const QString& dir) {
            ChooserAsked << proposed + "|" + dir;
            return Chooser.isEmpty() ? QString() : Chooser.takeFirst();
        };
    }
    // Only the shared run paths need resetting; the temporary directory removes itself.
    void TearDown() override { RunPaths().Clear(); }

    // An order file in the orders directory with positions given as number and name; each
    // position is 1000 wide and 100 × its index + 1200 high.
    QString WriteOrder(const QString& file, const QString& no, const QList<std::pair<QString, QString>>& positions)
    {
        TvxfOrder order;
        order.OrderNo = no;
        int i = 0;
        for (const auto& [posNo, name] : positions) {
            auto p = std::make_unique<TvxfConstruction>(&order);
            p->PosNo = posNo;
            p->Name = name;
            // Counts follow the index: 2, 3 and 4 for three positions.
            p->Num = 2 + i;
            // Only the second position is inactive, so the flag's transfer shows in Items.
            p->Active = i != 1;
            // Heights 1200, 1300 and 1400 for indexes 0 to 2, all 1000 wide.
            p->BuildGeometry(Shape(0, 1000, 1200 + 100 * i), 0);
            order.AddPosition(std::move(p));
            ++i;
        }
        const QString path = OrdersDir + "/" + file;
        // EXPECT rather than ASSERT so the helper still returns the path on failure.
        EXPECT_TRUE(order.SaveToFile(path));
        return path;
    }

    QStringList Items() const
    {
        QStringList rows;
        for (int i = 0; i < Selection.ItemCount(); ++i) {
            const TvxfOrderSelectionItem& it = *Selection.Item(i);
            // One line per item: "order/position WxH count name file flag", with "+" for active
            // and "-" for inactive.
            rows << QStringLiteral("%1/%2 %3x%4 %5 %6 %7 %8")
                        .arg(it.OrderNo, it.PosNo)
                        .arg(double(it.Width))
                        .arg(double(it.Height))
                        .arg(it.Num)
                        .arg(it.Name, it.OrderFile, it.Active ? "+" : "-");
        }
        return rows;
    }
};

} // namespace

// A change is an item index and whether the item is new. The held item matches position 002
// although its number differs in case, so 002 rewrites index 0 and 001 and 003 are appended at 1
// and 2; changes come in the order file's position order.
TEST_F(SelectionEditingTest, AddingAnOrderAppendsNewPositionsAndRewritesKnownOnes)
{
    const QString a = WriteOrder("a.vfo370", "A-1", {{"001", "Окно"}, {"002", "Дверь"}, {"003", "Окно"}});
    // A selection holding 002 of the order, under another case of the number, with other values.
    auto held = std::make_unique<TvxfOrderSelectionItem>();
    held->OrderNo = "a-1";
    held->PosNo = "002";
    held->Name = "old";
    held->Active = false;
    Selection.AddItem(std::move(held));

    // The file's stored form, "%A.VFO370", shows up as each item's order file.
    const QList<TSelectionItemChange> changes = AddOrderFiles(Selection, {a});
    EXPECT_EQ(changes, (QList<TSelectionItemChange>{{1, true}, {0, false}, {2, true}}));
    // Every position, ticked or not, comes in as the order has it; a rewritten item keeps its
    // included flag.
    EXPECT_EQ(Items(), QStringList({"A-1/002 1000x1300 3 Дверь %A.VFO370 -", "A-1/001 1000x1200 2 Окно %A.VFO370 +",
                                    "A-1/003 1000x1400 4 Окно %A.VFO370 +"}));

    // The same order again: one item per position, all rewritten.
    EXPECT_EQ(AddOrderFiles(Selection, {a}), (QList<TSelectionItemChange>{{1, false}, {0, false}, {2, false}}));
    // Adding the same order again rewrites the three items in place instead of duplicating them.
    EXPECT_EQ(Selection.ItemCount(), 3);
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}

// Registry entries may carry a stored path or a full one; an entry whose file is gone gives one
// error naming the number and the expanded path, and is skipped while the others are added.
TEST_F(SelectionEditingTest, RegistryRowsWithoutTheirFileAreReportedAndSkipped)
{
    const QString a = WriteOrder("a.vfo370", "A-1", {{"001", "Окно"}});
    const QString b = WriteOrder("b.vfo370", "B-2", {{"001", "Окно"}, {"002", "Окно"}});
    const QString gone = WriteOrder("c.vfo370", "C-3", {{"001", "Окно"}});
    ASSERT_TRUE(QFile::remove(gone));

    const QList<TSelectionItemChange> changes = AddSelectedOrders(
        Selection, {{"A-1", StorePath(OrdersDir, a)}, {"C-3", StorePath(OrdersDir, gone)}, {"B-2", b}});
    // Three changes, one per position of the two files that exist.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(Items(), QStringList({"A-1/001 1000x1200 2 Окно %A.VFO370 +", "B-2/001 1000x1200 2 Окно %B.VFO370 +",
                                    "B-2/002 1000x1300 3 Окно %B.VFO370 +"}));
    ASSERT_EQ(Fx.UI.Shown.size(), 1);
    EXPECT_EQ(Fx.UI.Shown[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Fx.UI.Shown[0].Text, QStringLiteral("Невозможно найти файл заказа № C-3!\r\nФайл: %1.")
                                       .arg(ExpandPath(OrdersDir, StorePath(OrdersDir, gone))));
}

// Currency 1 with no rates gives index -1. Writing trims the number and name, takes the currency
// from the chosen rate entry (index 1, id 2) and replaces the rates; reading back finds that entry
// at index 1 again.
TEST_F(SelectionEditingTest, PropertiesAreTrimmedAndTheCurrencyFollowsTheChosenRate)
{
    Selection.Currency = 1;
    TSelectionProps p = ReadSelectionProps(Selection);
    EXPECT_EQ(p.CurrencyIndex, -1);
    p.SelectionNo = "  В-7 ";
    p.Name = " Объект ";
    p.Rates = {{1, 1.0f}, {2, 98.5f}};
    p.CurrencyIndex = 1;
    p.RoundMode = 1;
    p.NDSTax = 18;
    p.Notes = {"a", "b"};
    WriteSelectionProps(p, Selection);
    EXPECT_EQ(Selection.SelectionNo, "В-7");
    EXPECT_EQ(Selection.Name, "Объект");
    EXPECT_EQ(Selection.Currency, 2);
    EXPECT_EQ(Selection.RateCount(), 2);
    EXPECT_FLOAT_EQ(Selection.Rate(1)->Rate, 98.5f);
    EXPECT_EQ(Selection.RoundMode, 1);
    EXPECT_EQ(ReadSelectionProps(Selection).CurrencyIndex, 1);
    // Without a chosen entry the currency stays.
    p.CurrencyIndex = -1;
    p.Rates = {{1, 1.0f}};
    WriteSelectionProps(p, Selection);
    EXPECT_EQ(Selection.Currency, 2);

    // A number of spaces counts as missing; a valid number gives an empty message.
    EXPECT_EQ(ValidateSelectionNo("   "), "Не указан номер выборки!");
    EXPECT_EQ(ValidateSelectionNo("1"), "");
}

// With no number the save stops before writing: one error, the properties dialog once, no file,
// and the document stays new.
TEST_F(SelectionEditingTest, SavingWithoutANumberNamesTheSelection)
{
    EXPECT_FALSE(SaveSelection(Doc, SelectionDir + "/s.vfs370", Hooks));
    ASSERT_EQ(Fx.UI.Shown.size(), 1);
    EXPECT_EQ(Fx.UI.Shown[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Fx.UI.Shown[0].Text, "Не указан номер выборки!");
    EXPECT_EQ(PropertiesShown, 1);
    EXPECT_FALSE(QFileInfo::exists(SelectionDir + "/s.vfs370"));
    EXPECT_TRUE(Doc.IsNew);
}

// A first save under a given name fixes FileName and LoadedNo, and the bytes are kept to show
// later that an in-place save changed the file.
TEST_F(SelectionEditingTest, SaveAsThenRenameOnAChangedNumber)
{
    Selection.SelectionNo = "В-1";
    Doc.Saved = false;
    const QString first = SelectionDir + "/first.vfs370";
    ASSERT_TRUE(SaveSelection(Doc, first, Hooks));
    EXPECT_EQ(Doc.FileName, first);
    EXPECT_FALSE(Doc.IsNew);
    EXPECT_TRUE(Doc.Saved);
    EXPECT_EQ(Doc.LoadedNo, "В-1");
    const QByteArray before = ReadAll(first);

    // A number that differs only in case is no change: saved in place, nothing asked.
    Selection.SelectionNo = "в-1";
    Doc.Saved = false;
    ASSERT_TRUE(SaveSelection(Doc, QString(), Hooks));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
    EXPECT_TRUE(ChooserAsked.isEmpty());

    // A new number: OK to the question, then Cancel in the save dialog writes nothing.
    Selection.SelectionNo = "В/2";
    Doc.Saved = false;
    const QByteArray current = ReadAll(first);
    Fx.UI.ConfirmAnswers = {true};
    // The chooser queue is empty, so the dialog cancels and the file keeps its current bytes.
    EXPECT_FALSE(SaveSelection(Doc, QString(), Hooks));
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Изменился номер выборки. Переименовать файл согласно нового номера?"}));
    EXPECT_EQ(ChooserAsked, QStringList({"В_2|" + SelectionDir}));
    EXPECT_EQ(ReadAll(first), current);
    EXPECT_FALSE(Doc.Saved);
    EXPECT_EQ(Doc.FileName, first);

    // Cancel to the question saves in place under the old name.
    Fx.UI.clear();
    Fx.UI.ConfirmAnswers = {false};
    // Declining the rename writes in place, so the file differs from the first save and LoadedNo
    // takes the new number.
    ASSERT_TRUE(SaveSelection(Doc, QString(), Hooks));
    EXPECT_EQ(Doc.FileName, first);
    EXPECT_NE(ReadAll(first), before);
    EXPECT_EQ(Doc.LoadedNo, "В/2");

    // OK and a name: the file moves there.
    Selection.SelectionNo = "В-3";
    Fx.UI.ConfirmAnswers = {true};
    Chooser = {SelectionDir + "/third.vfs370"};
    // Agreeing and naming a file moves the selection there and removes the old file; reloading it
    // confirms the number was written.
    ASSERT_TRUE(SaveSelection(Doc, QString(), Hooks));
    EXPECT_EQ(Doc.FileName, SelectionDir + "/third.vfs370");
    EXPECT_FALSE(QFileInfo::exists(first));
    TvxfOrderSelection loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Doc.FileName));
    EXPECT_EQ(loaded.SelectionNo, "В-3");
}

// MoveItem takes the item out at From and inserts it at To: "abcd" with 0 to 2 becomes "bcad", 3
// to 0 gives "dbca", 1 to 1 changes nothing, 2 to 3 gives "dbac"; an index outside 0 to 3 throws.
TEST(SelectionModel, MoveItemShiftsTheItemsBetween)
{
    TvxfOrderSelection sel;
    for (const char* name : {"a", "b", "c", "d"}) {
        auto item = std::make_unique<TvxfOrderSelectionItem>();
        item->Name = name;
        sel.AddItem(std::move(item));
    }
    // Joins the item names in order, so each move is checked as one string.
    auto names = [&] {
        QString s;
        for (int i = 0; i < sel.ItemCount(); ++i)
            s += sel.Item(i)->Name;
        return s;
    };
    const struct {
        int From, To;
        const char* After;
    } moves[] = {{0, 2, "bcad"}, {3, 0, "dbca"}, {1, 1, "dbca"}, {2, 3, "dbac"}};
    for (const auto& m : moves) {
        sel.MoveItem(m.From, m.To);
        EXPECT_EQ(names(), m.After) << m.From << "->" << m.To;
    }
    EXPECT_THROW(sel.MoveItem(0, 4), EValtrixError);
    EXPECT_THROW(sel.MoveItem(-1, 0), EValtrixError);
}
