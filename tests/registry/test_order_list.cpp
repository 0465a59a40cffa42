/*
 * Tests the order registry's list operations against a real registry table and real files in a
 * temporary server tree: registering order files, deleting or archiving rows while moving their
 * files under free names, refreshing a row from its file, and finding, sorting and clearing rows.
 * The fixture points the run paths at the temporary orders, recycled and archive directories,
 * connects the registry, opens the table, and clears the run paths again on tear-down. SaveOrder
 * writes each order to disk before it is registered, so every test runs from file to row. The UI
 * double records each message it shows and answers confirmations from its queue in turn.
 */
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/db/Schema.h"
#include "core/engine/vxfConstruction.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderListLogic.h"
#include "core/registry/OrderRegistry.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vx;

namespace {

// A registry database of the real schema, an orders directory with order files, and the
// recycled and archive directories of a server.
class OrderListTest : public ::testing::Test {
protected:
    vxtest::TCatalogFixture Fx;
    QTemporaryDir Temp;
    QString Server;
    QString OrdersDir;

    // The stored "%" paths expand against OrdersDir, so it is set before any order is registered.
    // MoveToRecycled starts on, so deleting moves files unless a test turns it off.
    void SetUp() override
    {
        RunPaths().Clear();
        Server = Temp.path() + "/server";
        OrdersDir = Server + "/Orders";
        QDir().mkpath(OrdersDir);
        RunPaths().OrdersDir = OrdersDir;
        RunPaths().RecycledDir = Server + "/Recycled";
        RunPaths().ArchiveDir = Server + "/Archive";
        QDir().mkpath(Server + "/Registry");
        Fx.DM().ConnectRegistry(Server + "/Registry");
        EnsureSchema(Fx.DM().DB_Registry, Alias::Registry);
        T().Open();
        Fx.Setup().MoveToRecycled = true;
    }
    void TearDown() override
    {
        T().Close();
        RunPaths().Clear();
    }

    TTable& T() { return Fx.DM().T_OrderList; }

    // Saves an order file; the customer defaults to a name made of the number.
    QString SaveOrder(const QString& path, const QString& no, const QString& customer = QString())
    {
        TvxfOrder order;
        order.OrderNo = no;
        order.Customer = customer.isEmpty() ? "Заказчик " + no : customer;
        order.ObjectName = "Объект " + no;
        order.Address = "ул. Садовая, 1";
        order.Phones = "123";
        order.RegDate = TDateTime::FromDate(QDate(2024, 3, 15));
        order.Currency = 1;
        order.TotalNDS = true;
        order.NDSTax = 20;
        // There is one position of cost 100 and count 1, with 20 % VAT on the total, so every row
        // this helper registers costs 120.
        auto p = std::make_unique<TvxfConstruction>(&order);
        p->Cost = TMoney::FromDouble(100);
        p->Num = 1;
        order.AddPosition(std::move(p));
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(order.SaveToFile(path));
        return path;
    }

    // Rows as "No|Customer|OrderFile|Note" in the current order.
    QStringList Rows()
    {
        // The loop runs to Eof, which leaves the cursor past the last row; callers that need a
        // current row afterwards must move it again.
        QStringList rows;
        for (T().First(); !T().Eof(); T().Next())
            rows << T().FieldByName("No")->AsString() + "|" + T().FieldByName("Customer")->AsString() + "|"
                        + T().FieldByName("OrderFile")->AsString() + "|" + T().FieldByName("Note")->AsString();
        return rows;
    }

    QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    void Register(const QStringList& files)
    {
        const TRegisterResult r = RegisterOrderFiles(T(), files);
        EXPECT_FALSE(r.Aborted);
    }
};

} // namespace

TEST_F(OrderListTest, RegisteringRefusesMissingAndTakenNumbersAndKeepsTheRest)
{
    Register({SaveOrder(OrdersDir + "/a.vfo370", "a-1", "Первый")});
    // A note on the existing a-1 row lets the test show that a refused duplicate leaves that row,
    // note included, untouched.
    T().First();
    T().Edit();
    T().FieldByName("Note")->SetAsString("важно");
    T().Post();
    Fx.UI.clear();

    // This is one run of four files. B-2 registers. The file without a number is refused. A-1 is
    // refused because a-1 takes it whatever the case. C-3 lies outside the orders directory and
    // still registers.
    const TRegisterResult r = RegisterOrderFiles(
        T(), {SaveOrder(OrdersDir + "/b.vfo370", "B-2"), SaveOrder(OrdersDir + "/none.vfo370", ""),
              SaveOrder(OrdersDir + "/sub/taken.vfo370", "A-1", "Другой"), SaveOrder(Temp.path() + "/c.vfo370", "C-3")});
    // Stored paths are upper-cased: inside the orders directory as "%" and the file name,
    // elsewhere whole with backslashes.
    EXPECT_EQ(r.Registered, 2);
    EXPECT_EQ(r.Refused, 2);
    EXPECT_EQ(Fx.UI.texts(),
              QStringList({"Загружаемый заказ не имеет номера!\r\nДля учета заказа необходимо наличие номера.",
                           "Загружаемый заказ № A-1 уже существует\r\nв реестре заказов, Вы можете только\r\nобновить данные!"}));
    EXPECT_EQ(Fx.UI.count(TMessageKind::Error), 2);
    // The taken row is as it was; paths outside the orders directory are kept whole.
    EXPECT_EQ(Rows(), QStringList({"B-2|Заказчик B-2|%B.VFO370|", "C-3|Заказчик C-3|" + (Temp.path() + "/C.VFO370").toUpper().replace('/', '\\') + "|",
                                   "a-1|Первый|%A.VFO370|важно"}));
    T().Locate("No", "B-2");
    EXPECT_EQ(T().FieldByName("Cost")->AsCurrency(), TMoney::FromDouble(120));   // with 20 % VAT
    EXPECT_EQ(T().FieldByName("RegDate")->AsDateTime().date(), QDate(2024, 3, 15));

    // A number twice in one run: the second is refused as well.
    Fx.UI.clear();
    // Д-4 and д-4 differ only in Cyrillic case, so the second is refused against the row the first
    // has just made in the same run.
    const TRegisterResult twice = RegisterOrderFiles(
        T(), {SaveOrder(OrdersDir + "/d1.vfo370", "Д-4"), SaveOrder(OrdersDir + "/d2.vfo370", "д-4")});
    EXPECT_EQ(twice.Registered, 1);
    EXPECT_EQ(Fx.UI.count(TMessageKind::Error), 1);
}

TEST_F(OrderListTest, DeletingMovesTheFilesIntoTheRecycledDirectoryUnderFreeNames)
{
    // The three files share the name order.vfo370 in different subdirectories, so moving them into
    // one recycled directory must count past each taken name.
    QStringList files;
    for (const char* dir : {"one", "two", "three"})
        files << SaveOrder(OrdersDir + "/" + dir + "/order.vfo370", QString("N-%1").arg(dir));
    SaveOrder(Temp.path() + "/keep.vfo370", "K-1");
    Register(files + QStringList{Temp.path() + "/keep.vfo370"});
    Fx.UI.clear();

    // One confirmation covers the whole list: the refusal keeps all four rows, and the second call
    // asks once more before removing three.
    Fx.UI.ConfirmAnswers = {false};
    EXPECT_FALSE(RemoveOrders(T(), {"N-one", "N-two", "N-three"}, TRemoveKind::Delete, true));
    EXPECT_EQ(T().RecordCount(), 4);
    Fx.UI.ConfirmAnswers = {true};
    EXPECT_TRUE(RemoveOrders(T(), {"N-one", "N-two", "N-three"}, TRemoveKind::Delete, true));
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Удалить заказ?", "Удалить заказ?"}));
    EXPECT_EQ(Rows(), QStringList({"K-1|Заказчик K-1|" + (Temp.path() + "/KEEP.VFO370").toUpper().replace('/', '\\') + "|"}));
    // The stored names are upper-cased, so the stem is ORDER. The first file takes the plain name
    // and the others count on with ~1 and ~2.
    EXPECT_EQ(Files(Server + "/Recycled"), QStringList({"ORDER.vfo", "ORDER~1.vfo", "ORDER~2.vfo"}));
    for (const char* dir : {"one", "two", "three"})
        EXPECT_FALSE(QFileInfo::exists(OrdersDir + "/" + dir + "/order.vfo370"));

    // The setting off: rows go, files stay; without confirmation nothing is asked.
    Fx.Setup().MoveToRecycled = false;
    Fx.UI.clear();
    // With MoveToRecycled off, only the row goes. Passing false as the last argument skips the
    // question.
    EXPECT_TRUE(RemoveOrders(T(), {"K-1"}, TRemoveKind::Delete, false));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
    EXPECT_TRUE(T().IsEmpty());
    EXPECT_TRUE(QFileInfo::exists(Temp.path() + "/keep.vfo370"));
    // An empty registry: nothing is asked.
    EXPECT_FALSE(RemoveOrders(T(), {"K-1"}, TRemoveKind::Delete, true));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}

TEST_F(OrderListTest, ArchivingRenamesAndWarnsOfMissingFiles)
{
    // The archived name keeps the space, turns the parentheses into underscores and is
    // upper-cased.
    Register({SaveOrder(OrdersDir + "/Иванов (кухня).vfo370", "И-1"), SaveOrder(OrdersDir + "/gone.vfo370", "G-1")});
    // Once its file is gone, G-1 cannot be archived. Its row still leaves the registry, and the
    // warning names the expanded, upper-cased path.
    QFile::remove(OrdersDir + "/gone.vfo370");
    Fx.Setup().MoveToRecycled = false;   // archiving does not ask the setting
    Fx.UI.clear();
    Fx.UI.ConfirmAnswers = {true};
    EXPECT_TRUE(RemoveOrders(T(), {"И-1", "G-1"}, TRemoveKind::Archive, false));
    EXPECT_TRUE(T().IsEmpty());
    EXPECT_EQ(Files(Server + "/Archive"), QStringList({"ИВАНОВ _КУХНЯ_.vfo"}));
    EXPECT_TRUE(QDir(Server + "/Archive").exists());
    const QString missing = (OrdersDir + "/GONE.VFO370").toUpper().replace('/', '\\');
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Поместить заказ в архив и удалить его из реестра?",
                                          "Заказ не был помещен в архив,\r\nт.к. не найден соответствующий ему файл:\r\n" + missing + "."}));
}

// Every character a stored name must not hold becomes "_", the extension is always ".vfo".
TEST_F(OrderListTest, TargetNamesReplaceCharactersAndCountOnPastTheTakenOnes)
{
    const QString dir = Server + "/Recycled";
    QDir().mkpath(dir);
    // The directory part is dropped, and each of , ; ! ( ) { } [ ] < > % ' ` " becomes _, as does
    // the inner dot. The last extension is replaced, so K.L.VFO370 gives K_L.vfo, and the name's
    // case is kept.
    EXPECT_EQ(QFileInfo(FreeOrderFileName("C:\\ORDERS\\A,B;C!(D){E}[F]<G>%H'I`J\"K.L.VFO370", dir)).fileName(),
              "A_B_C__D__E__F__G__H_I_J_K_L.vfo");
    EXPECT_EQ(QFileInfo(FreeOrderFileName(OrdersDir + "/old.vfo", dir)).fileName(), "old.vfo");
    // Names are taken whatever their case: the directory may be shared with systems that
    // ignore it.
    QFile upper(dir + "/OLD.vfo");
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    // OLD.vfo takes old.vfo whatever the case, so the count starts at ~1.
    EXPECT_EQ(QFileInfo(FreeOrderFileName(OrdersDir + "/old.vfo", dir)).fileName(), "old~1.vfo");
    QFile::remove(dir + "/OLD.vfo");

    // A directory that holds ORDER.vfo and ORDER~1 to ORDER~10000: the next free name, never
    // one that is taken.
    auto touch = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // ORDER and ORDER~1 to ORDER~10000 are all taken. Each file holds its own number, so an
    // overwrite would show in the content check below.
    touch(dir + "/ORDER.vfo", "0");
    for (int n = 1; n <= 10000; ++n)
        touch(QString("%1/ORDER~%2.vfo").arg(dir).arg(n), QByteArray::number(n));
    const QString source = SaveOrder(OrdersDir + "/order.vfo370", "O-1");
    // The name as the registry holds it.
    const QString moved = MoveOrderFileTo(ExpandOrderFile(StoreOrderFile(source)), dir);
    EXPECT_EQ(QFileInfo(moved).fileName(), "ORDER~10001.vfo");
    EXPECT_FALSE(QFileInfo::exists(source));
    // ORDER~10000 still holds 10000, so the last taken name was not written over.
    QFile kept(dir + "/ORDER~10000.vfo");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "10000");
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}

TEST_F(OrderListTest, AFailedMoveIsReportedAndTheFileStays)
{
    const QString source = SaveOrder(OrdersDir + "/order.vfo370", "O-1");
    // The target directory cannot be made: a file stands in its place.
    QFile block(Server + "/Blocked");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // An empty result marks the failure: one error is shown and the source stays where it was.
    EXPECT_TRUE(MoveOrderFileTo(source, Server + "/Blocked/Recycled").isEmpty());
    ASSERT_EQ(Fx.UI.Shown.size(), 1);
    EXPECT_TRUE(Fx.UI.Shown[0].Text.startsWith("Ошибка ")) << Fx.UI.Shown[0].Text.toStdString();
    EXPECT_TRUE(Fx.UI.Shown[0].Text.contains("переноса файла\r\n")) << Fx.UI.Shown[0].Text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(OrderListTest, RefreshWritesTheOrderFieldsUnlessTheNumberChanged)
{
    const QString file = SaveOrder(OrdersDir + "/r.vfo370", "R-1", "Старый");
    Register({file});
    T().First();
    T().Edit();
    T().FieldByName("Note")->SetAsString("заметка");
    T().Post();
    // The file is rewritten with a new customer under the same number, which gives the refresh
    // something to copy.
    SaveOrder(file, "R-1", "Новый");
    Fx.UI.clear();

    Fx.UI.ConfirmAnswers = {false};
    EXPECT_FALSE(RefreshOrderRow(T()));
    EXPECT_EQ(Rows(), QStringList({"R-1|Старый|%R.VFO370|заметка"}));
    Fx.UI.ConfirmAnswers = {true};
    EXPECT_TRUE(RefreshOrderRow(T()));
    // The customer comes from the file; the row's own note is kept.
    EXPECT_EQ(Rows(), QStringList({"R-1|Новый|%R.VFO370|заметка"}));

    // The number differs, if only in case: nothing is written.
    SaveOrder(file, "r-1", "Другой");
    Fx.UI.clear();
    Fx.UI.ConfirmAnswers = {true};
    // Registration matches numbers whatever their case, but a refresh treats r-1 and R-1 as
    // different and writes nothing.
    EXPECT_FALSE(RefreshOrderRow(T()));
    EXPECT_EQ(Fx.UI.texts().last(), "Изменился номер заказ, обновить данные невозможно!\r\nПеререгистрируйте заказ.");
    EXPECT_EQ(Rows(), QStringList({"R-1|Новый|%R.VFO370|заметка"}));

    // A removed file is named with its expanded path, for refresh and open alike.
    QFile::remove(file);
    const QString expanded = (OrdersDir + "/R.VFO370").toUpper().replace('/', '\\');
    const QString text = "Невозможно найти файл заказа № R-1!\r\nФайл: " + expanded + ".";
    Fx.UI.clear();
    Fx.UI.ConfirmAnswers = {true};
    // The refresh asks first and then reports the missing file. CurrentOrderFile reports the same
    // text and returns an empty path, hence two identical messages.
    EXPECT_FALSE(RefreshOrderRow(T()));
    EXPECT_TRUE(CurrentOrderFile(T()).isEmpty());
    EXPECT_EQ(Fx.UI.texts(), QStringList({"Обновить данные по заказу?", text, text}));
}

TEST_F(OrderListTest, FindSortAndClear)
{
    Register({SaveOrder(OrdersDir + "/1.vfo370", "003", "Петров"), SaveOrder(OrdersDir + "/2.vfo370", "001", "Сидоров"),
              SaveOrder(OrdersDir + "/3.vfo370", "002", "Иванов")});
    struct Case {
        TOrderListSort Sort;
        QString Field;
        QString Text;
        bool Found;
        QString No;   // the current row afterwards
    };
    // Each case sorts, moves to the first row and searches. A match, whatever its case, lands on
    // the first matching row in that sort order. A miss leaves the cursor where First put it; the
    // last text ends in a Latin a.
    const QList<Case> cases = {
        {TOrderListSort::No, "Customer", "ива", true, "002"},
        {TOrderListSort::Customer, "Customer", "С", true, "001"},
        {TOrderListSort::No, "No", "00", true, "001"},
        {TOrderListSort::Date, "No", "003", true, "003"},
        {TOrderListSort::Object, "Object", "объект 00", true, "001"},
        {TOrderListSort::No, "Customer", "Ивановa", false, "001"},   // stays put
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        SortOrderList(T(), c.Sort);
        T().First();
        EXPECT_EQ(FindOrder(T(), c.Field, c.Text), c.Found);
        EXPECT_EQ(T().FieldByName("No")->AsString(), c.No);
    }
    SortOrderList(T(), TOrderListSort::Customer);
    EXPECT_EQ(T().IndexName(), "CustName");
    QStringList customers;
    for (T().First(); !T().Eof(); T().Next())
        customers << T().FieldByName("Customer")->AsString();
    EXPECT_EQ(customers, QStringList({"Иванов", "Петров", "Сидоров"}));
    // Fields with no sort or search of their own, such as Cost, fall back to the order number.
    EXPECT_EQ(SortOfField("RegDate"), TOrderListSort::Date);
    EXPECT_EQ(SortOfField("Cost"), TOrderListSort::No);
    EXPECT_EQ(FindPrompt(FindFieldOf("Cost")), "Номер заказа");
    EXPECT_EQ(FindPrompt(FindFieldOf("Object")), "Объект");

    Fx.UI.clear();
    // There are two answers for two calls: the refusal keeps all three rows, and the second call
    // empties the table while leaving it open and the order files on disk.
    Fx.UI.ConfirmAnswers = {false, true};
    EXPECT_FALSE(ClearOrderList(T()));
    EXPECT_EQ(T().RecordCount(), 3);
    EXPECT_TRUE(ClearOrderList(T()));
    EXPECT_TRUE(T().Active());
    EXPECT_TRUE(T().IsEmpty());
    EXPECT_EQ(Files(OrdersDir).size(), 3);
    // Clearing an empty registry asks nothing.
    Fx.UI.clear();
    EXPECT_FALSE(ClearOrderList(T()));
    EXPECT_TRUE(Fx.UI.Shown.isEmpty());
}
