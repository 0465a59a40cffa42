/*
 * Runs catalog import-prices and undo-prices against the demo catalog SQLite file and reads prices
 * back through a separate Qt SQL connection. The tests cover a dry run that reports per-line
 * results and writes nothing. They also cover a real import that writes an undo file and an undo
 * that can be used only once. Lastly they cover lists that change nothing, lack the needed
 * columns, or are not workbooks.
 */
#include "CliTestSupport.h"

// catalog import-prices and undo-prices on a demo installation.

namespace {

class CliPrices : public Cli {
protected:
    // Returns "price currency" for the article, or an empty string if there is no such row. The
    // database and query objects sit in an inner block because Qt's removeDatabase expects every
    // handle on the connection to be gone before the named connection is removed.
    QString Price(const QString& id)
    {
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli-prices"));
            db.setDatabaseName(Dir + QStringLiteral("/Catalog/ZNDB_Catalog.sqlite"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT Price, Currency FROM Catalog WHERE ID = '%1'").arg(id)));
            if (q.next())
                value = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cli-prices"));
        return value;
    }
    QString Catalog() const { return Dir + QStringLiteral("/Catalog/ZNDB_Catalog.sqlite"); }
    QString Undo() const { return Dir + QStringLiteral("/Catalog/PriceImport.undo"); }
};

TEST_F(CliPrices, DryRunShowsTheChangesAndWritesNothing)
{
    const QString list = Path(QStringLiteral("prices.csv"));
    // The list is comma-separated and has a quoted decimal-comma price. Row 2 changes both price
    // and currency, and row 3 repeats UN-6001's stored price with no currency, so the summary
    // counts it as unchanged.
    WriteText(list, "Article,Price,Currency\nVK-1101-15,\"300,5\",EUR\nUN-6001,0.85,\nNOPE,1,\nUN-6002,x,\n");
    const QByteArray before = Bytes(Catalog());
    const TRun r = RunCli({"catalog", "import-prices", list, "--dry-run"});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Строка 2: VK-1101-15 [VK-1101-15]: 290,00 -> 300,50, валюта 1 -> 2")))
        << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Строка 4: неизвестный артикул NOPE"))) << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Строка 5: ошибка: цена \"x\" не читается"))) << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Изменений цен: 1, без изменений: 1, неизвестных артикулов: 1, ошибочных строк: 1")))
        << Show(r);
    // Comparing the raw bytes of the catalog file catches any write at all, not just price
    // changes.
    EXPECT_EQ(Bytes(Catalog()), before);
    EXPECT_FALSE(QFileInfo::exists(Undo()));
}

TEST_F(CliPrices, ImportAppliesAndUndoRestores)
{
    const QString list = Path(QStringLiteral("prices.csv"));
    // Semicolon-separated, with Russian headers, an extra price-group column, CRLF line ends and a
    // lowercase article. The Price() check below shows the article still matches VK-1101-15.
    WriteText(list, QStringLiteral("Артикул;Цена;Ценовая группа\r\nvk-1101-15;310;Крепеж\r\nUN-6003;1,25;\r\n")
                        .toUtf8());
    const TRun r = RunCli({"catalog", "import-prices", list});
    ASSERT_EQ(r.Code, 0) << Show(r);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Изменено записей справочника: 2"))) << Show(r);
    EXPECT_EQ(Price("VK-1101-15"), "310 1");
    // SQLite returns the stored number, so "1,25" from the list reads back as 1.25. Both
    // currencies stay 1 because the list has no currency column.
    EXPECT_EQ(Price("UN-6003"), "1.25 1");
    EXPECT_TRUE(QFileInfo::exists(Undo()));

    const TRun undo = RunCli({"catalog", "undo-prices"});
    ASSERT_EQ(undo.Code, 0) << Show(undo);
    EXPECT_TRUE(undo.Out.contains(QStringLiteral("Восстановлено цен: 2"))) << Show(undo);
    // Undo puts back the values from before the import, 290 and 1.1.
    EXPECT_EQ(Price("VK-1101-15"), "290 1");
    EXPECT_EQ(Price("UN-6003"), "1.1 1");
    // A second undo fails with code 1, so each import can be undone only once.
    const TRun again = RunCli({"catalog", "undo-prices"});
    EXPECT_EQ(again.Code, 1) << Show(again);
    EXPECT_TRUE(again.Out.contains(QStringLiteral("Нет импорта цен для отмены."))) << Show(again);
}

TEST_F(CliPrices, NothingToApplyOrAnUnreadableListFails)
{
    const QString unknown = Path(QStringLiteral("unknown.csv"));
    // NOPE is unknown and UN-6001 already costs 0.85, so no row would change. The command then
    // fails and writes no undo file.
    WriteText(unknown, "Article;Price\nNOPE;1\nUN-6001;0,85\n");
    const TRun r = RunCli({"catalog", "import-prices", unknown});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(Undo()));

    const QString noHeader = Path(QStringLiteral("header.csv"));
    WriteText(noHeader, "Code;Cost\nUN-6001;1\n");
    const TRun h = RunCli({"catalog", "import-prices", noHeader});
    EXPECT_NE(h.Code, 0) << Show(h);
    EXPECT_TRUE(h.Err.contains(QStringLiteral("нет столбцов"))) << Show(h);

    const QString broken = Path(QStringLiteral("broken.xlsx"));
    // The bytes begin like a zip archive but hold no workbook, so the error must come from the
    // workbook check.
    WriteText(broken, "PK\x03\x04 not really");
    const TRun b = RunCli({"catalog", "import-prices", broken});
    EXPECT_NE(b.Code, 0) << Show(b);
    EXPECT_TRUE(b.Err.contains(QStringLiteral("Файл не является книгой Excel"))) << Show(b);
}

} // namespace
