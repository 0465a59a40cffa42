/*
 * Checks the two fixed-width text requisitions, TBM and Vorne, byte for byte against lines built
 * here and encoded by Cp1251Lines. Each file is a header of indented fields between dashed rules,
 * one line per summed article, and a footer. The fixture fills one order and pins the date, so the
 * whole file is predictable. The tests cover item order and rounding, selections that reread a
 * saved order and take catalog prices, orders with no active position, an article missing from the
 * catalog, remembered values with the overwrite question, file names, quantity rounding, and a
 * directory that cannot be created.
 */
#include "core/config/UserStore.h"
#include "core/export/ExpTBM.h"
#include "core/export/ExpVorne.h"
#include "core/model/vxfOrderSelection.h"
#include "ExportTestSupport.h"

using namespace vx;
using namespace vxtest;

namespace {

// The left margin of every header field line and of the TBM signature line.
const QString Indent(20, QLatin1Char(' '));

// Gives eight lines: five indented label and value lines, a rule of width dashes, the column
// heading, and a second rule. The tests pass 80 for TBM and 148 for Vorne, the same widths as the
// footers.
QStringList Header(int width, const QString& firm, const QString& firmName, int no, const QString& name,
                   const QString& date, const QString& heading)
{
    return {Indent + "Шифр фирмы " + firm, Indent + "Фирма " + firmName, Indent + "Заявка № " + QString::number(no),
            Indent + "Название " + name,   Indent + "Дата заявки " + date, QString(width, '-'),
            heading,                       QString(width, '-')};
}

// TBM columns: article, name, quantity and unit only, with no prices.
const QString TBMHeading = "    Артикул                       Название                      Кол.  Ед.изм.   ";
// Vorne adds four money columns: price before discount, discount, price after discount, and sum.
const QString VorneHeading = "    Артикул                       Название                      Кол.  Ед.изм. Цена без скидки      Скидка       Цена со скидкой        Сумма        ";

// The signature line adds up to the full width: 20 spaces of indent, 15 characters of label, 24
// underscores and 21 spaces make 80.
QStringList TBMFooter()
{
    return {QString(80, '-'), QString(80, ' '), Indent + "Заявку составил" + QString(24, '_') + QString(21, ' ')};
}

// The same layout at the Vorne width: 64 + 15 + 24 + 45 = 148.
QStringList VorneFooter()
{
    return {QString(148, '-'), QString(148, ' '),
            QString(64, ' ') + "Заявку составил" + QString(24, '_') + QString(45, ' ')};
}

// Items in the order B, A, C; a second position is not active and stays out.
void FillOrder(TvxfOrder& order)
{
    order.OrderNo = "З-15";
    // The third argument multiplies each item's quantity. The quantities 2.5 and 2.4 show rounding
    // to whole numbers in the quantity column.
    AddPosition(order, "1", 1, true, {{"B-01", 2.5f, 12.5}, {"A-LONG", 1, 100.25}, {"C-7", 2.4f, 3}});
    // If this position counted, B-01 would total 2.5 + 3×10 = 32.5. The expected TBM quantity of 3
    // shows that it does not.
    AddPosition(order, "2", 3, false, {{"B-01", 10, 12.5}});
}

// Each test gets a fresh order from FillOrder. Values fixes the day, so the date header line is
// always the same.
class Requisition : public ExportTest {
protected:
    TvxfOrder Order;
    void SetUp() override
    {
        ExportTest::SetUp();
        FillOrder(Order);
    }
    // Only the date is overridden. Firm code "0000", number 1 and the default file name all come
    // from LoadExportValues with nothing remembered yet.
    TExportValues Values(TExportKind kind, const TExportDocument& doc)
    {
        TExportValues v = LoadExportValues(kind, doc);
        v.OrderDate = Day(2026, 3, 5);
        return v;
    }
};

} // namespace

TEST_F(Requisition, TBMOrderFileByteForByte)
{
    const TExportDocument doc(&Order);
    const TExportValues v = Values(TExportKind::TBM, doc);
    // On success nothing is shown: the stream collected by fx.UI stays empty.
    const TExportResult r = RunExport(TExportKind::TBM, doc, v);
    EXPECT_EQ(r.File, TExportOutcome::Written);
    EXPECT_TRUE(fx.UI.Shown.isEmpty()) << fx.UI.texts().join("|").toStdString();

    // First appearance order; 2.5 gives 3 and 2.4 gives 2; the 20-character article keeps its
    // first 16; an article without manufacturer articles leaves the column blank.
    QStringList lines = Header(80, "0000", "ООО \"Окна\"", 1, "З-15", "05.03.2026", TBMHeading);
    lines << "H-200/2         Петля верхняя                                      3       шт"
          << "1234567890123456Ручка оконная                                      1       шт"
          << "                Тяга                                               2        м";
    // No item comes from position 2. Each article appears once, with its quantity already summed
    // and rounded.
    lines << TBMFooter();
    // The default name is "Z", then the firm code, then the number padded to four digits: "0000"
    // and 1 give Z00000001.txt.
    EXPECT_EQ(FileBytes(Path("server/Export/Z00000001.txt")), Cp1251Lines(lines));
}

TEST_F(Requisition, VorneOrderFileSortedByArticleWithPrices)
{
    const TExportDocument doc(&Order);
    const TExportValues v = Values(TExportKind::Vorne, doc);
    EXPECT_EQ(RunExport(TExportKind::Vorne, doc, v).File, TExportOutcome::Written);

    QStringList lines = Header(148, "0000", "ООО \"Окна\"", 1, "З-15", "05.03.2026", VorneHeading);
    // The lines are sorted by the order's own codes: A-LONG, B-01, C-7. The quantity column is
    // rounded, but the sum uses the exact quantity: 2.5 × 12.5 = 31,2500 and 2.4 × 3 = 7,2000.
    // Prices have four decimals with a comma and a zero discount. C-7 leaves the article column
    // blank here too.
    lines << "P-100           Ручка оконная                                      1       шт         100,2500           0,0000         100,2500         100,2500"
          << "H-200           Петля верхняя                                      3       шт          12,5000           0,0000          12,5000          31,2500"
          << "                Тяга                                               2        м           3,0000           0,0000           3,0000           7,2000";
    lines << VorneFooter();
    // The Vorne export uses the same default file name as TBM.
    EXPECT_EQ(FileBytes(Path("server/Export/Z00000001.txt")), Cp1251Lines(lines));
}

TEST_F(Requisition, SelectionIsSortedAndPricedAnew)
{
    // The order file holds stale prices; the selection prices at the catalog's.
    TvxfOrder stored;
    // Every item is stored at price 99. The expected sums use the catalog prices instead, which
    // shows the selection does not take prices from the order file.
    stored.OrderNo = "17";
    AddPosition(stored, "1", 1, true, {{"B-01", 2.5f, 99}, {"A-LONG", 1, 99}});
    AddPosition(stored, "2", 2, true, {{"A-LONG", 1, 99}, {"C-7", 0.5f, 99}});
    AddPosition(stored, "3", 1, true, {{"C-7", 40, 99}});
    QDir().mkpath(Path("server/Orders"));
    // The selection items below name this saved order. Its items reach the export only through
    // that file.
    ASSERT_TRUE(stored.SaveToFile(Path("server/Orders/17.vfo370")));

    TvxfOrderSelection sel;
    sel.SelectionNo = "В-3";
    // There is one selection item per stored position. Item 3 is inactive, so its C-7 × 40 stays
    // out.
    for (const char* pos : {"1", "2", "3"}) {
        auto item = std::make_unique<TvxfOrderSelectionItem>();
        item->PosNo = pos;
        item->OrderFile = "%17.VFO370";
        item->Active = QString(pos) != "3";
        sel.AddItem(std::move(item));
    }
    const TExportDocument doc(&sel);
    const TExportValues v = Values(TExportKind::Vorne, doc);
    // For a selection, the offered order name is the selection number.
    EXPECT_EQ(v.OrderName, "В-3");
    EXPECT_EQ(RunExport(TExportKind::Vorne, doc, v).File, TExportOutcome::Written);
    EXPECT_TRUE(fx.UI.Shown.isEmpty()) << fx.UI.texts().join("|").toStdString();

    QStringList lines = Header(148, "0000", "ООО \"Окна\"", 1, "В-3", "05.03.2026", VorneHeading);
    // Quantities are position count × item quantity, summed over the active items. P-100 is 1×1 +
    // 2×1 = 3, giving 3 × 100.25 = 300,7500. Тяга is 2 × 0.5 = 1.
    lines << "P-100           Ручка оконная                                      3       шт         100,2500           0,0000         100,2500         300,7500"
          << "H-200           Петля верхняя                                      3       шт          12,5000           0,0000          12,5000          31,2500"
          << "                Тяга                                               1        м           3,0000           0,0000           3,0000           3,0000";
    lines << VorneFooter();
    EXPECT_EQ(FileBytes(Path("server/Export/Z00000001.txt")), Cp1251Lines(lines));

    // TBM takes the selection's article order as well; its file name is the Vorne one.
    const TExportValues t = Values(TExportKind::TBM, doc);
    EXPECT_EQ(t.FileName, v.FileName);
    // The Vorne run has just written this same file name, so TBM asks whether to overwrite. The
    // answer is yes.
    fx.UI.ConfirmAnswers = {true};
    EXPECT_EQ(RunExport(TExportKind::TBM, TExportDocument(&sel), t).File, TExportOutcome::Written);
    QStringList tbm = Header(80, "0000", "ООО \"Окна\"", 1, "В-3", "05.03.2026", TBMHeading);
    // This follows the selection's sorted order, not TBM's first-appearance order. Compare
    // TBMOrderFileByteForByte, where H-200/2 comes first.
    tbm << "1234567890123456Ручка оконная                                      3       шт"
        << "H-200/2         Петля верхняя                                      3       шт"
        << "                Тяга                                               1        м";
    tbm << TBMFooter();
    EXPECT_EQ(FileBytes(Path("server/Export/Z00000001.txt")), Cp1251Lines(tbm));
}

TEST_F(Requisition, OrderWithoutActivePositionHasNoItemLines)
{
    TvxfOrder empty;
    empty.OrderNo = "9";
    // The only position is inactive, so no article reaches the file.
    AddPosition(empty, "1", 1, false, {{"B-01", 1, 12.5}});
    TExportValues v = Values(TExportKind::TBM, TExportDocument(&empty));
    v.FirmID = "A1";
    v.OrderNo = 7;
    // Firm "A1" and number 7 pad to ZA10007.txt. The header and footer show the new values.
    v.FileName = ExportFileName(TExportKind::TBM, v.FirmID, v.OrderNo);
    EXPECT_EQ(RunExport(TExportKind::TBM, TExportDocument(&empty), v).File, TExportOutcome::Written);
    // The footer follows the second rule directly, with no item lines.
    QStringList lines = Header(80, "A1", "ООО \"Окна\"", 7, "9", "05.03.2026", TBMHeading) + TBMFooter();
    EXPECT_EQ(FileBytes(Path("server/Export/ZA10007.txt")), Cp1251Lines(lines));
}

TEST_F(Requisition, MissingArticleKeepsTheLinesWrittenAndReports)
{
    // This adds an active position whose first article is missing from the catalog, followed by
    // more C-7.
    AddPosition(Order, "3", 1, true, {{"X-MISSING", 1, 1}, {"C-7", 1, 3}});
    const QString file = Path("server/Export/Z00000001.txt");
    const struct {
        TExportKind Kind;
        QString Title;
        int Width;
        QString Heading;
        QStringList Items;
    } cases[] = {
        {TExportKind::TBM, "ТБМ Навигатор", 80, TBMHeading,
         {"H-200/2         Петля верхняя                                      3       шт",
          "1234567890123456Ручка оконная                                      1       шт",
          "                Тяга                                               3        м"}},
        // Sorted: A-LONG, B-01, C-7, X-MISSING.
        {TExportKind::Vorne, "Ворне Бела", 148, VorneHeading,
         {"P-100           Ручка оконная                                      1       шт         100,2500           0,0000         100,2500         100,2500",
          "H-200           Петля верхняя                                      3       шт          12,5000           0,0000          12,5000          31,2500",
          "                Тяга                                               3        м           3,0000           0,0000           3,0000          10,2000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        fx.UI.clear();
        // This runs before each case. Without it, the second case would meet the first case's file
        // and get an overwrite question that no answer is queued for.
        QFile::remove(file);
        const TExportDocument doc(&Order);
        const TExportValues v = Values(c.Kind, doc);
        // A missing article makes the outcome Failed, but the lines written before it stay in the
        // file.
        EXPECT_EQ(RunExport(c.Kind, doc, v).File, TExportOutcome::Failed);
        ASSERT_EQ(fx.UI.Shown.size(), 1);
        EXPECT_EQ(fx.UI.Shown[0].Kind, TMessageKind::Error);
        // The message is the write-error prefix, the export title, the file name and "!". Then
        // comes a line naming the missing article in brackets, and one more line.
        EXPECT_EQ(fx.UI.Shown[0].Text, "Ошибка записи данных в файл экспорта " + c.Title + " " + v.FileName
                                           + "!\r\nВ каталоге отсутствуют данные для [X-MISSING]!\r\n"
                                             "(Поиск [Наименование] через [Код])");
        QStringList lines = Header(c.Width, "0000", "ООО \"Окна\"", 1, "З-15", "05.03.2026", c.Heading);
        // The TBM list reaches the missing article after B, A and C; Vorne's sorted one last.
        lines << c.Items;
        EXPECT_EQ(FileBytes(file), Cp1251Lines(lines));
        // The values were remembered before writing: clear them for the next case.
        TUserStore().DeleteKey(ExportRegistryKey(c.Kind));
    }
}

TEST_F(Requisition, DefaultsRememberedValuesAndOverwriteQuestion)
{
    const TExportDocument doc(&Order);
    // First run: nothing remembered.
    TExportValues first = LoadExportValues(TExportKind::TBM, doc);
    EXPECT_EQ(first.FirmID, "0000");
    EXPECT_EQ(first.FirmName, "ООО \"Окна\"");
    EXPECT_EQ(first.OrderNo, 1);
    EXPECT_EQ(first.OrderName, "З-15");
    EXPECT_EQ(first.OrderDate.date(), QDate::currentDate());
    EXPECT_EQ(first.FileName, Path("server/Export/Z00000001.txt"));

    first.FirmID = "K42";
    first.FirmName = "Фирма-2";
    first.OrderNo = 12;
    first.OrderDate = Day(2025, 12, 31);
    // The file name is not derived by itself from FirmID and OrderNo. It is rebuilt here after
    // changing them.
    first.FileName = ExportFileName(TExportKind::TBM, first.FirmID, first.OrderNo);
    WriteFileBytes(first.FileName, "old");
    // Answering no to the overwrite question gives Cancelled and leaves the old bytes.
    fx.UI.ConfirmAnswers = {false};
    EXPECT_EQ(RunExport(TExportKind::TBM, doc, first).File, TExportOutcome::Cancelled);
    // The question is the only message, and it quotes the full file name.
    EXPECT_EQ(fx.UI.texts(), QStringList({"Файл [" + first.FileName + "] уже существует!\r\nПереписать?"}));
    EXPECT_EQ(FileBytes(first.FileName), "old");

    // The second run offers the number after the last one, also after Cancel at the question.
    const TExportValues second = LoadExportValues(TExportKind::TBM, doc);
    EXPECT_EQ(second.FirmID, "K42");
    EXPECT_EQ(second.FirmName, "Фирма-2");
    // Cancelling still saved the values. The next number offered is 12 + 1, and the name becomes
    // ZK420013.txt.
    EXPECT_EQ(second.OrderNo, 13);
    EXPECT_EQ(second.OrderDate, Day(2025, 12, 31));
    EXPECT_EQ(second.FileName, Path("server/Export/ZK420013.txt"));
    TUserStore reg;
    ASSERT_TRUE(reg.OpenKey(TBMRegistryKey, false));
    // The remembered FileName is the one used, not the one offered next.
    EXPECT_EQ(reg.ReadString("FileName"), first.FileName);

    // Each export remembers under its own key.
    const TExportValues vorne = LoadExportValues(TExportKind::Vorne, doc);
    // These are still the defaults: the TBM run did not touch the Vorne key.
    EXPECT_EQ(vorne.FirmID, "0000");
    EXPECT_EQ(vorne.OrderNo, 1);

    // Answering OK replaces the file.
    fx.UI.ConfirmAnswers = {true};
    // The same values, answered yes this time: the file is replaced and starts with the new firm
    // code.
    EXPECT_EQ(RunExport(TExportKind::TBM, doc, first).File, TExportOutcome::Written);
    EXPECT_TRUE(FileBytes(first.FileName).startsWith(Cp1251Lines({Indent + "Шифр фирмы K42"})));
}

TEST(ExportFileNames, FirmCodeAndNumber)
{
    // Clears paths left by other tests, so only the ExportDir set below decides the names.
    RunPaths().Clear();
    RunPaths().ExportDir = "C:\\Valtrix\\Server\\Export";
    EXPECT_EQ(ExportFileName(TExportKind::TBM, "0000", 12), "C:\\Valtrix\\Server\\Export\\Z00000012.txt");
    // TBM and Vorne name the same file for the same firm and number.
    EXPECT_EQ(ExportFileName(TExportKind::Vorne, "0000", 12), "C:\\Valtrix\\Server\\Export\\Z00000012.txt");
    EXPECT_EQ(ExportFileName(TExportKind::TBM, "A1", 7), "C:\\Valtrix\\Server\\Export\\ZA10007.txt");
    // Numbers are padded to at least four digits, never cut, so 12345 stays whole. VBH uses the
    // .xml extension.
    EXPECT_EQ(ExportFileName(TExportKind::VBH, "7701234567", 12345), "C:\\Valtrix\\Server\\Export\\Z770123456712345.xml");
    RunPaths().ExportDir = "/srv/vx/export";
    // With an empty firm code, only the "Z" and the padded number remain. The separator follows
    // the directory's style.
    EXPECT_EQ(ExportFileName(TExportKind::VBH, "", 1), "/srv/vx/export/Z0001.xml");
    RunPaths().Clear();
}

TEST(ExportQuantities, HalvesAwayFromZero)
{
    const struct {
        float Quantity;
        const char* Text;
    } cases[] = {{2.5f, "3"}, {2.4f, "2"}, {3.5f, "4"}, {0.5f, "1"}, {-2.5f, "-3"}, {-0.4f, "0"}, {1234567.0f, "1234567"}};
    for (const auto& c : cases)
        EXPECT_EQ(WholeQuantity(c.Quantity), c.Text) << c.Quantity;
}

TEST_F(Requisition, FileThatCannotBeCreatedIsReported)
{
    // The export directory's place is taken by a file: neither directory nor file can be made.
    WriteFileBytes(Path("blocker"), "x");
    // An ordinary file named blocker sits where a parent directory is needed, so creating the
    // export directory fails.
    RunPaths().ExportDir = Path("blocker/Export");
    const struct {
        TExportKind Kind;
        QString Prefix;
    } cases[] = {{TExportKind::TBM, "Ошибка записи данных в файл экспорта ТБМ Навигатор "},
                 {TExportKind::Vorne, "Ошибка записи данных в файл экспорта Ворне Бела "},
                 {TExportKind::VBH, "Ошибка записи данных в файл экспорта XML "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Prefix.toStdString());
        fx.UI.clear();
        const TExportDocument doc(&Order);
        const TExportValues v = Values(c.Kind, doc);
        EXPECT_EQ(RunExport(c.Kind, doc, v).File, TExportOutcome::Failed);
        ASSERT_EQ(fx.UI.Shown.size(), 1);
        EXPECT_EQ(fx.UI.Shown[0].Kind, TMessageKind::Error);
        // Only the start is fixed: the prefix, the file name, "!" and a line break. The rest is
        // the failure text.
        EXPECT_TRUE(fx.UI.Shown[0].Text.startsWith(c.Prefix + v.FileName + "!\r\n")) << fx.UI.Shown[0].Text.toStdString();
        // A failed creation leaves no file behind.
        EXPECT_FALSE(QFileInfo::exists(v.FileName));
    }
}
