/*
 * Tests TRecClipBoard on the price-group table filled by the fixture with three groups.
 * CopyRecords takes records from a table, either the current row or a list of bookmarks,
 * optionally naming a prompt caption and field for new names and a field for random keys;
 * PasteRecords then inserts them into a table, asking through the scripted interaction for each
 * name and numbering keys. TCustomRec, the single copied record, is tested on its own for which
 * fields it keeps.
 */
#include "core/db/RecClipBoard.h"
#include "core/db/Schema.h"
#include "CatalogFixture.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace vx;

// The record clipboard over the price groups: copy, paste with a prompted name, new keys and
// numbers, and the cases where nothing may happen.

namespace {

class RecClipBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fx.AddRows(TableFile::PriceGrp, {"GroupID", "Name", "Reduce_1", "Reduce_2"},
                   {{1, "Розница", 0, 1}, {2, "Опт", 5, 2}, {3, "Дилер", 10, 3}});
        Groups().Refresh();
    }
    TTable& Groups() { return Fx.DM().T_PriceGrp; }
    // Bookmarks of every row in table order, the form CopyRecords takes for a multi-row copy.
    // Leaves the cursor at the end.
    QList<TBookmark> AllRows()
    {
        QList<TBookmark> rows;
        for (Groups().First(); !Groups().Eof(); Groups().Next())
            rows << Groups().GetBookmark();
        return rows;
    }
    // Each row as "GroupID Name Reduce_1 Reduce_2", so a test can compare the whole table in one
    // check.
    QStringList Rows()
    {
        QStringList rows;
        for (Groups().First(); !Groups().Eof(); Groups().Next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(Groups().FieldByName("GroupID")->AsString(),
                                                      Groups().FieldByName("Name")->AsString(),
                                                      Groups().FieldByName("Reduce_1")->AsString(),
                                                      Groups().FieldByName("Reduce_2")->AsString());
        return rows;
    }

    vxtest::TCatalogFixture Fx;
    TRecClipBoard Clip;
};

TEST_F(RecClipBoardTest, ThreeRowsPastedWithPromptedNamesArePostedEvenWithoutPostSingle)
{
    // All three rows are copied, with "Наименование" as the prompt and Name as the field the
    // answers fill.
    Clip.CopyRecords(&Groups(), {}, QStringLiteral("Наименование"), QStringLiteral("Name"), QString(), AllRows());
    ASSERT_EQ(Clip.Count(), 3);
    Fx.UI.InputAnswers = {"Копия А", "Копия Б", "Копия В"};
    // With 10 given for GroupID, the three pasted rows get 11, 12 and 13, keep their Reduce
    // values, and are posted even though postSingle is false, because more than one record was
    // pasted.
    EXPECT_EQ(Clip.PasteRecords(&Groups(), false, TPasteMode::Append, 10, QStringLiteral("GroupID")), 3);
    EXPECT_EQ(Groups().State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(), QStringList({"1 Розница 0 1", "2 Опт 5 2", "3 Дилер 10 3", "11 Копия А 0 1",
                                   "12 Копия Б 5 2", "13 Копия В 10 3"}));
    EXPECT_EQ(Fx.UI.count(TMessageKind::Input), 3);
}

TEST_F(RecClipBoardTest, CancelOrEmptyAnswerEndsThePasteSilently)
{
    // Three rounds: no answer at all (a cancelled prompt), an empty answer, and one answer for
    // three records; only the last pastes, and just its first record.
    for (const QStringList& answers : {QStringList{}, QStringList{""}, QStringList{"Одна"}}) {
        Clip.CopyRecords(&Groups(), {}, QStringLiteral("Наименование"), QStringLiteral("Name"), QString(), AllRows());
        const int before = Groups().RecordCount();
        Fx.UI.InputAnswers = answers;
        // Whatever the outcome, the table must be back in Browse with its controls enabled, and no
        // error is shown.
        const int pasted = Clip.PasteRecords(&Groups(), true, TPasteMode::Append);
        EXPECT_EQ(pasted, answers.size() == 1 && !answers[0].isEmpty() ? 1 : 0);
        EXPECT_EQ(Groups().RecordCount(), before + pasted);
        EXPECT_EQ(Groups().State(), TDataSetState::Browse);
        EXPECT_FALSE(Groups().ControlsDisabled());
    }
    EXPECT_TRUE(Fx.UI.texts().filter("Ошибка").isEmpty());
}

TEST_F(RecClipBoardTest, ASinglePastedRecordStaysOpenUnlessPostSingle)
{
    Groups().First();
    // With no bookmarks only the current row, the first group, is copied.
    Clip.CopyRecords(&Groups());
    ASSERT_EQ(Clip.Count(), 1);
    // postSingle false leaves the one pasted record open in Insert with its copied values, so the
    // caller can edit before posting; the test cancels it and pastes again with postSingle true,
    // which posts it as the fourth row.
    Clip.PasteRecords(&Groups(), false, TPasteMode::Append);
    EXPECT_EQ(Groups().State(), TDataSetState::Insert);
    EXPECT_EQ(Groups().FieldByName("Name")->AsString(), "Розница");
    Groups().Cancel();
    Clip.PasteRecords(&Groups(), true, TPasteMode::Append);
    EXPECT_EQ(Groups().State(), TDataSetState::Browse);
    EXPECT_EQ(Groups().RecordCount(), 4);
}

TEST_F(RecClipBoardTest, EmptySourceKeepsTheClipboardAndAnotherTableTakesNothing)
{
    Groups().First();
    Clip.CopyRecords(&Groups());
    TTable& empty = Fx.DM().T_Color;
    ASSERT_TRUE(empty.IsEmpty());
    // An empty table and nullptr both copy nothing and must keep the earlier copy and its source
    // table.
    Clip.CopyRecords(&empty);
    Clip.CopyRecords(nullptr);
    EXPECT_EQ(Clip.Count(), 1);
    EXPECT_EQ(Clip.SourceTable(), &Groups());
    // Pasting into a table other than the source pastes nothing and leaves that table empty.
    EXPECT_EQ(Clip.PasteRecords(&Fx.DM().T_Currency, true), 0);
    EXPECT_TRUE(Fx.DM().T_Currency.IsEmpty());
    // A copy without field names keeps every field of the table.
    EXPECT_EQ(Clip.Record(0).Fields.size(), Groups().FieldCount());
}

TEST_F(RecClipBoardTest, FieldChoiceByNamesOrExclusionIgnoresCaseAndUnknownNames)
{
    Groups().First();
    const QStringList names = {"name", "REDUCE_1", "NoSuchField"};
    // The third argument chooses exclusion: false keeps only the named fields, true keeps all
    // others. Matching ignores case, unknown names are skipped, and kept names take the table's
    // spelling.
    TCustomRec only(Groups(), &names, false);
    TCustomRec except(Groups(), &names, true);
    QStringList onlyNames, exceptNames;
    for (const TRecField& f : only.Fields)
        onlyNames << f.FieldName;
    for (const TRecField& f : except.Fields)
        exceptNames << f.FieldName;
    EXPECT_EQ(onlyNames, QStringList({"Name", "Reduce_1"}));
    EXPECT_EQ(exceptNames.size(), Groups().FieldCount() - 2);
    EXPECT_FALSE(exceptNames.contains("Name"));
    // The catalog's lookups are never copied.
    Fx.Add(TableFile::Catalog, {{"ID", "A1"}, {"Currency", 1}});
    Fx.DM().T_Catalog.Refresh();
    Fx.DM().T_Catalog.First();
    TCustomRec article(Fx.DM().T_Catalog);
    for (const TRecField& f : article.Fields)
        EXPECT_FALSE(f.FieldName.endsWith("Lookup")) << f.FieldName.toStdString();
    // A catalog record cannot be assigned to the price-group table.
    EXPECT_FALSE(article.AssignTo(Groups()));
}

TEST_F(RecClipBoardTest, TakenRandomKeysAreDrawnAgain)
{
    // GroupID 20001 is taken: the first draw (2, 1) collides, the second (2, 2) is free.
    Fx.AddRows(TableFile::PriceGrp, {"GroupID", "Name"}, {{20001, "Занято"}});
    Groups().Refresh();
    Groups().First();
    // GroupID is named as the field given a random key on paste.
    Clip.CopyRecords(&Groups(), {}, QString(), QString(), QStringLiteral("GroupID"));
    QList<int> draws = {2, 1, 2, 2};
    Clip.Random = [&draws](int) { return draws.takeFirst(); };
    ASSERT_EQ(Clip.PasteRecords(&Groups(), true, TPasteMode::Append), 1);
    // An empty list proves exactly four draws were made, two per attempt, and no more after the
    // free key was found.
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_TRUE(Groups().Locate("GroupID", 20002));
    EXPECT_EQ(Groups().FieldByName("Name")->AsString(), "Розница");
}

} // namespace
