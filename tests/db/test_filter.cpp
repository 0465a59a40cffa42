/*
 * Tests the filter language end to end: ParseFilter turns text into a tree of Compare, And, Or and
 * Not nodes, CompileFilter turns that tree into SQL for one dialect with constants passed as
 * parameters, and TTable applies a filter through SetFilter and SetFiltered. The parser and
 * compiler tests need no database. The FilterTable fixture creates and fills a five-row table on
 * each backend in VX_BACKENDS, then reads back the ID/Group pairs a filter leaves visible. Errors
 * are checked by message text, which the tests expect to carry the filter in brackets.
 */
#include "core/db/Filter.h"
#include "core/db/SqlDialect.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "TestSupport.h"
#include "OrderTestHelpers.h"
#include "ServerTestSupport.h"
#include <gtest/gtest.h>

using namespace vx;
using vxtest::ErrorOf;

namespace {

// A small set table in the shape of the catalog's: text keys, small integers, a decimal.
TTableDef SetDef()
{
    TTableDef def;
    def.FileName = QStringLiteral("FSet.DB");
    def.Fields = {TFieldDef::A("ID", 10),          TFieldDef::A("Color", 10), TFieldDef::S("Group"),
                  TFieldDef::I("ItemSideNo"),      TFieldDef::N("Mass", 2),   TFieldDef::D("Made"),
                  TFieldDef::Calc("Mark", TFieldType::Boolean)};
    // The one index over ID and Group gives the key order in which Shown lists rows: A1/1, A1/2,
    // A1/3, B2/10, it's/11.
    def.Indexes = {TIndexDef{QString(), {QStringLiteral("ID"), QStringLiteral("Group")}, true, false}};
    return def;
}

} // namespace

TEST(FilterParser, EveryOperatorAndConnectiveParses)
{
    struct Case {
        const char* Text;
        const char* Op;
    };
    const Case cases[] = {{"Group = 1", "="}, {"Group<>1", "<>"}, {"Group != 1", "<>"}, {"Group<1", "<"},
                          {"Group <= 1", "<="}, {"Group>1", ">"}, {"Group >= 1", ">="}};
    // Each case must parse to a single Compare node with a field on the left and a number on the
    // right; "!=" is reported as "<>".
    for (const Case& c : cases) {
        auto tree = ParseFilter(QString::fromUtf8(c.Text));
        ASSERT_TRUE(tree) << c.Text;
        EXPECT_EQ(tree->Kind, TFilterNode::TKind::Compare) << c.Text;
        EXPECT_EQ(tree->Op, QString::fromUtf8(c.Op)) << c.Text;
        EXPECT_EQ(tree->A.Kind, TFilterOperand::TKind::Field);
        EXPECT_EQ(tree->B.Kind, TFilterOperand::TKind::Number);
    }
    // "and" binds tighter than "or"; keywords in any case.
    auto tree = ParseFilter(QStringLiteral("ID='a' OR ID='b' And Group=3"));
    // The Or sits at the root with the And as its right child, so "ID='b' And Group=3" was grouped
    // first.
    ASSERT_EQ(tree->Kind, TFilterNode::TKind::Or);
    EXPECT_EQ(tree->Right->Kind, TFilterNode::TKind::And);
    tree = ParseFilter(QStringLiteral("not (Group=1 or Group=2)"));
    ASSERT_EQ(tree->Kind, TFilterNode::TKind::Not);
    EXPECT_EQ(tree->Left->Kind, TFilterNode::TKind::Or);
    // A filter of only spaces yields a null tree rather than an error.
    EXPECT_EQ(ParseFilter(QStringLiteral("   ")), nullptr);
}

TEST(FilterParser, ConstantsKeepTheirText)
{
    // The five conjuncts cover a doubled quote, an empty string, a decimal with a trailing zero, a
    // negative number, and a bracketed field compared with double-quoted text, which is read as a
    // second field.
    auto tree = ParseFilter(QStringLiteral("ID='it''s' and Color='' and Mass>=12.50 and Group>-3 and [ID]=\"Color\""));
    // Walk the left spine of "and"s.
    std::vector<const TFilterNode*> cmp;
    const TFilterNode* n = tree.get();
    // "and" groups to the left, so each conjunct is the right child along the left spine;
    // inserting at the front restores source order.
    while (n->Kind == TFilterNode::TKind::And) {
        cmp.insert(cmp.begin(), n->Right.get());
        n = n->Left.get();
    }
    cmp.insert(cmp.begin(), n);
    ASSERT_EQ(cmp.size(), 5u);
    EXPECT_EQ(cmp[0]->B.Text, QStringLiteral("it's"));
    EXPECT_EQ(cmp[1]->B.Kind, TFilterOperand::TKind::Text);
    EXPECT_EQ(cmp[1]->B.Text, QString());
    EXPECT_EQ(cmp[2]->B.Kind, TFilterOperand::TKind::Number);
    // Numbers keep their source text, so "12.50" is not reduced to "12.5".
    EXPECT_EQ(cmp[2]->B.Text, QStringLiteral("12.50"));
    EXPECT_EQ(cmp[3]->B.Text, QStringLiteral("-3"));
    EXPECT_EQ(cmp[4]->A.Kind, TFilterOperand::TKind::Field);
    EXPECT_EQ(cmp[4]->B.Kind, TFilterOperand::TKind::Field);
    EXPECT_EQ(cmp[4]->B.Text, QStringLiteral("Color"));
}

TEST(FilterParser, ErrorsNameTheFilter)
{
    // The cases cover a missing operand, an unterminated string, unbalanced parentheses, a missing
    // operator, a dangling or leading connective, trailing words, a number run into letters, "==",
    // an empty group, a bare "not" and a comma list.
    const char* bad[] = {"ID=",          "ID='abc",      "(ID='a'",  "ID 'a'",   "ID='a' and", "ID='a' xyz",
                         "= 5",          "Group=5x",     "Group=#",  "Group==1", "and ID='a'", "ID='a')",
                         "()",           "not",          "ID=1,5"};
    for (const char* text : bad) {
        QString filter = QString::fromUtf8(text);
        QString message = ErrorOf([&] { ParseFilter(filter); });
        // The expected shape is the fixed prefix, the filter in brackets, "!", CRLF, then "("
        // opening the reason.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка в фильтре [") + filter + QStringLiteral("]!\r\n(")))
            << text << " -> " << message.toStdString();
    }
}

TEST(FilterCompiler, ConstantsBecomeParametersOnly)
{
    TTableDef def = SetDef();
    // Both constants hold doubled quotes and SQL fragments; the SQL must contain neither fragment,
    // and both values must arrive as the two parameters in order, with their doubled quotes
    // collapsed.
    QString hostile = QStringLiteral("ID='x'' OR 1=1 --' or Color='\"; DROP TABLE FSet; --'");
    TCompiledFilter c = CompileFilter(hostile, def, SqliteDialect());
    EXPECT_FALSE(c.Sql.contains(QStringLiteral("1=1")));
    EXPECT_FALSE(c.Sql.contains(QStringLiteral("DROP")));
    ASSERT_EQ(c.Params.size(), 2);
    EXPECT_EQ(c.Params[0].toString(), QStringLiteral("x' OR 1=1 --"));
    EXPECT_EQ(c.Params[1].toString(), QStringLiteral("\"; DROP TABLE FSet; --"));
    // Field names are quoted whatever they are (Group is a word of SQL).
    EXPECT_TRUE(CompileFilter(QStringLiteral("Group=1"), def, SqliteDialect()).Sql.contains(QStringLiteral("\"Group\"")));
}

TEST(FilterCompiler, UnknownOrUnfitNamesTheFilter)
{
    TTableDef def = SetDef();
    struct Case {
        const char* Filter;
        const char* Reason;
    };
    // The cases are an unknown field, the calculated field Mark, text for the small integer Group,
    // and a number for the date Made.
    const Case cases[] = {{"Colour='red'", "неизвестное поле [Colour]"},
                          {"Mark=1", "поле [Mark] нельзя использовать в фильтре"},
                          {"Group='abc'", "значение 'abc' не подходит для поля [Group]"},
                          {"Made=5", "значение '5' не подходит для поля [Made]"}};
    for (const Case& c : cases) {
        QString filter = QString::fromUtf8(c.Filter);
        QString message = ErrorOf([&] { CompileFilter(filter, def, SqliteDialect()); });
        // The whole message is compared exactly: prefix, filter, CRLF, and the reason in
        // parentheses.
        EXPECT_EQ(message, QStringLiteral("Ошибка в фильтре [%1]!\r\n(%2)").arg(filter, QString::fromUtf8(c.Reason)));
    }
}

// ---------------------------------------------------------------------------------------------
// Filters on a real table.

class FilterTable : public ::testing::TestWithParam<vxtest::TBackend> {
protected:
    void SetUp() override
    {
        VX_NEED_BACKEND(Backend);
        Db.SetParams(Backend.Params(Dir.path()));
        Db.Open();
        Db.StartTransaction();
        Db.CreateTable(SetDef());
        // ID, Color, Group, ItemSideNo, Mass, Made; empty fields stay empty.
        TBulkInsert ins(Db, QStringLiteral("FSet.DB"));
        // Rows are built for edge cases: A1/2 has no Color, ItemSideNo or Made, A1/3 has an empty
        // Color and no Mass, and it's/11 has quotes in ID and Color and a negative ItemSideNo.
        ins.Insert(QVariantList{"A1", "RAL9016", 1, 0, 12.5, QDate(2020, 1, 2)});
        ins.Insert(QVariantList{"A1", QVariant(), 2, QVariant(), 7.25, QVariant()});
        ins.Insert(QVariantList{"A1", "", 3, 2, QVariant(), QDate(2021, 5, 6)});
        ins.Insert(QVariantList{"B2", "white", 10, 1, 0.1, QVariant()});
        ins.Insert(QVariantList{"it's", "x'--", 11, -1, 100, QVariant()});
        Db.Commit();
        Table.Open();
    }

    // The (ID, Group) pairs shown under a filter, in key order.
    QStringList Shown(const QString& filter)
    {
        // Filtering is switched off before the new text is set and back on after it, so each call
        // starts from the whole table; SetFiltered(true) is also where an unknown field is
        // reported.
        Table.SetFiltered(false);
        Table.SetFilter(filter);
        Table.SetFiltered(true);
        QStringList rows;
        for (Table.First(); !Table.Eof(); Table.Next())
            rows.append(Table.FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('/')
                        + Table.FieldByName(QStringLiteral("Group"))->AsString());
        return rows;
    }

    // Members are built in declaration order: the backend from the test parameter, then the
    // directory its params use, then Db, then Table, which points at Db. Destruction runs in
    // reverse, so Table goes before Db.
    vxtest::TTestBackend Backend{GetParam()};
    QTemporaryDir Dir;
    TDatabase Db{QStringLiteral("VXF_TEST")};
    TTable Table{&Db, QStringLiteral("FSet.DB")};
};

INSTANTIATE_TEST_SUITE_P(Backends, FilterTable, VX_BACKENDS);

TEST_P(FilterTable, OperatorsSelectTheRightRows)
{
    struct Case {
        const char* Filter;
        QStringList Rows;
    };
    // For example, "Mass < 1" keeps B2/10 (0.1) and A1/3, whose missing Mass counts as 0. "Made >=
    // ..." keeps only A1/3, so rows without a date do not pass. "ID = Color" compares two fields
    // and matches no row.
    const Case cases[] = {
        {"Group = 2", {"A1/2"}},
        {"Group <> 2", {"A1/1", "A1/3", "B2/10", "it's/11"}},
        {"Group < 3", {"A1/1", "A1/2"}},
        {"Group <= 3", {"A1/1", "A1/2", "A1/3"}},
        {"Group > 10", {"it's/11"}},
        {"Group >= 10", {"B2/10", "it's/11"}},
        {"ID='A1' and Group>1", {"A1/2", "A1/3"}},
        {"(Group=1 or Group=10) and ID<>'A1'", {"B2/10"}},
        {"not (ID='A1')", {"B2/10", "it's/11"}},
        {"ID='it''s'", {"it's/11"}},
        {"Mass >= 12.50", {"A1/1", "it's/11"}},
        {"Mass = 0.1", {"B2/10"}},
        {"Mass < 1", {"A1/3", "B2/10"}},              // the empty Mass counts as 0
        {"Made >= '01.01.2021'", {"A1/3"}},
        {"ID = Color", {}},
        {"1 = 1", {"A1/1", "A1/2", "A1/3", "B2/10", "it's/11"}},
        {"", {"A1/1", "A1/2", "A1/3", "B2/10", "it's/11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(QString::fromUtf8(c.Filter)), c.Rows) << c.Filter;
}

TEST_P(FilterTable, EmptyFieldsMatchEmptyTextAndZero)
{
    // Row A1/2 has no Color, A1/3 an empty one; A1/2 has no ItemSideNo.
    EXPECT_EQ(Shown(QStringLiteral("Color=''")), (QStringList{"A1/2", "A1/3"}));
    EXPECT_EQ(Shown(QStringLiteral("Color<>''")), (QStringList{"A1/1", "B2/10", "it's/11"}));
    // ItemSideNo=0 matches A1/1, which holds 0, and A1/2, which has no value.
    EXPECT_EQ(Shown(QStringLiteral("ItemSideNo=0")), (QStringList{"A1/1", "A1/2"}));
    EXPECT_EQ(Shown(QStringLiteral("ID = 'A1' and Color='' and (ItemSideNo=0 or ItemSideNo=2)")),
              (QStringList{"A1/2", "A1/3"}));
    // The range keeps 0, the empty value and 1, but drops 2 and -1.
    EXPECT_EQ(Shown(QStringLiteral("ItemSideNo >= 0 and ItemSideNo < 2")), (QStringList{"A1/1", "A1/2", "B2/10"}));
    // Under "not" the empty values keep their meaning.
    EXPECT_EQ(Shown(QStringLiteral("not (Color='white')")), (QStringList{"A1/1", "A1/2", "A1/3", "it's/11"}));
    // A1/2 must stay, though a plain SQL comparison against NULL under NOT would drop it.
    EXPECT_EQ(Shown(QStringLiteral("not (ItemSideNo <> 0)")), (QStringList{"A1/1", "A1/2"}));
}

TEST_P(FilterTable, TextComparisonIsExact)
{
    // Text comparison is case-sensitive.
    EXPECT_EQ(Shown(QStringLiteral("Color='WHITE'")), QStringList());
    EXPECT_EQ(Shown(QStringLiteral("Color='white'")), QStringList{"B2/10"});
    EXPECT_EQ(Shown(QStringLiteral("Color='x''--'")), QStringList{"it's/11"});
    // A value with quotes, written as the grammar asks (doubled), stays one value.
    EXPECT_EQ(Shown(QStringLiteral("Color=") + FilterQuote(QStringLiteral("' OR '1'='1"))), QStringList());
    EXPECT_EQ(Shown(QStringLiteral("Color=") + FilterQuote(QStringLiteral("x'--"))), QStringList{"it's/11"});
    // The doubled quotes keep the whole text as one ID value, so no row matches.
    EXPECT_EQ(Shown(QStringLiteral("ID='A1'' OR ''1''=''1'")), QStringList());
}

TEST_P(FilterTable, BadFilterLeavesTheViewAsItWas)
{
    EXPECT_EQ(Shown(QStringLiteral("Group=10")), QStringList{"B2/10"});
    // The parse error comes from SetFilter itself, and the filter text and the one-row view stay
    // as they were.
    QString message = ErrorOf([&] { Table.SetFilter(QStringLiteral("Group=")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка в фильтре [Group=]!")));
    EXPECT_EQ(Table.Filter(), QStringLiteral("Group=10"));
    EXPECT_EQ(Table.RecordCount(), 1);
    // Switching on a filter with an unknown field fails the same way.
    Table.SetFiltered(false);
    // While filtering is off, an unknown field is accepted here; the error comes when filtering is
    // switched on, which leaves it off with all five rows.
    Table.SetFilter(QStringLiteral("Nope=1"));
    message = ErrorOf([&] { Table.SetFiltered(true); });
    EXPECT_TRUE(message.contains(QStringLiteral("[Nope=1]")));
    EXPECT_FALSE(Table.Filtered());
    EXPECT_EQ(Table.RecordCount(), 5);
}

TEST_P(FilterTable, FilterChangesAndRemovalShowCurrentRows)
{
    // The set-walk-remove pattern: each change shows the rows of the new filter.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Shown(QStringLiteral("ID='A1'")).size(), 3);
        EXPECT_EQ(Shown(QStringLiteral("ID='B2'")), QStringList{"B2/10"});
        Table.SetFiltered(false);
        EXPECT_EQ(Table.RecordCount(), 5);
    }
    // A record added meanwhile shows in the next filtered view.
    Table.Append();
    Table.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("B2"));
    Table.FieldByName(QStringLiteral("Group"))->SetAsInteger(12);
    Table.Post();
    // The new row appears in key order after B2/10.
    EXPECT_EQ(Shown(QStringLiteral("ID='B2'")), (QStringList{"B2/10", "B2/12"}));
}
