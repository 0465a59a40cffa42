/*
 * Exercises the price-list import from bytes to catalog. ReadCsv and ReadXlsx turn a file into
 * TSheetRow lists of source line and cells. PlanPriceImport matches those rows against the catalog
 * and sorts them into changes, unchanged, unknown and broken rows. ApplyPriceImport writes a plan
 * in one transaction and leaves an undo file at PriceUndoFile, which UndoPriceImport reads back
 * and removes. The reader tests stand alone; the import tests share a fixture whose SetUp puts the
 * same five catalog records in place before each test, so each expected value is traced from them.
 */
#include "core/db/Schema.h"
#include "core/engine/PriceImport.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/Error.h"
#include "core/foundation/SheetReader.h"
#include "CatalogFixture.h"
#include "TestSupport.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace vx;

// The price-list import: reading CSV in both encodings and .xlsx, the plan of changes, the
// transaction and its undo.

namespace {

// An .xlsx archive from its parts, for the cases a spreadsheet program writes and the test
// fixture does not (shared strings, cells without references).
QByteArray MakeXlsx(const QList<std::pair<QString, QByteArray>>& parts)
{
    // Stored members: a local header and the data each, then the directory and its end.
    auto u16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xff)).append(char(v >> 8 & 0xff)); };
    // ZIP fields are little-endian: u16 writes the low byte first, and u32 writes its low half and
    // then its high half through u16, so 0x12345678 goes out as 78 56 34 12.
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, v & 0xffff); u16(b, v >> 16); };
    QByteArray bytes, directory;
    for (const auto& [name, data] : parts) {
        const QByteArray n = name.toUtf8();
        // The checksum covers the data as given, since members are stored uncompressed.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(bytes.size());
        u32(bytes, 0x04034b50);
        // Version needed 20, then flags, method 0 for stored, and modification time and date, all
        // zero.
        for (quint32 v : {20u, 0u, 0u, 0u, 0u})
            u16(bytes, v);
        // CRC, compressed size and uncompressed size; the two sizes are equal because nothing is
        // compressed.
        for (quint32 v : {crc, quint32(data.size()), quint32(data.size())})
            u32(bytes, v);
        u16(bytes, quint32(n.size()));
        // No extra field, so the data follows the name directly.
        u16(bytes, 0);
        bytes.append(n).append(data);
        u32(directory, 0x02014b50);
        // Version made by and version needed, then flags, method, time and date as in the local
        // header.
        for (quint32 v : {20u, 20u, 0u, 0u, 0u, 0u})
            u16(directory, v);
        for (quint32 v : {crc, quint32(data.size()), quint32(data.size())})
            u32(directory, v);
        for (quint32 v : {quint32(n.size()), 0u, 0u, 0u, 0u})
            u16(directory, v);
        // External attributes, then the offset of this member's local header recorded above.
        u32(directory, 0);
        u32(directory, offset);
        directory.append(n);
    }
    const quint32 at = quint32(bytes.size());
    bytes.append(directory);
    // End of central directory record: both disk numbers 0, the entry count on this disk and in
    // total, the directory's size and offset, and an empty archive comment.
    u32(bytes, 0x06054b50);
    for (quint32 v : {0u, 0u, quint32(parts.size()), quint32(parts.size())})
        u16(bytes, v);
    u32(bytes, quint32(directory.size()));
    u32(bytes, at);
    u16(bytes, 0);
    return bytes;
}

QStringList Flat(const QList<TSheetRow>& rows)
{
    QStringList out;
    for (const TSheetRow& r : rows)
        out << QStringLiteral("%1:%2").arg(r.Line).arg(r.Cells.join(QLatin1Char('|')));
    return out;
}

TEST(SheetReader, CsvInBothEncodingsWithEitherSeparatorAndQuotes)
{
    const QString text = QStringLiteral("Артикул;Цена\r\n\"A;1\";\"12,5\"\r\n\r\n\"B\"\"2\nx\";3\nC;4");
    const QStringList expected = {"1:Артикул|Цена", "2:A;1|12,5", "4:B\"2\nx|3", "6:C|4"};
    EXPECT_EQ(Flat(ReadCsv(text.toUtf8())), expected);
    // A UTF-8 byte-order mark must not end up in the first cell.
    EXPECT_EQ(Flat(ReadCsv("\xEF\xBB\xBF" + text.toUtf8())), expected);
    // The same text as Windows-1251 bytes must give the same rows.
    EXPECT_EQ(Flat(ReadCsv(ToCp1251(text))), expected);
    EXPECT_EQ(Flat(ReadCsv(QByteArray("Article,Price\nA,\"1,5\"\n"))), QStringList({"1:Article|Price", "2:A|1,5"}));
}

TEST(SheetReader, XlsxSharedInlineAndNumberCellsOfTheFirstSheet)
{
    // Sheet "a" comes first and points through rId7 to first.xml by an absolute path. sheet1.xml,
    // behind rId1, is an empty decoy. The expected rows thus show that the first listed sheet is
    // read through its relationship, not by file name.
    const QByteArray workbook =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"a\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"b\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/first.xml\"/></Relationships>";
    // Shared string 1 is split into the rich-text runs "Ц" and "ена", which join into one cell;
    // the phonetic rPh text is left out.
    const QByteArray shared =
        "<sst><si><t>Артикул</t></si><si><r><t>Ц</t></r><r><t>ена</t></r><rPh><t>x</t></rPh></si></sst>";
    // C1 skips column B, which shows as an empty cell. Row 3's cells carry no references and take
    // consecutive columns, with <c/> as the empty middle cell, and the number text stays as
    // written. Row 4, holding only an empty value, yields no row.
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"3\"><c t=\"inlineStr\"><is><t>K-1</t></is></c><c/><c><v>12.300000000000001</v></c></row>"
        "<row r=\"4\"><c r=\"B4\"><v></v></c></row></sheetData></worksheet>";
    const QByteArray book = MakeXlsx({{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                      {"xl/sharedStrings.xml", shared}, {"xl/worksheets/first.xml", sheet},
                                      {"xl/worksheets/sheet1.xml", "<worksheet/>"}});
    EXPECT_EQ(Flat(ReadXlsx(book)), QStringList({"1:Артикул||Цена", "3:K-1||12.300000000000001"}));
}

TEST(SheetReader, DamagedWorkbooksRaise)
{
    const QByteArray workbook = "<workbook><sheets><sheet name=\"a\"/></sheets></workbook>";
    // The inputs are not a zip at all; a workbook with no sheet part; an unclosed sheet referring
    // to shared string 5 with no shared strings part; and tags that do not nest. Each must raise
    // instead of returning rows.
    for (const QByteArray& bytes :
         {QByteArray("not a zip"), MakeXlsx({{"xl/workbook.xml", workbook}}),
          MakeXlsx({{"xl/workbook.xml", workbook}, {"xl/worksheets/sheet1.xml", "<sheetData><row><c t=\"s\"><v>5</v></c></row>"}}),
          MakeXlsx({{"xl/workbook.xml", workbook}, {"xl/worksheets/sheet1.xml", "<a><b></a>"}})})
        EXPECT_THROW(ReadXlsx(bytes), EValtrixError);
}

class PriceImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fx.AddRows(TableFile::Currency, {"ID", "Name", "Value"}, {{1, "руб", 1}, {2, "EUR", 98.5}});
        Fx.AddRows(TableFile::PriceGrp, {"GroupID", "Name"}, {{1, "Розница"}, {2, "Опт"}});
        // K4 and K4b share article A-4, so one price-list row reaches both. K2 has no price group,
        // which Values prints as an empty third field.
        Fx.AddRows(TableFile::Catalog, {"ID", "Article", "Price", "Currency", "PriceGrp"},
                   {{"K1", "A-1", 10, 1, 1}, {"K2", "A-2", 7, 1, QVariant()}, {"K3", "A-3", 1, 1, 1},
                    {"K4", "A-4", 2, 1, 1}, {"K4b", "A-4", 3, 2, 1}});
    }
    TDatabase& Db() { return Fx.DM().DB_Catalog; }
    // Reads one record as "price currency group" with two decimals, so K1 gives "10.00 1 1". It
    // moves the table cursor, and an unknown ID gives "missing".
    QString Values(const QString& id)
    {
        TTable& t = Fx.DM().T_Catalog;
        if (!t.Locate("ID", id))
            return QStringLiteral("missing");
        return QStringLiteral("%1 %2 %3").arg(t.FieldByName("Price")->AsCurrency().toString(2),
                                              t.FieldByName("Currency")->AsString(), t.FieldByName("PriceGrp")->AsString());
    }
    QStringList AllValues()
    {
        return {Values("K1"), Values("K2"), Values("K3"), Values("K4"), Values("K4b")};
    }
    QList<TSheetRow> Fixture()
    {
        QFile f(QStringLiteral(VALTRIX_SOURCE_DIR "/tests/engine/prices/prices.xlsx"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return ReadXlsx(f.readAll());
    }

    vxtest::TCatalogFixture Fx;
};

TEST_F(PriceImportTest, ThePlanSortsChangedUnchangedUnknownAndBrokenRows)
{
    const TPriceImportPlan plan = PlanPriceImport(Db(), Fixture());
    QStringList changes;
    for (const TPriceChange& c : plan.Changes)
        changes << QStringLiteral("%1 %2 %3->%4 %5->%6 %7->%8")
                       .arg(c.Line)
                       .arg(c.Id, c.OldPrice.toString(2), c.NewPrice.toString(2))
                       .arg(c.OldCurrency)
                       .arg(c.NewCurrency)
                       .arg(c.OldGroup)
                       .arg(c.NewGroup);
    EXPECT_EQ(changes, QStringList({"2 K1 10.00->12.50 1->2 1->2", "7 K4 2.00->1234.50 1->1 1->2",
                                    "7 K4b 3.00->1234.50 2->2 1->2"}));
    EXPECT_EQ(plan.Unchanged, 1);
    ASSERT_EQ(plan.Unknown.size(), 1);
    EXPECT_EQ(plan.Unknown[0].Line, 4);
    EXPECT_EQ(plan.Unknown[0].Article, "NOPE");
    ASSERT_EQ(plan.Broken.size(), 1);
    EXPECT_EQ(plan.Broken[0].Line, 5);
    const QString report = plan.ReportLines().join('\n');
    EXPECT_TRUE(report.contains("Строка 2: A-1 [K1]: 10,00 -> 12,50")) << report.toStdString();
    EXPECT_TRUE(report.contains("Строка 4: неизвестный артикул NOPE")) << report.toStdString();
    EXPECT_TRUE(report.contains("Строка 5: ошибка: цена \"дорого\" не читается")) << report.toStdString();
}

TEST_F(PriceImportTest, BrokenRowsNameTheirReason)
{
    const QString csv = QStringLiteral(
        "Артикул;Цена;Валюта;Ценовая группа\n"
        ";5;;\n"               // 2: no article
        "A-1;-1;;\n"           // 3: negative price
        "A-1;5;USD;\n"         // 4: unknown currency
        "A-1;5;;Дилер\n"       // 5: unknown group
        "A-1;5;руб;Розница\n"  // 6: applied
        "a-1;6;;\n");          // 7: repeated article
    const TPriceImportPlan plan = PlanPriceImport(Db(), ReadCsv(csv.toUtf8()));
    QStringList broken;
    for (const TPriceRowIssue& b : plan.Broken)
        broken << QStringLiteral("%1 %2").arg(b.Line).arg(b.Reason);
    EXPECT_EQ(broken, QStringList({"2 нет артикула", "3 цена \"-1\" не читается", "4 неизвестная валюта \"USD\"",
                                   "5 неизвестная ценовая группа \"Дилер\"", "7 артикул уже был в строке 6"}));
    ASSERT_EQ(plan.Changes.size(), 1);
    EXPECT_EQ(plan.Changes[0].NewPrice, TMoney::FromInt(5));
}

TEST_F(PriceImportTest, AHeaderWithoutArticleOrPriceIsRefused)
{
    // Код is not an article column, and an empty sheet has no header at all; both refuse the whole
    // file.
    EXPECT_THROW(PlanPriceImport(Db(), ReadCsv("Код;Цена\nA-1;5\n")), EValtrixError);
    EXPECT_THROW(PlanPriceImport(Db(), {}), EValtrixError);
}

TEST_F(PriceImportTest, ApplyChangesInOneGoAndUndoPutsBackTheOldPrices)
{
    const QStringList before = AllValues();
    // Gives two spellings of one import. The first is a comma file with a quoted decimal comma,
    // currency by name and a short row. The second is a Windows-1251 semicolon file with header
    // case changes, currency by ID and a space as thousands separator.
    for (const QByteArray& bytes : {QStringLiteral("Article,Price,Currency\nA-1,\"12,5\",EUR\nA-2,7\nA-4,1234.5\n").toUtf8(),
                                    ToCp1251(QStringLiteral("Артикул;ЦЕНА;валюта\nA-1;12,5;2\nA-2;7;\nA-4;1 234,50;\n"))}) {
        const TPriceImportPlan plan = PlanPriceImport(Db(), ReadCsv(bytes));
        // K1 changes, and so do K4 and K4b through A-4; A-2 at 7 is unchanged.
        EXPECT_EQ(ApplyPriceImport(Db(), plan), 3);
        EXPECT_EQ(AllValues(), QStringList({"12.50 2 1", "7.00 1 ", "1.00 1 1", "1234.50 1 1", "1234.50 2 1"}));
        EXPECT_TRUE(QFile::exists(PriceUndoFile(Db())));
        const TPriceUndoResult undo = UndoPriceImport(Db());
        EXPECT_TRUE(undo.HadImport);
        EXPECT_EQ(undo.Restored, 3);
        // Undo deleted its file, so the second pass starts from the same state.
        EXPECT_EQ(AllValues(), before);
        EXPECT_FALSE(QFile::exists(PriceUndoFile(Db())));
    }
    EXPECT_FALSE(UndoPriceImport(Db()).HadImport);
}

TEST_F(PriceImportTest, UndoLeavesRecordsChangedSinceTheImport)
{
    ApplyPriceImport(Db(), PlanPriceImport(Db(), ReadCsv("Article;Price\nA-1;20\nA-3;30\n")));
    TTable& t = Fx.DM().T_Catalog;
    ASSERT_TRUE(t.Locate("ID", "K3"));
    t.Edit();
    t.FieldByName("Price")->SetAsCurrency(TMoney::FromInt(31));
    t.Post();
    const TPriceUndoResult undo = UndoPriceImport(Db());
    // Only K1 goes back to 10; K3 is listed in Skipped and keeps the later edit.
    EXPECT_EQ(undo.Restored, 1);
    EXPECT_EQ(undo.Skipped, QStringList({"K3"}));
    EXPECT_EQ(Values("K1"), "10.00 1 1");
    EXPECT_EQ(Values("K3"), "31.00 1 1");
}

TEST_F(PriceImportTest, AFailedApplyChangesNothing)
{
    const TPriceImportPlan plan = PlanPriceImport(Db(), ReadCsv("Article;Price\nA-1;20\nA-3;30\n"));
    const QStringList before = AllValues();
    // The undo cannot be kept where a directory stands in its way: the transaction is rolled back.
    ASSERT_TRUE(QDir().mkpath(PriceUndoFile(Db())));
    EXPECT_THROW(ApplyPriceImport(Db(), plan), EValtrixError);
    // Rereads the table so the check sees the stored records, not the cursor's buffer.
    Fx.DM().T_Catalog.Refresh();
    EXPECT_EQ(AllValues(), before);
}

} // namespace
