/*
 * Provides an article picker with a group tree beside the grid and a search line, both added to
 * the row-picker dialog. The tree is filled from a fixed two-level list of group codes. Choosing a
 * node filters the table by its Group field and reloads the grid. Execute prepares the base
 * dialog, expands and selects the groups, lists the grid's fields as search fields, applies an
 * optional sort and then runs. Typing locates a row by the chosen field, ignoring case and
 * accepting partial keys. Clicking a column title makes that field both the search field and the
 * table's index. Filtering and sorting act only when the dataset is a TTable.
 */
#include "desktop/orders/SelectArticleDlg.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "desktop/common/DialogInteraction.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// Each tree item keeps its group code under this role in column 0, and NodeCode reads it back.
constexpr int CodeRole = Qt::UserRole + 1;

// Builds the items depth first, keeping each list's order. A null parent puts the item at the top
// level.
void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<TGroupNode>& nodes)
{
    for (const TGroupNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.Caption);
        item->setData(0, CodeRole, n.Code);
        AddNodes(item, tree, n.Children);
    }
}

// Searches in preorder, so the first node carrying the code wins.
QTreeWidgetItem* FindNode(QTreeWidgetItem* node, int code)
{
    if (NodeCode(node) == code)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = FindNode(node->child(i), code))
            return found;
    return nullptr;
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, int code)
{
    // Code 0 means no group, so nothing is found for it.
    if (code == 0)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = FindNode(tree->topLevelItem(i), code))
            return found;
    return nullptr;
}

} // namespace

void FillGroupTree(QTreeWidget* tree, const QList<TGroupNode>& roots)
{
    // The tree is cleared first, so filling it again does not duplicate nodes.
    tree->clear();
    AddNodes(nullptr, tree, roots);
}

int NodeCode(const QTreeWidgetItem* node)
{
    return node ? node->data(0, CodeRole).toInt() : 0;
}

void ShowGroups(QTreeWidget* tree, int expandGroup, int selectGroup)
{
    // The first top-level node is always expanded. A group code of 0, or one that is not in the
    // tree, leaves the expansion or selection unchanged.
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    if (QTreeWidgetItem* node = FindNode(tree, expandGroup))
        node->setExpanded(true);
    // setCurrentItem emits currentItemChanged, so selecting a group here also applies its filter
    // through TreeViewChange.
    if (QTreeWidgetItem* node = FindNode(tree, selectGroup))
        tree->setCurrentItem(node);
}

// The static table is built once, and the tree nodes are rebuilt from it on each call. Parent 200
// has children 201 to 226, which all fall inside the range 200 to 299 that TreeViewChange filters
// for a parent node.
QList<TGroupNode> TSelectArticleDlg::ArticleGroups()
{
    static const QList<std::pair<const char*, int>> fittings = {
        {"Замок со средним ПР", 201},
        {"Замок с фиксированным ПР", 202},
        {"Пов. замок со средним ПР", 203},
        {"Пов. замок с фиксированным ПР", 204},
        {"Механизм штульповый", 205},
        {"Удлинитель / Промежуточная передача", 207},
        {"Концевой запор", 206},
        {"Шпингалет", 208},
        {"Угловой переключатель", 209},
        {"Ножницы", 210},
        {"Средний запор", 211},
        {"Средний прижим", 212},
        {"Петля оконная", 213},
        {"Декоративная накладка", 214},
        {"Ответная планка", 215},
        {"Подкладка", 216},
        {"Защелка балконная", 217},
        {"Блокиратор", 218},
        {"Подъемник створки", 219},
        {"Прочий аксессуар", 220},
        {"Ручки оконная", 221},
        {"Замок дверной", 222},
        {"Петля дверная", 223},
        {"Ручка дверная", 224},
        {"Доводчик дверной", 225},
        {"Аксессуар дверной", 226},
    };
    TGroupNode root{QStringLiteral("Фурнитура"), 200, {}};
    for (const auto& [caption, code] : fittings)
        root.Children.append({QString::fromUtf8(caption), code, {}});
    // This second root has no children, so choosing it filters by Group=1000 alone.
    return {root, {QStringLiteral("Прочие материалы"), 1000, {}}};
}

TSelectArticleDlg::TSelectArticleDlg(QWidget* parent) : TRowPickerDlg(parent)
{
    setObjectName(QStringLiteral("SelectArticleDlg"));
    setWindowTitle(QStringLiteral("Список"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    FillGroupTree(TreeView, ArticleGroups());
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(TreeView);
    Splitter->addWidget(Grid);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({260, 540});

    LookupEdit = new QLineEdit(this);
    LookupEdit->setObjectName(QStringLiteral("LookupEdit"));
    // Through the filter, Up and Down move the focus to the grid.
    LookupEdit->installEventFilter(this);
    SearchFieldCombo = new QComboBox(this);
    SearchFieldCombo->setObjectName(QStringLiteral("SearchFieldCombo"));
    SearchFieldCombo->setMinimumContentsLength(14);
    FilterName = new QLabel(QStringLiteral("Отключен"), this);
    FilterName->setObjectName(QStringLiteral("FilterName"));

    auto* search = new QHBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("Найти"), this);
    findLabel->setBuddy(LookupEdit);
    search->addWidget(findLabel);
    search->addWidget(LookupEdit, 1);
    auto* byLabel = new QLabel(QStringLiteral("Искать по"), this);
    byLabel->setBuddy(SearchFieldCombo);
    search->addWidget(byLabel);
    search->addWidget(SearchFieldCombo);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Текущий фильтр:"), this));
    bottom->addWidget(FilterName, 1);
    bottom->addWidget(Buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addLayout(search);
    layout->addLayout(bottom);
    resize(820, 480);

    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeViewChange(current); });
    // Collapsing a node selects it, so the filter follows the group whose rows are now hidden from
    // view.
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (TreeView->currentItem() != node)
            TreeView->setCurrentItem(node);
    });
    connect(LookupEdit, &QLineEdit::textChanged, this, &TSelectArticleDlg::LookupEditChange);
    connect(SearchFieldCombo, &QComboBox::currentIndexChanged, this, &TSelectArticleDlg::SearchFieldComboChange);
    // A title click passes the field name of the clicked column to GridTitleButtonClick.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { GridTitleButtonClick(Model->FieldName(section)); });
}

TTable* TSelectArticleDlg::Table() const
{
    // Null for a dataset that is not a TTable. Group filtering, sorting and index marks are then
    // skipped.
    return dynamic_cast<TTable*>(FDataSet);
}

bool TSelectArticleDlg::Execute(TDataSet& dataSet, const QString& keyField, const QString& title, int expandGroup,
                                int selectGroup, TField* boundField, const QString& searchText,
                                const QString& sortField, const QStringList& fields)
{
    try {
        Prepare(dataSet, keyField, title, boundField, fields, true);
        ShowGroups(TreeView, expandGroup, selectGroup);
        // Signals are blocked, so clearing and filling the combo does not call
        // SearchFieldComboChange. The index is left at -1, so no search field is chosen until the
        // user picks one or a sort sets it.
        SearchFieldCombo->blockSignals(true);
        SearchFieldCombo->clear();
        for (const QString& name : Model->FieldNames())
            SearchFieldCombo->addItem(dataSet.FieldByName(name)->DisplayLabel(), name.toUpper());
        SearchFieldCombo->setCurrentIndex(-1);
        SearchFieldCombo->blockSignals(false);
        if (!sortField.isEmpty())
            GridTitleButtonClick(sortField);
        MarkIndexFields();
        // Setting the text runs LookupEditChange. A row is located only if sortField has already
        // chosen a search field.
        LookupEdit->setText(searchText);
    } catch (const std::exception& e) {
        FView.reset();
        ShowError(ExceptionText(e));
        return false;
    }
    return Run();
}

void TSelectArticleDlg::TreeViewChange(QTreeWidgetItem* node)
{
    TTable* table = Table();
    if (!node || !table)
        return;
    // Parent 200 gives the filter "Group >= 200 and Group < 300". Leaf 215 gives "Group=215". A
    // node with code 0 turns filtering off.
    const int code = NodeCode(node);
    try {
        if (code == 0) {
            table->SetFiltered(false);
            FilterName->setText(QStringLiteral("Отключен"));
        } else {
            if (node->childCount() > 0)
                table->SetFilter(QStringLiteral("Group >= %1 and Group < %2").arg(code).arg(code + 100));
            else
                table->SetFilter(QStringLiteral("Group=%1").arg(code));
            table->SetFiltered(true);
            FilterName->setText(node->text(0));
        }
        ReloadGrid();
    } catch (const std::exception& e) {
        // A failure is shown, and the dialog stays open with whatever filter the table now has.
        ShowError(ExceptionText(e));
    }
}

void TSelectArticleDlg::LookupEditChange(const QString& text)
{
    // Nothing happens without a chosen field, with empty text, or with an inactive dataset.
    if (FSearchField.isEmpty() || text.isEmpty() || !FDataSet || !FDataSet->Active())
        return;
    TLocateOptions options;
    options.CaseInsensitive = true;
    options.PartialKey = true;
    try {
        if (FDataSet->Locate(FSearchField, text, options))
            Grid->SelectRow(Model->CurrentRow());
    } catch (const std::exception&) {
        // A text that cannot be a value of the field finds nothing.
    }
}

void TSelectArticleDlg::SearchFieldComboChange(int index)
{
    // A cleared combo reports -1, which leaves the previous search field in place.
    if (index >= 0)
        FSearchField = SearchFieldCombo->itemData(index).toString();
}

void TSelectArticleDlg::GridTitleButtonClick(const QString& fieldName)
{
    if (fieldName.isEmpty())
        return;
    // The search field changes even when the table is missing or the index cannot be set.
    FSearchField = fieldName.toUpper();
    const int entry = SearchFieldCombo->findData(FSearchField);
    if (entry >= 0) {
        // Signals are blocked while the combo is synced, so SearchFieldComboChange is not called
        // for the same field.
        SearchFieldCombo->blockSignals(true);
        SearchFieldCombo->setCurrentIndex(entry);
        SearchFieldCombo->blockSignals(false);
    }
    TTable* table = Table();
    if (!table)
        return;
    try {
        table->SetIndexFieldNames(fieldName);
    } catch (const std::exception& e) {
        // When the index fails, the grid keeps its previous order and marks.
        ShowError(QStringLiteral("Не могу установить индекс по данному полю\r\n(%1)").arg(ExceptionText(e)));
        return;
    }
    ReloadGrid();
    MarkIndexFields();
}

void TSelectArticleDlg::MarkIndexFields()
{
    TTable* table = Table();
    if (!table || !table->Active())
        return;
    QStringList fields;
    // IndexFieldNames is split on semicolons, so "Name;Group" marks both fields. Otherwise the
    // named index's fields are used. With neither, the empty list clears the marks.
    if (!table->IndexFieldNames().isEmpty())
        fields = table->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    else if (const TIndexDef* index = table->Def().FindIndex(table->IndexName()))
        fields = index->Fields;
    Model->SetMarkedFields(fields);
}

void TSelectArticleDlg::showEvent(QShowEvent* event)
{
    TRowPickerDlg::showEvent(event);
    // FormActivate is deferred until the dialog is shown, so its focus change takes effect.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSelectArticleDlg::FormActivate()
{
    if (FBoundField)
        LookupEdit->setText(FBoundField->AsString());
    LookupEdit->setFocus();
}

bool TSelectArticleDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LookupEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The key is consumed, so the first Up or Down press only moves the focus and does not
            // move the grid row.
            Grid->setFocus();
            return true;
        }
    }
    return TRowPickerDlg::eventFilter(watched, event);
}

bool ExecuteSelectArticle(QWidget* parent, TDataSet& dataSet, const QString& keyField, const QString& title,
                          int expandGroup, int selectGroup, TField* boundField, const QString& searchText,
                          const QString& sortField, const QStringList& fields, QVariant* result)
{
    TSelectArticleDlg dialog(parent ? parent : DialogParent());
    const bool ok = dialog.Execute(dataSet, keyField, title, expandGroup, selectGroup, boundField, searchText,
                                   sortField, fields);
    if (result)
        *result = dialog.Result();
    return ok;
}

} // namespace vx
