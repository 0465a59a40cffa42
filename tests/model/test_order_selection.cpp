/*
 * Tests a selection of order positions: its binary file image, how loading reacts to foreign,
 * older, newer, damaged and missing files, lookup and sorting, and how it refreshes items and
 * gathers materials from the order files its items point to. Tests that show messages install a
 * TScriptedInteraction through TScopedUI, which records every message and supplies scripted
 * answers to confirmations. In the refresh test the confirmation count therefore doubles as a load
 * count. Tests that resolve "%"-prefixed file names first point RunPaths().OrdersDir at a
 * temporary directory with TOrdersDir. Byte images are compared as hex so that a mismatch prints
 * readably.
 */
#include "CatalogFixture.h"
#include "core/config/ConfigList.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "OrderTestFiles.h"
#include "TestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

using namespace vx;
using namespace vxtest;

namespace {

// ASSERT_TRUE inside this void helper returns only from the helper, so the calling test goes on
// after a failed open.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An orders directory of its own for the test's life.
struct TOrdersDir {
    // Declared before Previous, so the directory exists before the constructor body points
    // OrdersDir at it. Members are destroyed after the destructor body, so OrdersDir is restored
    // before the directory is deleted.
    QTemporaryDir Dir;
    // Captured by this default member initializer, which runs before the constructor body
    // overwrites the setting.
    QString Previous = RunPaths().OrdersDir;
    TOrdersDir() { RunPaths().OrdersDir = Dir.path(); }
    ~TOrdersDir() { RunPaths().OrdersDir = Previous; }
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

// Every item gets 1000 × 2000, so a test can tell an item that Refresh rewrote from one it left
// alone. The item passes to the selection, which keeps owning what the returned pointer points at.
TvxfOrderSelectionItem* AddItem(TvxfOrderSelection& sel, const QString& file, const QString& orderNo,
                                const QString& posNo, const QString& name = {}, bool active = true)
{
    auto item = std::make_unique<TvxfOrderSelectionItem>();
    item->OrderFile = file;
    item->OrderNo = orderNo;
    item->PosNo = posNo;
    item->Name = name;
    item->Active = active;
    item->Width = 1000;
    item->Height = 2000;
    return sel.AddItem(std::move(item));
}

// Space-joined names let a whole sort order be checked with one string comparison.
QString Names(const TvxfOrderSelection& sel)
{
    QStringList out;
    for (int i = 0; i < sel.ItemCount(); ++i)
        out << sel.Item(i)->Name;
    return out.join(' ');
}

} // namespace

TEST(OrderSelection, FileLayoutAndRoundTrip)
{
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    QTemporaryDir dir;
    const QString path = TempPath(dir, "sel.vfs370");
    auto sel = SampleSelection();
    // An old version is set first to show that saving stamps the current version into the object
    // as well as into the file.
    sel->Version = "01.01.2000";
    ASSERT_TRUE(sel->SaveToFile(path));
    EXPECT_EQ(sel->Version, "06.10.2015");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    // Each string is stored as a little-endian 32-bit length followed by its bytes. 0x20 is 32,
    // the length of the signature, and 0x0a is 10, the length of the version.
    const QByteArray head = QByteArray::fromHex("20000000") + "Valtrix Furniture Selection File"
        + QByteArray::fromHex("0a000000") + "06.10.2015";
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());

    // The expected image is rebuilt with the same writer, value by value in file order, so any
    // change to field order or type in SaveToFile breaks the hex comparison.
    TSpecStream e;
    e.WriteValue(QString("Valtrix Furniture Selection File"));
    e.WriteValue(QString("06.10.2015"));
    for (int32_t v : {7, 0})
        e.WriteValue(v);
    e.WriteValue(TDateTime{44000.25});
    e.WriteValue(TDateTime{44001.75});
    e.WriteValue(int32_t(0));
    e.WriteValue(QString("В-3"));
    e.WriteValue(TDateTime{44000});
    e.WriteValue(QString("Выборка фурнитуры"));
    e.WriteValue(int32_t(1));
    e.WriteValue(int32_t(2));
    e.WriteValue(2.5);
    e.WriteValue(int32_t(2));
    e.WriteValue(int32_t(1));
    e.WriteValue(20.0);
    e.WriteByteValue(2);
    e.WriteValue(QString("заметка\r\n"));
    e.WriteValue(int32_t(3));
    // Per item: active flag, order number, position number, width, height, piece count, name and
    // file name. The damaged-file test relies on 1300, 1500.5 and 2 appearing in its messages.
    for (auto [active, orderNo, posNo, name, file] :
         {std::tuple{true, "N1", "001", "Окно", "%F1.VFO370"}, {false, "N1", "002", "Дверь", "%F1.VFO370"},
          {true, "N2", "001", "Балкон", "/ABS/F2.VFO370"}}) {
        e.WriteValue(active);
        e.WriteValue(QString(orderNo));
        e.WriteValue(QString(posNo));
        e.WriteValue(1300.0);
        e.WriteValue(1500.5);
        e.WriteValue(int32_t(2));
        e.WriteValue(QString(name));
        e.WriteValue(QString(file));
    }
    EXPECT_EQ(bytes.toHex(), e.Data().toHex());

    TvxfOrderSelection back;
    // The dummy item checks that loading replaces the existing items instead of appending to them:
    // three remain afterwards, not four.
    AddItem(back, "X", "X", "X");
    bool converted = true;
    // The upper-cased path is expected to load too. converted must be cleared because the file
    // already carries the current version.
    ASSERT_TRUE(back.LoadFromFile(path.toUpper(), &converted));
    EXPECT_FALSE(converted);
    EXPECT_TRUE(ui.Shown.isEmpty());
    // Saving the loaded selection again must reproduce the file byte for byte.
    EXPECT_EQ(Bytes(back), bytes);
    ASSERT_EQ(back.ItemCount(), 3);
    EXPECT_EQ(back.Item(2)->Owner, &back);
    // The items are active, inactive and active, hence two.
    EXPECT_EQ(back.ActiveCount(), 2);
}

TEST(OrderSelection, SignatureAndVersions)
{
    QTemporaryDir dir;
    const QString path = TempPath(dir, "sel.vfs370");
    const QByteArray good = Bytes(*SampleSelection());
    // Both replacement versions have ten characters, like the current one, so the length prefix
    // stays valid and only the version text differs.
    auto withVersion = [&](const char* version) {
        QByteArray b = good;
        return b.replace(QByteArray("06.10.2015"), QByteArray(version));
    };
    const QString newer = "Вы пытаетесь открыть выборку, созданную более новой версией программы, чем текущая.\r\n"
                          "Данный модуль поддерживает файлы выборки\r\nверсии не старше: 06.10.2015!\r\n"
                          "Загружаемая версия: 07.10.2015";
    // Only the order-file case sets result; the others keep its default.
    const struct {
        const char* name;
        QByteArray file;
        bool answer;
        QString message;
        bool converted;
        bool loaded;
        bool result = true;   // a refused version still counts as loaded
    } cases[] = {
        {"an order file", Bytes(TvxfOrder()), true, QStringLiteral("Файл \"%1\" не является файлом выборки.").arg(path),
         false, false, false},
        {"older, converted", withVersion("01.01.2010"), true,
         "Необходимо конвертировать файл выборки!\r\nЗагружаемая версия: 01.01.2010\r\nТекущая версия: 06.10.2015", true,
         true},
        {"older, cancelled", withVersion("01.01.2010"), false, "", false, false},
        {"newer", withVersion("07.10.2015"), true, newer, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedInteraction ui;
        ui.ConfirmAnswers = {c.answer};
        TScopedUI scope(&ui);
        WriteAll(path, c.file);
        TvxfOrderSelection sel;
        sel.Name = "прежняя";
        AddItem(sel, "F", "N", "P");
        bool converted = false;
        // A cancelled conversion and a newer version both return true, yet leave Name and the
        // dummy item untouched. So the header is checked before any state is replaced. converted
        // is set only when the user agrees to convert.
        EXPECT_EQ(sel.LoadFromFile(path, &converted), c.result);
        EXPECT_EQ(converted, c.converted);
        // Every case shows exactly one message, including the cancelled one, whose text is not
        // checked.
        ASSERT_EQ(ui.Shown.size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.Shown[0].Text, c.message);
        }
        // Even the refused order file leaves Signature at the selection signature.
        EXPECT_EQ(sel.Signature, "Valtrix Furniture Selection File");
        EXPECT_EQ(sel.Name, c.loaded ? "Выборка фурнитуры" : "прежняя");
        EXPECT_EQ(sel.ItemCount(), c.loaded ? 3 : 1);
    }

    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    TvxfOrderSelection sel;
    // The parent directory does not exist, so saving fails; the missing file makes loading fail.
    // Each failure shows one message: a fixed heading, then the error detail in parentheses.
    EXPECT_FALSE(sel.SaveToFile(TempPath(dir, "missing/sel.vfs370")));
    EXPECT_FALSE(sel.LoadFromFile(TempPath(dir, "none.vfs370")));
    ASSERT_EQ(ui.Shown.size(), 2);
    EXPECT_TRUE(ui.Shown[0].Text.startsWith("Ошибка сохранения выборки!\r\n(")) << ui.Shown[0].Text.toStdString();
    EXPECT_TRUE(ui.Shown[1].Text.startsWith("Ошибка загрузки выборки!\r\n(")) << ui.Shown[1].Text.toStdString();
}

TEST(OrderSelection, DamagedFilesFailWithOneMessage)
{
    QTemporaryDir dir;
    const QString path = TempPath(dir, "damaged.vfs370");
    const QByteArray good = Bytes(*SampleSelection());
    // Builds a 16-byte tagged value as the stream stores it: the type tag in byte 0, the raw value
    // from byte 8, and zeros elsewhere.
    auto tagged = [](uint16_t tag, auto value) {
        QByteArray image(16, '\0');
        image[0] = char(tag);
        std::memcpy(image.data() + 8, &value, sizeof value);
        return image;
    };
    // The item count stands before the first item; each item is 4 + 16 × 4 + the texts.
    const QByteArray firstItem = tagged(vtBoolean, uint16_t(0xFFFF)) + QByteArray::fromHex("02000000") + "N1";
    const qsizetype itemCount = good.indexOf(firstItem) - 16;
    ASSERT_EQ(good.mid(itemCount, 16), tagged(vtInteger, int32_t(3)));
    // The first of the occurrences replaced.
    auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        EXPECT_GT(good.count(from), 0) << from.toHex().toStdString();
        QByteArray b = good;
        return b.replace(b.indexOf(from), from.size(), to);
    };
    // Offset of the first item's width, which is the position the stream reports for a bad value
    // there.
    const qsizetype width = good.indexOf(tagged(vtDouble, 1300.0));
    // The cut drops 3 of the 14 characters of the last file name "/ABS/F2.VFO370", leaving 11.
    // With a count of zero, everything after the 16-byte count field is left over. The
    // negative-pieces pattern is a piece count followed by the length 4 of "Окно", which singles
    // out the first item: the header's 2s are followed by other values. NaN and infinity are both
    // refused with the offset of the tagged value.
    const struct {
        const char* name;
        QByteArray file;
        QString detail;
    } cases[] = {
        {"cut in the last item", good.left(good.size() - 3),
         "Ошибка чтения строки из потока!\r\nЗаказано: [14 символов], Считано: [11 символов]!"},
        {"no items, with items after", QByteArray(good).replace(itemCount, 16, tagged(vtInteger, int32_t(0))),
         QString("Данные повреждены: после конца записи остались данные [%1 байт]!").arg(good.size() - itemCount - 16)},
        {"an item count of NaN",
         QByteArray(good).replace(itemCount, 16, tagged(vtDouble, std::numeric_limits<double>::quiet_NaN())),
         QString("Недопустимое числовое значение в потоке в позиции %1!").arg(itemCount)},
        {"a negative width", replaced(tagged(vtDouble, 1300.0), tagged(vtDouble, -1300.0)),
         "Данные повреждены: размеры [-1300 x 1500.5] или количество [2] элемента выборки меньше нуля!"},
        {"negative pieces", replaced(tagged(vtInteger, int32_t(2)) + QByteArray::fromHex("04000000"),
                                     tagged(vtInteger, int32_t(-2)) + QByteArray::fromHex("04000000")),
         "Данные повреждены: размеры [1300 x 1500.5] или количество [-2] элемента выборки меньше нуля!"},
        {"an infinite width",
         replaced(tagged(vtDouble, 1300.0), tagged(vtDouble, std::numeric_limits<double>::infinity())),
         QString("Недопустимое числовое значение в потоке в позиции %1!").arg(width)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        WriteAll(path, c.file);
        TvxfOrderSelection sel;
        EXPECT_FALSE(sel.LoadFromFile(path));
        // Every kind of damage comes out as one message: the load heading, the file name and the
        // stream's detail.
        EXPECT_EQ(ui.texts(),
                  QStringList{"Ошибка загрузки выборки!\r\n(Файл \"" + path + "\" поврежден!\r\n" + c.detail + ")"});
    }

    // Cut anywhere, a selection file is damaged; whole, it loads.
    for (qsizetype n = 0; n < good.size(); ++n) {
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        // Reading straight from the stream must throw EDamagedData for every proper prefix,
        // including the empty one, and show nothing; messages come only from LoadFromFile.
        TSpecStream s(good.left(n));
        TvxfOrderSelection sel;
        EXPECT_THROW(sel.LoadFromStream(s), EDamagedData) << n;
        EXPECT_TRUE(ui.Shown.isEmpty()) << n;
    }
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    WriteAll(path, good);
    TvxfOrderSelection sel;
    // The intact file loads silently and saves back to the same bytes.
    EXPECT_TRUE(sel.LoadFromFile(path));
    EXPECT_TRUE(ui.Shown.isEmpty());
    EXPECT_EQ(Bytes(sel), good);
}

TEST(OrderSelection, FindSortAndOrderNumbers)
{
    TOrdersDir orders;
    TvxfOrderSelection sel;
    AddItem(sel, "%f1.vfo370", "A-1", "2", "d");
    AddItem(sel, "%F1.VFO370", "A-1", "10", "c");
    AddItem(sel, "%F2.VFO370", "B", "001", "b");
    AddItem(sel, orders.Path("f1.vfo370"), "A-1", "001", "a");   // the same file, stored in full
    AddItem(sel, "%F2.VFO370", "A-1", "001", "b");

    // The order number matches regardless of letter case, and the first match wins: items 3 and 4
    // are both A-1/001.
    EXPECT_EQ(sel.FindItem("a-1", "001"), 3);
    EXPECT_EQ(sel.FindItem("b", "001"), 2);
    // The position number is compared as text, so "1" does not find "001".
    EXPECT_EQ(sel.FindItem("A-1", "1"), -1);

    const struct {
        const char* name;
        void (TvxfOrderSelection::*sort)();
        const char* order;
    } sorts[] = {
        {"order, position", &TvxfOrderSelection::SortByOrderPos, "a b c d b"},
        {"position, order", &TvxfOrderSelection::SortByPosOrder, "a b b c d"},
        {"name, order, position", &TvxfOrderSelection::SortByName, "a b b c d"},
        {"file, order, position", &TvxfOrderSelection::SortByFile, "c b b d a"},   // "%F" < "%f" < "/"
    };
    // Each sort starts from the order the previous one left. Position numbers compare as text,
    // "001" < "10" < "2", so sorting by order and position gives a and b (both A-1/001), then c,
    // d, and last B. Sorting by file compares the stored names as written and by case, so the full
    // path and "%f1" sort apart from "%F1" although all three name one file.
    for (const auto& s : sorts) {
        (sel.*s.sort)();
        EXPECT_EQ(Names(sel), s.order) << s.name;
    }
    // Within equal names the order number decides, then the position number.
    sel.SortByName();
    EXPECT_EQ(sel.Item(1)->OrderNo, "A-1");
    EXPECT_EQ(sel.Item(2)->OrderNo, "B");
    sel.RemoveItem(0);
    EXPECT_EQ(sel.ItemCount(), 4);
    // After the removal, index 4 is one past the end, and RemoveItem throws.
    EXPECT_THROW(sel.RemoveItem(4), EValtrixError);

    // One number for each run of items of one file, however the file is written.
    TvxfOrderSelection runs;
    AddItem(runs, "%F1.VFO370", "N1", "001");
    AddItem(runs, orders.Path("f1.vfo370"), "N1", "002");
    AddItem(runs, "%F2.VFO370", "N2", "001");
    EXPECT_EQ(runs.OrderNumbers(), "N1,N2");
    // This later item of F1 comes after F2, so it starts a new run and N1 appears again.
    AddItem(runs, "%f1.vfo370", "N1", "003");
    EXPECT_EQ(runs.OrderNumbers(), "N1,N2,N1");
}

TEST(OrderSelection, RefreshLoadsEachFileOncePerRun)
{
    TOrdersDir orders;
    // Older files ask for conversion at every load: the questions count the loads.
    WriteAll(orders.Path("F1.vfo370"), LegacyOrderFile("03.03.2019", {{"001", "Окно", 3, false}, {"002", "Дверь", 1, true}}, "N1"));
    WriteAll(orders.Path("f2.VFO370"), LegacyOrderFile("03.03.2019", {{"001", "Балкон", 2, true}}, "N2"));
    TvxfOrderSelection sel;
    // Items 0 and 1 share F1 and make one load. Item 3 returns to F1 after F2 and so loads it
    // again. Item 4's file does not exist.
    AddItem(sel, "%F1.VFO370", "старый", "001", "старое имя");
    AddItem(sel, "%f1.vfo370", "N1", "002");
    AddItem(sel, "%F2.VFO370", "N2", "001");
    AddItem(sel, "%F1.VFO370", "N1", "009", "нет такой");
    AddItem(sel, "%GONE.VFO370", "N3", "001", "файла нет");

    TScriptedInteraction ui;
    ui.DefaultConfirm = true;
    TScopedUI scope(&ui);
    // The missing file shows no message: the three messages are exactly the three confirmations.
    sel.Refresh(true);
    EXPECT_EQ(ui.count(TMessageKind::Confirm), 3);   // F1, F2, F1 again
    EXPECT_EQ(ui.Shown.size(), 3);

    // Item 0 takes order number, name, piece count, active flag and size from position 001 of F1.
    // Here the flag is false and the size comes out as zero.
    const TvxfOrderSelectionItem& first = *sel.Item(0);
    EXPECT_FALSE(first.Active);
    EXPECT_EQ(first.OrderNo, "N1");
    EXPECT_EQ(first.Name, "Окно");
    EXPECT_EQ(first.Num, 3);
    EXPECT_EQ(first.Width, 0.0f);
    EXPECT_EQ(first.Height, 0.0f);
    EXPECT_EQ(sel.Item(2)->Name, "Балкон");
    for (int i : {3, 4}) {   // not found: unchanged
        EXPECT_TRUE(sel.Item(i)->Active);
        EXPECT_EQ(sel.Item(i)->Width, 1000.0f);
    }
    EXPECT_EQ(sel.Item(3)->Name, "нет такой");

    sel.Item(0)->Active = true;
    // With false, Refresh leaves Active as it is, though the file says inactive.
    sel.Refresh(false);
    EXPECT_TRUE(sel.Item(0)->Active);

    // One item's position, in an order that belongs to the caller.
    ui.clear();
    // Loads item 1's file anew, costing one more confirmation. It returns the order together with
    // a pointer to the position inside it, whose Order points back at that same object.
    TLoadedPosition loaded = sel.LoadItemPosition(*sel.Item(1));
    ASSERT_NE(loaded.Position, nullptr);
    EXPECT_EQ(loaded.Position->Name, "Дверь");
    EXPECT_EQ(loaded.Position->Order, loaded.Order.get());
    EXPECT_EQ(ui.count(TMessageKind::Confirm), 1);
    // The missing file yields neither an order nor a position.
    loaded = sel.LoadItemPosition(*sel.Item(4));
    EXPECT_EQ(loaded.Order, nullptr);
    EXPECT_EQ(loaded.Position, nullptr);
}

TEST(OrderSelection, CollectMaterialsRepricesTheSortedList)
{
    TCatalogFixture fx;
    fx.AddRows("Currency.DB", {"ID", "Name", "Value", "Dec"}, {{1, "руб", 1, 2}});
    fx.SetOrderContext(1, {{1, 1.0f}});
    fx.AddRows("Catalog.DB", {"ID", "Name", "Price", "Currency"}, {{"A-1", "Ручка", 1000, 1}, {"B-2", "Петля", 3.3333, 1}});
    TOrdersDir orders;
    // Every position holds A-1 with quantity 2 at 905.
    WriteAll(orders.Path("F1.vfo370"), LegacyOrderFile("26.12.2019", {{"001", "Окно", 3, true}, {"002", "Дверь", 5, true}}));
    WriteAll(orders.Path("F2.vfo370"), LegacyOrderFile("26.12.2019", {{"001", "Балкон", 2, true}}));
    TvxfOrderSelection sel;
    AddItem(sel, "%F1.VFO370", "N1", "001");
    AddItem(sel, "%F1.VFO370", "N1", "002", {}, false);
    AddItem(sel, "%F2.VFO370", "N2", "001");
    AddItem(sel, "%F3.VFO370", "N3", "001");   // gone: skipped

    // The list already holds B-2 with a stale sum; it is kept and repriced from the catalog.
    TMatList list;
    auto b = std::make_unique<TvxfMatListItem>();
    b->Article = "B-2";
    b->Quantity = 1.5f;
    b->Sum = TMoney::FromInt(99);
    list.push_back(std::move(b));
    // A null list is accepted. Neither it nor the missing F3 produces a message.
    sel.CollectMaterials(nullptr);
    sel.CollectMaterials(&list);
    EXPECT_TRUE(fx.UI.Shown.isEmpty()) << fx.UI.texts().join("|").toStdString();
    // A-1 from both active items is merged into one row. The list comes out sorted, A-1 before
    // B-2, although B-2 was there first. The inactive F1/002 adds nothing.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Article, "A-1");
    EXPECT_EQ(list[0]->Quantity, 10.0f);   // 2 × 3 + 2 × 2
    // Prices come from the catalog (1000), not from the 905 stored in the order files.
    EXPECT_EQ(list[0]->Price, TMoney::FromInt(1000));
    EXPECT_EQ(list[0]->NetPrice, TMoney::FromInt(1000));
    EXPECT_EQ(list[0]->Sum, TMoney::FromInt(10000));
    EXPECT_EQ(list[1]->Article, "B-2");
    EXPECT_EQ(list[1]->Sum, TMoney::FromDouble(5));   // 1.5 × 3.3333 = 4.99995, ties to even
}
