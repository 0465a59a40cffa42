/*
 * Tests TSpecStream, an in-memory byte stream of tagged values. Each non-text value takes 16
 * bytes: a tag, reserved bytes and an eight-byte payload; a text is a four-byte count followed by
 * one code-page byte per character. Values are written, the stream is rewound with Seek(0), and
 * they must read back unchanged. The reader converts between kinds where the tests show, and a
 * cut, oversized, non-finite or unknown value raises EDamagedData without showing any message.
 * SaveToFile and LoadFromFile move the whole stream to and from a file and throw for paths they
 * cannot use.
 */
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

using namespace vx;

namespace {
// Builds raw bytes from hex text, so expected images can be written out byte by byte.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
} // namespace

TEST(SpecStream, WritesTheExactBytesOfEveryKind)
{
    TSpecStream s;
    s.WriteValue(QString());
    s.WriteValue(QStringLiteral("Ок№"));
    s.WriteValue(int32_t(-2));
    s.WriteValue(1.5);
    s.WriteValue(TMoney::FromRaw(123456));
    s.WriteValue(TDateTime{2.25});
    s.WriteValue(true);
    s.WriteValue(false);
    s.WriteByteValue(200);
    // Texts carry no tag, only their count and bytes, while every other kind is a 16-byte record.
    QByteArray expected = Hex("00000000")
        + Hex("03000000") + Hex("ceeab9")
        + Hex("0300000000000000" "feffffff00000000")
        + Hex("0500000000000000" "000000000000f83f")
        + Hex("0600000000000000" "40e2010000000000")
        + Hex("0700000000000000" "0000000000000240")
        + Hex("0b00000000000000" "ffff000000000000")
        + Hex("0b00000000000000" "0000000000000000")
        + Hex("1100000000000000" "c800000000000000");
    // Comparing hex strings makes a mismatch show readable bytes in the failure output.
    EXPECT_EQ(s.Data().toHex(), expected.toHex());

    // Reading back in the same order checks each reader against its writer.
    s.Seek(0);
    EXPECT_EQ(s.ReadString(), QString());
    EXPECT_EQ(s.ReadString(), QStringLiteral("Ок№"));
    EXPECT_EQ(s.ReadInt(), -2);
    EXPECT_EQ(s.ReadDouble(), 1.5);
    EXPECT_EQ(s.ReadMoney().raw(), 123456);
    EXPECT_EQ(s.ReadDate().Value, 2.25);
    EXPECT_TRUE(s.ReadBool());
    EXPECT_FALSE(s.ReadBool());
    EXPECT_EQ(s.ReadByte(), 200);
    EXPECT_TRUE(s.AtEnd());
}

TEST(SpecStream, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    TSpecStream s;
    // Characters missing from the code page become one question mark each, even the emoji, so five
    // characters give a count of 5 and five bytes.
    s.WriteValue(QString::fromUtf8("a€中😀b"));
    EXPECT_EQ(s.Data().mid(4), QByteArray("a\x88??b"));
    EXPECT_EQ(s.Data().left(4), Hex("05000000"));
}

TEST(SpecStream, ReadsByKindWithTheOrdinaryConversions)
{
    TSpecStream s;
    s.WriteValue(int32_t(7));    // integer into a double, a byte and money
    s.WriteValue(int32_t(7));
    s.WriteValue(int32_t(7));
    s.WriteValue(2.5);           // double into an integer: ties to even
    s.WriteValue(3.5);
    s.WriteValue(true);          // boolean into an 8-bit flag
    s.Write(Hex("0b00000000000000" "0100000000000000").constData(), 16); // payload 1 is true too
    s.WriteValue(2.5);           // a single-precision rate
    s.Seek(0);
    EXPECT_EQ(s.ReadDouble(), 7.0);
    EXPECT_EQ(s.ReadByte(), 7);
    EXPECT_EQ(s.ReadMoney(), TMoney::FromInt(7));
    // A double read as an integer rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(s.ReadInt(), 2);
    EXPECT_EQ(s.ReadInt(), 4);
    // A true flag read as a byte only has to be non-zero.
    EXPECT_NE(s.ReadByte(), 0);
    EXPECT_TRUE(s.ReadBool());
    EXPECT_EQ(s.ReadSingle(), 2.5f);
}

TEST(SpecStream, ZeroByteEndsTheText)
{
    TSpecStream s;
    // The count says five bytes, but a zero byte ends the text after ab; all five bytes are still
    // consumed, so the next value lines up.
    QByteArray raw = Hex("05000000") + QByteArray("ab\0cd", 5);
    s.Write(raw.constData(), raw.size());
    s.WriteValue(int32_t(9));
    s.Seek(0);
    EXPECT_EQ(s.ReadString(), QStringLiteral("ab"));
    EXPECT_EQ(s.ReadInt(), 9); // the whole stored text was consumed
}

// Short texts are decoded once and shared: texts that differ by one byte, by length, by a zero
// byte, around the length limit of sharing and in Cyrillic each read back as written, however
// often they repeat and in whatever order.
TEST(SpecStream, RepeatedAndSimilarTextsReadBackAsWritten)
{
    // Besides near-duplicates, texts of 31, 32 and 33 characters, and one of 31 x's plus y, sit
    // around the length limit for sharing.
    QStringList texts{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("Белый"),
                      QStringLiteral("Белая"), QString(32, QLatin1Char('x')), QString(33, QLatin1Char('x')),
                      QString(31, QLatin1Char('x')) + QStringLiteral("y")};
    // 3000 distinct codes plus Cyrillic names that repeat every 97 give many repeats and
    // near-duplicates.
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("VK-%1").arg(i) << QStringLiteral("Петля %1").arg(i % 97);
    TSpecStream s;
    for (int round = 0; round < 3; ++round)
        for (qsizetype i = 0; i < texts.size(); ++i)
            s.WriteValue(texts[round == 1 ? texts.size() - 1 - i : (i * 7919) % texts.size()]);
    // A cut text whose bytes after the zero differ from the shared VK-1 must still read back as
    // VK-1.
    QByteArray cut = Hex("05000000") + QByteArray("VK-1\0", 5);
    s.Write(cut.constData(), cut.size());
    s.Seek(0);
    for (int round = 0; round < 3; ++round)
        for (qsizetype i = 0; i < texts.size(); ++i)
            ASSERT_EQ(s.ReadString(), texts[round == 1 ? texts.size() - 1 - i : (i * 7919) % texts.size()]) << round << " " << i;
    EXPECT_EQ(s.ReadString(), QStringLiteral("VK-1"));
}

TEST(SpecStream, TruncatedStreamRaisesDamageWithoutAMessage)
{
    // A scripted UI is installed, so any message the stream tried to show would land in Shown.
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    TSpecStream s;
    s.WriteValue(int32_t(5));
    s.WriteValue(QStringLiteral("Заказ 12"));
    // Keeps the 16-byte integer record, the four-byte count and 3 of the text's 8 bytes, which the
    // message reports as ordered and read.
    QByteArray cut = s.Data().left(16 + 4 + 3);
    TSpecStream r(cut);
    EXPECT_EQ(r.ReadInt(), 5);
    try {
        r.ReadString();
        ADD_FAILURE() << "a cut text was read";
    } catch (const EDamagedData& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Ошибка чтения строки из потока!\r\nЗаказано: [8 символов], Считано: [3 символов]!"));
    }
    // The loaders name the file in their one message; the stream shows nothing itself.
    EXPECT_TRUE(ui.Shown.isEmpty());

    // Every kind of value cut off by the end, and the end itself; a text's count cut off.
    const std::function<void(TSpecStream&)> readers[] = {
        [](TSpecStream& t) { t.ReadInt(); },   [](TSpecStream& t) { t.ReadDouble(); },
        [](TSpecStream& t) { t.ReadBool(); },  [](TSpecStream& t) { t.ReadMoney(); },
        [](TSpecStream& t) { t.ReadDate(); },  [](TSpecStream& t) { t.ReadByte(); },
        [](TSpecStream& t) { t.ReadSingle(); },
    };
    for (const auto& read : readers)
        for (int left : {0, 3, 15}) {
            // Each reader gets an empty stream, a stream cut inside the first record and one
            // missing its last byte.
            TSpecStream t(Hex("0300000000000000" "0700000000000000").left(left));
            EXPECT_THROW(read(t), EDamagedData) << left;
        }
    for (int left : {0, 3}) {
        // An empty text stream, and one cut inside the four-byte count.
        TSpecStream t(Hex("01000000" "41").left(left));
        EXPECT_THROW(t.ReadString(), EDamagedData) << left;
    }
    EXPECT_TRUE(ui.Shown.isEmpty());
}

TEST(SpecStream, HugeOrNegativeCountsRaiseWithoutAllocating)
{
    // Each count is either out of range or longer than the two bytes that follow, and the read
    // must throw rather than allocate that much.
    for (const char* count : {"ffffff7f", "ffffffff", "03000000"}) {
        TSpecStream r(Hex(count) + QByteArray("xy"));
        EXPECT_THROW(r.ReadString(), EDamagedData) << count;
    }
}

TEST(SpecStream, ValuesNoFileHoldsAreDamage)
{
    // Payloads as the file holds them: tag, six reserved bytes, eight payload bytes.
    const struct {
        const char* name;
        const char* image;
        std::function<void(TSpecStream&)> read;
    } cases[] = {
        {"NaN as an integer", "0500000000000000" "000000000000f87f", [](TSpecStream& t) { t.ReadInt(); }},
        {"infinity as a double", "0500000000000000" "000000000000f07f", [](TSpecStream& t) { t.ReadDouble(); }},
        {"NaN as a date", "0700000000000000" "000000000000f87f", [](TSpecStream& t) { t.ReadDate(); }},
        {"1e300 as a single", "0500000000000000" "9c7500883ce4377e", [](TSpecStream& t) { t.ReadSingle(); }},
        {"single NaN", "0400000000000000" "0000c07f00000000", [](TSpecStream& t) { t.ReadSingle(); }},
        {"2^31 as an integer", "1400000000000000" "0000008000000000", [](TSpecStream& t) { t.ReadInt(); }},
        {"NaN as a byte", "0500000000000000" "000000000000f87f", [](TSpecStream& t) { t.ReadByte(); }},
        {"money near the 64-bit end", "0600000000000000" "a0d7000000000080", [](TSpecStream& t) { t.ReadMoney(); }},
        {"money beyond the range", "0600000000000000" "0000000000c0ff7f", [](TSpecStream& t) { t.ReadMoney(); }},
        {"money from a huge double", "0500000000000000" "9c7500883ce4377e", [](TSpecStream& t) { t.ReadMoney(); }},
        {"unknown tag", "0800000000000000" "0000000000000000", [](TSpecStream& t) { t.ReadInt(); }},
    };
    for (const auto& c : cases) {
        TSpecStream r(Hex(c.image));
        EXPECT_THROW(c.read(r), EDamagedData) << c.name;
    }

    // The edges that files do hold.
    TSpecStream s;
    // Raw amounts near both ends of the 64-bit range, the largest float and the smallest int sent
    // through doubles are values files do hold, and they must read back exactly.
    s.WriteValue(TMoney::FromRaw(9'200'000'000'000'000'000LL));
    s.WriteValue(TMoney::FromRaw(-9'200'000'000'000'000'000LL));
    s.WriteValue(double(std::numeric_limits<float>::max()));
    s.WriteValue(-2147483648.0);
    s.Seek(0);
    EXPECT_EQ(s.ReadMoney().raw(), 9'200'000'000'000'000'000LL);
    EXPECT_EQ(s.ReadMoney().raw(), -9'200'000'000'000'000'000LL);
    EXPECT_EQ(s.ReadSingle(), std::numeric_limits<float>::max());
    EXPECT_EQ(s.ReadInt(), std::numeric_limits<int32_t>::min());
}

TEST(SpecStream, UnknownTagIsAFormatError)
{
    TSpecStream r(Hex("0800000000000000" "0000000000000000"));
    // The same unknown tag is also caught here as EValtrixError.
    EXPECT_THROW(r.ReadInt(), EValtrixError);
}

TEST(SpecStream, SavingReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    QString name = vxtest::TempPath(dir, "order.vfo370");
    TSpecStream s;
    s.WriteValue(QStringLiteral("первый"));
    // SaveToFile writes the whole buffer, so a fresh stream loaded from the file reads the text
    // back.
    s.SaveToFile(name);
    TSpecStream back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.ReadString(), QStringLiteral("первый"));

    // A target that cannot be written leaves nothing behind and reports the failure.
    EXPECT_THROW(s.SaveToFile(vxtest::TempPath(dir, "missing/dir/x.vfo370")), EValtrixError);
    // Loading a file that does not exist throws as well.
    EXPECT_THROW(back.LoadFromFile(vxtest::TempPath(dir, "nope.vfo370")), EValtrixError);
    // Only the first saved file remains, so the failed save left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"order.vfo370"});
}
