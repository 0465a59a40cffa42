/*
 * Tests saving an order: the default file name taken from the order number, the last-number file,
 * the number check against the registry, and SaveOrder's branches for rename, overwrite, moving
 * into the orders directory, failed writes and registry failures. The fixture points the run paths
 * at a temporary orders directory and connects a registry beside it. It replaces the two save
 * hooks with lambdas: one counts how often the properties dialog opens, the other plays back
 * queued file-name answers and logs each proposal. Confirmation answers are queued on the
 * fixture's UI, which also records every message shown, so each test checks both files and
 * dialogue.
 */
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include "core/foundation/CodePage.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderSaving.h"
#include "core/registry/OrderRegistry.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vx;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file fails a
// byte comparison instead of stopping the test.
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The number an order file holds.
QString NumberIn(const QString& file)
{
    // Reading through the order model also proves the file is a loadable order; the marker text
    // makes a failed load visible in the assertion message.
    TvxfOrder order;
    return order.LoadFromFile(file) ? order.OrderNo : QStringLiteral("<unreadable>");
}

class OrderSavingTest : public ::testing::Test {
protected:
    vxtest::TCatalogFixture Fx;
    // The directory and everything in it go away with the fixture, so each test starts with empty
    // orders and registry folders.
    QTemporaryDir Temp;
    QString OrdersDir;
    TvxfOrder Order;
    TOrderDocument Doc;
    TOrderSaveHooks Hooks;
    int PropertiesShown = 0;
    QStringList Chooser;          // answers of the save dialog, in turn
    QStringList ChooserAsked;     // "proposed|folder"

    void SetUp() override
    {
        // Run paths are shared between tests, so they are cleared on the way in and out and no
        // test sees another's orders directory.
        RunPaths().Clear();
        // The canonical form is used because tests compare Doc.FileName with OrdersDir plus a name
        // character for character, and the spelling of the temporary path must not decide that.
        OrdersDir = QFileInfo(Temp.path()).canonicalFilePath() + "/server/Orders";
        QDir().mkpath(OrdersDir);
        RunPaths().OrdersDir = OrdersDir;
        QDir().mkpath(Temp.path() + "/server/Registry");
        Fx.DM().ConnectRegistry(Temp.path() + "/server/Registry");
        // The registry tables must exist in the fresh folder before Register or SaveOrder opens
        // T_OrderList.
        EnsureSchema(Fx.DM().DB_Registry, Alias::Registry);
        // Registration is off unless a test turns it on, so only those tests expect registry rows.
        Fx.Setup().AutoReg = false;
        // The document refers to the fixture's Order, so changing Order's fields between calls
        // changes what the next SaveOrder writes.
        Doc.Order = &Order;
        Hooks.ShowOrderProperties = [this] { ++PropertiesShown; };
        // An empty queue yields an empty name, which the tests use as Cancel in the save dialog.
        Hooks.ChooseFileName = [this](const QString& proposed, const QString& dir) {
            ChooserAsked << proposed + "|" + dir;
            return Chooser.isEmpty() ? QString() : Chooser.takeFirst();
        };
    }
    void TearDown() override
    {
        // Closing here leaves the registry table inactive even when an assertion ended a test
        // while it was open.
        Fx.DM().T_OrderList.Close();
        RunPaths().Clear();
    }

    // Adds a row with only a number and a registration date, then closes the table, as
    // CheckOrderNumber is expected to find it closed.
    void Register(const QString& no, QDate date)
    {
        TTable& t = Fx.DM().T_OrderList;
        t.Open();
        t.Append();
        t.FieldByName("No")->SetAsString(no);
        t.FieldByName("RegDate")->SetAsDateTime(TDateTime::FromDate(date));
        t.Post();
        t.Close();
    }

    // Each row reads "No|OrderFile"; a file in the orders directory is stored as a percent sign
    // and its upper-cased name, e.g. A_7.vfo370 becomes "%A_7.VFO370".
    QStringList RegistryRows()
    {
        TTable& t = Fx.DM().T_OrderList;
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next())
            rows << t.FieldByName("No")->AsString() + "|" + t.FieldByName("OrderFile")->AsString();
        t.Close();
        return rows;
    }

    // An order saved once as <orders>/<name>, as a window holds it afterwards.
    void SavedAs(const QString& no, const QString& name)
    {
        Order.OrderNo = no;
        // A failed ASSERT in this void helper only leaves the helper; the calling test runs on.
        ASSERT_TRUE(SaveOrder(Doc, OrdersDir + "/" + name, Hooks));
        // Dropping the recorded messages and clearing Saved lets later checks see only what the
        // next save does.
        Fx.UI.clear();
        Doc.Saved = false;
    }

    QString LastNumber() { return ReadLastOrderNumber(); }
};

// Each listed punctuation character becomes one underscore, while hyphens, dots, spaces, Cyrillic
// letters and the numero sign stay; the 21 characters of the third case give 21 underscores, and
// an empty number gives an empty name.
TEST(OrderSaving, DefaultFileNameReplacesWhatAFileNameMustNotHold)
{
    const QList<std::pair<QString, QString>> cases = {
        {"A/7", "A_7"},
        {"12-3", "12-3"},
        {"\\/:*?,;\"`!(){}[]<>|%'", QString(21, '_')},
        {"Заказ №5.1 (ИП)", "Заказ №5.1 _ИП_"},
        {"", ""},
    };
    for (const auto& [number, expected] : cases) {
        TvxfOrder order;
        order.OrderNo = number;
        // The number is streamed into the failure text so a failing case can be told apart.
        EXPECT_EQ(DefaultFileName(order), expected) << number.toStdString();
    }
}

// Valtrix.lon holds one length byte and 30 bytes of code page 1251 text: "Заказ-7" has 7
// characters, so byte 0 is 7 and bytes 1 to 7 are its encoding.
TEST_F(OrderSavingTest, LastOrderNumberFileHoldsALengthByteAnd30Characters)
{
    WriteLastOrderNumber("Заказ-7");
    QByteArray bytes = ReadAll(OrdersDir + "/Valtrix.lon");
    ASSERT_EQ(bytes.size(), 31);
    EXPECT_EQ(bytes[0], char(7));
    EXPECT_EQ(bytes.mid(1, 7), ToCp1251(u"Заказ-7"));
    EXPECT_EQ(LastNumber(), "Заказ-7");

    // A longer number keeps its first 30 characters; the file is written anew each time.
    const QString longNo = "ABCDEFGHIJ0123456789abcdefghijKLMNO";
    ASSERT_EQ(longNo.size(), 35);
    WriteLastOrderNumber(longNo);
    bytes = ReadAll(OrdersDir + "/Valtrix.lon");
    ASSERT_EQ(bytes.size(), 31);
    EXPECT_EQ(bytes[0], char(30));
    // toLatin1 gives the expected bytes here only because the number is ASCII, which code page
    // 1251 encodes the same way.
    EXPECT_EQ(bytes.mid(1), longNo.left(30).toLatin1());
    // A short number after a 30-character one shows the file is rewritten whole: the size stays 31
    // and reading back gives "1", not the tail of the old number.
    WriteLastOrderNumber("1");
    bytes = ReadAll(OrdersDir + "/Valtrix.lon");
    EXPECT_EQ(bytes.size(), 31);
    EXPECT_EQ(LastNumber(), "1");
}

// An empty number is refused; a new order whose number matches a registered one in any case is
// refused with the date as dd.MM.yyyy; with false the same number passes.
TEST_F(OrderSavingTest, NumberCheck)
{
    Register("ЗАКАЗ-5", QDate(2023, 11, 2));
    Order.OrderNo = "";
    EXPECT_FALSE(CheckOrderNumber(Order, true));
    Order.OrderNo = "заказ-5";
    EXPECT_FALSE(CheckOrderNumber(Order, true));
    EXPECT_TRUE(CheckOrderNumber(Order, false));   // a saved or loaded order keeps it
    Order.OrderNo = "заказ-6";
    EXPECT_TRUE(CheckOrderNumber(Order, true));
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Не указан номер заказа!",
                                          "Заказ с номером заказ-5 был зарегистрирован 02.11.2023!\r\n"
                                          "Укажите другой номер заказа."}));
    // The check opens the registry itself and must close it again.
    EXPECT_FALSE(Fx.DM().T_OrderList.Active());
}

// The refusal comes before any write: the properties dialog opens once so the number can be
// changed, one error is shown and the document stays new and unsaved.
TEST_F(OrderSavingTest, NewOrderWithARegisteredNumberIsNotSaved)
{
    Register("A-1", QDate(2024, 1, 1));
    Order.OrderNo = "a-1";
    Doc.Saved = false;
    EXPECT_FALSE(SaveOrder(Doc, OrdersDir + "/a.vfo370", Hooks));
    EXPECT_EQ(PropertiesShown, 1);
    EXPECT_FALSE(QFileInfo::exists(OrdersDir + "/a.vfo370"));
    EXPECT_TRUE(Doc.IsNew);
    EXPECT_FALSE(Doc.Saved);
    EXPECT_EQ(Fx.UI.count(TMessageKind::Error), 1);
}

TEST_F(OrderSavingTest, SaveAsGoesIntoTheOrdersDirectoryAndRegisters)
{
    Fx.Setup().AutoReg = true;
    Order.OrderNo = "A/7";
    Order.Customer = "Петров";
    Order.ObjectName = "Дача";
    Doc.Saved = false;
    // The folder "elsewhere" is never created, so only the file name of this target is used.
    const QString elsewhere = Temp.path() + "/elsewhere/A_7.vfo370";
    EXPECT_TRUE(SaveOrder(Doc, elsewhere, Hooks));
    EXPECT_EQ(Doc.FileName, OrdersDir + "/A_7.vfo370");
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(NumberIn(Doc.FileName), "A/7");
    EXPECT_FALSE(Doc.IsNew);
    EXPECT_TRUE(Doc.Saved);
    EXPECT_EQ(Doc.LoadedNo, "A/7");
    EXPECT_EQ(Doc.LoadedCustomer, "Петров");
    EXPECT_EQ(Doc.LoadedObject, "Дача");
    EXPECT_EQ(LastNumber(), "A/7");
    // One row, with the stored file name, because AutoReg is on.
    EXPECT_EQ(RegistryRows(), QStringList({"A/7|%A_7.VFO370"}));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}

// The default proposal is the new number without an extension in the orders directory; the chosen
// folder is replaced, the old file is removed and the single registry row takes the new number and
// file.
TEST_F(OrderSavingTest, ChangedNumberRenamesTheFileAndTheRegistryRowFollows)
{
    Fx.Setup().AutoReg = true;
    SavedAs("A-1", "A-1.vfo370");
    Order.OrderNo = "B-2";
    Fx.UI.ConfirmAnswers = {true};
    Chooser = {Temp.path() + "/B-2.vfo370"};   // the chosen folder gives way to the orders directory
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(ChooserAsked, QStringList({"B-2|" + OrdersDir}));
    EXPECT_EQ(Doc.FileName, OrdersDir + "/B-2.vfo370");
    EXPECT_FALSE(QFileInfo::exists(OrdersDir + "/A-1.vfo370"));
    EXPECT_EQ(NumberIn(Doc.FileName), "B-2");
    EXPECT_EQ(LastNumber(), "B-2");
    EXPECT_EQ(RegistryRows(), QStringList({"B-2|%B-2.VFO370"}));
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Изменился номер заказа. Переименовать файл согласно нового номера?"}));
}

// Answers: yes to renaming, then no to overwriting. The order is written under its old name before
// the second question, so refusing leaves new content in A-1.vfo370, the other file untouched and
// LoadedNo at "A-1", so the next save asks again.
TEST_F(OrderSavingTest, RefusedOverwriteKeepsTheFileUnderItsOldName)
{
    SavedAs("A-1", "A-1.vfo370");
    {
        TvxfOrder other;
        other.OrderNo = "OTHER";
        ASSERT_TRUE(other.SaveToFile(OrdersDir + "/B-2.vfo370"));
    }
    Order.OrderNo = "B-2";
    Fx.UI.ConfirmAnswers = {true, false};
    Chooser = {OrdersDir + "/B-2.vfo370"};
    EXPECT_FALSE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(Fx.UI.texts().value(1), "Файл " + OrdersDir + "/B-2.vfo370 уже существует! Переписать поверх?");
    EXPECT_EQ(Doc.FileName, OrdersDir + "/A-1.vfo370");
    EXPECT_EQ(NumberIn(OrdersDir + "/A-1.vfo370"), "B-2");   // written before the question
    EXPECT_EQ(NumberIn(OrdersDir + "/B-2.vfo370"), "OTHER");
    EXPECT_FALSE(Doc.Saved);
    EXPECT_EQ(Doc.LoadedNo, "A-1");

    // Agreeing replaces the other file.
    Fx.UI.clear();
    // The second round agrees to both questions, so the other file is replaced and the old name
    // disappears.
    Fx.UI.ConfirmAnswers = {true, true};
    Chooser = {OrdersDir + "/B-2.vfo370"};
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(Doc.FileName, OrdersDir + "/B-2.vfo370");
    EXPECT_EQ(NumberIn(Doc.FileName), "B-2");
    EXPECT_FALSE(QFileInfo::exists(OrdersDir + "/A-1.vfo370"));
    EXPECT_TRUE(Doc.Saved);
}

TEST_F(OrderSavingTest, DeclinedRenameOrCancelledDialog)
{
    SavedAs("A-1", "A-1.vfo370");
    // A different last number first makes the later check prove that this save wrote "B-2".
    WriteLastOrderNumber("X");
    Order.OrderNo = "B-2";
    // Cancel in the save dialog: nothing written.
    Fx.UI.ConfirmAnswers = {true};
    // Yes to renaming but the chooser queue is empty, so the dialog returns no name and nothing is
    // written.
    EXPECT_FALSE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(NumberIn(OrdersDir + "/A-1.vfo370"), "A-1");
    EXPECT_FALSE(Doc.Saved);
    // No rename: the file keeps its name, the number is remembered.
    Fx.UI.ConfirmAnswers = {false};
    // No to renaming saves in place and records the new number, so the third save with the same
    // number asks nothing.
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(Doc.FileName, OrdersDir + "/A-1.vfo370");
    EXPECT_EQ(NumberIn(Doc.FileName), "B-2");
    EXPECT_EQ(LastNumber(), "B-2");
    EXPECT_EQ(Doc.LoadedNo, "B-2");
    // The same number again asks nothing.
    Fx.UI.clear();
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}

// The document is set up as a loaded order whose file lies outside the orders directory; a plain
// save with no queued answers moves it in under the same name.
TEST_F(OrderSavingTest, FileOutsideTheOrdersDirectoryMovesIn)
{
    const QString outside = Temp.path() + "/old/A-1.vfo370";
    Order.OrderNo = "A-1";
    QDir().mkpath(Temp.path() + "/old");
    ASSERT_TRUE(Order.SaveToFile(outside));
    Doc.FileName = outside;
    Doc.IsNew = false;
    Doc.LoadedNo = "A-1";
    Doc.Saved = false;
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(Doc.FileName, OrdersDir + "/A-1.vfo370");
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(NumberIn(Doc.FileName), "A-1");
}

// A plain file where the orders directory should be makes that directory impossible to create, so
// the save fails whatever target is given.
TEST_F(OrderSavingTest, FailedWriteKeepsTheChanges)
{
    // The orders directory cannot be made: a file stands in its place.
    const QString blocked = Temp.path() + "/blocked";
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    RunPaths().OrdersDir = blocked + "/Orders";
    Order.OrderNo = "A-1";
    Doc.Saved = false;
    EXPECT_FALSE(SaveOrder(Doc, Temp.path() + "/A-1.vfo370", Hooks));
    EXPECT_TRUE(Doc.IsNew);
    EXPECT_FALSE(Doc.Saved);
    ASSERT_EQ(Fx.UI.count(TMessageKind::Error), 1);
    // Only the heading and the start of the parenthesised detail are checked; the detail text
    // itself is left open.
    EXPECT_TRUE(Fx.UI.texts().value(0).startsWith("Ошибка сохранения заказа!\r\n("));
}

// Renaming the A-1 row to B-2 fails because a B-2 row exists; the error is shown once but the
// file, LoadedNo and Saved still reflect a completed save.
TEST_F(OrderSavingTest, RegistryFailureIsShownAndTheSaveStands)
{
    Fx.Setup().AutoReg = true;
    SavedAs("A-1", "A-1.vfo370");
    Register("B-2", QDate(2024, 2, 2));
    Order.OrderNo = "B-2";   // the row A-1 cannot take the number B-2: it is taken
    // Declining the rename keeps the file A-1.vfo370, matching the row that keeps its old number.
    Fx.UI.ConfirmAnswers = {false};
    EXPECT_TRUE(SaveOrder(Doc, QString(), Hooks));
    EXPECT_EQ(Fx.UI.count(TMessageKind::Error), 1);
    EXPECT_TRUE(Doc.Saved);
    EXPECT_EQ(Doc.LoadedNo, "B-2");
    EXPECT_EQ(NumberIn(Doc.FileName), "B-2");
    // The seeded B-2 row has no file, and the A-1 row is left as the first save registered it.
    EXPECT_EQ(RegistryRows(), QStringList({"A-1|%A-1.VFO370", "B-2|"}));
}

} // namespace
