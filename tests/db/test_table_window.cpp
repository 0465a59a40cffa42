/*
 * Checks two table engine features against a plain cursor walk: case-insensitive Locate, and
 * ReadRecords windows. The fixture builds Names.DB in a temporary directory with an ID index and a
 * ByName index. It fills the table with the sixteen names, numbered 1 to 16 in list order. Each
 * test compares the engine's answer with what First/Next visits in the current order.
 */
#include "core/db/TableEngine.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// Names that the database's pattern characters and letters of several alphabets are in.
class TableWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.SetParams({QStringLiteral("PATH=") + Dir.path()});
        Db.Open();
        TTableDef def;
        def.FileName = QStringLiteral("Names.DB");
        def.Fields = {TFieldDef::I("ID"), TFieldDef::A("Name", 30), TFieldDef::Calc("Selected", TFieldType::Boolean)};
        def.Indexes = {TIndexDef{QString(), {QStringLiteral("ID")}, true, false},
                       TIndexDef{QStringLiteral("ByName"), {QStringLiteral("Name")}, false, true}};
        Db.CreateTable(def);
        TBulkInsert insert(Db, QStringLiteral("Names.DB"));
        for (int i = 0; i < Names.size(); ++i)
            insert.Insert(QVariantList{i + 1, Names[i].isEmpty() ? QVariant() : QVariant(Names[i])});
    }

    const QStringList Names = {"Иванов", "иВАНОВА", "[скобка]", "a*b", "a?c", "x]y", "^caret", "Straße", "ſun",
                               "SUNNY", "Ёлка", "ёжик", "", "a[b]c", "100%_", "A*B"};
    QTemporaryDir Dir;
    TDatabase Db{QStringLiteral("VX_WIN")};
};

} // namespace

// The engine narrows case-insensitive searches in the database; whatever it narrows, the
// answer is the first row in the current order that the comparison itself accepts.
TEST_F(TableWindow, CaseInsensitiveLocateFindsWhatTheComparisonAccepts)
{
    const QStringList texts = {"ива", "ИВАНОВА", "[ск", "A*", "a?", "X]", "^C", "STRASSE", "straß", "sun", "SUN",
                               "ё", "Ё", "a[B", "100%", "100%_", "*", "?", "]", "[", "нет", "ива*"};
    TTable t(&Db, QStringLiteral("Names.DB"));
    t.Open();
    for (const QString& index : {QString(), QStringLiteral("ByName")}) {
        t.SetIndexName(index);
        for (bool partial : {true, false}) {
            for (const QString& text : texts) {
                SCOPED_TRACE((index + "|" + text + (partial ? "|partial" : "")).toStdString());
                // The expected answer: a walk in the current order.
                int expected = 0;
                for (t.First(); !t.Eof(); t.Next()) {
                    const QString name = t.FieldByName("Name")->AsString();
                    if (partial ? name.startsWith(text, Qt::CaseInsensitive) : name.compare(text, Qt::CaseInsensitive) == 0) {
                        expected = t.FieldByName("ID")->AsInteger();
                        break;
                    }
                }
                // The cursor is put on the last row before Locate, and a failed Locate is expected
                // to leave it there, so its ID is kept as the fallback.
                t.Last();
                const int last = t.FieldByName("ID")->AsInteger();
                TLocateOptions options;
                options.CaseInsensitive = true;
                options.PartialKey = partial;
                EXPECT_EQ(t.Locate(QStringLiteral("Name"), text, options), expected != 0);
                EXPECT_EQ(t.FieldByName("ID")->AsInteger(), expected ? expected : last);
            }
        }
    }
}

TEST_F(TableWindow, RecordsAreReadInTheCurrentOrderWithoutMovingTheCursor)
{
    TTable t(&Db, QStringLiteral("Names.DB"));
    t.Open();
    t.SetIndexName(QStringLiteral("ByName"));
    QList<QPair<qint64, QString>> walked;
    for (t.First(); !t.Eof(); t.Next())
        walked.append({t.GetBookmark().Key, t.FieldByName("Name")->AsString()});
    t.First();
    t.Next();
    const int recNo = t.RecNo();
    // Each row in a window holds values by field position, so the Name column is found through
    // this index.
    const int nameField = t.FieldByName("Name")->Index();
    // 16 is exactly the row count and 20 is past it. The window at 14 holds 2 rows, and both later
    // starts give empty windows.
    for (int first : {0, 3, 14, 16, 20}) {
        SCOPED_TRACE(first);
        // A second read of the same rows comes from what the first one read.
        for (int pass = 0; pass < 2; ++pass) {
            const TDataSet::TRecordWindow w = t.ReadRecords(first, 4);
            // For example, first = 14 gives clamp(16 - 14, 0, 4) = 2, and first = 3 gives 4.
            const int expected = std::clamp(int(walked.size()) - first, 0, 4);
            ASSERT_EQ(int(w.Keys.size()), expected);
            ASSERT_EQ(int(w.Values.size()), expected);
            for (int i = 0; i < expected; ++i) {
                EXPECT_EQ(w.Keys[size_t(i)], walked[first + i].first);
                EXPECT_EQ(w.Values[size_t(i)][size_t(nameField)].toString(), walked[first + i].second);
            }
        }
    }
    // RecNo was taken on the second row (First then Next); none of the reads may have moved it.
    EXPECT_EQ(t.RecNo(), recNo);
    // A filtered table gives the rows it shows.
    t.SetFilter(QStringLiteral("ID > 10"));
    t.SetFiltered(true);
    const TDataSet::TRecordWindow w = t.ReadRecords(0, 100);
    EXPECT_EQ(int(w.Keys.size()), t.RecordCount());
    // Only IDs 11 to 16 pass "ID > 10", which gives 16 - 10 = 6 rows.
    EXPECT_EQ(int(w.Keys.size()), int(Names.size()) - 10);
}
