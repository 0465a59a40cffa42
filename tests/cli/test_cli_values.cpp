/*
 * Drives the command-line tool against a demo catalog to check that bad values end the command
 * with code 1 and a message on standard error, and leave no output file. The bad values covered
 * are currency rates, price-group reductions, VAT values, arch sizes, property IDs and order
 * numbers. Each test changes one thing: a catalog row through SetCatalog, the JSON given to build,
 * or the raw bytes of a stored order. It then runs build, recalc or shape and checks the exit
 * code, the error text and whether the output file exists. Catalog edits are undone case by case,
 * so later cases and the closing recalc again see the demo values.
 */
#include "CliTestSupport.h"
#include <cstring>

// Catalog and order values that would make prices or shapes wrong stop the command with a message
// naming what is wrong, and nothing is written.

namespace {

// The wooden trapezoid of demo order 1003: its handle and hinges are priced in euro.
const QByteArray Trapezoid = R"({"header": {"OrderNo": "1003", "ProfSys": "A68W", "FurnSys": "210", "FurnColor": "GOLD",
                                            "InnerProfColor": "OAK", "OuterProfColor": "WHITE",
                                            "FalzType": 103, "DornType": 203},
                                 "positions": [{"shape": {"Figure": 4, "Width": 1200, "Height": 1600, "HX": 700},
                                                "fittings": {"ProfWidth": 70, "Thickness": 70,
                                                             "left": {"Complect": "AV-TR4", "Handle": "AV-HANDLE",
                                                                      "Hinge": "AV-HINGE", "Props": ["1=1013", "2=1071"]}}}]})";

// Takes the text by value, so the constant Trapezoid stays untouched. QByteArray::replace changes
// every occurrence of from, so the pattern has to be unique to make a single edit.
QByteArray Replaced(QByteArray text, const char* from, const char* to)
{
    return text.replace(from, to);
}

// Messages with their line breaks as "\n".
QString Lines(QString text)
{
    // Turns CR LF into LF, so an expected message matches whichever line breaks the command
    // printed.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The bytes of an order file with every stored double `from` replaced by `to`.
QByteArray WithDouble(QByteArray bytes, double from, double to)
{
    // Matches the host-order bit pattern of from, byte for byte. Callers check that the result
    // differs, because a value stored any other way would come back unchanged.
    char a[sizeof(double)], b[sizeof(double)];
    std::memcpy(a, &from, sizeof a);
    std::memcpy(b, &to, sizeof b);
    return bytes.replace(QByteArray(a, sizeof a), QByteArray(b, sizeof b));
}

} // namespace

TEST_F(Cli, CatalogRatesAndReductionsThatWouldFakePricesStopBuildAndRecalc)
{
    const QString input = Path(QStringLiteral("in.json"));
    const QString out = Path(QStringLiteral("out.vfo370"));
    // The input prices as the demo order does.
    TRun r = BuildOrder(input, Trapezoid, out);
    // Baseline: with the unedited catalog the trapezoid builds and grosses 5597.72. The failures
    // below therefore come from the edits and not from the input.
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_EQ(Kopecks(ShowJson(out)[QStringLiteral("totals")].toObject()[QStringLiteral("GrossTotal")]),
              QStringLiteral("5597.72"));
    QFile::remove(out);

    const QString rub = QStringLiteral("Курс валюты [руб.] должен быть больше нуля!");
    const QString eur = QStringLiteral("Курс валюты [EUR] должен быть больше нуля!");
    const QString group2 = QStringLiteral("Скидка ценовой группы [2] должна быть больше -100%!");
    // Each case pairs an edit with the statement that restores the demo value. Rates at 0 and
    // below 0 are both refused, and so are group-2 reductions of -100 % and lower.
    const struct {
        const char* name;
        const char* edit;
        const char* undo;
        bool recalc;   // recalc order 1002 (its key handle is in price group 2), else build the trapezoid
        QString message;
    } cases[] = {
        {"euro at 0", "UPDATE Currency SET Value = 0 WHERE ID = 2", "UPDATE Currency SET Value = 98.5 WHERE ID = 2", false, eur},
        {"euro below 0", "UPDATE Currency SET Value = -1 WHERE ID = 2", "UPDATE Currency SET Value = 98.5 WHERE ID = 2", false, eur},
        {"rouble at 0", "UPDATE Currency SET Value = 0 WHERE ID = 1", "UPDATE Currency SET Value = 1 WHERE ID = 1", false, rub},
        {"rouble below 0", "UPDATE Currency SET Value = -1 WHERE ID = 1", "UPDATE Currency SET Value = 1 WHERE ID = 1", false, rub},
        {"reduction of 100 %", "UPDATE PriceGrp SET Reduce_1 = -100 WHERE GroupID = 2",
         "UPDATE PriceGrp SET Reduce_1 = -5 WHERE GroupID = 2", true, group2},
        {"reduction of 200 %", "UPDATE PriceGrp SET Reduce_1 = -200 WHERE GroupID = 2",
         "UPDATE PriceGrp SET Reduce_1 = -5 WHERE GroupID = 2", true, group2},
    };
    // The order is read before the loop and compared after it, so a refused recalc is shown to
    // leave its source file as it was.
    const QString order = Order(QStringLiteral("1002"));
    const QByteArray original = Bytes(order);
    for (const auto& c : cases) {
        QFile::remove(out);
        SetCatalog(QString::fromUtf8(c.edit));
        // The reduction cases recalc order 1002, so the edited price group 2 is actually used. The
        // rate cases build the trapezoid, whose handle and hinges are priced in euro.
        r = c.recalc ? RunCli({QStringLiteral("order"), QStringLiteral("recalc"), order, QStringLiteral("-o"), out, QStringLiteral("--yes")})
                     : BuildOrder(input, Trapezoid, out);
        EXPECT_EQ(r.Code, 1) << c.name << "\n" << Show(r);
        EXPECT_TRUE(r.Err.contains(c.message)) << c.name << "\n" << Show(r);
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
        // EXPECT_ does not leave the loop, so the undo still runs after a failed check and later
        // cases start from the demo catalog.
        SetCatalog(QString::fromUtf8(c.undo));
    }
    EXPECT_EQ(Bytes(order), original);
    // With every edit undone, the same recalc succeeds again, showing that the undo statements
    // restore a catalog that can price order 1002.
    r = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), order, QStringLiteral("-o"), out, QStringLiteral("--yes")});
    EXPECT_EQ(r.Code, 0) << Show(r);
}

TEST_F(Cli, ARateOfZeroOrBelowStoredInAnOrderIsReportedWhenPricing)
{
    const QString out = Path(QStringLiteral("out.vfo370"));
    const QByteArray stored = Bytes(Order(QStringLiteral("1003")));
    for (const double rate : {0.0, -1.0}) {
        // The order keeps its own copy of the euro's 98.5.
        const QByteArray bytes = WithDouble(stored, 98.5, rate);
        // Guards against a silent no-op: if 98.5 were not stored as a plain double, the bytes
        // would be unchanged and the test would only recalc a valid order.
        ASSERT_NE(bytes, stored);
        const QString file = Path(QStringLiteral("rate.vfo370"));
        WriteText(file, bytes);
        const TRun r = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), file, QStringLiteral("-o"), out, QStringLiteral("--yes")});
        EXPECT_EQ(r.Code, 1) << rate << "\n" << Show(r);
        // The rate is refused while position 001 is priced, so the position follows on the next
        // line. Lines lets the check pass for CR LF and for LF.
        EXPECT_TRUE(Lines(r.Err).contains(QStringLiteral("Курс валюты [EUR] должен быть больше нуля!\n[Позиция: 001]")))
            << rate << "\n" << Show(r);
        EXPECT_FALSE(QFileInfo::exists(out)) << rate;
        // The file handed to recalc keeps its bytes, even though the command read it and failed.
        EXPECT_EQ(Bytes(file), bytes) << rate;
    }
}

TEST_F(Cli, VatRatesAndRatesOutsideTheirRangeAreRefusedAtInput)
{
    const QString input = Path(QStringLiteral("in.json"));
    const QString out = Path(QStringLiteral("out.vfo370"));
    // Code 2 marks input refused while the JSON is read, with the message naming the JSON path.
    // The cases at 0 and at 100 show that both ends of the VAT range are allowed.
    const struct {
        const char* name;
        QByteArray header;
        int code;
        const char* message;
    } cases[] = {
        {"VAT near the largest single", R"("NDSTax": 3.4e38)", 2, "header.NDSTax"},
        {"VAT of -100", R"("NDSTax": -100)", 2, "header.NDSTax"},
        {"VAT just above 100", R"("NDSTax": 100.5)", 2, "header.NDSTax"},
        {"rate of 0", R"("Rates": [{"ID": 1, "Rate": 1}, {"ID": 2, "Rate": 0}])", 2, "header.Rates[1].Rate"},
        {"rate below 0", R"("Rates": [{"ID": 1, "Rate": -1}])", 2, "header.Rates[0].Rate"},
        {"VAT of 0", R"("NDSTax": 0)", 0, ""},
        {"VAT of 100", R"("NDSTax": 100)", 0, ""},
    };
    for (const auto& c : cases) {
        QFile::remove(out);
        // Each header fragment is spliced into a minimal order that has only a number, so the
        // named field is the only thing that can be wrong. For the valid cases the message is
        // empty, and an empty string is contained in any Err.
        const TRun r = BuildOrder(input, R"({"header": {"OrderNo": "5", )" + c.header + "}}", out);
        EXPECT_EQ(r.Code, c.code) << c.name << "\n" << Show(r);
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << c.name << "\n" << Show(r);
        // The output exists exactly when the code is 0.
        EXPECT_EQ(QFileInfo::exists(out), c.code == 0) << c.name;
    }

    // A VAT rate the settings give a new order is held to the same range.
    const QString ini = Dir + QStringLiteral("/Catalog/VXFurniture.ini");
    const QByteArray settings = Bytes(ini);
    // Checking the exact text first ensures that the replace below really changes the setting.
    ASSERT_TRUE(settings.contains("NDSTax=20"));
    WriteText(ini, Replaced(settings, "NDSTax=20", "NDSTax=150"));
    QFile::remove(out);
    const TRun r = BuildOrder(input, R"({"header": {"OrderNo": "5"}})", out);
    // The bad setting is found while the order is built, not while the JSON is read. So the code
    // is 1, and the message is the range text rather than a JSON path.
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Ставка НДС должна быть от 0 до 100%!"))) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(Cli, ShapesPropertiesAndNumbersTheDesktopRefusesAreRefusedByBuild)
{
    const QString input = Path(QStringLiteral("in.json"));
    const QString out = Path(QStringLiteral("out.vfo370"));
    // Builds a one-position order of figure 7 at 1200 x 1800, with the given size keys appended to
    // the shape object.
    const auto arch = [](const char* sizes) {
        return R"({"header": {"OrderNo": "7"}, "positions": [{"shape": {"Figure": 7, "Width": 1200, "Height": 1800, )"
               + QByteArray(sizes) + "}}]}";
    };
    const struct {
        const char* name;
        QByteArray json;
        const char* message;
    } cases[] = {
        // The corners at the top edge would put the half circle above it: 1200 x 2400.
        {"arch without rise", arch(R"("HX": 0, "Radius": 600)"), "Высота арки X должна быть больше нуля!\r\n[Позиция: 001]"},
        {"arch with a negative rise", arch(R"("HX": -50, "Radius": 900)"), "Высота арки X должна быть больше нуля!"},
        {"arch as high as the window", arch(R"("HX": 1800, "Radius": 600)"), "Высота арки X должна быть меньше размера H!"},
        // An unknown ID restricts no family: all three alternative handles would join the sash.
        {"unknown property", Replaced(Trapezoid, "\"1=1013\"", "\"1=1013\", \"0=999999\""),
         "В БД свойств отсутствуют данные для свойства [0=999999]!\r\n[Позиция: 001]"},
        {"property of no group", Replaced(Trapezoid, "\"1=1013\"", "\"9=1013\""),
         "В БД свойств отсутствуют данные для свойства [9=1013]!"},
        {"no number", "{}", "Не указан номер заказа!"},
        {"blank number", R"({"header": {"OrderNo": "   "}})", "Не указан номер заказа!"},
    };
    for (const auto& c : cases) {
        QFile::remove(out);
        const TRun r = BuildOrder(input, c.json, out);
        EXPECT_EQ(r.Code, 1) << c.name << "\n" << Show(r);
        // Both sides go through Lines, so a table message written with \r\n still matches LF
        // output.
        EXPECT_TRUE(Lines(r.Err).contains(Lines(QString::fromUtf8(c.message)))) << c.name << "\n" << Show(r);
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
    }

    // The half circle the rise and radius describe keeps the window's height.
    TRun r = BuildOrder(input, arch(R"("HX": 600, "Radius": 600)"), out);
    ASSERT_EQ(r.Code, 0) << Show(r);
    // ShowJson reads the written order back as JSON; the first position carries the outer sizes.
    const QJsonObject pos = ShowJson(out)[QStringLiteral("positions")].toArray()[0].toObject();
    EXPECT_EQ(pos[QStringLiteral("Width")].toInt(), 1200);
    EXPECT_EQ(pos[QStringLiteral("Height")].toInt(), 1800);

    // The outline command shows what the position dialog would build, and refuses the same.
    const QStringList outline{QStringLiteral("shape"), QStringLiteral("--figure"), QStringLiteral("7"), QStringLiteral("--width"),
                              QStringLiteral("1200"), QStringLiteral("--height"), QStringLiteral("1800"), QStringLiteral("--radius"),
                              QStringLiteral("600"), QStringLiteral("--hx")};
    r = RunCli(outline + QStringList{QStringLiteral("0")});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Высота арки X должна быть больше нуля!"))) << Show(r);
    // A refused outline prints nothing to standard output.
    EXPECT_TRUE(r.Out.isEmpty()) << Show(r);
    r = RunCli(outline + QStringList{QStringLiteral("600")});
    EXPECT_EQ(r.Code, 0) << Show(r);
    // Only the first line of the outline is checked; startsWith ignores whatever follows it.
    EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Позиция: 1200 x 1800 мм, створок: 1"))) << Show(r);
}
