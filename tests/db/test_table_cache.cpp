#include "core/db/SqlDialect.h"
#include "core/db/TableCache.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "TestSupport.h"
#include "ServerTestSupport.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace vx;

// A cached table must answer exactly as the database does: the same table opened twice, once
// cached and once not, shows the same rows for every filter, order and search.

namespace {

TTableDef ColorDef()
{
    TTableDef def;
    def.FileName = QStringLiteral("COLORS.DB");
    def.Fields = {TFieldDef::A("Color", 10), TFieldDef::A("Name", 8)};
    def.Indexes = {TIndexDef{QString(), {QStringLiteral("Color")}, true, false}};
    return def;
}

TTableDef PartDef()
{
    TTableDef def;
    def.FileName = QStringLiteral("Parts.db");
    def.Fields = {TFieldDef::A("ID", 10),     TFieldDef::AutoInc("Key"),    TFieldDef::A("Name", 20),
                  TFieldDef::A("Color", 10),  TFieldDef::S("Qty"),          TFieldDef::I("Side"),
                  TFieldDef::N("Mass", 2),    TFieldDef::Money("Price"),    TFieldDef::D("Made"),
                  TFieldDef::Calc("Mark", TFieldType::Boolean)};
    def.Indexes = {TIndexDef{QString(), {QStringLiteral("ID"), QStringLiteral("Key")}, true, false},
                   TIndexDef{QStringLiteral("ByName"), {QStringLiteral("Name")}, false, true},
                   TIndexDef{QStringLiteral("ByQty"), {QStringLiteral("Qty"), QStringLiteral("Mass")}, false, false}};
    def.Lookups = {TLookupDef{QStringLiteral("ColorName"), 5, QString(), QStringLiteral("Color"),
                              QStringLiteral("COLORS.DB"), QStringLiteral("Color"), QStringLiteral("Name")}};
    return def;
}

const QString Clef = QString::fromUcs4(U"\U0001D11E clef");   // outside the BMP: a surrogate pair
const QString Wide = QString(QChar(0xFF01));                   // above the surrogates in UTF-16

// SplitMix64, for the generated filters.
struct TRandom {
    quint64 State;
    quint64 Next()
    {
        quint64 z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return int(Next() % quint64(n)); }
};

class TableCache : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Db.SetParams(Backend.Params(Dir.path()));
        Db.Open();
        Db.StartTransaction();
        Db.CreateTable(ColorDef());
        Db.CreateTable(PartDef());
        {
            TBulkInsert colors(Db, QStringLiteral("COLORS.DB"));
            colors.Insert(QVariantList{"RAL9016", "Белый"});
            colors.Insert(QVariantList{"white", "White as snow"});   // longer than the lookup shows
            colors.Insert(QVariantList{"x'--", "Кавычка"});
            // ID, Key, Name, Color, Qty, Side, Mass, Price, Made
            TBulkInsert parts(Db, QStringLiteral("Parts.db"));
            parts.Insert(QVariantList{"A1", 1, "alpha", "RAL9016", 1, 0, 12.5, 10.25, QDate(2020, 1, 2)});
            parts.Insert(QVariantList{"A1", 2, "Alpha", QVariant(), 2, QVariant(), 7.25, QVariant(), QVariant()});
            parts.Insert(QVariantList{"B2", 4, "Дверь", "white", 10, 1, 0.1, 3, QDate(2021, 5, 6)});
            parts.Insert(QVariantList{"it's", 5, "дверь", "x'--", 11, -1, 100, -2.5, QVariant()});
            parts.Insert(QVariantList{"Z", 7, Clef, Wide, 0, 0, 0, 0, QDate(2019, 12, 31)});
            parts.Insert(QVariantList{"Z", 8, QString(QChar(0xFF5A)), QString::fromUcs4(U"\U0001F600"), QVariant(), 5,
                                      QVariant(), 1, QVariant()});
            parts.Insert(QVariantList{"A1", 9, "beta", "RAL9016", 3, 2, 2.5, 7, QDate(2020, 1, 2)});
        }
        // Values only other programs write: '' instead of empty, more decimals than declared,
        // text in a number field, an empty key.
        Db.ExecSQL(QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Color\", \"Qty\", \"Side\", \"Mass\") VALUES ('A1', 3, '', '', 3, 2, NULL)"));
        Db.ExecSQL(QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Color\", \"Qty\", \"Side\", \"Mass\") VALUES ('b2', 6, 'ёлка', 'WHITE', -5, 3, 2.345)"));
        // A server's typed columns and keys refuse text in a number field and an empty key.
        if (!Backend.OnServer()) {
            Db.ExecSQL(QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Qty\", \"Side\", \"Mass\") VALUES ('Q', 10, 'garbage', 'abc', '', 1.005)"));
            Db.ExecSQL(QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Color\", \"Qty\") VALUES (NULL, 11, NULL, 'RAL9016', 4)"));
        }
        Db.Commit();
        Cached.SetCached(true);
        Cached.Open();
        Plain.Open();
    }

    // Every shown row with every field, in the shown order.
    static QStringList Rows(TTable& t)
    {
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList fields;
            for (int i = 0; i < t.FieldCount(); ++i)
                fields << t.Fields(i)->AsString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QString Outcome(const std::function<QString()>& action)
    {
        try {
            return action();
        } catch (const EValtrixError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    // Takes in other programs' changes, then compares both tables in every order and filter.
    void ExpectSameRowsAfterChanges(const std::string& what)
    {
        Db.CheckExternalChanges();
        const QString filters[] = {QString(), QStringLiteral("Qty >= 2 and Color <> ''"), QStringLiteral("Name = 'alpha'")};
        for (const QString& order : {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")}) {
            for (const QString& filter : filters) {
                for (TTable* t : {&Plain, &Cached}) {
                    t->SetFiltered(false);
                    t->SetIndexName(order);
                    t->SetFilter(filter);
                    t->SetFiltered(!filter.isEmpty());
                }
                EXPECT_EQ(Rows(Cached), Rows(Plain)) << what << " / " << filter.toStdString();
            }
        }
    }

    // Shows the filter in both tables and compares; answers the number of rows.
    int ExpectSameRows(const QString& filter)
    {
        QStringList shown[2];
        QString errors[2];
        TTable* tables[2] = {&Plain, &Cached};
        for (int i = 0; i < 2; ++i) {
            TTable& t = *tables[i];
            t.SetFiltered(false);
            errors[i] = Outcome([&] {
                t.SetFilter(filter);
                t.SetFiltered(true);
                return QString();
            });
            shown[i] = Rows(t);
        }
        EXPECT_EQ(errors[1], errors[0]) << filter.toStdString();
        EXPECT_EQ(shown[1], shown[0]) << filter.toStdString() << " in order " << Plain.IndexName().toStdString();
        return int(shown[0].size());
    }

    void SetOrder(const QString& index)
    {
        Plain.SetIndexName(index);
        Cached.SetIndexName(index);
    }

    vxtest::TTestBackend Backend{GetParam()};
    // A statement of another program on the same database.
    bool OtherProgram(const QString& sql)
    {
        bool ok = false;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(Backend.OnServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                           QStringLiteral("vx_other_program"));
            if (Backend.OnServer())
                other.setConnectOptions(Backend.Server());
            else
                other.setDatabaseName(Db.FileName());
            if (other.open()) {
                QSqlQuery q(other);
                ok = q.exec(sql);
                q.finish();
                other.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vx_other_program"));
        return ok;
    }

    QTemporaryDir Dir;
    TDatabase Db{QStringLiteral("VX_CACHE")};
    TTable Plain{&Db, QStringLiteral("Parts.db")};
    TTable Cached{&Db, QStringLiteral("Parts.db")};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, TableCache, VX_BACKENDS);

TEST_P(TableCache, FiltersShowTheRowsOfTheDatabase)
{
    const char* filters[] = {
        // every operator on numbers, empty numbers as 0, text in a number field
        "Qty = 2", "Qty <> 2", "Qty < 3", "Qty <= 3", "Qty > 10", "Qty >= 10", "Qty = 0", "Qty < 0", "Qty != 3",
        "Side = 0", "Side <> 0", "Side >= 0", "Side < 1", "Qty = ''", "Side = '3'", "Qty >= -5 and Qty <= 2",
        // decimals: as stored, the empty one as 0
        "Mass = 2.35", "Mass = 2.345", "Mass >= 2.345", "Mass < 1", "Mass = 0", "Mass > 0.1", "Mass = 1.005",
        "Mass <= 12.50 and Mass >= 7.25", "Price >= 10", "Price < 0", "Price = 3", "Key > 3", "Key = 5",
        // texts: exact, case-sensitive, '' and empty alike, code point order
        "Color = ''", "Color <> ''", "Color > ''", "Color < 'a'", "Color = 'white'", "Color = 'WHITE'",
        "Color >= 'w'", "Name > 'Alpha'", "Name < 'я'", "Name >= 'ё'", "ID = ''", "ID <> ''", "ID='it''s'",
        "Color = 'x''--'", "Color > '\xEF\xBC\x81'", "Color < '\xEF\xBC\x81'", "Name > '\xEF\xBD\x9A'", "Name < 'z'",
        // dates
        "Made >= '01.01.2021'", "Made = ''", "Made < '2020-06-01'", "Made <> ''", "Made = '02.01.2020'",
        // connectives, parentheses, not, fields against fields, constants
        "ID = 'A1' and Qty > 1", "ID='A1' and Color='' and (Side=0 or Side=2)", "(Qty=1 or Qty=10) and ID<>'A1'",
        "not (ID='A1')", "not (Color='white')", "not (Side <> 0)", "not (Qty < 3 or Mass > 5)", "ID = Color",
        "Name = Color", "Qty = Side", "Qty < Side", "Color >= Name", "Mass > Qty", "1 = 1", "1 = 2", "'a' < 'b'",
        "ID = 'A1' or ID = 'b2'", "ID = 'A1' and ID = 'B2'", "CatalogID = 'x'", "Qty = 'abc'", "Mark = 1",
        "ID = 'A1' and (Key = 1 or Key = 9) and Color = 'RAL9016'", "",
    };
    for (const QString& index : {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")}) {
        SetOrder(index);
        for (const char* f : filters)
            ExpectSameRows(QString::fromUtf8(f));
    }
    // A bad filter leaves both views as they were.
    ExpectSameRows(QStringLiteral("Qty = 2"));
    for (TTable* t : {&Plain, &Cached}) {
        EXPECT_THROW(t->SetFilter(QStringLiteral("Qty =")), EValtrixError);
        EXPECT_EQ(t->RecordCount(), 1);
    }
}

TEST_P(TableCache, GeneratedFiltersShowTheRowsOfTheDatabase)
{
    struct TOperandPool {
        const char* Field;
        QStringList Constants;
    };
    const TOperandPool pools[] = {
        {"ID", {"'A1'", "'a1'", "'B2'", "'b2'", "''", "'Z'", "'it''s'", "'Q'"}},
        {"Name", {"'alpha'", "'Alpha'", "'beta'", "''", "'Дверь'", "'ёлка'", "'garbage'", "'" + Clef + "'", "'m'"}},
        {"Color", {"'RAL9016'", "'white'", "'WHITE'", "''", "'" + Wide + "'", "'x''--'", "'S'"}},
        {"Qty", {"0", "1", "2", "3", "10", "-5", "4", "''", "2.5"}},
        {"Side", {"0", "1", "2", "-1", "5", "3"}},
        {"Mass", {"0", "2.345", "2.35", "7.25", "12.5", "0.1", "1.005", "100"}},
        {"Price", {"0", "10.25", "3", "-2.5", "7"}},
        {"Made", {"''", "'02.01.2020'", "'2021-05-06'", "'31.12.2019'"}},
        {"Key", {"1", "5", "9", "11"}},
    };
    const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
    TRandom rnd{20240611};
    std::function<QString(int)> expr = [&](int depth) -> QString {
        const int kind = depth == 0 ? 0 : rnd.Below(5);
        if (kind <= 1) {
            const TOperandPool& p = pools[rnd.Below(int(std::size(pools)))];
            const QString op = QString::fromLatin1(ops[rnd.Below(6)]);
            if (rnd.Below(10) == 0) {   // a field against a field
                const TOperandPool& q = pools[rnd.Below(int(std::size(pools)))];
                return QString::fromLatin1(p.Field) + op + QString::fromLatin1(q.Field);
            }
            return QString::fromLatin1(p.Field) + QLatin1Char(' ') + op + QLatin1Char(' ') + p.Constants[rnd.Below(int(p.Constants.size()))];
        }
        if (kind == 2)
            return QStringLiteral("not (") + expr(depth - 1) + QLatin1Char(')');
        const QString joined = expr(depth - 1) + (kind == 3 ? QStringLiteral(" and ") : QStringLiteral(" or ")) + expr(depth - 1);
        return rnd.Below(2) ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
    };
    int nonEmpty = 0;
    for (const QString& index : {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")}) {
        SetOrder(index);
        for (int i = 0; i < 250; ++i)
            nonEmpty += ExpectSameRows(expr(3)) > 0 ? 1 : 0;
    }
    EXPECT_GT(nonEmpty, 200);   // the filters choose rows, not only none
}

TEST_P(TableCache, LocateAndFindKeyStopOnTheSameRecord)
{
    struct TSearch {
        const char* Field;
        QVariant Value;
    };
    const TSearch searches[] = {
        {"ID", "A1"},      {"ID", "a1"},        {"ID", ""},       {"ID", QVariant()}, {"Color", ""},
        {"Color", "white"}, {"Qty", 0},         {"Qty", "2"},     {"Qty", "abc"},     {"Side", QVariant()},
        {"Mass", 2.35},    {"Mass", "2,345"},   {"Made", QDate(2020, 1, 2)}, {"Name", QString::fromUtf8("ДВЕРЬ")},
        {"Name", QString::fromUtf8("двер")}, {"ColorName", "White"}, {"ColorName", QString::fromUtf8("Белый")},
        {"Key", 9},
    };
    TLocateOptions options[3];
    options[1].CaseInsensitive = true;
    options[2].CaseInsensitive = options[2].PartialKey = true;
    for (const QString& filter : {QString(), QStringLiteral("Qty >= 1"), QStringLiteral("ID = 'A1'")}) {
        for (TTable* t : {&Plain, &Cached}) {
            t->SetFilter(filter);
            t->SetFiltered(!filter.isEmpty());
        }
        for (const QString& index : {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")}) {
            SetOrder(index);
            for (const TSearch& s : searches)
                for (const TLocateOptions& o : options) {
                    QString where[2];
                    TTable* tables[2] = {&Plain, &Cached};
                    for (int i = 0; i < 2; ++i) {
                        tables[i]->Last();
                        where[i] = Outcome([&] {
                            const bool found = tables[i]->Locate(QString::fromLatin1(s.Field), s.Value, o);
                            return QStringLiteral("%1 at %2 key %3").arg(found).arg(tables[i]->RecNo())
                                .arg(tables[i]->FieldByName(QStringLiteral("Key"))->AsString());
                        });
                    }
                    EXPECT_EQ(where[1], where[0]) << s.Field << " = " << s.Value.toString().toStdString() << " ["
                                                  << filter.toStdString() << "] " << index.toStdString();
                }
            // Keys of the current index, and two fields at once.
            const QVariantList keys[] = {{"A1"}, {"a1"}, {"A1", 9}, {"beta"}, {"BETA"}, {3}, {3, 2.5}, {"abc"}};
            for (const QVariantList& key : keys) {
                QString where[2];
                TTable* tables[2] = {&Plain, &Cached};
                for (int i = 0; i < 2; ++i)
                    where[i] = Outcome([&] {
                        const bool found = tables[i]->FindKey(key);
                        const bool both = tables[i]->Locate(QStringList{"Qty", "Side"}, QVariantList{3, 2});
                        return QStringLiteral("%1 %2 at %3").arg(found).arg(both).arg(tables[i]->RecNo());
                    });
                EXPECT_EQ(where[1], where[0]) << index.toStdString();
            }
        }
    }
}

TEST_P(TableCache, EditsThroughEitherObjectShowInTheOther)
{
    Cached.SetFilter(QStringLiteral("ID = 'A1'"));
    Cached.SetFiltered(true);
    EXPECT_EQ(Cached.RecordCount(), 4);
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 9));
    // Through the cached object itself: it stays on its record.
    Cached.Edit();
    Cached.FieldByName(QStringLiteral("Qty"))->SetAsInteger(42);
    Cached.Post();
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Key"))->AsInteger(), 9);
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Qty"))->AsInteger(), 42);
    ASSERT_TRUE(Plain.Locate(QStringLiteral("Key"), 9));
    EXPECT_EQ(Plain.FieldByName(QStringLiteral("Qty"))->AsInteger(), 42);
    // Through the uncached one, a statement, and an append: seen at the next read.
    Plain.Edit();
    Plain.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("B2"));
    Plain.Post();
    EXPECT_EQ(Cached.RecordCount(), 3);
    Db.ExecSQL(QStringLiteral("UPDATE \"Parts\" SET \"ID\" = 'A1' WHERE \"Key\" = 5"));
    EXPECT_EQ(Cached.RecordCount(), 4);
    Cached.Append();
    Cached.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("A1"));
    Cached.FieldByName(QStringLiteral("Color"))->SetAsString(QStringLiteral("white"));
    Cached.Post();
    EXPECT_EQ(Cached.RecordCount(), 5);
    // On the new record, after the highest key (10 and 11 are SQLite's rows only).
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Key"))->AsInteger(), Backend.OnServer() ? 10 : 12);
    // A lookup follows the table it shows.
    TTable colors(&Db, QStringLiteral("COLORS.DB"));
    colors.SetCached(true);
    colors.Open();
    ASSERT_TRUE(colors.Locate(QStringLiteral("Color"), QStringLiteral("white")));
    colors.Edit();
    colors.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Снег"));
    colors.Post();
    Cached.Refresh();
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("ColorName"))->AsString(), QStringLiteral("Снег"));
    // Deleting and emptying.
    Cached.Delete();
    EXPECT_EQ(Cached.RecordCount(), 4);
    Cached.SetFiltered(false);
    Plain.SetFiltered(false);
    EXPECT_EQ(Rows(Cached), Rows(Plain));
    Cached.EmptyTable();
    EXPECT_TRUE(Cached.Active());
    EXPECT_EQ(Cached.RecordCount(), 0);
    // A transaction rolled back leaves nothing behind in memory either.
    Db.StartTransaction();
    {
        TBulkInsert ins(Db, QStringLiteral("Parts.db"));
        ins.Insert(QVariantList{"R", 1, "rolled back"});
    }
    EXPECT_EQ(Cached.RecordCount(), 1);
    Db.Rollback();
    EXPECT_EQ(Cached.RecordCount(), 0);
}

TEST_P(TableCache, CommitsOfOtherConnectionsAreNoticed)
{
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 1));
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("alpha"));

    // Another connection of this program to the same file: seen at once.
    {
        TDatabase second(QStringLiteral("VX_CACHE"));
        second.SetParams(Backend.Params(Dir.path()));
        second.RegisterTable(PartDef());
        second.ExecSQL(QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'second' WHERE \"Key\" = 1"));
    }
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("second"));

    // Another program: seen when the file is checked next.
    ASSERT_TRUE(OtherProgram(QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'other' WHERE \"Key\" = 1")));
    Cached.First();
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 1));
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("second"));   // not checked yet
    Db.CheckExternalChanges();
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("other"));
    EXPECT_EQ(Cached.FieldByName(QStringLiteral("Key"))->AsInteger(), 1);

    // With the interval passed, a search checks by itself; so does a refresh at once.
    TDatabase::SetExternalCheckInterval(0);
    ASSERT_TRUE(OtherProgram(QStringLiteral("DELETE FROM \"Parts\" WHERE \"Key\" = 1")));
    EXPECT_FALSE(Cached.Locate(QStringLiteral("Key"), 1));
    TDatabase::SetExternalCheckInterval(interval);
}

TEST_P(TableCache, RowsEditedInPlaceKeepOrdersFiltersAndSearchesRight)
{
    // Edits through the cached object are put into the rows in memory: every order, filter
    // and search must still answer as the database does, whichever field changed.
    const QStringList names{"alpha", "Alpha", "beta", QString(), "Дверь", "ёлка", "z"};
    const QStringList colors{"RAL9016", "white", QString(), "WHITE", "x'--"};
    const QStringList ids{"A1", "B2", "Z", "b2"};
    const QString filters[] = {QString(), QStringLiteral("ID = 'A1'"), QStringLiteral("Qty >= 2 and Color <> ''"),
                               QStringLiteral("Mass < 5 or Name = 'beta'")};
    const QString orders[] = {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")};
    TRandom rnd{7};
    for (int step = 0; step < 60; ++step) {
        const QString order = orders[rnd.Below(3)];
        const QString filter = filters[rnd.Below(4)];
        for (TTable* t : {&Plain, &Cached}) {
            t->SetFiltered(false);
            t->SetIndexName(order);
            t->SetFilter(filter);
            t->SetFiltered(!filter.isEmpty());
        }
        Cached.SetFiltered(false);
        if (step % 7 == 3) {
            Cached.Append();
            Cached.FieldByName(QStringLiteral("ID"))->SetAsString(ids[rnd.Below(4)]);
        } else {
            // Keys 10 and 11 are SQLite's rows only.
            ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 1 + rnd.Below(Backend.OnServer() ? 9 : 11)));
            Cached.Edit();
        }
        switch (rnd.Below(5)) {
        case 0: Cached.FieldByName(QStringLiteral("Qty"))->SetAsInteger(rnd.Below(7) - 2); break;
        case 1: Cached.FieldByName(QStringLiteral("Name"))->SetAsString(names[rnd.Below(int(names.size()))]); break;
        case 2: Cached.FieldByName(QStringLiteral("Color"))->SetAsString(colors[rnd.Below(int(colors.size()))]); break;
        case 3: Cached.FieldByName(QStringLiteral("Mass"))->SetAsFloat(rnd.Below(400) / 40.0); break;
        default: Cached.FieldByName(QStringLiteral("Price"))->Clear(); break;
        }
        const QString key = Cached.State() == TDataSetState::Insert ? QString() : Cached.FieldByName(QStringLiteral("Key"))->AsString();
        Cached.Post();
        if (!key.isEmpty()) {
            EXPECT_EQ(Cached.FieldByName(QStringLiteral("Key"))->AsString(), key);   // still on its record
        }
        Cached.SetFiltered(!filter.isEmpty());
        EXPECT_EQ(Rows(Cached), Rows(Plain)) << "step " << step;
        for (const QString& name : names) {
            const bool a = Plain.Locate(QStringLiteral("Name"), name), b = Cached.Locate(QStringLiteral("Name"), name);
            EXPECT_EQ(b, a);
            if (a && b) {
                EXPECT_EQ(Cached.RecNo(), Plain.RecNo()) << "step " << step;
            }
        }
    }
}

TEST_P(TableCache, ChangesOfOtherProgramsShowAsTheDatabaseHasThem)
{
    // Another program changes a few rows, many rows, adds and removes rows; values beyond those
    // the fields held so far (wider numbers, new texts, other kinds) among them. After each
    // check the cached object shows what the database holds, in every order and filter.
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    QStringList changes{
        QStringLiteral("UPDATE \"Parts\" SET \"Price\" = 99.5 WHERE \"Key\" = 4"),
        QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 30000, \"Side\" = -2000000000 WHERE \"Key\" = 2"),
        QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'новое имя', \"Color\" = NULL WHERE \"Key\" = 1"),
        QStringLiteral("UPDATE \"Parts\" SET \"Mass\" = 0.125, \"Made\" = '2024-02-29' WHERE \"Key\" IN (5, 7)"),
        QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'alpha' WHERE \"Key\" = 8"),
        QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Qty\") VALUES ('N', 20, 'added', 4)"),
        QStringLiteral("UPDATE \"Parts\" SET \"Side\" = 2147483647 WHERE \"Key\" = 9"),
        QStringLiteral("DELETE FROM \"Parts\" WHERE \"Key\" = 4"),
        QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = \"Qty\" + 1"),   // every row
        QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = NULL WHERE \"Key\" = 20"),
    };
    // Enough rows that one changed row is a small part of them.
    QString many = QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Qty\", \"Mass\") VALUES ");
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("%1('M%2', %3, 'row %2', %4, %5)").arg(i ? QStringLiteral(", ") : QString()).arg(i).arg(100 + i).arg(i % 7).arg(i % 5 * 0.5);
    changes.insert(0, many);
    changes.insert(2, QStringLiteral("UPDATE \"Parts\" SET \"Price\" = 1.5 WHERE \"Key\" BETWEEN 100 AND 180"));
    changes.insert(3, QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'row 7' WHERE \"Key\" = 250"));
    if (!Backend.OnServer()) {
        changes << QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 'text', \"Mass\" = x'0102' WHERE \"Key\" = 3")
                << QStringLiteral("UPDATE \"Parts\" SET \"Side\" = 5000000000 WHERE \"Key\" = 6");
    }
    for (const QString& sql : changes) {
        ASSERT_TRUE(OtherProgram(sql)) << sql.toStdString();
        ExpectSameRowsAfterChanges(sql.toStdString());
        for (int key : {1, 2, 8, 20, 250}) {
            const bool a = Plain.Locate(QStringLiteral("Key"), key), b = Cached.Locate(QStringLiteral("Key"), key);
            EXPECT_EQ(b, a) << sql.toStdString();
            if (a && b) {
                EXPECT_EQ(Cached.FieldByName(QStringLiteral("Name"))->AsString(), Plain.FieldByName(QStringLiteral("Name"))->AsString());
                EXPECT_EQ(Cached.FieldByName(QStringLiteral("Qty"))->AsString(), Plain.FieldByName(QStringLiteral("Qty"))->AsString());
            }
        }
    }
    TDatabase::SetExternalCheckInterval(interval);
}

// An opened table reads its rows at their first use, not at the open: it shows the table as
// it is then, the cursor on its first record or on none when it is empty by then, and a table
// whose rows cannot be read says so, naming it, at that use.
TEST_P(TableCache, AnOpenedTableReadsItsRowsAtTheirFirstUse)
{
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    Db.CheckExternalChanges();
    const QString color = QStringLiteral("Color");
    auto column = [&](TTable& t) {
        QStringList values;
        for (t.First(); !t.Eof(); t.Next())
            values << t.FieldByName(color)->AsString();
        return values;
    };
    struct TCase {
        const char* Change;
        QStringList Colors;   // in the primary key's order
    } cases[] = {
        {"INSERT INTO \"COLORS\" (\"Color\", \"Name\") VALUES ('AAA', 'first')", {"AAA", "RAL9016", "white", "x'--"}},
        {"DELETE FROM \"COLORS\"", {}},
    };
    for (const TCase& c : cases) {
        // A change of this program's own: whatever was read of the table is read again.
        Db.ExecSQL(QStringLiteral("UPDATE \"COLORS\" SET \"Name\" = \"Name\""));
        TTable colors(&Db, QStringLiteral("COLORS.DB"));
        colors.SetCached(true);
        colors.Open();
        ASSERT_TRUE(OtherProgram(QString::fromUtf8(c.Change))) << c.Change;
        // The first use: a field read straight from the rows.
        EXPECT_EQ(colors.FieldByName(color)->AsString(), c.Colors.value(0)) << c.Change;
        EXPECT_TRUE(colors.Bof());
        EXPECT_EQ(colors.Eof(), c.Colors.isEmpty());
        EXPECT_EQ(colors.RecNo(), c.Colors.isEmpty() ? 0 : 1);
        EXPECT_EQ(colors.RecordCount(), c.Colors.size());
        EXPECT_EQ(column(colors), c.Colors);
        // What was read is what the next check finds: nothing read twice into something else.
        Db.CheckExternalChanges();
        EXPECT_EQ(column(colors), c.Colors);
    }
    // Every answer that positions the cursor works as the first use too.
    for (const auto& use : std::initializer_list<std::function<QString(TTable&)>>{
             [](TTable& t) { return QString::number(t.RecNo()); },
             [](TTable& t) { return QString::number(t.IsEmpty()); },
             [](TTable& t) { return QString::number(t.Eof()); },
             [](TTable& t) { return QString::number(t.Locate(QStringLiteral("Key"), 4)) + t.FieldByName(QStringLiteral("Name"))->AsString(); },
             [](TTable& t) { t.Next(); return t.FieldByName(QStringLiteral("Key"))->AsString(); },
             [](TTable& t) { t.Last(); return QString::number(t.Eof()) + t.FieldByName(QStringLiteral("Key"))->AsString(); },
             [](TTable& t) { t.Edit(); t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("edited")); t.Post();
                             return t.FieldByName(QStringLiteral("Key"))->AsString() + t.FieldByName(QStringLiteral("Name"))->AsString(); },
         }) {
        std::vector<QString> answers;
        for (bool cached : {false, true}) {
            TTable t(&Db, QStringLiteral("Parts.db"));
            t.SetCached(cached);
            t.Open();
            answers.push_back(use(t));
        }
        EXPECT_EQ(answers[1], answers[0]);
    }

    // Rows that cannot be read: the table went away after the open.
    TTableDef extra = ColorDef();
    extra.FileName = QStringLiteral("Extra.db");
    Db.CreateTable(extra);
    Db.ExecSQL(QStringLiteral("INSERT INTO \"Extra\" (\"Color\", \"Name\") VALUES ('c', 'n')"));
    TTable gone(&Db, QStringLiteral("Extra.db"));
    gone.SetCached(true);
    gone.Open();
    ASSERT_TRUE(OtherProgram(QStringLiteral("DROP TABLE \"Extra\"")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString outcome = Outcome([&] { return QString::number(gone.RecordCount()); });
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("error: Ошибка чтения таблицы [Extra.db]!"))) << outcome.toStdString();
    }
    gone.Close();
    TDatabase::SetExternalCheckInterval(interval);
}

// The rows of a column are kept in codes as narrow as the values allow: whatever the width,
// and after a row changed to a value beyond it, every row reads back as it was stored.
TEST(CacheColumn, ValuesReadBackWhateverTheCodesTake)
{
    const qint32 low = std::numeric_limits<qint32>::min() + 1, high = std::numeric_limits<qint32>::max();
    struct TCase {
        const char* Name;
        std::vector<QVariant> Values;
        QVariant Changed;   // put into row 1 afterwards
    };
    const TCase cases[] = {
        {"all empty", {QVariant(), QVariant(), QVariant()}, QVariant(qlonglong(7))},
        {"one value", {QVariant(qlonglong(5)), QVariant(qlonglong(5)), QVariant(qlonglong(5))}, QVariant(qlonglong(-70000))},
        {"a byte", {QVariant(qlonglong(-100)), QVariant(), QVariant(qlonglong(154))}, QVariant(qlonglong(155))},
        {"two bytes", {QVariant(qlonglong(0)), QVariant(qlonglong(65534)), QVariant()}, QVariant(qlonglong(65535))},
        {"four bytes", {QVariant(qlonglong(low)), QVariant(qlonglong(high)), QVariant(qlonglong(0))}, QVariant(qlonglong(1))},
        {"beyond 32 bits", {QVariant(qlonglong(1)), QVariant(qlonglong(5000000000LL)), QVariant()}, QVariant(qlonglong(high))},
        {"reals", {QVariant(0.5), QVariant(), QVariant(0.5)}, QVariant(-0.25)},
        {"numbers becoming reals", {QVariant(qlonglong(3)), QVariant(2.5), QVariant(qlonglong(4))}, QVariant(qlonglong(9))},
        {"texts", {QVariant(QStringLiteral("a")), QVariant(QString()), QVariant(QStringLiteral("a"))}, QVariant(QStringLiteral("б"))},
        {"kinds mixed", {QVariant(qlonglong(1)), QVariant(QStringLiteral("x")), QVariant(2.5)}, QVariant(QByteArray("\x01"))},
        {"text then number", {QVariant(QStringLiteral("x")), QVariant(QStringLiteral("y")), QVariant()}, QVariant(qlonglong(3))},
    };
    for (const TCase& c : cases) {
        TCacheColumn column;
        column.Type = TFieldType::Integer;
        QHash<QString, qint32> texts;
        for (const QVariant& v : c.Values)
            column.Append(v, texts);
        column.Finish(SqliteDialect());
        for (int row = 0; row < int(c.Values.size()); ++row)
            EXPECT_EQ(column.Cell(row), TCell::FromVariant(c.Values[size_t(row)])) << c.Name << " row " << row;
        column.Set(1, c.Changed);
        column.Finish(SqliteDialect());
        for (int row = 0; row < int(c.Values.size()); ++row) {
            const QVariant& expected = row == 1 ? c.Changed : c.Values[size_t(row)];
            EXPECT_EQ(column.Cell(row), TCell::FromVariant(expected)) << c.Name << " row " << row << " after the change";
            EXPECT_EQ(column.Raw(row), expected) << c.Name << " row " << row;
        }
    }
}

// What callers derive from a cached table's rows holds while its stamp stays: it moves with every
// change of the rows, from wherever it comes, and with nothing else.
TEST_P(TableCache, RowsStampMovesExactlyWithTheRows)
{
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    const quint64 first = Cached.RowsStamp();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Plain.RowsStamp(), 0u);   // read through SQL each time: nothing to keep
    Cached.SetFilter(QStringLiteral("Qty > 1"));
    Cached.SetFiltered(true);
    Cached.SetIndexName(QStringLiteral("ByName"));
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 4));
    EXPECT_EQ(Cached.RowsStamp(), first);   // the same rows, shown otherwise

    quint64 last = first;
    auto moved = [&] {
        const quint64 now = Cached.RowsStamp();
        const bool changed = now != last && now != 0;
        last = now;
        return changed;
    };
    ASSERT_TRUE(Plain.Locate(QStringLiteral("Key"), 1));
    Plain.Edit();
    Plain.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("edited"));
    Plain.Post();
    EXPECT_TRUE(moved()) << "an edit through another object";
    Cached.Edit();
    Cached.FieldByName(QStringLiteral("Qty"))->SetAsInteger(12);
    Cached.Post();
    EXPECT_TRUE(moved()) << "an edit through the object itself";
    Db.ExecSQL(QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 13 WHERE \"Key\" = 4"));
    EXPECT_TRUE(moved()) << "a statement";
    ASSERT_TRUE(OtherProgram(QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 14 WHERE \"Key\" = 4")));
    EXPECT_FALSE(moved()) << "another program, before the file is checked";
    TDatabase::SetExternalCheckInterval(0);
    EXPECT_TRUE(moved()) << "another program, once the file is checked";
    EXPECT_FALSE(moved()) << "nothing changed";
    TDatabase::SetExternalCheckInterval(interval);

    // No two table objects share a stamp, nor a table closed and opened again.
    TTable other(&Db, QStringLiteral("Parts.db"));
    other.SetCached(true);
    other.Open();
    EXPECT_NE(other.RowsStamp(), Cached.RowsStamp());
    other.Close();
    EXPECT_EQ(other.RowsStamp(), 0u);
}

// Filters compare the values as stored, which a field may show otherwise.
TEST_P(TableCache, StoredValuesAreWhatFiltersCompare)
{
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 6));
    const int mass = Cached.FieldByName(QStringLiteral("Mass"))->Index();
    const int name = Cached.FieldByName(QStringLiteral("Name"))->Index();
    EXPECT_EQ(Cached.StoredValue(name).toString(), QStringLiteral("ёлка"));
    if (!Backend.OnServer()) {
        EXPECT_EQ(Cached.StoredValue(mass).toDouble(), 2.345);   // two decimals declared
        Cached.SetFilter(QStringLiteral("Mass > 2.34 and Mass < 2.35"));
        Cached.SetFiltered(true);
        EXPECT_EQ(Cached.RecordCount(), 1);
        Cached.SetFiltered(false);
        ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 10));
        const QVariant qty = Cached.StoredValue(Cached.FieldByName(QStringLiteral("Qty"))->Index());
        EXPECT_EQ(qty.metaType().id(), QMetaType::QString);   // a text in a number field
        EXPECT_EQ(qty.toString(), QStringLiteral("abc"));
    }
    ASSERT_TRUE(Plain.Locate(QStringLiteral("Key"), 6));
    EXPECT_EQ(Plain.StoredValue(name).toString(), QStringLiteral("ёлка"));
}

// A file logs the rows its writers change, and a cached table reads again only those. Where
// the log cannot tell (pruned past the reader, a table's triggers dropped, a row given another
// rowid) the table is compared whole: the rows shown are always those of the database.
TEST_P(TableCache, RowsLoggedByTheFileShowAsTheDatabaseHasThem)
{
    if (Backend.OnServer())
        GTEST_SKIP() << "the server counts the changes of each table";
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    auto count = [&](const QString& sql) {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vx_log_count"));
            db.setDatabaseName(Db.FileName());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vx_log_count"));
        return n;
    };
    const QString triggers = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Parts'");
    EXPECT_EQ(count(triggers), 3);

    // Rows of another table, more than the log keeps.
    QString fill = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                        "INSERT INTO \"COLORS\" (\"Color\", \"Name\") SELECT 'c' || i, 'n' FROM n");
    struct TStep {
        const char* Name;
        QStringList Sql;
    };
    const TStep steps[] = {
        {"one row", {QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'one' WHERE \"Key\" = 2")}},
        {"a row, then the log pruned past the reader",
         {QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'pruned' WHERE \"Key\" = 4"), fill,
          QStringLiteral("DELETE FROM vx_rowlog WHERE seq <= (SELECT max(seq) FROM vx_rowlog) - 4096")}},
        {"another table's rows only", {QStringLiteral("DELETE FROM \"COLORS\" WHERE \"Color\" LIKE 'c%'")}},
        {"a row given another rowid", {QStringLiteral("UPDATE \"Parts\" SET rowid = 1000 WHERE \"Key\" = 5")}},
        {"a row after the table's triggers were dropped",
         {QStringLiteral("DROP TRIGGER \"Parts$vx_log_u\""), QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'untracked' WHERE \"Key\" = 7")}},
        {"another row without the triggers", {QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 77 WHERE \"Key\" = 8")}},
    };
    // A change of the program's own, taken back: the log has nothing of it, the rows in
    // memory had it.
    ExpectSameRowsAfterChanges("before");
    Db.StartTransaction();
    ASSERT_TRUE(Cached.Locate(QStringLiteral("Key"), 1));
    Cached.Edit();
    Cached.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("taken back"));
    Cached.Post();
    Db.Rollback();
    ASSERT_TRUE(OtherProgram(QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 5 WHERE \"Key\" = 2")));
    ExpectSameRowsAfterChanges("an own change taken back, then another program's");

    for (const TStep& step : steps) {
        for (const QString& sql : step.Sql)
            ASSERT_TRUE(OtherProgram(sql)) << sql.toStdString();
        ExpectSameRowsAfterChanges(step.Name);
    }

    // Opened again, the file stays as it was; the program's first commit gives the table its
    // triggers back and prunes the log written meanwhile by others, as every commit does.
    Cached.Close();
    Plain.Close();
    Db.Close();
    EXPECT_EQ(count(triggers), 2);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM vx_rowlog")), 4096 + 1024);
    Db.Open();
    Cached.Open();
    Plain.Open();
    EXPECT_EQ(count(triggers), 2);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM vx_rowlog")), 4096 + 1024);
    ExpectSameRowsAfterChanges("opened again without the triggers");
    Db.StartTransaction();
    Db.ExecSQL(QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 6 WHERE \"Key\" = 9"));
    Db.Commit();
    EXPECT_EQ(count(triggers), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM vx_rowlog")), 4096);
    ExpectSameRowsAfterChanges("after a commit of the program's own");
    ASSERT_TRUE(OtherProgram(QStringLiteral("UPDATE \"Parts\" SET \"Name\" = 'again' WHERE \"Key\" = 9")));
    ExpectSameRowsAfterChanges("one row with the triggers back");

    // Later commits prune it too.
    ASSERT_TRUE(OtherProgram(fill.replace(QLatin1String("'c'"), QLatin1String("'d'"))));
    Db.StartTransaction();
    Db.ExecSQL(QStringLiteral("UPDATE \"Parts\" SET \"Qty\" = 7 WHERE \"Key\" = 9"));
    Db.Commit();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM vx_rowlog")), 4096);
    ExpectSameRowsAfterChanges("after a commit of the program's own");
    TDatabase::SetExternalCheckInterval(interval);
}

// Tables read together, each through a connection of its own, answer as tables read one by one
// at their first use; while the program's transaction is open they are read at their first use,
// through the connection that sees the transaction's rows; a table that cannot be read so tells
// its fault at its first use.
TEST_P(TableCache, TablesReadTogetherAnswerAsTablesReadAtTheirFirstUse)
{
    const QString orders[] = {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")};
    auto expectSame = [&](TDatabase& db, const char* step) {
        TTable colors(&db, QStringLiteral("COLORS.DB")), parts(&db, QStringLiteral("Parts.db"));
        for (TTable* t : {&colors, &parts}) {
            t->SetCached(true);
            t->Open();
        }
        TTable::ReadTogether({&colors, &parts});
        for (const QString& order : orders) {
            parts.SetIndexName(order);
            Plain.SetIndexName(order);
            EXPECT_EQ(Rows(parts), Rows(Plain)) << step;
        }
        TTable plainColors(&db, QStringLiteral("COLORS.DB"));
        plainColors.Open();
        EXPECT_EQ(Rows(colors), Rows(plainColors)) << step;
    };
    {
        TDatabase db(QStringLiteral("VX_CACHE"));
        db.SetParams(Backend.Params(Dir.path()));
        db.RegisterTables({ColorDef(), PartDef()});
        db.Open();
        expectSame(db, "read together");
    }
    Db.StartTransaction();
    Db.ExecSQL(QStringLiteral("INSERT INTO \"Parts\" (\"ID\", \"Key\", \"Name\", \"Qty\") VALUES ('T', 50, 'uncommitted', 1)"));
    Db.ExecSQL(QStringLiteral("UPDATE \"COLORS\" SET \"Name\" = 'pending' WHERE \"Color\" = 'white'"));
    expectSame(Db, "in a transaction");
    Db.Rollback();

    TTableDef extra = ColorDef();
    extra.FileName = QStringLiteral("Extra.db");
    Db.CreateTable(extra);
    Db.ExecSQL(QStringLiteral("INSERT INTO \"Extra\" (\"Color\", \"Name\") VALUES ('c', 'n')"));
    TDatabase db(QStringLiteral("VX_CACHE"));
    db.SetParams(Backend.Params(Dir.path()));
    db.RegisterTables({ColorDef(), PartDef()});
    db.Open();
    TTable gone(&db, QStringLiteral("Extra.db")), colors(&db, QStringLiteral("COLORS.DB"));
    for (TTable* t : {&gone, &colors}) {
        t->SetCached(true);
        t->Open();
    }
    ASSERT_TRUE(OtherProgram(QStringLiteral("DROP TABLE \"Extra\"")));
    TTable::ReadTogether({&gone, &colors});
    const QString outcome = Outcome([&] { return QString::number(gone.RecordCount()); });
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("error: Ошибка чтения таблицы [Extra.db]!"))) << outcome.toStdString();
    EXPECT_EQ(colors.RecordCount(), 3);
}

// A table read with its first fields reads the others at the first use of any of them, each value
// to the row of its rowid; when another program changed the rows there are in between, the table
// is read whole at once, and a change of another kind shows once it is noticed.
TEST_P(TableCache, FieldsReadLaterBelongToTheRowsReadFirst)
{
    if (Backend.OnServer())
        GTEST_SKIP() << "a server's table is read with every field at once";
    const int interval = TDatabase::ExternalCheckInterval();
    TDatabase::SetExternalCheckInterval(3600 * 1000);
    struct TCase {
        const char* Name;
        const char* Change;   // of another program; none: a row added through the cached table
        bool Shown;           // the database's rows shown before the change is noticed
        bool NoticedFirst = false;
    } cases[] = {
        {"nothing changed", nullptr, true},
        {"a later field of a row", "UPDATE \"Parts\" SET \"Name\" = 'later' WHERE \"Key\" = 2", true},
        {"a first field of a row", "UPDATE \"Parts\" SET \"Qty\" = 42 WHERE \"Key\" = 4", false},
        {"a row changed, noticed first", "UPDATE \"Parts\" SET \"Name\" = 'noticed', \"Qty\" = 43 WHERE \"Key\" = 3", true, true},
        {"a row removed", "DELETE FROM \"Parts\" WHERE \"Key\" = 5", true},
        {"a row added before the others", "INSERT INTO \"Parts\" (rowid, \"ID\", \"Key\", \"Name\", \"Qty\") VALUES (-1, 'N', 60, 'added', 2)", true},
        {"a row added by the program", nullptr, true},
    };
    for (const TCase& c : cases) {
        TDatabase db(QStringLiteral("VX_CACHE"));
        db.SetParams(Backend.Params(Dir.path()));
        db.RegisterTables({ColorDef(), PartDef()});
        db.Open();
        TTable parts(&db, QStringLiteral("Parts.db"));
        parts.SetCached(true);
        parts.SetFirstFields({QStringLiteral("ID"), QStringLiteral("Key"), QStringLiteral("Qty"), QStringLiteral("Mass")});
        parts.Open();
        parts.SetIndexName(QStringLiteral("ByQty"));
        ASSERT_GT(parts.RecordCount(), 0) << c.Name;
        if (c.Change) {
            ASSERT_TRUE(OtherProgram(QString::fromUtf8(c.Change))) << c.Name;
        } else if (QByteArray(c.Name).contains("program")) {
            parts.Append();
            parts.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("P"));
            parts.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("own"));
            parts.Post();
        }
        if (c.NoticedFirst)
            db.CheckExternalChanges();
        Db.CheckExternalChanges();
        QMap<QString, QString> names;   // key -> name, as the database has them
        for (Plain.First(); !Plain.Eof(); Plain.Next())
            names[Plain.FieldByName(QStringLiteral("Key"))->AsString()] = Plain.FieldByName(QStringLiteral("Name"))->AsString();
        // The later fields read now, before the change is noticed: each row's own.
        for (parts.First(); !parts.Eof(); parts.Next()) {
            const QString key = parts.FieldByName(QStringLiteral("Key"))->AsString();
            if (names.contains(key))
                EXPECT_EQ(parts.FieldByName(QStringLiteral("Name"))->AsString(), names[key]) << c.Name << " / " << key.toStdString();
        }
        Plain.SetIndexName(QStringLiteral("ByQty"));
        if (c.Shown)
            EXPECT_EQ(Rows(parts), Rows(Plain)) << c.Name;
        // Every field as the database has it once the change is noticed.
        db.CheckExternalChanges();
        for (const QString& order : {QString(), QStringLiteral("ByName"), QStringLiteral("ByQty")}) {
            parts.SetIndexName(order);
            Plain.SetIndexName(order);
            EXPECT_EQ(Rows(parts), Rows(Plain)) << c.Name << " / " << order.toStdString();
        }
        Plain.SetIndexName(QString());
    }

    // The later fields cannot be read (another program dropped one, or renamed the table): the
    // use that needs them tells why, each time, and the first fields still answer.
    TDatabase db(QStringLiteral("VX_CACHE"));
    db.SetParams(Backend.Params(Dir.path()));
    db.RegisterTables({ColorDef(), PartDef()});
    db.Open();
    TTable parts(&db, QStringLiteral("Parts.db"));
    parts.SetCached(true);
    parts.SetFirstFields({QStringLiteral("ID"), QStringLiteral("Key")});
    parts.Open();
    const int rows = parts.RecordCount();
    // A field dropped by another program is a fault too, never its name read as every row's value.
    ASSERT_TRUE(OtherProgram(QStringLiteral("ALTER TABLE \"Parts\" DROP COLUMN \"Made\"")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString outcome = Outcome([&] { return parts.FieldByName(QStringLiteral("Made"))->AsString(); });
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("error: Ошибка чтения таблицы [Parts.db]!"))) << outcome.toStdString();
    }
    ASSERT_TRUE(OtherProgram(QStringLiteral("ALTER TABLE \"Parts\" RENAME TO \"Parts_old\"")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString outcome = Outcome([&] { return parts.FieldByName(QStringLiteral("Name"))->AsString(); });
        EXPECT_TRUE(outcome.startsWith(QStringLiteral("error: Ошибка чтения таблицы [Parts.db]!"))) << outcome.toStdString();
        EXPECT_EQ(parts.RecordCount(), rows);
        EXPECT_EQ(parts.FieldByName(QStringLiteral("Key"))->AsInteger(), 11);
    }
    TDatabase::SetExternalCheckInterval(interval);
}
