/*
 * Drives the registry commands of valtrix-cli against the demo installation. List output is read
 * through --json and reduced to order numbers. The first test checks the field set, value formats,
 * sorting and --find. The second works through delete, register, refresh, archive and clear in
 * sequence, so each step's expected rows depend on the steps before it. It also checks the exit
 * codes: 1 for a refused or failed action and 2 for an unknown option value or subcommand.
 */
#include "CliTestSupport.h"

// valtrix-cli registry on the demo installation, whose four sample orders are registered.

namespace {

QJsonArray ListRows(const QStringList& extra = {})
{
    // Every call adds --json and requires exit code 0. Any extra arguments are appended after.
    const TRun r = RunCli(QStringList({QStringLiteral("registry"), QStringLiteral("list"), QStringLiteral("--json")}) + extra);
    EXPECT_EQ(r.Code, 0) << Show(r);
    // Returns the "rows" array, which is empty if the key is missing.
    return JsonOf(r).value(QStringLiteral("rows")).toArray();
}

QStringList Numbers(const QJsonArray& rows)
{
    QStringList numbers;
    for (const QJsonValue& row : rows)
        numbers << row.toObject().value(QStringLiteral("No")).toString();
    return numbers;
}

} // namespace

TEST_F(Cli, RegistryListsEveryFieldAndSorts)
{
    const QJsonArray rows = ListRows();
    ASSERT_EQ(rows.size(), 4);
    const QJsonObject first = rows[0].toObject();
    // QJsonObject::keys() comes back in sorted order, so this is the complete field set, not a
    // subset.
    EXPECT_EQ(first.keys(), QStringList({"Address", "Cost", "Currency", "Customer", "No", "Note", "Object", "OrderFile",
                                         "OrderFilePath", "Phone", "RegDate"}));
    EXPECT_EQ(first.value("No").toString(), "1001");
    // The cost is printed as a string with exactly four decimals.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{4}$").match(first.value("Cost").toString()).hasMatch()) << first.value("Cost").toString().toStdString();
    // OrderFile is kept as the registry stores it. OrderFilePath is compared after canonicalizing
    // both sides, so a different spelling of the same path still matches.
    EXPECT_EQ(first.value("OrderFile").toString(), "%1001.VFO370");
    EXPECT_EQ(QFileInfo(first.value("OrderFilePath").toString()).canonicalFilePath(), QFileInfo(Order("1001")).canonicalFilePath());
    EXPECT_TRUE(QDate::fromString(first.value("RegDate").toString(), Qt::ISODate).isValid());
    EXPECT_EQ(first.value("Currency").toInt(), 1);

    const QJsonArray byCustomer = ListRows({"--sort", "customer"});
    QStringList customers;
    for (const QJsonValue& row : byCustomer)
        customers << row.toObject().value("Customer").toString();
    QStringList sorted = customers;
    // The expected order ignores case, the same way --find matches.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(customers, sorted);
    // Finding starts the list at the first row whose key begins with the text, ignoring case.
    const QJsonArray found = ListRows({"--sort", "customer", "--find", "ива"});
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found[0].toObject().value("Customer").toString().startsWith("Иванов"));
    const TRun none = RunCli({"registry", "list", "--find", "нет такого"});
    EXPECT_EQ(none.Code, 1) << Show(none);
    const TRun bad = RunCli({"registry", "list", "--sort", "price"});
    // An unknown sort key is a usage error with code 2, which sets it apart from the 1 returned
    // when nothing is found.
    EXPECT_EQ(bad.Code, 2) << Show(bad);
    const TRun text = RunCli({"registry", "list"});
    ASSERT_EQ(text.Code, 0) << Show(text);
    // Plain text output has one non-empty line per registered order.
    EXPECT_EQ(text.Out.split('\n', Qt::SkipEmptyParts).size(), 4);
}

TEST_F(Cli, RegistryDeleteRegisterRefreshAndClear)
{
    // Questions are refused without --yes.
    TRun r = RunCli({"registry", "delete", "1002"});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_EQ(ListRows().size(), 4);
    r = RunCli({"registry", "delete", "1002", "--yes"});
    ASSERT_EQ(r.Code, 0) << Show(r);
    // Deleting moves the file into Server/Recycled under the name 1002.vfo.
    const QString recycled = Dir + "/Server/Recycled/1002.vfo";
    EXPECT_TRUE(QFileInfo::exists(recycled));
    EXPECT_FALSE(QFileInfo::exists(Order("1002")));
    EXPECT_EQ(Numbers(ListRows()), QStringList({"1001", "1003", "1004"}));

    // A refused file among good ones: the good one is registered, the exit code says 1.
    const QString copy = Path("copy.vfo370");
    ASSERT_TRUE(QFile::copy(Order("1001"), copy));
    // The copy of 1001 repeats a registered number and the recycled 1002 does not, so only 1002 is
    // added back.
    r = RunCli({"registry", "register", copy, recycled});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains("Загружаемый заказ № 1001 уже существует")) << Show(r);
    EXPECT_TRUE(r.Out.contains("Зарегистрировано заказов: 1")) << Show(r);
    const QJsonArray rows = ListRows();
    EXPECT_EQ(Numbers(rows), QStringList({"1001", "1002", "1003", "1004"}));
    // The re-registered row points at the recycled file where it now lies. In the sorted list it
    // is the second row.
    EXPECT_EQ(QFileInfo(rows[1].toObject().value("OrderFilePath").toString()).canonicalFilePath(),
              QFileInfo(recycled).canonicalFilePath());

    r = RunCli({"registry", "refresh", "1003", "--yes"});
    EXPECT_EQ(r.Code, 0) << Show(r);
    r = RunCli({"registry", "refresh", "9999", "--yes"});
    EXPECT_EQ(r.Code, 1) << Show(r);

    // With --archive the file goes to Server/Archive and not to Recycled.
    r = RunCli({"registry", "delete", "1004", "--archive", "--yes"});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_TRUE(QFileInfo::exists(Dir + "/Server/Archive/1004.vfo"));

    r = RunCli({"registry", "clear"});
    // Without --yes, clear is refused with code 1 and all 3 rows remain.
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_EQ(ListRows().size(), 3);
    r = RunCli({"registry", "clear", "--yes"});
    EXPECT_EQ(r.Code, 0) << Show(r);
    EXPECT_TRUE(ListRows().isEmpty());
    // Clearing removes only registry rows. The order files stay on disk.
    EXPECT_TRUE(QFileInfo::exists(Order("1001")));
    // Clearing an empty registry is no failure.
    r = RunCli({"registry", "clear", "--yes"});
    EXPECT_EQ(r.Code, 0) << Show(r);
    r = RunCli({"registry", "purge"});
    // An unknown subcommand is a usage error, code 2.
    EXPECT_EQ(r.Code, 2) << Show(r);
}
