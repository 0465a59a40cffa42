/*
 * Shows the order registry table in an MDI child: a grid over a model of the table's rows with a
 * multi-row selection, a details tab bound to the table's current record, and menu actions that
 * pass the selected order numbers to the core registry functions. The table's cursor and the
 * grid's current row follow each other both ways. A change of grid row moves the table with
 * MoveBy, and the table's observer calls FollowCursor and ShowCurrentRow; FSyncing stops each side
 * from answering the other. Edits in the file and note fields put the table into edit mode.
 * UpdateCommands enables the row commands only while the table is open and has rows.
 */
#include "desktop/registry/OrderListForm.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/registry/OrderRegistry.h"
#include "desktop/main/MainForm.h"
#include "desktop/registry/OrderListModel.h"
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

namespace {

// Builds an action owned by parent whose hint appears both in the status bar and as its tooltip.
QAction* MakeAction(QObject* parent, const QString& text, const QString& hint)
{
    auto* a = new QAction(text, parent);
    a->setStatusTip(hint);
    a->setToolTip(hint);
    return a;
}

// Column widths in characters of the grid's font.
const int ColumnChars[TOrderListModel::ColumnCount] = {2, 11, 8, 15, 14, 13};

} // namespace

// Binds to the data module's registry table and opens it only if it is not already open. FOpened
// records that this window did the opening, so the destructor closes only what it opened. The
// menus must exist before the pages because UpdateCommands reads both. The observer is added after
// the grid and model exist because its callback reaches them.
TOrderListForm::TOrderListForm(TMainForm* main, QWidget* parent) : QWidget(parent), FMain(main), FTable(&DM().T_OrderList)
{
    setObjectName(QStringLiteral("OrderListForm"));
    setWindowTitle(QStringLiteral("Реестр заказов"));
    resize(619, 335);

    TTable& t = Table();
    if (!t.Active()) {
        // A registry directory made by hand holds no table yet.
        TDatabase* db = t.Database();
        try {
            // The schema is created only for a connected database that lacks the order list table;
            // a null or disconnected database goes straight to the open.
            if (db && db->Connected() && !db->TableExists(TableFile::OrderLst))
                EnsureSchema(*db, Alias::Registry);
        } catch (...) {
            // The open below names the failure.
        }
        // FOpened takes the open's result; if the table was already open, it keeps its false
        // default.
        FOpened = OpenDataSet(&t);
    }

    CreateMenus();
    CreatePages();
    // FObserver is the handle that RemoveObserver needs in the destructor; the event enum is
    // passed on as an int.
    FObserver = t.AddObserver([this](TDataSet&, TDataEvent event) { TableChanged(int(event)); });
    // The grid's current row starts at the table's record, and the details and commands are set
    // from it.
    FollowCursor();
    ShowCurrentRow();
    UpdateCommands();
}

TOrderListForm::~TOrderListForm()
{
    // The observer is removed first so that no table event reaches the grid or model while they
    // are torn down. The grid is detached before the model is deleted so that the view never holds
    // a deleted model.
    TTable& t = Table();
    t.RemoveObserver(FObserver);
    OrderGrid->setModel(nullptr);
    delete FModel;
    FModel = nullptr;
    // Only a table this window opened is closed. A pending edit is posted first; if the post
    // throws, the error is shown and the edit is cancelled, so the table is back in browse state
    // before CloseDataSet.
    if (FOpened && t.Active()) {
        try {
            if (t.State() != TDataSetState::Browse)
                t.Post();
        } catch (const std::exception& e) {
            ShowError(ExceptionText(e));
            t.Cancel();
        }
        CloseDataSet(&t);
    }
}

TTable& TOrderListForm::Table() const
{
    return *FTable;
}

// ---------------------------------------------------------------------------------------------
// Building

void TOrderListForm::CreateMenus()
{
    // Every command is placed in RegistryMenu, which ChildMenus hands out. Only the find action is
    // also added to the form itself, so Ctrl+F works while the focus is anywhere inside this
    // window.
    RegistryMenu = new QMenu(QStringLiteral("&Реестр заказов"), this);
    RegistryMenu->setObjectName(QStringLiteral("RegistryMenu"));
    RegistrateOrderItem = MakeAction(this, QStringLiteral("Зарегистрировать заказ"), QStringLiteral("Зарегистрировать файлы заказов"));
    OpenRegOrderItem = MakeAction(this, QStringLiteral("Открыть заказ"), QStringLiteral("Открыть текущий заказ"));
    DeleteRegOrderItem = MakeAction(this, QStringLiteral("&Удалить заказ"), QStringLiteral("Удалить заказы из реестра"));
    MoveToArchiveItem = MakeAction(this, QStringLiteral("Перенести в архив"), QStringLiteral("Перенести заказы в архив"));
    RefreshLinkItem = MakeAction(this, QStringLiteral("Обновить данные"), QStringLiteral("Обновить данные заказа из его файла"));
    ClearOrderListItem = MakeAction(this, QStringLiteral("Очистить реестр"), QStringLiteral("Очистить реестр, не удаляя файлы заказов"));
    FindOrderItem = MakeAction(this, QStringLiteral("Найти..."), QStringLiteral("Найти заказ"));
    FindOrderItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FindOrderItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FindOrderItem);
    RegistryMenu->addAction(RegistrateOrderItem);
    RegistryMenu->addAction(OpenRegOrderItem);
    RegistryMenu->addAction(DeleteRegOrderItem);
    RegistryMenu->addAction(MoveToArchiveItem);
    RegistryMenu->addAction(RefreshLinkItem);
    RegistryMenu->addSeparator();
    RegistryMenu->addAction(ClearOrderListItem);
    RegistryMenu->addSeparator();
    RegistryMenu->addAction(FindOrderItem);

    SortMenu = new QMenu(QStringLiteral("Сортировать"), this);
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    // The exclusive group keeps one sort item checked. SetSort later re-checks the item of the
    // sort actually in force, so a failed sort leaves the old item checked even after the user
    // clicked another.
    FSortGroup = new QActionGroup(this);
    FSortGroup->setExclusive(true);
    SortNoItem = MakeAction(this, QStringLiteral("По номеру заказа"), QStringLiteral("Сортировать по номеру заказа"));
    SortDateItem = MakeAction(this, QStringLiteral("По дате"), QStringLiteral("Сортировать по дате"));
    SortCustomerItem = MakeAction(this, QStringLiteral("По Ф.И.О. заказчика"), QStringLiteral("Сортировать по заказчику"));
    SortObjectItem = MakeAction(this, QStringLiteral("По наименованию объекта"), QStringLiteral("Сортировать по объекту"));
    for (QAction* a : {SortNoItem, SortDateItem, SortCustomerItem, SortObjectItem}) {
        a->setCheckable(true);
        FSortGroup->addAction(a);
        SortMenu->addAction(a);
    }
    // Matches FSort's initial value, No.
    SortNoItem->setChecked(true);

    connect(RegistrateOrderItem, &QAction::triggered, this, &TOrderListForm::RegistrateOrderItemClick);
    connect(OpenRegOrderItem, &QAction::triggered, this, &TOrderListForm::OpenRegOrderItemClick);
    connect(DeleteRegOrderItem, &QAction::triggered, this, &TOrderListForm::DeleteRegOrderItemClick);
    connect(MoveToArchiveItem, &QAction::triggered, this, &TOrderListForm::MoveToArchiveButClick);
    connect(RefreshLinkItem, &QAction::triggered, this, &TOrderListForm::RefreshLinkItemClick);
    connect(ClearOrderListItem, &QAction::triggered, this, &TOrderListForm::ClearOrderListItemClick);
    connect(FindOrderItem, &QAction::triggered, this, &TOrderListForm::FindOrderItemClick);
    connect(SortNoItem, &QAction::triggered, this, &TOrderListForm::SortNoItemClick);
    connect(SortDateItem, &QAction::triggered, this, &TOrderListForm::SortDateItemClick);
    connect(SortCustomerItem, &QAction::triggered, this, &TOrderListForm::SortCustomerItemClick);
    connect(SortObjectItem, &QAction::triggered, this, &TOrderListForm::SortObjectItemClick);
}

void TOrderListForm::CreatePages()
{
    // Tabs sit at the bottom. The list is tab 0, which ChildCommands and the register command rely
    // on, and the details are tab 1.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::South);

    // The list.
    auto* listPage = new QWidget(PageControl);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(2, 2, 2, 2);
    OrderGrid = new QTableView(listPage);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    FModel = new TOrderListModel(Table(), this);
    // The model learns whether a row is selected through this callback; it answers false while the
    // grid has no selection model.
    FModel->IsRowSelected = [this](int row) {
        return OrderGrid->selectionModel() && OrderGrid->selectionModel()->isRowSelected(row, QModelIndex());
    };
    OrderGrid->setModel(FModel);
    OrderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OrderGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    OrderGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OrderGrid->setAlternatingRowColors(true);
    OrderGrid->setWordWrap(false);
    OrderGrid->setSortingEnabled(false);
    OrderGrid->verticalHeader()->hide();
    OrderGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row keeps one fixed height: the font's line height plus 6 pixels.
    OrderGrid->verticalHeader()->setDefaultSectionSize(OrderGrid->fontMetrics().height() + 6);
    OrderGrid->horizontalHeader()->setSectionsClickable(true);
    OrderGrid->horizontalHeader()->setHighlightSections(false);
    // Number, date and cost take what their values need; customer and object share the rest.
    QHeaderView* header = OrderGrid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(16);
    const QFontMetrics cells = OrderGrid->fontMetrics();
    const int digit = cells.horizontalAdvance(QLatin1Char('0'));
    // Example: with a 7-pixel digit, an 11-character column gets 11*7+12 = 89 pixels unless its
    // title plus 20 is wider. The customer and object columns use 1.5 times their character count
    // in average width (a 15-character column with a 6-pixel average gives 15*6*3/2 = 135) and
    // then stretch.
    for (int c = 0; c < TOrderListModel::ColumnCount; ++c) {
        // A column is never narrower than its title.
        const int title = header->fontMetrics().horizontalAdvance(
                              FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 20;
        int width = ColumnChars[c] * digit + 12;
        if (c == TOrderListModel::DateColumn)
            width = cells.horizontalAdvance(QStringLiteral("00.00.0000")) + 16;
        else if (c == TOrderListModel::CostColumn)
            width = cells.horizontalAdvance(QStringLiteral("000 000 000,00")) + 16;
        else if (c == TOrderListModel::CustomerColumn || c == TOrderListModel::ObjectColumn)
            width = ColumnChars[c] * cells.averageCharWidth() * 3 / 2;
        OrderGrid->setColumnWidth(c, std::max(width, title));
        header->setSectionResizeMode(c, c == TOrderListModel::CustomerColumn || c == TOrderListModel::ObjectColumn
                                            ? QHeaderView::Stretch
                                            : QHeaderView::Interactive);
    }
    // The selected column cannot be resized; this overrides the mode the loop gave it.
    header->setSectionResizeMode(TOrderListModel::SelectedColumn, QHeaderView::Fixed);
    // The window opens wide enough for every column at its width.
    int total = 4 + OrderGrid->frameWidth() * 2 + OrderGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < TOrderListModel::ColumnCount; ++c)
        total += OrderGrid->columnWidth(c);
    setMinimumWidth(std::min(total, 900));
    // The filter sees Enter and Ctrl+Delete before the grid handles them.
    OrderGrid->installEventFilter(this);
    listLayout->addWidget(OrderGrid);
    PageControl->addTab(listPage, QStringLiteral("Реестр заказов"));

    // A title click selects all or none for the selected column and sorts by the other columns.
    connect(OrderGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TOrderListForm::OrderGridTitleButtonClick);
    connect(OrderGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenRegOrderItemClick();
    });
    auto connectSelection = [this] {
        QItemSelectionModel* selection = OrderGrid->selectionModel();
        // The grid's current row drives the table. MoveBy takes the row difference: from RecNo 3
        // to grid row 5, it moves 5+1-3 = 3 records, landing on RecNo 6. FSyncing blocks the
        // FollowCursor and ShowCurrentRow calls that the move's table events would trigger, so
        // each runs once afterwards.
        connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (FSyncing || !current.isValid() || !Table().Active())
                return;
            FSyncing = true;
            try {
                // Leaving a row posts its pending edit, which reads the rows again.
                Table().MoveBy(current.row() + 1 - Table().RecNo());
            } catch (const std::exception& e) {
                ShowError(ExceptionText(e));
            }
            FSyncing = false;
            // If the grid has lost its current index during the move, it is put back on the
            // table's record.
            if (!OrderGrid->currentIndex().isValid())
                FollowCursor();
            ShowCurrentRow();
        });
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { FModel->SelectionChanged(); });
    };
    connectSelection();

    // The details of the current row.
    auto* detailPage = new QWidget(PageControl);
    auto* form = new QFormLayout(detailPage);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Every detail field is read-only except the order file. UpdateCommands switches the file's
    // and the note's read-only state again depending on whether there are rows.
    auto makeEdit = [detailPage](const char* name, bool readOnly) {
        auto* e = new QLineEdit(detailPage);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    NoEdit = makeEdit("NoEdit", true);
    CustomerEdit = makeEdit("CustomerEdit", true);
    ObjectEdit = makeEdit("ObjectEdit", true);
    AddressEdit = makeEdit("AddressEdit", true);
    PhoneEdit = makeEdit("PhoneEdit", true);
    OrderFileEdit = makeEdit("OrderFileEdit", false);
    // 255 characters, the same cap that the note handler applies with left(255).
    OrderFileEdit->setMaxLength(255);
    NoteMemo = new QPlainTextEdit(detailPage);
    NoteMemo->setObjectName(QStringLiteral("NoteMemo"));
    form->addRow(QStringLiteral("Заказ"), NoEdit);
    form->addRow(QStringLiteral("Заказчик"), CustomerEdit);
    form->addRow(QStringLiteral("Объект"), ObjectEdit);
    form->addRow(QStringLiteral("Адрес объекта"), AddressEdit);
    form->addRow(QStringLiteral("Телефон/Факс"), PhoneEdit);
    form->addRow(QStringLiteral("Файл заказа"), OrderFileEdit);
    form->addRow(QStringLiteral("Примечания"), NoteMemo);
    PageControl->addTab(detailPage, QStringLiteral("Реквизиты"));

    // textEdited fires only for user typing, not for the setText in ShowCurrentRow, so showing a
    // row never writes it back. The note's textChanged fires for both, which is why that handler
    // checks FSyncing.
    connect(OrderFileEdit, &QLineEdit::textEdited, this, [this](const QString& text) { EditField(QStringLiteral("OrderFile"), text); });
    connect(NoteMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSyncing && !NoteMemo->isReadOnly())
            EditField(QStringLiteral("Note"), NoteMemo->toPlainText().left(255));
    });
    // Switching tabs refreshes the details from the current record.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { ShowCurrentRow(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
    PageControl->setCurrentIndex(0);
}

QList<QMenu*> TOrderListForm::ChildMenus()
{
    return {RegistryMenu, SortMenu};
}

// ---------------------------------------------------------------------------------------------
// The table and the controls

void TOrderListForm::TableChanged(int event)
{
    // A state change alone leaves the grid position and details as they are. Any other event moves
    // the grid to the table's record and refreshes the details. Only DataSetChanged, after which
    // rows may have come or gone, re-evaluates the commands.
    if (event == int(TDataEvent::StateChanged))
        return;
    // The model has re-read itself on DataSetChanged; the grid goes to the table's record.
    FollowCursor();
    ShowCurrentRow();
    if (event == int(TDataEvent::DataSetChanged))
        UpdateCommands();
}

void TOrderListForm::FollowCursor()
{
    if (FSyncing || !OrderGrid || !Table().Active())
        return;
    // RecNo is 1-based and the model's rows are 0-based, so record 4 is grid row 3. A record
    // outside the model's rows, as on an empty table, leaves the grid as it is. The current cell's
    // column is kept, falling back to the number column, and FSyncing stops the selection handler
    // from moving the table back.
    const int row = Table().RecNo() - 1;
    if (row < 0 || row >= FModel->rowCount())
        return;
    FSyncing = true;
    const QModelIndex current = OrderGrid->currentIndex();
    const QModelIndex target = FModel->index(row, current.isValid() ? current.column() : TOrderListModel::NoColumn);
    // The selection is replaced only when the row differs, so a multi-row selection survives
    // events that leave the cursor on the same row.
    if (current.row() != row)
        OrderGrid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    OrderGrid->scrollTo(target);
    FSyncing = false;
}

void TOrderListForm::ShowCurrentRow()
{
    if (FSyncing)
        return;
    TTable& t = Table();
    // With no open table or no rows, every field is cleared. The file and note are set only when
    // their text differs, so a refresh caused by the user's own typing does not reset that edit.
    // FSyncing keeps these sets from writing back through EditField.
    const bool rows = t.Active() && !t.IsEmpty();
    auto text = [&](const char* field) { return rows ? t.FieldByName(QLatin1String(field))->AsString() : QString(); };
    FSyncing = true;
    // The order number is shown in upper case only here; the table's value is unchanged.
    NoEdit->setText(text("No").toUpper());
    CustomerEdit->setText(text("Customer"));
    ObjectEdit->setText(text("Object"));
    AddressEdit->setText(text("Address"));
    PhoneEdit->setText(text("Phone"));
    if (OrderFileEdit->text() != text("OrderFile"))
        OrderFileEdit->setText(text("OrderFile"));
    if (NoteMemo->toPlainText() != text("Note"))
        NoteMemo->setPlainText(text("Note"));
    FSyncing = false;
}

void TOrderListForm::EditField(const QString& field, const QString& text)
{
    TTable& t = Table();
    // Nothing is written while the details are being filled or when there is no record. The first
    // keystroke puts the table into edit mode, and the edit stays pending until a row change, a
    // navigator post or the window closing posts it.
    if (FSyncing || !t.Active() || t.IsEmpty())
        return;
    try {
        if (t.State() == TDataSetState::Browse)
            t.Edit();
        t.FieldByName(field)->SetAsString(text);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TOrderListForm::UpdateCommands()
{
    const bool rows = Table().Active() && !Table().IsEmpty();
    OpenRegOrderItem->setEnabled(rows);
    DeleteRegOrderItem->setEnabled(rows);
    MoveToArchiveItem->setEnabled(rows);
    RefreshLinkItem->setEnabled(rows);
    OrderFileEdit->setReadOnly(!rows);
    NoteMemo->setReadOnly(!rows);
    // The main window's menus are refreshed only when this window is the active child, so a
    // registry window in the background does not change another child's menus.
    if (FMain && FMain->ActiveChildWidget() == this)
        FMain->UpdateMenuItems();
}

TChildCommands TOrderListForm::ChildCommands()
{
    // The registry commands are always offered; the row commands and the navigator only when there
    // are rows. As side effects, the order count is written into the first status panel, and focus
    // moves to the grid when the list tab shows and the form is visible.
    TChildCommands c;
    const bool rows = Table().Active() && !Table().IsEmpty();
    c.Registry = true;
    c.OpenRegOrder = rows;
    c.DeleteRegOrders = rows;
    c.MoveToArchive = rows;
    c.Navigator = rows;
    if (FMain) {
        if (QLabel* panel = FMain->StatusPanel(0))
            panel->setText(OrderCountText(rows ? Table().RecordCount() : 0));
    }
    if (PageControl->currentIndex() == 0 && !OrderGrid->hasFocus() && isVisible())
        OrderGrid->setFocus();
    return c;
}

void TOrderListForm::ExecuteCommand(TChildCommand command)
{
    // Commands meant for other kinds of child window fall through to the default case and are
    // ignored.
    switch (command) {
    case TChildCommand::RegisterOrders: RegistrateOrderItemClick(); break;
    case TChildCommand::OpenRegOrder: OpenRegOrderItemClick(); break;
    case TChildCommand::DeleteRegOrders: DeleteRegOrderItemClick(); break;
    case TChildCommand::MoveToArchive: MoveToArchiveButClick(); break;
    // All navigator buttons go through Navigate.
    case TChildCommand::NavFirst:
    case TChildCommand::NavPrior:
    case TChildCommand::NavNext:
    case TChildCommand::NavLast:
    case TChildCommand::NavEdit:
    case TChildCommand::NavPost:
    case TChildCommand::NavCancel:
    case TChildCommand::NavRefresh: Navigate(command); break;
    default: break;
    }
}

void TOrderListForm::Navigate(TChildCommand command)
{
    TTable& t = Table();
    if (!t.Active())
        return;
    // Edit is refused on an empty table, and post and cancel act only outside browse mode, so a
    // button pressed in the wrong state does nothing. Any error is shown, and the grid, details
    // and commands are refreshed whether or not the step succeeded.
    try {
        switch (command) {
        case TChildCommand::NavFirst: t.First(); break;
        case TChildCommand::NavPrior: t.Prior(); break;
        case TChildCommand::NavNext: t.Next(); break;
        case TChildCommand::NavLast: t.Last(); break;
        case TChildCommand::NavEdit:
            if (!t.IsEmpty() && t.State() == TDataSetState::Browse)
                t.Edit();
            break;
        case TChildCommand::NavPost:
            if (t.State() != TDataSetState::Browse)
                t.Post();
            break;
        case TChildCommand::NavCancel:
            if (t.State() != TDataSetState::Browse)
                t.Cancel();
            break;
        case TChildCommand::NavRefresh: t.Refresh(); break;
        default: break;
        }
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    FollowCursor();
    ShowCurrentRow();
    UpdateCommands();
}

// ---------------------------------------------------------------------------------------------
// Selection

QList<int> TOrderListForm::SelectedRows() const
{
    // selectedRows counts a row only when every column of it is selected, which the SelectRows
    // behaviour ensures. Sorting gives the grid's top-to-bottom order even when the rows were
    // picked out of order.
    QList<int> rows;
    if (!OrderGrid->selectionModel())
        return rows;
    for (const QModelIndex& index : OrderGrid->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TOrderListForm::SelectedRowCount() const
{
    return OrderGrid->selectionModel() ? int(OrderGrid->selectionModel()->selectedRows().size()) : 0;
}

// Unlike SelectedOrderNos, an empty selection yields an empty list here instead of the current
// row.
QList<TSelectedOrder> TOrderListForm::SelectedOrders() const
{
    QList<TSelectedOrder> orders;
    TTable& t = Table();
    if (!t.Active() || t.IsEmpty())
        return orders;
    for (int row : SelectedRows())
        orders.append({FModel->Value(row, QStringLiteral("No")).toString(),
                       FModel->Value(row, QStringLiteral("OrderFile")).toString()});
    return orders;
}

void TOrderListForm::ClearSelectedRows()
{
    if (OrderGrid->selectionModel())
        OrderGrid->selectionModel()->clearSelection();
}

// Out-of-range rows are ignored. The current-index change reaches the currentRowChanged handler,
// which moves the table to the row; with extend, the row is added to the existing selection.
void TOrderListForm::SelectRow(int row, bool extend)
{
    if (row < 0 || row >= FModel->rowCount())
        return;
    const QModelIndex index = FModel->index(row, TOrderListModel::NoColumn);
    OrderGrid->selectionModel()->setCurrentIndex(
        index, (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

QStringList TOrderListForm::SelectedOrderNos() const
{
    QStringList nos;
    TTable& t = Table();
    if (!t.Active() || t.IsEmpty())
        return nos;
    // With nothing selected, the current record's number is used, read from the table rather than
    // from the model.
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        nos.append(t.FieldByName(QStringLiteral("No"))->AsString());
        return nos;
    }
    for (int row : rows)
        nos.append(FModel->Value(row, QStringLiteral("No")).toString());
    return nos;
}

QStringList TOrderListForm::SelectedOrderFiles() const
{
    QStringList files;
    TTable& t = Table();
    if (!t.Active() || t.IsEmpty())
        return files;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        // Each stored file name goes through ExpandOrderFile before it is returned.
        files.append(ExpandOrderFile(t.FieldByName(QStringLiteral("OrderFile"))->AsString()));
        return files;
    }
    for (int row : rows)
        files.append(ExpandOrderFile(FModel->Value(row, QStringLiteral("OrderFile")).toString()));
    return files;
}

// ---------------------------------------------------------------------------------------------
// Commands

QStringList TOrderListForm::ChooseOrderFiles()
{
    // The dialog is parented to the main window when there is one. Qt's own dialog is used instead
    // of the native one so that the labels set below take effect.
    QFileDialog dialog(FMain ? static_cast<QWidget*>(FMain) : this, QStringLiteral("Открыть заказ..."));
    dialog.setObjectName(QStringLiteral("RegisterDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("vfo"));
    const QStringList filters{QStringLiteral("Заказ (*.vfo)"), QStringLiteral("Все файлы (*)")};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[0]);
    // The configured orders folder becomes the starting folder only when it is set and exists;
    // otherwise the dialog's default folder is kept.
    const QString dir = ResolvePath(RunPaths().OrdersDir);
    if (!RunPaths().OrdersDir.isEmpty() && QDir(dir).exists())
        dialog.setDirectory(dir);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void TOrderListForm::RegistrateOrderItemClick()
{
    // The list tab is brought forward before the dialog opens.
    PageControl->setCurrentIndex(0);
    const QStringList files = ChooseOrderFiles();
    if (files.isEmpty())
        return;
    RegisterFiles(files);
}

void TOrderListForm::RegisterFiles(const QStringList& files)
{
    // Nothing is registered on a closed table. The commands are re-evaluated afterwards because
    // the registry may no longer be empty.
    if (!Table().Active())
        return;
    RegisterOrderFiles(Table(), files);
    UpdateCommands();
}

void TOrderListForm::OpenRegOrderItemClick()
{
    // After the key, click or menu event has completed.
    QTimer::singleShot(0, this, &TOrderListForm::OpenOrderRequest);
}

// Opens the file of the table's current record; an empty file name does nothing. Without a main
// window, the file is offered through OpenRequested.
void TOrderListForm::OpenOrderRequest()
{
    if (!Table().Active())
        return;
    const QString file = CurrentOrderFile(Table());
    if (file.isEmpty())
        return;
    if (FMain)
        FMain->OpenOrderFile(file);
    else
        Q_EMIT OpenRequested(file);
}

// Works on SelectedOrderNos, so with no selection only the current order is removed. The selection
// is then cleared, since its row positions may now belong to other orders, and the grid returns to
// the table's record.
void TOrderListForm::DeleteOrders(bool confirm)
{
    if (!Table().Active())
        return;
    RemoveOrders(Table(), SelectedOrderNos(), TRemoveKind::Delete, confirm);
    OrderGrid->clearSelection();
    FollowCursor();
    UpdateCommands();
}

void TOrderListForm::DeleteRegOrderItemClick()
{
    DeleteOrders(true);
}

// Follows the same steps as DeleteOrders, with the archive kind and always with the question.
void TOrderListForm::MoveToArchiveButClick()
{
    if (!Table().Active())
        return;
    RemoveOrders(Table(), SelectedOrderNos(), TRemoveKind::Archive, true);
    OrderGrid->clearSelection();
    FollowCursor();
    UpdateCommands();
}

void TOrderListForm::RefreshLinkItemClick()
{
    if (!Table().Active())
        return;
    // Reloads the current row from its order file, then shows the new values and re-evaluates the
    // commands.
    RefreshOrderRow(Table());
    ShowCurrentRow();
    UpdateCommands();
}

bool TOrderListForm::AskFindText(const QString& prompt, QString& text)
{
    // Returns false on Cancel and leaves text unchanged; an accepted empty text still returns
    // true.
    QInputDialog dialog(FMain ? static_cast<QWidget*>(FMain) : this);
    dialog.setObjectName(QStringLiteral("FindDialog"));
    dialog.setWindowTitle(QStringLiteral("Поиск"));
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

void TOrderListForm::FindOrderItemClick()
{
    if (!Table().Active())
        return;
    const QModelIndex current = OrderGrid->currentIndex();
    // The search field follows the current cell's column, or the number column when there is no
    // current cell. The grid follows only when FindOrder reports a match.
    const QString field = FindFieldOf(TOrderListModel::ColumnField(current.isValid() ? current.column() : TOrderListModel::NoColumn));
    QString text;
    if (!AskFindText(FindPrompt(field), text))
        return;
    try {
        if (FindOrder(Table(), field, text)) {
            FollowCursor();
            ShowCurrentRow();
        }
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TOrderListForm::ClearOrderListItemClick()
{
    if (!Table().Active())
        return;
    // The model is reloaded explicitly after the registry is cleared; then the grid, details and
    // commands follow the cleared table.
    ClearOrderList(Table());
    FModel->Reload();
    FollowCursor();
    ShowCurrentRow();
    UpdateCommands();
}

void TOrderListForm::SetSort(TOrderListSort sort)
{
    TTable& t = Table();
    if (!t.Active())
        return;
    try {
        // The wait cursor lasts only for the sort. FSort changes only when the sort succeeds, so
        // after a failure the checked item below falls back to the sort still in force.
        TWaitCursor wait;
        SortOrderList(t, sort);
        FSort = sort;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    QAction* item = FSort == TOrderListSort::Date       ? SortDateItem
                  : FSort == TOrderListSort::Customer ? SortCustomerItem
                  : FSort == TOrderListSort::Object   ? SortObjectItem
                                                      : SortNoItem;
    item->setChecked(true);
    FollowCursor();
}

void TOrderListForm::OrderGridTitleButtonClick(int column)
{
    // The selected column's title toggles: with any row selected it clears the selection,
    // otherwise it selects every row. Any other title sorts by its column's field.
    if (column == TOrderListModel::SelectedColumn) {
        if (SelectedRowCount() > 0) {
            OrderGrid->clearSelection();
        } else if (FModel->rowCount() > 0) {
            QItemSelection all(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, TOrderListModel::ColumnCount - 1));
            OrderGrid->selectionModel()->select(all, QItemSelectionModel::Select);
        }
        return;
    }
    SetSort(SortOfField(TOrderListModel::ColumnField(column)));
}

// ---------------------------------------------------------------------------------------------
// Events

bool TOrderListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Return open the order instead of reaching the grid. For Delete, the keypad flag is
    // masked off so the keypad key also counts, while any extra modifier alongside Ctrl prevents a
    // match.
    if (watched == OrderGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenRegOrderItemClick();
            return true;
        }
        // Ctrl alone with Delete deletes without asking.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            DeleteOrders(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TOrderListForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show places the window: a non-maximized MDI subwindow moves to the top-left
    // corner, and later shows keep wherever the user has put it.
    if (FPlaced)
        return;
    FPlaced = true;
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && !window->isMaximized())
        window->move(0, 0);
}

} // namespace vx
