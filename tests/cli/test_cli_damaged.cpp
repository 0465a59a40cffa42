/*
 * Builds damaged copies of the demo order 1001 by editing bytes at offsets found from the loaded
 * order, and pairs each copy with the exact stream error the loader must report for it. Each copy
 * is written to a work file and run through the order, print, export and selection commands.
 * Standard error is compared after carriage returns are stripped, and afterwards the file bytes
 * and the work directory are checked. The selection test cuts a built selection, and also cuts an
 * order that a sound selection refers to. A last test gives the order loader content that is not
 * an order and expects a single-line refusal.
 */
#include "CliTestSupport.h"
#include "core/engine/PositionRecords.h"
#include "core/foundation/UserInteraction.h"
#include <cstring>
#include <limits>

// Damaged order and selection files: every command that reads one says so once, naming the
// file, answers 1 and writes nothing, the damaged file included.

namespace {

// Makes a 16-byte record with the tag's two bytes at offset 0, zeros up to offset 8 and the
// payload from offset 8. The payloads used here are 4 or 8 bytes long, so every record stays 16
// bytes.
QByteArray Tagged(uint16_t tag, const QByteArray& payload)
{
    QByteArray image(16, '\0');
    std::memcpy(image.data(), &tag, 2);
    image.replace(8, payload.size(), payload);
    return image;
}

template <typename T> QByteArray Le(T v)
{
    // Returns the value's bytes exactly as they lie in memory, sizeof(T) of them, so an int32_t
    // gives 4 bytes and a double gives 8.
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

QString Lines(QString text)
{
    // Standard error may carry \r\n line ends, and the expected messages use bare \n, so carriage
    // returns are removed before any contains() check.
    return text.remove(QLatin1Char('\r'));
}

// Holds one damage case: its trace label, the full damaged file image and the detail text expected
// inside the load error.
struct TDamage {
    const char* name;
    QByteArray file;
    QString detail;
};

// The demo order 1001 damaged as a tester damaged it.
QList<TDamage> DamagedOrders(const QByteArray& good)
{
    // Loads the good image in-process so that each position's serialized size can be measured with
    // WritePosition.
    vx::TScriptedInteraction ui;
    vx::TScopedUI scope(&ui);
    vx::TvxfOrder order;
    vx::TSpecStream in(good);
    order.LoadFromStream(in);
    qsizetype positions = 0;
    for (int i = 0; i < order.PositionCount(); ++i) {
        vx::TSpecStream s;
        vx::WritePosition(s, *order.Position(i));
        positions += s.Size();
    }
    // Assumes the positions are the last bytes of the file and that the 16-byte count record sits
    // just before them. For example, a 5000-byte file whose positions take 1200 bytes would have
    // the record at 3784. The next line checks this.
    const qsizetype positionCount = good.size() - positions - 16;
    EXPECT_EQ(good.mid(positionCount, 16), Tagged(vx::vtInteger, Le<int32_t>(order.PositionCount())));
    // The four bytes 04 00 00 00 must come just before "1001". The first case overwrites them, and
    // the error it expects reports 2147483647 characters requested.
    const qsizetype orderNo = good.indexOf(QByteArray::fromHex("04000000") + "1001");
    EXPECT_GT(orderNo, 0);
    // The second position's cost with its sign bit set: "2 x 2,76 = -922 337 203 685 472,00".
    const QByteArray cost = Tagged(vx::vtCurrency, Le<int64_t>(order.Position(1)->Cost.raw()));
    // Finds the cost record by its exact 16 bytes, rebuilt from the second position's stored raw
    // value.
    const qsizetype costAt = good.indexOf(cost);
    EXPECT_GT(costAt, 0);
    // Copies the good image and overwrites bytes.size() bytes at the offset, so the result keeps
    // the original length and differs only in those bytes.
    auto at = [&](qsizetype offset, const QByteArray& bytes) { return QByteArray(good).replace(offset, bytes.size(), bytes); };
    const QString rest = QStringLiteral("Данные повреждены: после конца записи остались данные [%1 байт]!");
    // Every detail is computed from the good image. Cutting at 3707 must report position 3707. A
    // count of 0 leaves all the position bytes unread, so the trailing-data message reports
    // exactly `positions` bytes. The NaN and money cases name the record's start offset. costAt +
    // 15 is payload offset 8 plus 7, the top byte of the 8-byte value.
    return {
        {"cut short", good.left(3707), QStringLiteral("Неожиданный конец данных в позиции 3707!")},
        {"a text of 0x7fffffff bytes", at(orderNo, QByteArray::fromHex("ffffff7f")),
         QStringLiteral("Ошибка чтения строки из потока!\nЗаказано: [2147483647 символов], Считано: [%1 символов]!")
             .arg(good.size() - orderNo - 4)},
        {"no positions, with positions after", at(positionCount, Tagged(vx::vtInteger, Le<int32_t>(0))),
         rest.arg(positions)},
        {"a position count of NaN",
         at(positionCount, Tagged(vx::vtDouble, Le<double>(std::numeric_limits<double>::quiet_NaN()))),
         QStringLiteral("Недопустимое числовое значение в потоке в позиции %1!").arg(positionCount)},
        {"a cost near the end of the money range", at(costAt + 15, QByteArray(1, char(0x80))),
         QStringLiteral("Недопустимая денежная величина в потоке в позиции %1!").arg(costAt)},
    };
}

} // namespace

TEST_F(Cli, DamagedOrderFilesFailOnceAndStayAsTheyAre)
{
    // The good bytes are kept so that every case can be compared with them and restored from them
    // at the end.
    const QByteArray good = Bytes(Order(QStringLiteral("1001")));
    const QString file = Path(QStringLiteral("t.vfo370"));
    const QString out = Path(QStringLiteral("out"));
    for (const TDamage& d : DamagedOrders(good)) {
        SCOPED_TRACE(d.name);
        WriteText(file, d.file);
        // Each case expects the whole message, naming the file and ending with that case's detail.
        const QString message = QStringLiteral("Ошибка загрузки заказа!\n(Файл \"%1\" поврежден!\n%2)").arg(file, d.detail);

        TRun r = RunCli({QStringLiteral("order"), QStringLiteral("show"), file});
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_TRUE(r.Out.isEmpty()) << Show(r);
        EXPECT_TRUE(Lines(r.Err).contains(message)) << Show(r);
        // The "Ошибка загрузки" prefix must appear exactly once, so the load error is reported
        // once and not again by a later step.
        EXPECT_EQ(r.Err.count(QStringLiteral("Ошибка загрузки")), 1) << Show(r);

        // Recalculating in place would have saved what was read over the file.
        r = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), file, QStringLiteral("--yes")});
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_TRUE(Lines(r.Err).contains(message)) << Show(r);
        // The damaged bytes must be unchanged after a refused in-place recalc.
        EXPECT_EQ(Bytes(file), d.file);

        // These commands each target a separate out.* path. Together they cover save-as, print,
        // XML export without upload, and building a selection from the damaged order.
        for (const QStringList& args :
             {QStringList{QStringLiteral("order"), QStringLiteral("recalc"), file, QStringLiteral("-o"), out + QStringLiteral(".vfo370"), QStringLiteral("--yes")},
              QStringList{QStringLiteral("print"), file, QStringLiteral("-o"), out + QStringLiteral(".txt")},
              QStringList{QStringLiteral("export"), QStringLiteral("xml"), file, QStringLiteral("--file"), out + QStringLiteral(".xml"),
                          QStringLiteral("--no-upload"), QStringLiteral("--yes")},
              QStringList{QStringLiteral("selection"), QStringLiteral("build"), out + QStringLiteral(".vfs370"), QStringLiteral("--no"),
                          QStringLiteral("1"), file}}) {
            r = RunCli(args);
            EXPECT_EQ(r.Code, 1) << args.join(' ').toStdString() << "\n" << Show(r);
            EXPECT_TRUE(Lines(r.Err).contains(message)) << Show(r);
        }
        // If any refused command had left an output behind, even a partial one, this file list
        // would not be empty.
        EXPECT_EQ(QDir(Work.path()).entryList({QStringLiteral("out*")}, QDir::Files), QStringList()) << d.name;
        EXPECT_EQ(Bytes(file), d.file);
    }

    // The whole file is not damaged.
    WriteText(file, good);
    const TRun r = RunCli({QStringLiteral("order"), QStringLiteral("show"), file});
    EXPECT_EQ(r.Code, 0) << Show(r);
    // The undamaged image loads and gives the known total, so each failure above comes only from
    // that case's edit.
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Всего: 57 766,62"))) << Show(r);
}

TEST_F(Cli, DamagedSelectionFilesFailOnce)
{
    const QString sel = Path(QStringLiteral("s.vfs370"));
    // Builds a valid selection from orders 1001 and 1002. Its bytes are the base for the cut files
    // below.
    TRun r = RunCli({QStringLiteral("selection"), QStringLiteral("build"), sel, QStringLiteral("--no"), QStringLiteral("S-1"),
                     Order(QStringLiteral("1001")), Order(QStringLiteral("1002"))});
    ASSERT_EQ(r.Code, 0) << Show(r);
    const QByteArray good = Bytes(sel);
    const QString file = Path(QStringLiteral("t.vfs370"));
    const QString out = Path(QStringLiteral("out.txt"));
    // Showing and printing the selection fail with the one message and write nothing.
    auto refused = [&](const QString& selection, const QString& message) {
        for (const QStringList& args : {QStringList{QStringLiteral("selection"), QStringLiteral("show"), selection},
                                        QStringList{QStringLiteral("print"), selection, QStringLiteral("-o"), out}}) {
            const TRun run = RunCli(args);
            EXPECT_EQ(run.Code, 1) << Show(run);
            EXPECT_TRUE(run.Out.isEmpty()) << Show(run);
            EXPECT_TRUE(Lines(run.Err).contains(message)) << Show(run);
            EXPECT_EQ(run.Err.count(QStringLiteral("Ошибка загрузки")), 1) << Show(run);
        }
        // Checked once after both commands have run, so neither a show nor a print may create
        // out.txt.
        EXPECT_FALSE(QFileInfo::exists(out));
    };
    // Cuts at byte 40, at half the file and one byte short of the end, so the file ends early
    // inside the header, inside the body and at the very end.
    for (const qsizetype cut : {qsizetype(40), good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        WriteText(file, good.left(cut));
        refused(file, QStringLiteral("Ошибка загрузки выборки!\n(Файл \"%1\" поврежден!\n").arg(file));
    }

    // A sound selection of an order file that was damaged since: its positions would be left
    // out of the totals without a word.
    const QByteArray order1002 = Bytes(Order(QStringLiteral("1002")));
    // Dropping the last 100 bytes of order 1002 leaves the selection file intact. The error must
    // then name the order file and not the selection.
    WriteText(Order(QStringLiteral("1002")), order1002.left(order1002.size() - 100));
    refused(sel, QStringLiteral("Ошибка загрузки заказа!\n(Файл \"%1\" поврежден!\n").arg(Order(QStringLiteral("1002"))));
    // Restoring the order makes the same selection show again with code 0, which ties the failure
    // to the order alone.
    WriteText(Order(QStringLiteral("1002")), order1002);
    r = RunCli({QStringLiteral("selection"), QStringLiteral("show"), sel});
    EXPECT_EQ(r.Code, 0) << Show(r);
}

// A file that is not an order at all is refused by name in one plain message, before any
// stream detail.
TEST_F(Cli, AFileThatIsNotAnOrderIsRefusedByName)
{
    const QString sel = Path(QStringLiteral("s.vfs370"));
    const TRun built = RunCli({QStringLiteral("selection"), QStringLiteral("build"), sel, QStringLiteral("--no"),
                               QStringLiteral("S-1"), Order(QStringLiteral("1001"))});
    ASSERT_EQ(built.Code, 0) << Show(built);
    // Fills the buffer with a fixed, repeatable pattern: byte i is (i·7919 + 13) mod 251. Byte 0
    // is 13 and byte 1 is 151.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QString file = Path(QStringLiteral("t.vfo370"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"random bytes", random}, {"a selection file", Bytes(sel)}, {"an empty file", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(file, c.bytes);
        const TRun r = RunCli({QStringLiteral("order"), QStringLiteral("show"), file});
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_TRUE(r.Out.isEmpty()) << Show(r);
        // The trimmed standard error must equal this one line exactly, so no stream detail may
        // follow the refusal.
        EXPECT_EQ(r.Err.trimmed(), QStringLiteral("Ошибка: Файл \"%1\" не является файлом заказа.").arg(file)) << Show(r);
    }
}
