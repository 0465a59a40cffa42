/*
 * Shows one owned order selection as a flat list with one row per item: include check, order and
 * position numbers, sizes, count, name and file. Each edit goes to FSelection first and then to
 * the matching rows. The rows are written inside FFilling so that the tree's itemChanged and
 * selection signals do not feed back into the selection. SetModified clears Doc.Saved, and
 * UpdateCommands refreshes either the main window's menus, when this window is active, or only the
 * form's own actions. Items come from chosen order files or from a registry window; they can be
 * sorted, moved by drag, removed, refreshed, exported, or printed through a static handler or the
 * report list. Loading goes through FSelection, saving through vx::SaveSelection, and a save can
 * ask for the properties dialog through a posted event.
 */
#include "desktop/selection/OrderSelectionForm.h"
#include "core/config/vxfSetup.h"
#include "core/export/Export.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderEditing.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/RowDragList.h"
#include "desktop/export/ExportDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/reports/ReportListDlg.h"
#include "desktop/selection/SelectionPropDlg.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

namespace {

// A private event type posted to the form itself, so the properties dialog opens from the event
// loop rather than inside the save that asks for it.
const QEvent::Type ShowPropertiesRequest = QEvent::Type(QEvent::User + 431);

// The order matches the header labels. ColumnCount must stay last, and ColFile also sizes the
// minimum-width table in FitColumns.
enum Column { ColActive, ColOrderNo, ColPosNo, ColWidth, ColHeight, ColNum, ColName, ColFile, ColumnCount };

// Same pattern as the report list's design handler: one static handler shared by all forms, empty
// until set.
TSelectionPrintHandler& PrintHandlerSlot()
{
    static TSelectionPrintHandler handler;
    return handler;
}

// A size in mm with the decimal separator of the application's formats, no thousands separator.
QString SizeText(float value, int decimals)
{
    // The 'f' format never groups digits. For example, 1234.5 with one decimal and a comma
    // separator gives "1234,5".
    return QString::number(double(value), 'f', decimals).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

} // namespace

void TOrderSelectionForm::SetPrintHandler(TSelectionPrintHandler handler)
{
    PrintHandlerSlot() = std::move(handler);
}

const TSelectionPrintHandler& TOrderSelectionForm::PrintHandler()
{
    return PrintHandlerSlot();
}

TOrderSelectionForm::TOrderSelectionForm(TMainForm* main, QWidget* parent)
    : QWidget(parent), FMain(main), FSelection(std::make_unique<TvxfOrderSelection>())
{
    setObjectName(QStringLiteral("OrderSelectionForm"));
    // The document record points at the owned selection, which lives as long as the form.
    Doc.Selection = FSelection.get();

    // The status bar stands at the top of the window: the number, then the name.
    auto* statusBar = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(2);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(statusBar);
        panel->setObjectName(QStringLiteral("SelectionStatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(150);
        // The number panel is fixed at 150 pixels; the name panel is at least 150 pixels and
        // stretches.
        if (i == 0)
            panel->setMaximumWidth(150);
        panel->setTextFormat(Qt::PlainText);
        StatusPanels[i] = panel;
    }
    // A long name takes the rest of the line rather than being cut at 150 pixels.
    statusLayout->addWidget(StatusPanels[0]);
    statusLayout->addWidget(StatusPanels[1], 1);

    ListView = new TRowDragList(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(ColumnCount);
    ListView->setHeaderLabels({QStringLiteral("[..]"), QStringLiteral("Заказ"), QStringLiteral("Позиция"),
                               QStringLiteral("Ширина"), QStringLiteral("Высота"), QStringLiteral("Кол-во"),
                               QStringLiteral("Наименование"), QStringLiteral("Файл")});
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setItemsExpandable(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSortingEnabled(false);
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setSectionsMovable(false);
    ListView->header()->setStretchLastSection(true);
    for (int c : {int(ColWidth), int(ColHeight), int(ColNum)})
        ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // Grid lines between the cells.
    ListView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; "
                                           "border-bottom: 1px solid #d4d4d4; padding: 1px 3px; }"
                                           "QTreeView::item:selected { background: palette(highlight); "
                                           "color: palette(highlighted-text); }"));
    // The filter catches Space on the list; see eventFilter.
    ListView->installEventFilter(this);
    // TRowDragList reports a drop as row indexes, and the form then moves the matching selection
    // item.
    ListView->OnDragDrop = [this](int source, int target) { ListViewDragDrop(source, target); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(statusBar);
    layout->addWidget(ListView, 1);
    resize(642, 346);

    CreateMenus();

    // itemChanged also fires for every setText and setCheckState made in code. FFilling screens
    // those out, so only a user tick in the include column reaches ListViewClick.
    connect(ListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!FFilling && column == ColActive)
            ListViewClick();
    });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FFilling)
            ListViewChange();
    });
    connect(ListView->header(), &QHeaderView::sectionClicked, this, &TOrderSelectionForm::ListViewColumnClick);

    // A new, empty selection with the currency and rates of the settings.
    if (HasSetup())
        SetNewSelectionDefaults(*FSelection);
    Doc.FileName = NewSelectionFileName;
    Doc.IsNew = true;
    // A new, untouched window counts as saved, so closing it does not ask to save.
    Doc.Saved = true;
    // Rows are built before UpdateOwnCommands, which reads the list's selection.
    RebuildList();
    UpdateStatusBar();
    UpdateCaption();
    UpdateOwnCommands();
}

TOrderSelectionForm::~TOrderSelectionForm() = default;

void TOrderSelectionForm::CreateMenus()
{
    // Builds one menu action; a shortcut is set only when one is given.
    auto action = [this](QMenu* menu, const QString& text, void (TOrderSelectionForm::*slot)(),
                         const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    SelectionMenu = new QMenu(QStringLiteral("&Выборка"), this);
    PropertyItem = action(SelectionMenu, QStringLiteral("&Реквизиты..."), &TOrderSelectionForm::PropertyItemClick);
    SelectionMenu->addSeparator();
    AddOrderItem = action(SelectionMenu, QStringLiteral("Добавить заказ..."), &TOrderSelectionForm::AddOrderItemClick,
                          QKeySequence(Qt::Key_Insert));
    DeletePosItem = action(SelectionMenu, QStringLiteral("&Удалить позицию"), &TOrderSelectionForm::DeletePosItemClick,
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    SelectionMenu->addSeparator();
    RefreshSelectionItem =
        action(SelectionMenu, QStringLiteral("Обновить данные"), &TOrderSelectionForm::RefreshSelectionItemClick);
    SelectionMenu->addSeparator();
    SortPosMenu = SelectionMenu->addMenu(QStringLiteral("Сортировать позиции"));
    SortOrderItem = action(SortPosMenu, QStringLiteral("По заказам"), &TOrderSelectionForm::SortOrderItemClick);
    SortPosItem = action(SortPosMenu, QStringLiteral("По позициям"), &TOrderSelectionForm::SortPosItemClick);
    SortNameItem = action(SortPosMenu, QStringLiteral("По изделиям"), &TOrderSelectionForm::SortNameItemClick);
    SortFileNameItem = action(SortPosMenu, QStringLiteral("По файлам"), &TOrderSelectionForm::SortFileNameItemClick);

    ServiceMenu = new QMenu(QStringLiteral("Сервис"), this);
    SpecExportMenu1 = ServiceMenu->addMenu(QStringLiteral("Экспорт в специальном формате"));
    ExportTBMItem = action(SpecExportMenu1, QStringLiteral("Формат \"ТБМ Навигатор\""), &TOrderSelectionForm::ExportTBMItemClick);
    ExportVorneItem = action(SpecExportMenu1, QStringLiteral("Формат \"ВорнеБела\""), &TOrderSelectionForm::ExportVorneItemClick);
    ExportXMLItem = action(SpecExportMenu1, QStringLiteral("Формат XML"), &TOrderSelectionForm::ExportXMLItemClick);
    // With TBM and Vorne hidden and XML shown, ChildMenus still offers the service menu.
    ExportTBMItem->setVisible(false);
    ExportVorneItem->setVisible(false);
    ExportXMLItem->setVisible(true);
}

QList<QMenu*> TOrderSelectionForm::ChildMenus()
{
    QList<QMenu*> menus{SelectionMenu};
    // The service menu is offered only while at least one export action is visible.
    if (ExportTBMItem->isVisible() || ExportVorneItem->isVisible() || ExportXMLItem->isVisible())
        menus.append(ServiceMenu);
    return menus;
}

QString TOrderSelectionForm::DefaultFileName() const
{
    const QString name = DefaultSelectionFileName(*FSelection);
    // An empty derived name falls back to the name of a new selection.
    return name.isEmpty() ? NewSelectionFileName : name;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TOrderSelectionForm::UpdateOwnCommands()
{
    const bool included = FSelection->HasActive();
    AddOrderItem->setEnabled(true);
    // Deleting needs a selected row.
    DeletePosItem->setEnabled(SelectedIndex() >= 0);
    // Exports write the included items only: without one there is nothing to write.
    ExportTBMItem->setEnabled(included);
    ExportVorneItem->setEnabled(included);
    ExportXMLItem->setEnabled(included);
}

void TOrderSelectionForm::PublishContext()
{
    // Without setup there is no context to publish.
    if (!HasSetup())
        return;
    PublishSelectionContext(*FSelection);
    PublishSelectionMoneyFormat(*FSelection);
}

TChildCommands TOrderSelectionForm::ChildCommands()
{
    // Asked whenever this window becomes the active one, and after its commands.
    UpdateCaption();
    PublishContext();
    UpdateOwnCommands();
    TChildCommands commands;
    // Save is offered only with unsaved changes, print only with included items, and editing a
    // position never.
    commands.Save = !Doc.Saved;
    commands.SaveAs = true;
    commands.Print = FSelection->HasActive();
    commands.Properties = true;
    commands.NewPosition = AddOrderItem->isEnabled();
    commands.EditPosition = false;
    commands.DeletePosition = DeletePosItem->isEnabled();
    return commands;
}

void TOrderSelectionForm::UpdateCommands()
{
    // When this form is the active child, the main window refreshes the menus; ChildCommands then
    // updates the form's own actions too. Otherwise only the form's own actions change.
    if (FMain && FMain->ActiveChildWidget() == this)
        FMain->UpdateMenuItems();
    else
        UpdateOwnCommands();
}

void TOrderSelectionForm::ExecuteCommand(TChildCommand command)
{
    switch (command) {
    case TChildCommand::Properties: PropertyItemClick(); break;
    case TChildCommand::NewPosition: AddOrderItemClick(); break;
    case TChildCommand::DeletePosition: DeletePosItemClick(); break;
    case TChildCommand::Print: PrintSelection(); break;
    // Commands not handled here are ignored.
    default: break;
    }
}

void TOrderSelectionForm::SetModified()
{
    // Only the flag changes; the caption does not.
    Doc.Saved = false;
}

int TOrderSelectionForm::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> items = ListView->selectedItems();
    if (items.isEmpty())
        return -1;
    // Rows mirror items one to one and in the same order, so the row index is the selection index.
    return ListView->indexOfTopLevelItem(items.first());
}

void TOrderSelectionForm::SelectRow(int index)
{
    // An out-of-range index, such as -1 after the last row is deleted, clears the selection.
    if (index < 0 || index >= ListView->topLevelItemCount()) {
        ListView->clearSelection();
        return;
    }
    QTreeWidgetItem* row = ListView->topLevelItem(index);
    ListView->setCurrentItem(row);
    row->setSelected(true);
    ListView->scrollToItem(row);
}

// ---------------------------------------------------------------------------------------------
// Rows

void TOrderSelectionForm::WriteRow(QTreeWidgetItem* row, int index, int sizeDecimals)
{
    const TvxfOrderSelectionItem* item = FSelection->Item(index);
    if (!item)
        return;
    // Saving and restoring FFilling, instead of resetting it to false, keeps the flag set for
    // callers such as RebuildList that are already filling.
    const bool filling = FFilling;
    FFilling = true;
    row->setCheckState(ColActive, item->Active ? Qt::Checked : Qt::Unchecked);
    row->setText(ColOrderNo, item->OrderNo);
    row->setText(ColPosNo, item->PosNo);
    row->setText(ColWidth, SizeText(item->Width, sizeDecimals));
    row->setText(ColHeight, SizeText(item->Height, sizeDecimals));
    row->setText(ColNum, QString::number(item->Num));
    row->setText(ColName, item->Name);
    row->setText(ColFile, item->OrderFile);
    row->setToolTip(ColFile, item->OrderFile);
    FFilling = filling;
}

QTreeWidgetItem* TOrderSelectionForm::MakeRow(int index)
{
    auto* row = new QTreeWidgetItem;
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled
                  | Qt::ItemIsDropEnabled);
    for (int c : {int(ColWidth), int(ColHeight), int(ColNum)})
        row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // New rows show sizes with 0 decimals, while rewrites use 1. A width of 1234.6 reads "1235" in
    // a new row and "1234,6" after a rewrite with a comma separator.
    WriteRow(row, index, 0);
    return row;
}

void TOrderSelectionForm::RewriteAllRows()
{
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        WriteRow(ListView->topLevelItem(i), i, 1);
    FitColumns();
}

void TOrderSelectionForm::FitColumns()
{
    // Every column but the last, which takes the rest, as wide as its texts: no number, size
    // or name is cut.
    const QFontMetrics metrics(ListView->font());
    // Minimum widths for every column before ColFile. Each column gets the largest of its content
    // width, its minimum and its caption plus 24 pixels. For example, content 40, caption 50 and
    // minimum 60 give 74.
    const int minimum[ColFile] = {0, 60, 60, 60, 60, 50, 200};
    for (int c = ColActive; c < ColFile; ++c) {
        ListView->resizeColumnToContents(c);
        int needed = metrics.horizontalAdvance(ListView->headerItem()->text(c)) + 24;
        ListView->setColumnWidth(c, std::max({ListView->columnWidth(c), minimum[c], needed}));
    }
}

void TOrderSelectionForm::RebuildList()
{
    // FFilling is set and repaints are off while every row is rebuilt. The focused row is selected
    // again only if it still exists.
    FFilling = true;
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (int i = 0; i < FSelection->ItemCount(); ++i)
        ListView->addTopLevelItem(MakeRow(i));
    FitColumns();
    if (FFocused >= 0 && FFocused < ListView->topLevelItemCount())
        SelectRow(FFocused);
    ListView->setUpdatesEnabled(true);
    FFilling = false;
}

void TOrderSelectionForm::ApplyChanges(const QList<TSelectionItemChange>& changes)
{
    if (changes.isEmpty())
        return;
    FFilling = true;
    // An added item appends a new row, and any other change rewrites its row. The index of the
    // last change becomes the focused and selected row.
    for (const TSelectionItemChange& change : changes) {
        if (change.Added)
            ListView->addTopLevelItem(MakeRow(change.Index));
        else if (QTreeWidgetItem* row = ListView->topLevelItem(change.Index))
            WriteRow(row, change.Index, 1);
        FFocused = change.Index;
    }
    SelectRow(FFocused);
    FFilling = false;
    FitColumns();
    // Columns are fitted after filling ends; any non-empty list of changes marks the selection
    // modified.
    SetModified();
}

void TOrderSelectionForm::UpdateStatusBar()
{
    StatusPanels[0]->setText(FSelection->SelectionNo);
    StatusPanels[0]->setToolTip(FSelection->SelectionNo);
    StatusPanels[1]->setText(FSelection->Name);
    StatusPanels[1]->setToolTip(FSelection->Name);
}

void TOrderSelectionForm::UpdateCaption()
{
    setWindowTitle(Doc.FileName);
}

void TOrderSelectionForm::ListViewChange()
{
    const int index = SelectedIndex();
    // Losing the selection keeps the last focused index.
    if (index >= 0)
        FFocused = index;
    UpdateCommands();
}

void TOrderSelectionForm::ListViewClick()
{
    // A single user tick changes one row, so the first row whose check differs from its item is
    // the one clicked. The loop stops there.
    for (int i = 0; i < ListView->topLevelItemCount() && i < FSelection->ItemCount(); ++i) {
        const bool checked = ListView->topLevelItem(i)->checkState(ColActive) == Qt::Checked;
        TvxfOrderSelectionItem* item = FSelection->Item(i);
        if (item->Active != checked) {
            item->Active = checked;
            SetModified();
            UpdateCommands();
            return;
        }
    }
}

void TOrderSelectionForm::ToggleAllChecks()
{
    if (ListView->topLevelItemCount() == 0)
        return;
    // The first row decides the direction: if it is checked, every row is cleared; otherwise every
    // row is ticked.
    const bool state = ListView->topLevelItem(0)->checkState(ColActive) != Qt::Checked;
    FFilling = true;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        ListView->topLevelItem(i)->setCheckState(ColActive, state ? Qt::Checked : Qt::Unchecked);
        if (TvxfOrderSelectionItem* item = FSelection->Item(i))
            item->Active = state;
    }
    FFilling = false;
    SetModified();
    UpdateCommands();
}

void TOrderSelectionForm::ListViewColumnClick(int column)
{
    switch (column) {
    case ColActive: ToggleAllChecks(); break;
    case ColOrderNo: SortOrderItemClick(); break;
    case ColPosNo: SortPosItemClick(); break;
    case ColName: SortNameItemClick(); break;
    case ColFile: SortFileNameItemClick(); break;
    // Clicks on the width, height and count captions do nothing.
    default: break;
    }
}

void TOrderSelectionForm::ListViewDragDrop(int source, int target)
{
    const int count = FSelection->ItemCount();
    // Out-of-range or identical indexes are ignored.
    if (source < 0 || source >= count || target < 0 || target >= count || source == target)
        return;
    FSelection->MoveItem(source, target);
    FFilling = true;
    // The tree item is moved to mirror MoveItem. RewriteAllRows then writes every row from the
    // selection with one decimal.
    QTreeWidgetItem* row = ListView->takeTopLevelItem(source);
    ListView->insertTopLevelItem(target, row);
    FFocused = target;
    SelectRow(target);
    FFilling = false;
    RewriteAllRows();
    SetModified();
    UpdateCommands();
}

bool TOrderSelectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space ticks or clears the focused row's check box, whichever column has the focus.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (QTreeWidgetItem* row = ListView->currentItem())
                row->setCheckState(ColActive, row->checkState(ColActive) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            // Space is consumed even with no current row. setCheckState emits itemChanged with
            // FFilling clear, so the tick reaches the selection through ListViewClick.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Items

void TOrderSelectionForm::AfterSort()
{
    // Sorting reorders only the items; the rows stay in place and are rewritten from the new
    // order.
    RewriteAllRows();
    SetModified();
    UpdateCommands();
}

void TOrderSelectionForm::SortOrderItemClick()
{
    FSelection->SortByOrderPos();
    AfterSort();
}

void TOrderSelectionForm::SortPosItemClick()
{
    FSelection->SortByPosOrder();
    AfterSort();
}

void TOrderSelectionForm::SortNameItemClick()
{
    FSelection->SortByName();
    AfterSort();
}

void TOrderSelectionForm::SortFileNameItemClick()
{
    FSelection->SortByFile();
    AfterSort();
}

QStringList TOrderSelectionForm::ChooseOrderFiles()
{
    // Without a main window no files are offered.
    return FMain ? FMain->ChooseSelectionOrderFiles() : QStringList();
}

void TOrderSelectionForm::AddOrderItemClick()
{
    const QStringList files = ChooseOrderFiles();
    if (!files.isEmpty())
        AddOrdersFromFiles(files);
}

void TOrderSelectionForm::AddOrdersFromFiles(const QStringList& files)
{
    ApplyChanges(AddOrderFiles(*FSelection, files));
    UpdateCommands();
}

void TOrderSelectionForm::AddOrdersFromRegistry(const QList<TSelectedOrder>& rows)
{
    ApplyChanges(AddSelectedOrders(*FSelection, rows));
    UpdateCommands();
}

void TOrderSelectionForm::SetRegistrySource(QWidget* registry)
{
    FRegistry = registry;
}

void TOrderSelectionForm::DeletePosItemClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    if (!Confirm(QStringLiteral("Удалить позицию?")))
        return;
    FFilling = true;
    FSelection->RemoveItem(index);
    delete ListView->takeTopLevelItem(index);
    const int count = ListView->topLevelItemCount();
    // Focus stays on the same index, or moves to the new last row. Deleting row 4 of 5 focuses row
    // 3; deleting the only row gives -1 and clears the selection.
    FFocused = count == 0 ? -1 : qMin(index, count - 1);
    SelectRow(FFocused);
    FFilling = false;
    SetModified();
    UpdateCommands();
}

void TOrderSelectionForm::RefreshSelectionItemClick()
{
    if (!Confirm(QStringLiteral("Обновить данные выборки?")))
        return;
    FSelection->Refresh(true);
    // The rows show what the order files hold now; refreshing is not a change to save.
    RewriteAllRows();
    UpdateCommands();
}

void TOrderSelectionForm::PropertyItemClick()
{
    ShowProperties();
}

void TOrderSelectionForm::ShowProperties()
{
    bool ok = false;
    try {
        // An exception from the dialog is shown and treated like a cancel.
        ok = ExecuteSelectionProp(this, *FSelection);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        ok = false;
    }
    if (ok) {
        PublishContext();
        SetModified();
    }
    UpdateStatusBar();
    UpdateCommands();
    // The registry rows a new selection was started from come in once.
    if (FRegistry) {
        QPointer<QWidget> registry = FRegistry;
        // FRegistry is cleared before the rows are added, so they are taken only once. The copy is
        // checked again afterwards, since the registry window may be gone by then.
        FRegistry.clear();
        if (auto* source = dynamic_cast<TMdiChild*>(registry.data())) {
            const QList<TSelectedOrder> rows = source->SelectedOrders();
            AddOrdersFromRegistry(rows);
            if (registry)
                source->ClearSelectedRows();
        }
    }
}

void TOrderSelectionForm::PrintSelection()
{
    // With no included item nothing is printed.
    if (!FSelection->HasActive())
        return;
    // A set print handler replaces the report list. Otherwise the list opens for a document
    // holding only the selection.
    if (PrintHandler()) {
        PrintHandler()(this, *FSelection);
        return;
    }
    TReportListDlg dialog(this);
    dialog.Execute(TReportDocument{nullptr, FSelection.get()});
}

void TOrderSelectionForm::ExportSelection(TExportKind kind)
{
    ExecuteExportDialog(this, kind, TExportDocument(FSelection.get()));
}

void TOrderSelectionForm::AskAndExport(const QString& question, TExportKind kind)
{
    if (!FSelection->HasActive() || !Confirm(question))
        return;
    // With AlertIfNotFull, exporting a partly included selection needs a second confirmation.
    if (HasSetup() && Setup().AlertIfNotFull && FSelection->ActiveCount() < FSelection->ItemCount()
        && !Confirm(QStringLiteral("Выборка включена в расчет не полностью!\r\nПродолжать работу с частью позиций?")))
        return;
    PublishContext();
    ExportSelection(kind);
}

void TOrderSelectionForm::ExportTBMItemClick()
{
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"ТБМ Навигатор\"?"), TExportKind::TBM);
}

void TOrderSelectionForm::ExportVorneItemClick()
{
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"Ворне Бела\"?"), TExportKind::Vorne);
}

void TOrderSelectionForm::ExportXMLItemClick()
{
    // The XML menu item exports with the VBH kind.
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"XML\"?"), TExportKind::VBH);
}

// ---------------------------------------------------------------------------------------------
// Files

bool TOrderSelectionForm::LoadSelection(const QString& fileName)
{
    bool converted = false;
    bool loaded = false;
    {
        // The wait cursor lasts only for the file read.
        TWaitCursor wait;
        loaded = FSelection->LoadFromFile(fileName, &converted);
    }
    // A declined conversion or a newer file ends the load after the header: such a window
    // would save an empty selection over the file.
    if (!loaded || (!converted && FSelection->Version != SelectionFileVersion))
        return false;
    Doc.FileName = QFileInfo(fileName).absoluteFilePath();
    Doc.IsNew = false;
    Doc.LoadedNo = FSelection->SelectionNo;
    // A converted selection is written in the current version at the next save.
    Doc.Saved = !converted;
    PublishContext();
    // After a load the first row, if any, is focused.
    FFocused = FSelection->ItemCount() > 0 ? 0 : -1;
    RebuildList();
    UpdateStatusBar();
    UpdateCaption();
    UpdateCommands();
    return true;
}

bool TOrderSelectionForm::SaveSelection(const QString& fileName)
{
    TOrderSaveHooks hooks;
    // The hooks let the save logic request the properties dialog, which opens later, and ask the
    // main window for a file name. Without a main window the name is empty.
    hooks.ShowOrderProperties = [this] { PostShowProperties(); };
    hooks.ChooseFileName = [this](const QString& proposed, const QString& dir) {
        return FMain ? FMain->ChooseSaveFileName(true, proposed, dir) : QString();
    };
    const bool saved = vx::SaveSelection(Doc, fileName, hooks);
    UpdateCaption();
    UpdateStatusBar();
    UpdateCommands();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Deferred requests, window events

void TOrderSelectionForm::PostShowProperties()
{
    // Handled in customEvent once control returns to the event loop.
    QCoreApplication::postEvent(this, new QEvent(ShowPropertiesRequest));
}

void TOrderSelectionForm::customEvent(QEvent* event)
{
    if (event->type() == ShowPropertiesRequest)
        ShowProperties();
    else
        QWidget::customEvent(event);
}

void TOrderSelectionForm::closeEvent(QCloseEvent* event)
{
    if (!Doc.Saved) {
        switch (AskYesNoCancel(QStringLiteral("Сохранить выборку?"))) {
        case TYesNoCancel::Yes:
            // With a main window the save goes through SaveChild. Without one, a new selection
            // cannot be saved and an existing one is saved to its own file. A failed save keeps
            // the window open.
            if (!(FMain ? FMain->SaveChild(this) : !Doc.IsNew && SaveSelection(QString()))) {
                event->ignore();
                return;
            }
            break;
        case TYesNoCancel::No: break;
        case TYesNoCancel::Cancel: event->ignore(); return;
        }
    }
    if (FMain) {
        // Panels 2 and 3 of the main window's status bar are cleared as the window closes.
        FMain->StatusPanel(2)->clear();
        FMain->StatusPanel(3)->clear();
    }
    event->accept();
}

void TOrderSelectionForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is placed only on its first show.
    if (FPlaced)
        return;
    FPlaced = true;
    // New windows start at the top left corner of the client area.
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && !window->isMaximized())
        window->move(0, 0);
}

} // namespace vx
