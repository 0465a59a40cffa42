/*
 * Runs the command-line program as a separate process against a fresh demo installation for each
 * test. The tests check what the demo installs and the sample orders' prices, show output as JSON
 * and text, defaults filled in by build, recalculation, selections, and rerunning the demo. They
 * also check exit codes: 0 on success, 1 when an order cannot be made, loaded or saved, and 2 for
 * bad JSON input and usage errors. Each failing command must leave no output file behind.
 */
#include "CliTestSupport.h"

TEST_F(Cli, DemoInstallsEverythingAndItsSampleOrdersPriceAsTheCatalogDocumentsThem)
{
    // Each path the demo must create, catalog, server folders and reports alike.
    for (const char* sub : {"Catalog/VXFurniture.ini", "Catalog/ZNDB_Catalog.sqlite", "Server/Orders", "Server/Selection",
                            "Server/Recycled", "Server/Archive", "Server/Registry/ZNDB_Registry.sqlite", "Server/Export",
                            "Reports"})
        EXPECT_TRUE(QFileInfo::exists(Dir + QLatin1Char('/') + QLatin1String(sub))) << sub;
    {
        // A connection of its own, closed and destroyed inside the braces before removeDatabase,
        // so no handle is still alive when the name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli-registry"));
        db.setDatabaseName(Dir + QStringLiteral("/Server/Registry/ZNDB_Registry.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(QStringLiteral("SELECT count(*) FROM OrderLst"), db);
        ASSERT_TRUE(q.next());
        // The registry database lists four orders, matching the samples 1001 to 1004 used below.
        EXPECT_EQ(q.value(0).toInt(), 4);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cli-registry"));
    // The per-user store is the INI file that SetUpTestSuite names through VALTRIX_REGISTRY. The
    // demo makes its configuration the default there.
    QSettings reg(QString::fromUtf8(qgetenv("VALTRIX_REGISTRY")), QSettings::IniFormat);
    EXPECT_EQ(reg.value(QStringLiteral("SoftWare/Kestra/Valtrix/Dezeduder380/DBConfig/GU/DefaultConfig")).toString(),
              QStringLiteral("Демо"));

    // Every figure of both systems and both door kinds, one piece each in roubles.
    const struct {
        // Each case gives an order number, a position index, the position's figure and the cost in
        // roubles rounded to kopecks.
        const char* order;
        int pos;
        int figure;
        const char* cost;
    } cases[] = {
        {"1001", 0, 1, "5502.39"}, {"1001", 1, 2, "7882.87"}, {"1001", 2, 3, "2552.95"},  {"1001", 3, 5, "1859.98"},
        {"1001", 4, 6, "5986.99"}, {"1001", 5, 7, "3748.46"}, {"1001", 6, 7, "6425.29"},  {"1001", 7, 0, "14179.94"},
        {"1002", 0, 0, "2992.01"}, {"1003", 0, 4, "4664.77"}, {"1004", 0, 0, "28254.02"},
    };
    // Caches each order's JSON, so order 1001 is shown once for its eight cases.
    QHash<QString, QJsonObject> shown;
    for (const auto& c : cases) {
        const QString no = QLatin1String(c.order);
        if (!shown.contains(no))
            shown.insert(no, ShowJson(Order(no)));
        const QJsonObject pos = shown[no][QStringLiteral("positions")].toArray()[c.pos].toObject();
        // Kopecks rounds the ten-thousandths half up. Example: "1859.9750" is 18599750, plus 50
        // and divided by 100 gives 185998, which prints as "1859.98".
        EXPECT_EQ(Kopecks(pos[QStringLiteral("Cost")]), QLatin1String(c.cost)) << c.order << " " << c.pos;
        // Layout follows the figure: 1 right sash first, 0 left first, 2 one sash.
        EXPECT_EQ(pos[QStringLiteral("Layout")].toInt(), c.figure == 1 ? 1 : c.figure == 2 ? 0 : 2);
        // The JSON always gives two sash entries, even for positions with a single sash.
        const QJsonArray sashes = pos[QStringLiteral("sashes")].toArray();
        ASSERT_EQ(sashes.size(), 2);
        EXPECT_FALSE(sashes[0].toObject()[QStringLiteral("FurnComp")].isNull());
        // Only figures 1 and 2 carry a complect on the second sash; for the others its FurnComp is
        // null.
        EXPECT_EQ(sashes[1].toObject()[QStringLiteral("FurnComp")].isNull(), c.figure != 1 && c.figure != 2);
    }
    // Two pieces of the tilt-turn window, VAT 20 % on top.
    const QJsonObject totals = shown[QStringLiteral("1002")][QStringLiteral("totals")].toObject();
    // Order 1002 holds two pieces of one window.
    EXPECT_EQ(Kopecks(totals[QStringLiteral("PositionsTotal")]), QStringLiteral("5984.02"));
    // VAT at 20 %: 5984.02 times 0.2 is 1196.804, shown as 1196.80.
    EXPECT_EQ(Kopecks(totals[QStringLiteral("VatAmount")]), QStringLiteral("1196.80"));
    // Compared in raw ten-thousandths, so the gross total must be the exact sum, with no rounding
    // between.
    EXPECT_EQ(Raw(totals[QStringLiteral("GrossTotal")]),
              Raw(totals[QStringLiteral("PositionsTotal")]) + Raw(totals[QStringLiteral("VatAmount")]));
}

TEST_F(Cli, ShowGivesEveryFieldMoneyWithFourDecimalsAndAReadableSpecification)
{
    const QJsonObject order = ShowJson(Order(QStringLiteral("1001")));
    const QJsonObject header = order[QStringLiteral("header")].toObject();
    // Every header field must be present in the JSON, even where its value is empty.
    for (const char* field : {"Signature", "Version", "OrderNo", "Customer", "RegDate", "ProfSys", "InnerProfColor",
                              "FurnSys", "FurnColor", "Handle", "Material", "FalzType", "DornType", "StulpFalzType",
                              "FlugelType", "PriceGrpNo", "NDSTax", "TotalNDS", "ShowIncludingNDS", "Rates", "Currency",
                              "Notes"})
        EXPECT_TRUE(header.contains(QLatin1String(field))) << field;
    // Dates are shown day first, dotted.
    EXPECT_EQ(header[QStringLiteral("RegDate")].toString(), QStringLiteral("01.12.2026"));
    // The second entry of the currency rates.
    EXPECT_EQ(header[QStringLiteral("Rates")].toArray()[1].toObject()[QStringLiteral("Rate")].toDouble(), 98.5);

    // Every money value in the whole document is a text "digits.dddd".
    const QRegularExpression money(QStringLiteral("^-?\\d+\\.\\d{4}$"));
    int checked = 0;
    // Visits every value. Array elements inherit the array's key, so a list under a money key is
    // checked element by element.
    std::function<void(const QJsonValue&, const QString&)> walk = [&](const QJsonValue& v, const QString& key) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                walk(it.value(), it.key());
        } else if (v.isArray()) {
            for (const QJsonValue& e : v.toArray())
                walk(e, key);
        } else if (QStringList{"Cost", "Price", "Discount", "NetPrice", "Sum", "PositionsTotal", "VatAmount", "GrossTotal"}
                       .contains(key)) {
            EXPECT_TRUE(v.isString() && money.match(v.toString()).hasMatch()) << key.toStdString();
            ++checked;
        }
    };
    walk(order, QString());
    // More than 100 hits proves that the walk reached the nested positions and sashes, not just
    // the totals.
    EXPECT_GT(checked, 100);

    // The stulp window: two sashes side by side, each a rectangle with its sides and corners.
    const QJsonObject pos = order[QStringLiteral("positions")].toArray()[0].toObject();
    EXPECT_EQ(pos[QStringLiteral("Width")].toInt(), 1400);
    EXPECT_EQ(pos[QStringLiteral("Height")].toInt(), 1600);
    // The second sash of the first position, half of the 1400 width.
    const QJsonObject right = pos[QStringLiteral("sashes")].toArray()[1].toObject();
    EXPECT_EQ(right[QStringLiteral("Width")].toInt(), 700);
    // The first coordinate of the first point is 7000, ten times the sash width of 700.
    EXPECT_EQ(right[QStringLiteral("Points")].toArray()[0].toArray()[0].toInt(), 7000);
    const QJsonArray lines = right[QStringLiteral("Lines")].toArray();
    // Four sides, each at 90 degrees: a rectangle.
    ASSERT_EQ(lines.size(), 4);
    for (const QJsonValue& l : lines)
        EXPECT_DOUBLE_EQ(l.toObject()[QStringLiteral("Angle")].toDouble(), 90);
    // The first side runs the full 1600 height.
    EXPECT_DOUBLE_EQ(lines[0].toObject()[QStringLiteral("Length")].toDouble(), 1600);
    const QJsonObject comp = right[QStringLiteral("FurnComp")].toObject();
    EXPECT_EQ(comp[QStringLiteral("Complect")].toString(), QStringLiteral("VK-ST-M21"));
    EXPECT_FALSE(comp[QStringLiteral("Items")].toArray().isEmpty());
    // The material list has one line per item of the complect.
    EXPECT_EQ(right[QStringLiteral("MatList")].toArray().size(), comp[QStringLiteral("Items")].toArray().size());

    // Without --json, show prints the readable specification.
    const TRun text = RunCli({QStringLiteral("order"), QStringLiteral("show"), Order(QStringLiteral("1001"))});
    ASSERT_EQ(text.Code, 0) << Show(text);
    // The whole readable specification, as the engine's golden scenario of this sample order holds it.
    EXPECT_EQ(text.Out, QString::fromUtf8(Bytes(QStringLiteral(VALTRIX_SOURCE_DIR "/tests/engine/scenarios/demo-1001/expected.txt"))));
    // A successful run writes nothing to stderr.
    EXPECT_TRUE(text.Err.isEmpty()) << Show(text);
}

TEST_F(Cli, LeftOutFieldsGetWhatTheOrderAndPositionWindowsGive)
{
    const QString out = Path(QStringLiteral("defaults.vfo370"));
    // The header names only the order number and customer. The first position gives a figure and
    // size, and the other two give just a figure, so build must fill in the rest.
    const TRun r = BuildOrder(Path(QStringLiteral("in.json")),
                              R"({"header": {"OrderNo": "77", "Customer": "Петров"},
                                  "positions": [{"shape": {"Figure": 7, "Width": 1000, "Height": 1600}},
                                                {"ObjType": 1, "Active": false, "shape": {"Figure": 1}},
                                                {"shape": {"Figure": 3}}]})",
                              out);
    ASSERT_EQ(r.Code, 0) << Show(r);
    const QJsonObject order = ShowJson(out);
    const QJsonObject header = order[QStringLiteral("header")].toObject();
    EXPECT_EQ(header[QStringLiteral("Customer")].toString(), QStringLiteral("Петров"));
    // Values supplied by the order window's defaults.
    EXPECT_EQ(header[QStringLiteral("FurnSys")].toString(), QStringLiteral("110"));
    EXPECT_EQ(header[QStringLiteral("FurnColor")].toString(), QStringLiteral("SILVER"));
    EXPECT_EQ(header[QStringLiteral("DornType")].toInt(), 201);
    EXPECT_EQ(header[QStringLiteral("Currency")].toInt(), 1);
    // Three currency rates are filled in by default.
    EXPECT_EQ(header[QStringLiteral("Rates")].toArray().size(), 3);

    const QJsonArray positions = order[QStringLiteral("positions")].toArray();
    ASSERT_EQ(positions.size(), 3);
    const QJsonObject arch = positions[0].toObject();
    // Positions are numbered in order, zero-padded to three digits.
    EXPECT_EQ(arch[QStringLiteral("PosNo")].toString(), QStringLiteral("001"));
    EXPECT_EQ(arch[QStringLiteral("Name")].toString(), QStringLiteral("Окно: Комплект арка"));
    EXPECT_EQ(arch[QStringLiteral("Num")].toInt(), 1);
    EXPECT_EQ(arch[QStringLiteral("FurnSys")].toString(), QStringLiteral("110"));
    EXPECT_EQ(arch[QStringLiteral("Falz")].toInt(), 102);
    // Build does not price: the cost stays zero.
    EXPECT_EQ(arch[QStringLiteral("Cost")].toString(), QStringLiteral("0.0000"));
    // A half-circle arch over the whole width; the sash takes the order's Dornmass.
    const QJsonObject sash = arch[QStringLiteral("sashes")].toArray()[0].toObject();
    // The sash's Dorn comes from the header's DornType 201.
    EXPECT_EQ(sash[QStringLiteral("Dorn")].toInt(), 201);
    EXPECT_EQ(sash[QStringLiteral("Width")].toInt(), 1000);
    EXPECT_EQ(sash[QStringLiteral("Height")].toInt(), 1600);
    bool arc = false;
    for (const QJsonValue& l : sash[QStringLiteral("Lines")].toArray())
        arc = arc || l.toObject()[QStringLiteral("R1")].toDouble() == 5000;
    EXPECT_TRUE(arc);

    // A door: 900 x 2100 split in two halves, "002", not active.
    const QJsonObject door = positions[1].toObject();
    EXPECT_EQ(door[QStringLiteral("PosNo")].toString(), QStringLiteral("002"));
    EXPECT_EQ(door[QStringLiteral("Name")].toString(), QStringLiteral("Дверь с порогом: Комплект штульповый"));
    // The input's "Active": false is kept.
    EXPECT_FALSE(door[QStringLiteral("Active")].toBool());
    EXPECT_EQ(door[QStringLiteral("Width")].toInt(), 900);
    EXPECT_EQ(door[QStringLiteral("Height")].toInt(), 2100);
    // Each half of the 900 width is 450.
    EXPECT_EQ(door[QStringLiteral("sashes")].toArray()[1].toObject()[QStringLiteral("Width")].toInt(), 450);
    // A trapezoid whose short side is half the height.
    const QJsonObject trapezoid = positions[2].toObject();
    // The trapezoid's default size.
    EXPECT_EQ(trapezoid[QStringLiteral("Width")].toInt(), 700);
    EXPECT_EQ(trapezoid[QStringLiteral("Height")].toInt(), 1400);
}

TEST_F(Cli, RecalcTakesTheNewCatalogPriceAndAFailingPositionStopsWithoutSaving)
{
    const QString file = Order(QStringLiteral("1002"));
    // The source bytes are kept, to prove below that recalculating to another file leaves the
    // source untouched.
    const QByteArray original = Bytes(file);
    // The cost before the catalog change, in the JSON money text form.
    const QString before = ShowJson(file)[QStringLiteral("positions")].toArray()[0].toObject()[QStringLiteral("Cost")].toString();

    // The key handle of the tilt-turn window costs 100 roubles more (price group 2: -5 %).
    SetCatalog(QStringLiteral("UPDATE Catalog SET Price = Price + 100 WHERE ID = 'VK-4003-S'"));
    const QString out = Path(QStringLiteral("recalc.vfo370"));
    // Without --yes, recalculation is refused with code 1 and no file is written.
    TRun refused = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), file, QStringLiteral("-o"), out});
    EXPECT_EQ(refused.Code, 1) << Show(refused);
    EXPECT_FALSE(QFileInfo::exists(out));

    TRun r = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), file, QStringLiteral("-o"), out, QStringLiteral("--yes")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    // Writing to -o leaves the source file byte for byte as it was.
    EXPECT_EQ(Bytes(file), original);
    const QString after = ShowJson(out)[QStringLiteral("positions")].toArray()[0].toObject()[QStringLiteral("Cost")].toString();
    // 100 less 5 % is 95. Formatting to two decimals keeps double rounding out of the comparison.
    EXPECT_EQ(QString::number(after.toDouble() - before.toDouble(), 'f', 2), QStringLiteral("95.00"));

    // Without the article the second position of 1001 cannot be priced: the message names it
    // and nothing is written.
    SetCatalog(QStringLiteral("DELETE FROM Catalog WHERE ID = 'AV-1201'"));
    const QString failed = Path(QStringLiteral("failed.vfo370"));
    r = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), Order(QStringLiteral("1001")), QStringLiteral("-o"), failed,
             QStringLiteral("--yes")});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("AV-1201"))) << Show(r);
    // The error names the article and tags the position as "[Позиция: 002]".
    EXPECT_TRUE(r.Err.contains(QStringLiteral("[Позиция: 002]"))) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(failed));
}

TEST_F(Cli, SelectionsGatherEveryPositionOfSeveralOrdersOnce)
{
    const QString sel = Dir + QStringLiteral("/Server/Selection/S1.vfs370");
    // Order 1001 is passed twice; its positions must be taken only once.
    TRun r = RunCli({QStringLiteral("selection"), QStringLiteral("build"), sel, QStringLiteral("--no"), QStringLiteral("S-1"),
                  QStringLiteral("--name"), QStringLiteral("Окна и двери"), Order(QStringLiteral("1001")),
                  Order(QStringLiteral("1002")), Order(QStringLiteral("1001"))});
    ASSERT_EQ(r.Code, 0) << Show(r);
    r = RunCli({QStringLiteral("selection"), QStringLiteral("show"), sel, QStringLiteral("--json")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    const QJsonObject s = JsonOf(r);
    EXPECT_EQ(s[QStringLiteral("header")].toObject()[QStringLiteral("SelectionNo")].toString(), QStringLiteral("S-1"));
    const QJsonArray items = s[QStringLiteral("items")].toArray();
    // Eight positions from 1001 and one from 1002 make nine. The repeated 1001 adds nothing.
    ASSERT_EQ(items.size(), 9);
    // The last item is order 1002's position, two pieces, 1000 wide.
    const QJsonObject last = items[8].toObject();
    EXPECT_EQ(last[QStringLiteral("OrderNo")].toString(), QStringLiteral("1002"));
    EXPECT_EQ(last[QStringLiteral("Num")].toInt(), 2);
    EXPECT_EQ(last[QStringLiteral("Width")].toDouble(), 1000);
    // Each item records its source order file in this form.
    EXPECT_EQ(last[QStringLiteral("OrderFile")].toString(), QStringLiteral("%1002.VFO370"));

    // One line per article over all positions, priced anew: about the two orders' totals.
    const QJsonArray mat = s[QStringLiteral("MatList")].toArray();
    QSet<QString> articles;
    for (const QJsonValue& m : mat)
        articles.insert(m.toObject()[QStringLiteral("Article")].toString());
    // Every article appears in exactly one line.
    EXPECT_EQ(articles.size(), mat.size());
    const double expected = ShowJson(Order(QStringLiteral("1001")))[QStringLiteral("totals")].toObject()[QStringLiteral("PositionsTotal")].toString().toDouble()
                          + ShowJson(Order(QStringLiteral("1002")))[QStringLiteral("totals")].toObject()[QStringLiteral("PositionsTotal")].toString().toDouble();
    // The lines are priced anew, so the total may differ from the orders' own totals by rounding;
    // 1 rouble of slack is allowed.
    EXPECT_NEAR(s[QStringLiteral("Total")].toString().toDouble(), expected, 1.0);

    r = RunCli({QStringLiteral("selection"), QStringLiteral("show"), sel});
    ASSERT_EQ(r.Code, 0) << Show(r);
    // The text form heads the output with the selection number and names each order and position.
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Выборка № S-1")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Заказ 1002, позиция 001: Окно поворотно-откидное")));
}

TEST_F(Cli, RunningDemoAgainRefreshesTheCatalogAndKeepsTheUsersOrders)
{
    const QString mine = Order(QStringLiteral("mine"));
    // A user's own order, a copy of sample 1001.
    ASSERT_TRUE(QFile::copy(Order(QStringLiteral("1001")), mine));
    // A removed sample and a changed catalog price, which the rerun must deal with.
    ASSERT_TRUE(QFile::remove(Order(QStringLiteral("1003"))));
    const QByteArray sample = Bytes(Order(QStringLiteral("1002")));
    SetCatalog(QStringLiteral("UPDATE Catalog SET Price = 1 WHERE ID = 'VK-4003-S'"));

    const TRun r = RunCli({QStringLiteral("demo"), Dir});
    ASSERT_EQ(r.Code, 0) << Show(r);
    // The rerun reports the catalog as refreshed.
    EXPECT_TRUE(r.Out.contains(QStringLiteral("(обновлен)"))) << Show(r);
    // The user's copy still equals sample 1001, which is itself unchanged.
    EXPECT_EQ(Bytes(mine), Bytes(Order(QStringLiteral("1001"))));
    EXPECT_EQ(Bytes(Order(QStringLiteral("1002"))), sample);
    // The removed sample is installed again.
    EXPECT_TRUE(QFileInfo::exists(Order(QStringLiteral("1003"))));
    // The catalog price is the demo's again: a recalculation gives the documented cost.
    const QString out = Path(QStringLiteral("again.vfo370"));
    const TRun recalc = RunCli({QStringLiteral("order"), QStringLiteral("recalc"), Order(QStringLiteral("1002")),
                             QStringLiteral("-o"), out, QStringLiteral("--yes")});
    ASSERT_EQ(recalc.Code, 0) << Show(recalc);
    // The same cost as case 1002 in the first test, so the changed price of 1 was undone.
    EXPECT_EQ(Kopecks(ShowJson(out)[QStringLiteral("positions")].toArray()[0].toObject()[QStringLiteral("Cost")]),
              QStringLiteral("2992.01"));
}

TEST_F(Cli, BadInputAndFailuresWriteNothingAndAnswerTheirCodes)
{
    const QString input = Path(QStringLiteral("bad.json"));
    const QString out = Path(QStringLiteral("bad.vfo370"));
    // A valid window shape, reused by the cases below.
    const QByteArray window = R"("shape": {"Figure": 0, "Width": 1000, "Height": 1400})";
    const struct {
        const char* name;
        QByteArray json;
        int code;
        const char* message;
    } cases[] = {
        {"bad JSON", "{\"positions\": [", 2, "неверный JSON в строке 1 (незавершённый массив)"},
        {"unknown field", "{\"positions\": [{\"shape\": {\"Figure\": 0, \"Depth\": 5}}]}", 2, "positions[0].shape.Depth"},
        {"unknown header field", "{\"header\": {\"Material\": 1, \"Version\": \"x\"}}", 2, "header.Version"},
        {"wrong type", "{\"header\": {\"NDSTax\": \"20\"}}", 2, "header.NDSTax"},
        {"fraction for an integer", "{\"positions\": [{\"Num\": 1.5}]}", 2, "positions[0].Num"},
        {"bad property line", "{\"positions\": [{\"fittings\": {\"left\": {\"Props\": [\"x\"]}}}]}", 2,
         "positions[0].fittings.left.Props[0]"},
        {"bad date", "{\"header\": {\"RegDate\": \"2026-12-01\"}}", 2, "header.RegDate"},
        {"no complect", "{\"positions\": [{" + window + ", \"fittings\": {}}]}", 1, "Не указан комплект фурнитуры!"},
        {"size the position cannot have", "{\"positions\": [{\"shape\": {\"Figure\": 0, \"Width\": 0}}]}", 1,
         "Размеры B и H должны быть больше нуля!"},
        {"catalog limit in the second position",
         "{\"positions\": [{" + window + "}, {\"PosNo\": \"7\", " + window
             + ", \"fittings\": {\"Falz\": 103, \"left\": {\"Complect\": \"VK-PO-L\", \"Hinge\": \"VK-HINGE\","
               " \"Handle\": \"VK-HANDLE\", \"Props\": [\"0=1051\", \"1=1011\"]}}}]}",
         1, "[Позиция: 7]"},
    };
    // JSON errors answer 2 and name the field's path. Orders that cannot be made answer 1 with the
    // engine's message.
    for (const auto& c : cases) {
        const TRun r = BuildOrder(input, c.json, out);
        EXPECT_EQ(r.Code, c.code) << c.name << "\n" << Show(r);
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.message))) << c.name << "\n" << Show(r);
        // No case may leave an output file behind.
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
    }

    // Missing and damaged files.
    TRun r = RunCli({QStringLiteral("order"), QStringLiteral("build"), Path(QStringLiteral("absent.json")),
                  QStringLiteral("-o"), out});
    // A missing input file answers 1, not 2, and writes nothing.
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(out));
    r = RunCli({QStringLiteral("order"), QStringLiteral("show"), Path(QStringLiteral("absent.vfo370"))});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Ошибка загрузки заказа!"))) << Show(r);
    const QString damaged = Path(QStringLiteral("damaged.vfo370"));
    // The first 900 bytes of a valid order, so the file's end is cut off.
    WriteText(damaged, Bytes(Order(QStringLiteral("1001"))).left(900));
    r = RunCli({QStringLiteral("order"), QStringLiteral("show"), damaged, QStringLiteral("--json")});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Ошибка загрузки заказа!"))) << Show(r);
    // With --json, a failed load prints nothing to stdout.
    EXPECT_TRUE(r.Out.isEmpty());
    const QString sel = Path(QStringLiteral("s.vfs370"));
    // One damaged order among good ones fails the whole selection, and no selection file is
    // written.
    r = RunCli({QStringLiteral("selection"), QStringLiteral("build"), sel, QStringLiteral("--no"), QStringLiteral("1"),
             Order(QStringLiteral("1001")), damaged});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(sel));

    // A file of the other kind.
    r = RunCli({QStringLiteral("selection"), QStringLiteral("show"), Order(QStringLiteral("1001"))});
    // An order file given to selection show fails with code 1 and no output.
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Out.isEmpty()) << Show(r);

    // Usage.
    for (const QStringList& args :
         {QStringList{"order", "build", input}, QStringList{"order", "frobnicate"}, QStringList{"order", "show"},
          QStringList{"selection", "build", sel, Order(QStringLiteral("1001"))}, QStringList{"demo"},
          QStringList{"order", "show", Order(QStringLiteral("1001")), "--colour", "red"}}) {
        // Each of these is a usage error answering 2: build without -o, an unknown subcommand,
        // show without a file, selection build without --no, demo without a directory, and an
        // unknown option.
        r = RunCli(args);
        EXPECT_EQ(r.Code, 2) << args.join(' ').toStdString() << "\n" << Show(r);
    }
}

TEST_F(Cli, AnOlderOrderFileIsShownOnlyWhenTheConversionIsAccepted)
{
    const QString old = Path(QStringLiteral("old.vfo"));
    // An order file in an older format.
    WriteText(old, vxtest::LegacyOrderFile(QStringLiteral("23.07.2019")));
    TRun r = RunCli({QStringLiteral("order"), QStringLiteral("show"), old, QStringLiteral("--json")});
    // Without --yes, the conversion is declined: code 1, the conversion message, no output.
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Необходимо конвертировать файл заказа!"))) << Show(r);
    EXPECT_TRUE(r.Out.isEmpty());

    // With --yes, the converted order is shown.
    r = RunCli({QStringLiteral("order"), QStringLiteral("show"), old, QStringLiteral("--json"), QStringLiteral("--yes")});
    ASSERT_EQ(r.Code, 0) << Show(r);
    const QJsonObject order = JsonOf(r);
    EXPECT_EQ(order[QStringLiteral("header")].toObject()[QStringLiteral("OrderNo")].toString(), QStringLiteral("З-1"));
    const QJsonObject pos = order[QStringLiteral("positions")].toArray()[0].toObject();
    EXPECT_EQ(pos[QStringLiteral("PosNo")].toString(), QStringLiteral("001"));
    const QJsonArray mat = pos[QStringLiteral("sashes")].toArray()[0].toObject()[QStringLiteral("MatList")].toArray();
    ASSERT_EQ(mat.size(), 1);
    // The single material line's sum is shown with four decimals.
    EXPECT_EQ(mat[0].toObject()[QStringLiteral("Sum")].toString(), QStringLiteral("1810.0000"));
}
