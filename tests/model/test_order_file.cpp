/*
 * File-level tests of orders. They cover the exact bytes of a new empty order, round trips through
 * SaveToFile and LoadFromFile, conversion of each older layout that LegacyOrderFile writes,
 * refusal of newer or unparseable versions, truncated and altered files, and a save that fails
 * partway through. Each case installs a TScriptedInteraction, so shown messages and confirmation
 * answers are scripted and counted. The damage tests overwrite single 16-byte value images inside
 * a saved image, found by searching for marked values, and then check both the damage text and how
 * many whole positions were kept.
 */
#include "core/foundation/CodePage.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "OrderTestFiles.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using namespace vx;
using namespace vxtest;

namespace {

// A file that is missing or cannot be opened reads as empty bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lowers the size a process may give a file, as a full disk would; writes beyond it fail.
class TFileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of ending
    // the process. Only the soft limit changes.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = Old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~TFileSizeLimit()
    {
        // The limit is restored first and then the old handler, so later tests write without the
        // cap.
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// ok is LoadFromFile's result. converted is the flag it writes back; the tests expect it to be
// true only when the conversion question was asked and accepted.
struct TLoad {
    bool ok = false;
    bool converted = false;
};

TLoad Load(TvxfOrder& o, const QString& path)
{
    TLoad r;
    r.ok = o.LoadFromFile(path, &r.converted);
    return r;
}

} // namespace

TEST(OrderFile, NewEmptyOrderLayout)
{
    QTemporaryDir dir;
    const QString path = TempPath(dir, "new.vfo370");
    TvxfOrder o;
    ASSERT_TRUE(o.SaveToFile(path));
    const QByteArray bytes = ReadAll(path);

    // The first bytes, checked by hand: a 4-byte little-endian length of 0x1c (28) before the
    // 28-character signature, a length of 10 before the version text, then a 16-byte value image
    // whose tag byte is 3 and whose other 15 bytes are zero, for the first integer 0.
    const QByteArray head = QByteArray::fromHex("1c000000") + "Valtrix Furniture Order File" + QByteArray::fromHex("0a000000")
        + "26.12.2019" + QByteArray::fromHex("03") + QByteArray(15, '\0');
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());

    // Then the whole file must equal the header values written one by one in order, which pins
    // down the layout and default of every header field.
    TSpecStream e;
    e.WriteValue(QString("Valtrix Furniture Order File"));
    e.WriteValue(QString("26.12.2019"));
    e.WriteValue(int32_t(0));
    e.WriteValue(int32_t(0));
    e.WriteValue(o.Created);
    e.WriteValue(o.Modified);
    e.WriteValue(int32_t(0));
    for (int i = 0; i < 7; ++i)
        e.WriteValue(QString());
    e.WriteValue(o.RegDate);
    e.WriteValue(true);
    for (int i = 0; i < 6; ++i)
        e.WriteValue(QString());
    for (int i = 0; i < 5; ++i)
        e.WriteValue(int32_t(0));
    e.WriteValue(0.0);
    e.WriteValue(false);
    e.WriteValue(false);
    e.WriteValue(int32_t(0));   // rates
    e.WriteValue(int32_t(0));   // currency
    e.WriteValue(QString());    // notes
    e.WriteValue(int32_t(0));   // positions
    EXPECT_EQ(bytes.toHex(), e.Data().toHex());
}

TEST(OrderFile, FullOrderRoundTrip)
{
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    QTemporaryDir dir;
    const QString path = TempPath(dir, "order.vfo370");
    auto o = SampleOrder(2, 3);
    // Saving writes the current version into the order, whatever version it held before.
    o->Version = "01.01.2000";
    ASSERT_TRUE(o->SaveToFile(path));
    EXPECT_EQ(o->Version, "26.12.2019");

    // Loading replaces positions and rates; the material code is not in the file.
    TvxfOrder back;
    back.AddPosition(std::make_unique<TvxfConstruction>());
    back.Rates.push_back(std::make_unique<TvxfCurrencyItem>());
    // After loading, exactly two positions and two rates remain, so the pre-filled entries were
    // replaced, not added to.
    back.Material = 9;
    // Stored paths come upper-cased; the file is found all the same.
    const TLoad r = Load(back, path.toUpper());
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(ui.Shown.isEmpty()) << ui.texts().join("|").toStdString();

    // Resaving the loaded order gives the same bytes as the file, which covers every stored field
    // at once. The checks after it look at owner links and nested items.
    EXPECT_EQ(Bytes(back).toHex(), ReadAll(path).toHex());
    EXPECT_EQ(back.Material, 9);
    EXPECT_EQ(back.Customer, "ООО \"Окна\"");
    EXPECT_EQ(back.Notes, QStringList({"первая", "", "третья"}));
    ASSERT_EQ(back.RateCount(), 2);
    EXPECT_EQ(back.Rate(1)->Rate, 98.7654f);
    ASSERT_EQ(back.PositionCount(), 2);
    const TvxfConstruction& p = *back.Position(1);
    EXPECT_EQ(p.Order, &back);
    EXPECT_EQ(p.PosNo, "002");
    EXPECT_EQ(p.LeftFlugel->Dorn, 201);
    EXPECT_EQ(p.RightFlugel->Dorn, 202);
    ASSERT_NE(p.RightFlugel->FurnComp, nullptr);
    EXPECT_EQ(p.RightFlugel->FurnComp->Items.size(), 3u);
    EXPECT_EQ(p.RightFlugel->FurnComp->Items[2]->Note, "примечание 2");
    EXPECT_EQ(p.RightFlugel->MatList.size(), 3u);
    EXPECT_EQ(p.Cost, o->Position(1)->Cost);
    EXPECT_EQ(back.GrossTotal(), o->GrossTotal());
}

TEST(OrderFile, OlderVersionsLoadAfterTheConversionQuestion)
{
    const struct {
        const char* version;
        const char* file;
        bool asks;
        bool codes;      // the four technical codes instead of two texts
        int dorn;
        const char *origin, *note;
        int side;
    } cases[] = {
        {"01.01.2009", "old.vfo", true, false, 207, "", "", 0},
        {"26.12.19", "short.vfo", true, false, 207, "", "", 0},   // key 7333: older than all
        {"10.12.2009", "a.vfo", true, true, 207, "", "", 0},
        {"06.10.2015", "b.vfo370", true, true, 207, "o", "", 0},
        {"03.03.2019", "c.vfo370", true, true, 207, "o", "n", 0},
        {"23.07.2019", "d.vfo370", true, true, 209, "o", "n", 0},
        {"26.12.2019", "e.vfo370", false, true, 209, "o", "n", 3},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TScriptedInteraction ui;
        // The single scripted confirmation is answered yes.
        ui.ConfirmAnswers = {true};
        TScopedUI scope(&ui);
        const QString path = TempPath(dir, c.file);
        WriteAll(path, LegacyOrderFile(c.version));

        TvxfOrder o;
        const TLoad r = Load(o, path);
        EXPECT_TRUE(r.ok);
        // converted is true exactly in the cases that ask; the current version loads without a
        // question.
        EXPECT_EQ(r.converted, c.asks);
        EXPECT_EQ(ui.count(TMessageKind::Confirm), c.asks ? 1 : 0);
        EXPECT_EQ(ui.Shown.size(), c.asks ? 1 : 0) << ui.texts().join("|").toStdString();
        if (c.asks) {
            EXPECT_EQ(ui.Shown[0].Text, QString("Необходимо конвертировать файл заказа!\r\nЗагружаемая версия: %1\r\n"
                                                "Текущая версия: 26.12.2019")
                                            .arg(c.version));
        }
        EXPECT_EQ(o.Version, c.version);
        EXPECT_EQ(o.Reserved3, 3);
        EXPECT_EQ(o.Handle, "HA");
        // Layouts with two texts in place of the four codes leave FalzType and FlugelType at 0.
        EXPECT_EQ(o.FalzType, c.codes ? 101 : 0);
        EXPECT_EQ(o.FlugelType, c.codes ? 401 : 0);
        EXPECT_EQ(o.PriceGrpNo, 4);
        EXPECT_EQ(o.NDSTax, 20.0f);
        ASSERT_EQ(o.RateCount(), 1);
        EXPECT_EQ(o.Rate(0)->Rate, 2.5f);
        EXPECT_EQ(o.Currency, 2);
        EXPECT_EQ(o.Notes, QStringList{"заметка"});
        ASSERT_EQ(o.PositionCount(), 1);
        const TvxfConstruction& p = *o.Position(0);
        EXPECT_EQ(p.Name, "Окно");
        EXPECT_EQ(p.OpenType, 401);
        EXPECT_EQ(p.Layout, 0);
        // Both sashes get the layout's Dornmass: in older layouts the position's single value goes
        // to each sash.
        EXPECT_EQ(p.LeftFlugel->Dorn, c.dorn);
        EXPECT_EQ(p.RightFlugel->Dorn, c.dorn);
        ASSERT_NE(p.LeftFlugel->FurnComp, nullptr);
        EXPECT_EQ(p.RightFlugel->FurnComp, nullptr);
        const TvxfFurnItem& item = *p.LeftFlugel->FurnComp->Items.at(0);
        EXPECT_EQ(item.Length, 1000.0f);
        EXPECT_EQ(item.Count, 2);
        EXPECT_EQ(item.Origin, c.origin);
        EXPECT_EQ(item.Note, c.note);
        EXPECT_EQ(item.SideNo, c.side);
        // ComplectKey is read only in layouts that also store side numbers, so it is empty
        // wherever side is 0.
        EXPECT_EQ(item.ComplectKey, c.side ? "C" : "");
        EXPECT_EQ(p.LeftFlugel->MatList.at(0)->Sum, TMoney::FromInt(1810));

        // Saved again, it is a file of the current version that loads without a question.
        ASSERT_TRUE(o.SaveToFile(path));
        TvxfOrder again;
        ui.clear();
        EXPECT_FALSE(Load(again, path).converted);
        EXPECT_TRUE(ui.Shown.isEmpty());
        EXPECT_EQ(again.Version, "26.12.2019");
        EXPECT_EQ(Bytes(again), Bytes(o));
    }
}

TEST(OrderFile, RefusedVersionsKeepTheOrder)
{
    const QString newer = "Вы пытаетесь открыть заказ, созданный более новой версией программы, чем текущая.\r\n"
                          "Данный модуль технолога поддерживает файлы заказа\r\nверсии не старше: 26.12.2019!\r\n"
                          "Загружаемая версия: %1";
    // Declining a conversion shows only the question. A later version key, or the current key
    // written with different text (here with a trailing space), shows the newer-version warning.
    const struct {
        const char* version;
        TMessageKind kind;
        QString text;
    } cases[] = {
        {"10.12.2009", TMessageKind::Confirm, ""},   // answered with Cancel
        {"01.02.2020", TMessageKind::Warning, newer.arg("01.02.2020")},
        {"26.12.2019 ", TMessageKind::Warning, newer.arg("26.12.2019 ")},   // same key, other text
    };
    QTemporaryDir dir;
    const QString path = TempPath(dir, "x.vfo370");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TScriptedInteraction ui;
        // Any confirmation is answered no.
        ui.ConfirmAnswers = {false};
        TScopedUI scope(&ui);
        WriteAll(path, LegacyOrderFile(c.version));
        TvxfOrder o;
        // A previous order number and a position, to show what a refused load leaves unchanged.
        o.OrderNo = "прежний";
        o.AddPosition(std::make_unique<TvxfConstruction>());
        const TLoad r = Load(o, path);
        // The result is true even though nothing after the header was read, so a refusal is not
        // reported as a failure.
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.converted);
        ASSERT_EQ(ui.Shown.size(), 1);
        EXPECT_EQ(ui.Shown[0].Kind, c.kind);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(ui.Shown[0].Text, c.text);
        }
        // The first seven fields are read, nothing after them.
        EXPECT_EQ(o.Version, c.version);
        EXPECT_EQ(o.Modified, TDateTime{40001.5});
        EXPECT_EQ(o.Reserved3, 3);
        EXPECT_EQ(o.OrderNo, "прежний");
        EXPECT_EQ(o.PositionCount(), 1);
    }

    // Failures to load are shown with their own text and answer false.
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    QByteArray badVersion = LegacyOrderFile("26.12.2019");
    // Dashes in place of the dots make the version text unparseable, which is a load error rather
    // than a refusal.
    badVersion.replace(QByteArray("26.12.2019"), QByteArray("26-12-2019"));
    WriteAll(path, badVersion);
    TvxfOrder o;
    EXPECT_FALSE(o.LoadFromFile(path));
    // A missing file gives the second error; only the start of its text is checked.
    EXPECT_FALSE(o.LoadFromFile(TempPath(dir, "none.vfo370")));
    ASSERT_EQ(ui.Shown.size(), 2);
    EXPECT_EQ(ui.Shown[0].Kind, TMessageKind::Error);
    EXPECT_EQ(ui.Shown[0].Text, "Ошибка загрузки заказа!\r\n(Неверная дата версии формата [26-12-2019]!)");
    EXPECT_TRUE(ui.Shown[1].Text.startsWith("Ошибка загрузки заказа!\r\n(")) << ui.Shown[1].Text.toStdString();
}

namespace {

// The 16-byte image of a tagged value.
QByteArray Image(uint16_t tag, const QByteArray& payload)
{
    // A value image is 16 bytes: a little-endian 16-bit tag in bytes 0 and 1 and the payload from
    // byte 8 on, with every other byte zero.
    QByteArray image(16, '\0');
    image[0] = char(tag & 0xFF);
    image[1] = char(tag >> 8);
    image.replace(8, payload.size(), payload);
    return image;
}

template <typename T> QByteArray Le(T v)
{
    // The bytes of v in host order; the expected images match the file only on a little-endian
    // host.
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// The bytes with the one occurrence of `from` replaced.
QByteArray Patched(const QByteArray& bytes, const QByteArray& from, const QByteArray& to)
{
    EXPECT_EQ(bytes.count(from), 1) << from.toHex().toStdString();
    QByteArray b = bytes;
    return b.replace(b.indexOf(from), from.size(), to);
}

// The position's image as it appears inside an order file; its size locates where each position
// record ends.
QByteArray PositionBytes(const TvxfConstruction& p)
{
    TSpecStream s;
    WritePosition(s, p);
    return s.Data();
}

// Loads the bytes as a file; what the load answered and the damage it gave.
struct TDamagedLoad {
    bool ok = false;
    QString damage;
    QStringList shown;
};

// Passing &r.damage makes the loader return the damage as text. shown records anything displayed
// anyway, and the callers expect it to be empty.
TDamagedLoad LoadDamaged(TvxfOrder& o, const QString& path, const QByteArray& bytes)
{
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    WriteAll(path, bytes);
    TDamagedLoad r;
    r.ok = o.LoadFromFile(path, nullptr, &r.damage);
    r.shown = ui.texts();
    return r;
}

} // namespace

TEST(OrderFile, ACutFileIsDamagedAndKeepsItsWholePositions)
{
    QTemporaryDir dir;
    const QString path = TempPath(dir, "cut.vfo370");
    auto original = SampleOrder(3, 2);
    const QByteArray bytes = Bytes(*original);
    // Where each position record ends.
    QList<qsizetype> ends;
    // Working back from the end of the file, each position's image size gives the offset where the
    // previous one ends; the last position ends at the file end. For three positions, ends holds
    // three offsets in ascending order.
    qsizetype end = bytes.size();
    for (int i = original->PositionCount() - 1; i >= 0; --i) {
        ends.prepend(end);
        end -= PositionBytes(*original->Position(i)).size();
    }

    // Cut anywhere, the file is damaged; the order holds the positions that ended before the
    // cut, equal to the saved ones, and nothing of the position that was cut.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        // Reading from a stream rather than a file throws EDamagedData instead of showing a
        // message.
        TSpecStream s(bytes.left(n));
        TvxfOrder part;
        EXPECT_THROW(part.LoadFromStream(s), EDamagedData) << n;
        ASSERT_TRUE(ui.Shown.isEmpty()) << n << ui.texts().join("|").toStdString();
        int whole = 0;
        // whole counts the positions that end at or before n, so a cut exactly at an end offset
        // keeps that position.
        while (whole < ends.size() && ends[whole] <= n)
            ++whole;
        ASSERT_EQ(part.PositionCount(), whole) << n;
        for (int i = 0; i < whole; ++i)
            ASSERT_EQ(PositionBytes(*part.Position(i)), PositionBytes(*original->Position(i))) << n;
    }

    // The cut in the issue: inside the third position's name. Shown once, naming the file, as
    // the load failure; with the damage asked for, nothing is shown and the text comes back.
    const qsizetype name = bytes.indexOf(ToCp1251(u"Окно 003"));
    ASSERT_GT(name, 0);
    const QString expected = "Ошибка загрузки заказа!\r\n(Файл \"" + path
                             + "\" поврежден!\r\nОшибка чтения строки из потока!\r\nЗаказано: [8 символов], Считано: "
                               "[3 символов]!)";
    {
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        WriteAll(path, bytes.left(name + 3));
        TvxfOrder o;
        EXPECT_FALSE(o.LoadFromFile(path));
        EXPECT_EQ(ui.texts(), QStringList{expected});
    }
    TvxfOrder o;
    const TDamagedLoad r = LoadDamaged(o, path, bytes.left(name + 3));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.damage, expected);
    EXPECT_TRUE(r.shown.isEmpty());
    // The two positions before the cut remain, together with the header.
    EXPECT_EQ(o.PositionCount(), 2);
    EXPECT_EQ(o.OrderNo, original->OrderNo);

    // The whole file loads with no damage.
    TvxfOrder whole;
    const TDamagedLoad ok = LoadDamaged(whole, path, bytes);
    EXPECT_TRUE(ok.ok);
    EXPECT_TRUE(ok.damage.isEmpty());
    EXPECT_EQ(Bytes(whole), bytes);
}

TEST(OrderFile, ImpossibleCountsAndValuesAreDamage)
{
    QTemporaryDir dir;
    const QString path = TempPath(dir, "damaged.vfo370");
    // Marked values, each found once in the file.
    auto order = SampleOrder(3, 2);
    order->Position(1)->Num = 7777;
    order->Position(2)->LeftFlugel->MatList[1]->Quantity = 12345.5f;
    order->Position(2)->LeftFlugel->MatList[1]->Sum = TMoney::FromRaw(987654321);
    order->Position(0)->Thickness = 55.25f;
    order->NDSTax = 17.5f;
    const QByteArray bytes = Bytes(*order);
    // Offset of the position count. The empty order's image ends with that count, so its size
    // minus 16 is the count's offset. The three-position order has a header of the same size,
    // which the assertion below confirms.
    const qsizetype positionCount = Bytes(*SampleOrder(0)).size() - 16;
    // The rate count stands before the first rate: currency 1 at the rate 1.
    const qsizetype rateCount = bytes.indexOf(Image(vtInteger, Le<int32_t>(1)) + Image(vtDouble, Le<double>(1.0))) - 16;
    ASSERT_EQ(bytes.mid(rateCount, 16), Image(vtInteger, Le<int32_t>(2)));
    // Step back over the 4-byte length in front of the text bytes, so the patch changes the
    // declared length.
    const qsizetype orderNo = bytes.indexOf(ToCp1251(u"З-17")) - 4;
    ASSERT_GT(orderNo, 0);
    ASSERT_EQ(bytes.mid(positionCount, 16), Image(vtInteger, Le<int32_t>(3)));
    // A copy of the file with an image written over it at the offset; the file size stays the
    // same.
    auto at = [&](qsizetype offset, const QByteArray& image) {
        QByteArray b = bytes;
        return b.replace(offset, image.size(), image);
    };
    const QByteArray nan = Le<double>(std::numeric_limits<double>::quiet_NaN());
    const QString countText = "Данные повреждены: число записей [%1] не соответствует объему данных!";
    const QString impossible = "Недопустимое числовое значение в потоке в позиции %1!";
    const qsizetype num = bytes.indexOf(Image(vtInteger, Le<int32_t>(7777)));
    const qsizetype quantity = bytes.indexOf(Image(vtDouble, Le<double>(12345.5)));
    const qsizetype sum = bytes.indexOf(Image(vtCurrency, Le<int64_t>(987654321)));
    const qsizetype thickness = bytes.indexOf(Image(vtDouble, Le<double>(55.25)));
    // Everything after the position count: the records of all three positions.
    const qsizetype rest = bytes.size() - positionCount - 16;
    const qsizetype vat = bytes.indexOf(Image(vtDouble, Le<double>(17.5)));
    const QString vatText = "Данные повреждены: ставка НДС [%1%] вне пределов от 0 до 100%!";
    // Each case changes one value. positions counts the records that were complete before that
    // value. A count larger than the rest of the file can hold is refused before reading. A count
    // that is too small leaves extra bytes after the record, and their number is reported. NaN,
    // infinity and an out-of-range money value are refused at their offset. A negative piece
    // count, and a VAT rate outside 0 to 100, are refused by value; the VAT rate is printed from
    // its single-precision value.
    const struct {
        const char* name;
        QByteArray file;
        QString detail;
        int positions;   // whole positions kept
    } cases[] = {
        {"a text of 0x7fffffff bytes", at(orderNo, QByteArray::fromHex("ffffff7f")),
         QString("Ошибка чтения строки из потока!\r\nЗаказано: [2147483647 символов], Считано: [%1 символов]!")
             .arg(bytes.size() - orderNo - 4),
         0},
        {"a negative text length", at(orderNo, QByteArray::fromHex("feffffff")),
         "Ошибка чтения строки из потока!\r\nЗаказано: [-2 символов], Считано: [0 символов]!", 0},
        {"no positions, with positions after", at(positionCount, Image(vtInteger, Le<int32_t>(0))),
         QString("Данные повреждены: после конца записи остались данные [%1 байт]!").arg(rest), 0},
        {"fewer positions than follow", at(positionCount, Image(vtInteger, Le<int32_t>(2))),
         QString("Данные повреждены: после конца записи остались данные [%1 байт]!")
             .arg(PositionBytes(*order->Position(2)).size()),
         2},
        {"a position count of NaN", at(positionCount, Image(vtDouble, nan)), impossible.arg(positionCount), 0},
        {"a position count past the end", at(positionCount, Image(vtInteger, Le<int32_t>(INT32_MAX))),
         countText.arg(INT32_MAX), 0},
        {"a rate count of -1", at(rateCount, Image(vtInteger, Le<int32_t>(-1))), countText.arg(-1), 0},
        {"a value of no known kind", at(positionCount, Image(8, {})),
         QString("Неизвестный тип значения в потоке (8) в позиции %1!").arg(positionCount), 0},
        {"negative pieces", at(num, Image(vtInteger, Le<int32_t>(-2))),
         "Данные повреждены: количество изделий позиции [-2] меньше нуля!", 1},
        {"a NaN quantity", at(quantity, Image(vtDouble, nan)), impossible.arg(quantity), 2},
        {"an infinite size", at(thickness, Image(vtDouble, Le<double>(std::numeric_limits<double>::infinity()))),
         impossible.arg(thickness), 0},
        {"a sum near the end of the 64-bit range", at(sum, Image(vtCurrency, Le<int64_t>(INT64_MIN + 987654321))),
         QString("Недопустимая денежная величина в потоке в позиции %1!").arg(sum), 2},
        {"a VAT rate of 3.4e38", at(vat, Image(vtDouble, Le<double>(3.4e38))), vatText.arg(3.4e38f), 0},
        {"a VAT rate of -100", at(vat, Image(vtDouble, Le<double>(-100))), vatText.arg(-100), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure the patch changed something; otherwise the case would pass without testing
        // anything.
        ASSERT_NE(c.file, bytes);
        TvxfOrder o;
        const TDamagedLoad r = LoadDamaged(o, path, c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.shown.isEmpty());
        EXPECT_EQ(r.damage, "Ошибка загрузки заказа!\r\n(Файл \"" + path + "\" поврежден!\r\n" + c.detail + ")");
        EXPECT_EQ(o.PositionCount(), c.positions);
        // The command-line tool and every other caller see the same text, shown once.
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        TvxfOrder shown;
        EXPECT_FALSE(shown.LoadFromFile(path));
        EXPECT_EQ(ui.texts(), QStringList{r.damage});
    }

    // A legitimately empty order, zero pieces, zero and negative amounts stay valid.
    auto valid = SampleOrder(1, 2);
    valid->Position(0)->Num = 0;
    valid->Position(0)->Cost = TMoney::FromInt(-5);
    valid->Position(0)->LeftFlugel->MatList[0]->Quantity = 0;
    for (const TvxfOrder* o : {static_cast<const TvxfOrder*>(valid.get()), static_cast<const TvxfOrder*>(order.get())}) {
        TvxfOrder back;
        const TDamagedLoad r = LoadDamaged(back, path, Bytes(*o));
        EXPECT_TRUE(r.ok) << r.damage.toStdString();
        EXPECT_EQ(Bytes(back), Bytes(*o));
    }
    // A new empty order's image loads too.
    TvxfOrder empty, back;
    EXPECT_TRUE(LoadDamaged(back, path, Bytes(empty)).ok);
}

TEST(OrderFile, FailingSaveLeavesThePreviousFile)
{
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    QTemporaryDir dir;
    const QString path = TempPath(dir, "order.vfo370");
    ASSERT_TRUE(SampleOrder(1, 2)->SaveToFile(path));
    const QByteArray previous = ReadAll(path);

    // Twenty positions of twenty items each; the save must fail under a limit of the previous size
    // plus 4096 bytes.
    auto bigger = SampleOrder(20, 20);
    {
        // The limit applies only inside this scope and is lifted before the checks.
        TFileSizeLimit full(rlim_t(previous.size()) + 4096);
        EXPECT_FALSE(bigger->SaveToFile(path));
    }
    ASSERT_EQ(ui.Shown.size(), 1);
    EXPECT_EQ(ui.Shown[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(ui.Shown[0].Text.startsWith("Ошибка сохранения заказа!\r\n(")) << ui.Shown[0].Text.toStdString();
    // The old file keeps the same bytes, and no other file, hidden ones included, is left behind
    // by the failed save.
    EXPECT_EQ(ReadAll(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"order.vfo370"});

    ui.clear();
    // Saving into a folder that does not exist fails with one error.
    EXPECT_FALSE(bigger->SaveToFile(TempPath(dir, "missing/order.vfo370")));
    EXPECT_EQ(ui.count(TMessageKind::Error), 1);
}
