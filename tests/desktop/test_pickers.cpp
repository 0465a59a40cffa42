/*
 * Exercises the catalog pickers, each run modally with a callback queued by OnModal: the article
 * picker, the complect picker, the alternatives list, the look-up over a table, and the item
 * editor that opens the article picker from a button. Before opening a picker, each test notes the
 * table's filter, index and record count, and checks after it closes that they are back. A TQuery
 * field bound to the picker shows whether the choice was written. Script collects messages and is
 * cleared before each test, so error counts refer to the current test only.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/install/DemoCatalog.h"
#include "desktop/common/DBLookup2Dlg.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/ChangeFurnDlg.h"
#include "desktop/orders/SelectArticleDlg.h"
#include "desktop/orders/SelectComplectDlg.h"
#include "DemoCatalogFixture.h"
#include "GuiTestSupport.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Finds a node by exact caption at any depth; the first match wins. A missing caption yields
// nullptr.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The values of one field over every row the table shows.
QList<int> Groups(TTable& t)
{
    QList<int> groups;
    // Walks from First to Eof and leaves the cursor past the last row. Inside a picker it sees
    // only the rows the picker's current filter lets through.
    for (t.First(); !t.Eof(); t.Next())
        groups << t.FieldByName(QStringLiteral("Group"))->AsInteger();
    return groups;
}

// Closes a dialog left open by a failed check, so that the test goes on.
struct TCloser {
    // Not owned: the dialog must still exist when the closer leaves scope.
    QDialog* Dialog;
    ~TCloser()
    {
        // Hidden after the callback's own accept or reject, so on the normal path nothing happens.
        if (Dialog->isVisible())
            Dialog->reject();
    }
};

// Counts the rows whose Group passes the test; for example, articlePicker counts groups 200 to
// 299.
int CountWhere(TTable& t, const std::function<bool(int)>& test)
{
    int n = 0;
    for (int g : Groups(t))
        n += test(g) ? 1 : 0;
    return n;
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT

    std::unique_ptr<TDemoCatalogFixture> Demo;
    TScriptedInteraction Script;
    std::unique_ptr<TScopedUI> ScopedUI;

private Q_SLOTS:
    void initTestCase()
    {
        Demo = std::make_unique<TDemoCatalogFixture>(QStringLiteral("absent.ini"));
        QVERIFY(Demo->Opened);
        ScopedUI = std::make_unique<TScopedUI>(&Script);
    }

    void cleanupTestCase()
    {
        ScopedUI.reset();
        Demo.reset();
    }

    void init() { Script.clear(); }

    // Group tree, search, sorting and the choice; the table gets its filter and order back and the
    // bound field the chosen article.
    void articlePicker()
    {
        TTable& t = DM().T_Catalog;
        // The index Name and an unapplied filter are set beforehand, so the end checks show the
        // picker restores both, even though it sorts by ID while open.
        t.SetIndexName(QStringLiteral("Name"));
        t.SetFilter(QStringLiteral("Group<>1000"));
        t.SetFiltered(false);
        // Both counts are taken unfiltered, to match the picker's row counts for the root and for
        // the Фурнитура node.
        const int all = t.RecordCount();
        const int fittings = CountWhere(t, [](int g) { return g >= 200 && g < 300; });
        // A one-row query for UN-6001. Its ID field is bound to the picker, so the chosen article
        // is written there.
        TQuery bound(&DM().DB_Catalog);
        bound.SetSQL(QStringLiteral("SELECT ID FROM \"Catalog.DB\" WHERE ID = 'UN-6001'"));
        bound.Open();

        QString chosen;
        QStringList seen;
        OnModal<TSelectArticleDlg>([&](TSelectArticleDlg* d) {
            TCloser closer{d};
            // Opening: the first root expanded, nothing selected, sorted by the initial field.
            QVERIFY(d->TreeView->topLevelItem(0)->isExpanded());
            QVERIFY(!d->TreeView->currentItem());
            // While open, the table is ordered by the search field passed in, ID.
            QCOMPARE(t.IndexFieldNames(), QStringLiteral("ID"));
            QCOMPARE(d->Model->rowCount(), all);
            QCOMPARE(d->Model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Код"));
            // Only the sort column carries a header icon.
            QVERIFY(!d->Model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
            QVERIFY(d->Model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());

            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Фурнитура")));
            QCOMPARE(d->FilterName->text(), QStringLiteral("Фурнитура"));
            QCOMPARE(d->Model->rowCount(), fittings);
            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Шпингалет")));
            QCOMPARE(Groups(t), QList<int>({208, 208, 208}));
            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Прочие материалы")));
            // Group 1000 is shown even though the table's own filter excludes it, because that
            // filter was never applied.
            QCOMPARE(Groups(t), QList<int>({1000, 1000, 1000}));
            QCOMPARE(d->Model->rowCount(), 3);

            // Search by the sort field, any letter case.
            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Фурнитура")));
            QCOMPARE(d->SearchField(), QStringLiteral("ID"));
            // Lower-case vk-50 moves the grid to VK-5001.
            d->LookupEdit->setText(QStringLiteral("vk-50"));
            const int row = d->Grid->currentIndex().row();
            QCOMPARE(d->Model->data(d->Model->index(row, 0)).toString(), QStringLiteral("VK-5001"));

            // A field without an index keeps the order; one with an index sorts and searches.
            d->GridTitleButtonClick(QStringLiteral("Unit"));
            QCOMPARE(Script.count(TMessageKind::Error), 1);
            QVERIFY(Script.texts().first().startsWith(QStringLiteral("Не могу установить индекс по данному полю\r\n(")));
            QCOMPARE(t.IndexFieldNames(), QStringLiteral("ID"));
            // Clicking the Name header switches the index and the search field, and moves the icon
            // to column 1.
            d->Grid->horizontalHeader()->sectionClicked(1);
            QCOMPARE(t.IndexFieldNames(), QStringLiteral("Name"));
            QCOMPARE(d->SearchFieldCombo->currentText(), QStringLiteral("Наименование"));
            QVERIFY(!d->Model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
            QVERIFY(d->Model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
            // The first six letters of row 5's name, typed in upper case, must land on a row at or
            // before 5 whose name starts with them.
            const QString name = d->Model->data(d->Model->index(5, 1)).toString();
            d->LookupEdit->setText(name.left(6).toUpper());
            QVERIFY(t.FieldByName(QStringLiteral("Name"))->AsString().startsWith(name.left(6)));
            QVERIFY(d->Grid->currentIndex().row() <= 5);
            for (int c = 0; c < d->Model->columnCount(); ++c)
                seen << d->Model->headerData(c, Qt::Horizontal).toString();

            // Enter in the grid chooses the current row.
            d->Grid->SelectRow(2);
            chosen = d->Model->data(d->Model->index(2, 0)).toString();
            d->Grid->setFocus();
            // Return in the focused grid chooses the selected row 2.
            QTest::keyClick(d->Grid, Qt::Key_Return);
        });
        QVariant result;
        QVERIFY(ExecuteSelectArticle(nullptr, t, QStringLiteral("ID"), QStringLiteral("Артикулы"), 0, 0,
                                     bound.FieldByName(QStringLiteral("ID")), QString(), QStringLiteral("ID"),
                                     {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Unit")},
                                     &result));
        QCOMPARE(seen, QStringList({QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Ед.изм.")}));
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(result.toString(), chosen);
        // The bound query was put into Edit state to take the chosen ID.
        QCOMPARE(bound.State(), TDataSetState::Edit);
        QCOMPARE(bound.FieldByName(QStringLiteral("ID"))->AsString(), chosen);
        // After close, the named index Name is back, the field-name order is cleared, and the
        // filter text is kept but still unapplied.
        QCOMPARE(t.IndexName(), QStringLiteral("Name"));
        QCOMPARE(t.IndexFieldNames(), QString());
        QCOMPARE(t.Filter(), QStringLiteral("Group<>1000"));
        QVERIFY(!t.Filtered());
        QCOMPARE(t.RecordCount(), all);
        // Resets the shared table for the other tests.
        t.SetIndexName(QString());
        t.SetFilter(QString());
    }

    // Cancel leaves the bound field, the filter and the order alone; the complect tree filters by group.
    void complectPickerCancelled()
    {
        TTable& t = DM().T_FrnComp;
        // The shown and all counts are taken with and without Use=1; the filter is left on for the
        // picker.
        t.SetFilter(QStringLiteral("Use=1"));
        t.SetFiltered(true);
        const int shown = t.RecordCount();
        t.SetFiltered(false);
        const int all = t.RecordCount();
        t.SetFiltered(true);
        TQuery bound(&DM().DB_Catalog);
        // Bound to the first complect of group 30, whose ID must survive the Cancel.
        bound.SetSQL(QStringLiteral("SELECT ID FROM \"FrnComp.DB\" WHERE \"Group\" = 30"));
        bound.Open();
        const QString before = bound.FieldByName(QStringLiteral("ID"))->AsString();

        OnModal<TSelectComplectDlg>([&](TSelectComplectDlg* d) {
            TCloser closer{d};
            QCOMPARE(d->windowTitle(), QString());
            QVERIFY(d->TreeView->topLevelItem(0)->isExpanded());
            QVERIFY(!d->TreeView->currentItem());
            QCOMPARE(d->Model->rowCount(), shown);
            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Ручка оконная")));
            QVERIFY(!Groups(t).isEmpty());
            // Every row under this node is in group 30, while the root shows all rows.
            QCOMPARE(Groups(t), QList<int>(Groups(t).size(), 30));
            d->TreeView->setCurrentItem(d->TreeView->topLevelItem(0));
            QCOMPARE(d->Model->rowCount(), all);
            // Selecting a row before Cancel checks that a selection alone writes nothing.
            d->Grid->SelectRow(1);
            d->reject();
        });
        QVariant result;
        QVERIFY(!ExecuteSelectComplect(nullptr, t, QStringLiteral("ID"), QString(), 0, 0,
                                       bound.FieldByName(QStringLiteral("ID")), {QStringLiteral("Name")}, &result));
        QVERIFY(result.isNull());
        // The bound query stays in Browse state, and its ID is unchanged.
        QCOMPARE(bound.State(), TDataSetState::Browse);
        QCOMPARE(bound.FieldByName(QStringLiteral("ID"))->AsString(), before);
        QCOMPARE(t.Filter(), QStringLiteral("Use=1"));
        QVERIFY(t.Filtered());
        QCOMPARE(t.RecordCount(), shown);
        // Resets the shared table for the other tests.
        t.SetFiltered(false);
        t.SetFilter(QString());
    }

    // The fittings engine's two alternatives: the row current when the picker closes is the answer,
    // whatever closed it.
    void alternativesChoice()
    {
        // Two choices, each a key followed by its shown columns.
        const QList<TUserInteraction::TChoiceRow> rows = {
            {QStringLiteral("VK-1101-15"), {QStringLiteral("VK-1101-15"), QStringLiteral("Привод 15")}},
            {QStringLiteral("VK-1102-25"), {QStringLiteral("VK-1102-25"), QStringLiteral("Привод 25")}},
        };
        const QString prompt = QStringLiteral("В документации присутствует несколько альтернативных вариантов. "
                                              "Выберите нужный элемент.");
        // Runs once with OK and once with Cancel; both must return 1, the row selected when the
        // picker closed.
        for (const bool accept : {true, false}) {
            QString memo, title, second;
            int startRow = -1;
            OnModal<TDBLookup2Dlg>([&](TDBLookup2Dlg* d) {
            TCloser closer{d};
                memo = d->Memo->toPlainText();
                title = d->windowTitle();
                startRow = d->Grid->currentIndex().row();
                // Column 1 of row 1 shows the second description.
                second = d->Grid->model()->index(1, 1).data().toString();
                d->Grid->SelectRow(1);
                accept ? d->accept() : d->reject();
            });
            QCOMPARE(ChooseAlternativeRow(nullptr, prompt, QStringLiteral("Список артикулов"), rows), 1);
            QCOMPARE(memo, prompt);
            QCOMPARE(title, QStringLiteral("Список артикулов"));
            QCOMPARE(startRow, 0);
            QCOMPARE(second, QStringLiteral("Привод 25"));
        }
        // Closed at once: the first row; asked the way the engine asks, through the interface.
        struct TPickerUI : TScriptedInteraction {
            // Forwards to the real picker, so that vx::ChooseAlternative, going through the
            // installed interface, opens the dialog.
            int ChooseAlternative(const QString& text, const QString& caption, const QList<TChoiceRow>& choices) override
            {
                return ChooseAlternativeRow(nullptr, text, caption, choices);
            }
        } ui;
        TScopedUI scoped(&ui);
        OnModal<TDBLookup2Dlg>([](TDBLookup2Dlg* d) { d->reject(); });
        // Rejected at once without a selection, so the answer is 0, the row current on opening.
        QCOMPARE(vx::ChooseAlternative(prompt, QStringLiteral("Список артикулов"), rows), 0);
    }

    // Over a table: the given filter while open, the grid on the bound field's value (any case).
    void lookupOverATable()
    {
        TTable& t = DM().T_FrnArt;
        const QString filterBefore = t.Filter();
        const bool filteredBefore = t.Filtered();
        TQuery bound(&DM().DB_Catalog);
        // The bound ID is edited to lower-case vk-1104-15 before opening. The picker must find it
        // regardless of case and write it back as VK-1104-15.
        bound.SetSQL(QStringLiteral("SELECT ID FROM \"Catalog.DB\" WHERE ID = 'VK-1102-25'"));
        bound.Open();
        bound.Edit();
        bound.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("vk-1104-15"));
        int rows = 0;
        QString current;
        OnModal<TDBLookup2Dlg>([&](TDBLookup2Dlg* d) {
            TCloser closer{d};
            // The grid may settle after the dialog shows, so the test waits up to 2000 ms for
            // focus or a row past 0.
            QVERIFY(WaitFor([&] { return d->Grid->hasFocus() || d->Grid->currentIndex().row() > 0; }, 2000));
            rows = d->Model->rowCount();
            current = t.FieldByName(QStringLiteral("CatalogID"))->AsString();
            d->accept();
        });
        QVariant result;
        // ID='VK-E-GETR' is the filter in force while the dialog is open; under it the grid must
        // show at least 4 rows.
        QVERIFY(ExecuteDBLookup2(nullptr, t, QStringLiteral("CatalogID"), QStringLiteral("Выберите"), QString(),
                                 QStringLiteral("ID='VK-E-GETR'"), bound.FieldByName(QStringLiteral("ID")),
                                 {QStringLiteral("CatalogID"), QStringLiteral("CatalogNameLookup")}, &result));
        QVERIFY(rows >= 4);
        QCOMPARE(current, QStringLiteral("VK-1104-15"));
        QCOMPARE(result.toString(), QStringLiteral("VK-1104-15"));
        QCOMPARE(bound.FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("VK-1104-15"));
        // The table's filter text and flag come back as they were.
        QCOMPARE(t.Filter(), filterBefore);
        QCOMPARE(t.Filtered(), filteredBefore);
    }

    // The item editor: the article from the catalog picker, the other values as typed.
    void changeFurnWithArticlePicker()
    {
        TTable& t = DM().T_Catalog;
        QString pickerTitle, orderInPicker;
        OnModal<TChangeFurnDlg>([&](TChangeFurnDlg* d) {
            TCloser closer{d};
            QCOMPARE(d->windowTitle(), QStringLiteral("Изменить"));
            QCOMPARE(d->ArticleEdit->text(), QStringLiteral("OLD"));
            QCOMPARE(d->NumEdit->AsInteger(), 2);
            // A nested OnModal, queued for the article picker that ArticleButton opens inside the
            // item editor.
            OnModal<TSelectArticleDlg>([&](TSelectArticleDlg* p) {
            TCloser closer{p};
                pickerTitle = p->windowTitle();
                orderInPicker = t.IndexFieldNames();
                // un-6002 finds UN-6002, and OK puts it into the article field.
                p->LookupEdit->setText(QStringLiteral("un-6002"));
                p->accept();
            });
            d->ArticleButton->click();
            d->NumEdit->SetAsInteger(5);
            d->CommentEdit->setText(QStringLiteral("вручную"));
            d->SideNoEdit->SetAsInteger(3);
            // The comma decimal 120,5 comes back as 120.5.
            d->LenEdit->SetValueText(QStringLiteral("120,5"));
            d->accept();
        });
        // The editor opens with the article OLD and the count 2, as its first checks expect.
        QString article = QStringLiteral("OLD"), comment;
        int side = 1, count = 2;
        double length = 0;
        QVERIFY(ExecuteChangeFurn(nullptr, article, side, comment, length, count));
        QCOMPARE(pickerTitle, QString());
        // The picker orders by ID while open; afterwards the field-name order is cleared again.
        QCOMPARE(orderInPicker, QStringLiteral("ID"));
        QCOMPARE(article, QStringLiteral("UN-6002"));
        QCOMPARE(count, 5);
        QCOMPARE(comment, QStringLiteral("вручную"));
        QCOMPARE(side, 3);
        QCOMPARE(length, 120.5);
        QCOMPARE(t.IndexFieldNames(), QString());
    }

    // With VALTRIX_SHOTS set to a directory, the article picker is saved as a picture there.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VALTRIX_SHOTS");
        if (dir.isEmpty())
            QSKIP("VALTRIX_SHOTS not set");
        bool saved = false;
        OnModal<TSelectArticleDlg>([&](TSelectArticleDlg* d) {
            TCloser closer{d};
            // A node and a search text are set so that the picture shows a filtered grid.
            d->TreeView->setCurrentItem(Node(d->TreeView, QStringLiteral("Петля оконная")));
            d->LookupEdit->setText(QStringLiteral("vk"));
            QTest::qWait(50);
            saved = d->grab().save(dir + QStringLiteral("/picker_article.png"));
            d->reject();
        });
        // No bound field, and the result is ignored; success is judged by saved.
        ExecuteSelectArticle(nullptr, DM().T_Catalog, QStringLiteral("ID"), QString(), 0, 0, nullptr, QString(),
                             QStringLiteral("ID"), {QStringLiteral("ID"), QStringLiteral("Name")});
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
