/*
 * An MDI child window that shows and edits one order, FOrder, whose file state is kept in Doc. It
 * has a strip of four status panels, a list with one row per position, and a panel with the
 * selected position's sketch and description. Each edit changes FOrder first, then the matching
 * rows, then calls SetModified and ends in UpdateCommands, which refreshes the total and the
 * menus. FFilling is raised while the code itself writes rows, so the list's change signals do not
 * loop back into ListViewClick or ListViewChange. Dialogs that must come after the current handler
 * (properties, recalculation, notes) are posted as custom events and handled in customEvent.
 */
#include "desktop/orders/OrderForm.h"
#include "core/config/vxfSetup.h"
#include "core/engine/CatalogNames.h"
#include "core/engine/CatalogService.h"
#include "core/engine/PositionRecords.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfSizing.h"
#include "core/export/Export.h"
#include "desktop/export/ExportDlg.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderEditing.h"
#include "core/registry/OrderRegistry.h"
#include "desktop/common/AniForm.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/orders/OrderPropDlg.h"
#include "desktop/orders/SetFurnDlg.h"
#include "desktop/orders/SimplePosPropDlg.h"
#include "desktop/orders/SketchBox.h"
#include "desktop/reports/ReportListDlg.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace vx {

namespace {

// The window's own deferred requests.
const QEvent::Type ShowPropertiesRequest = QEvent::Type(QEvent::User + 424);
const QEvent::Type RecalcRequest = QEvent::Type(QEvent::User + 429);
const QEvent::Type ShowNotesRequest = QEvent::Type(QEvent::User + 430);

// Column indexes of the list in display order; ColumnCount is the number of columns.
enum Column { ColActive, ColPosNo, ColWidth, ColHeight, ColNum, ColName, ColPrice, ColCost, ColumnCount };

// Names of the fittings components for the description, from the catalog.
class TServiceNames : public TCatalogNames {
public:
    // A component without a catalog entry, or a lookup that throws, gives an empty name, and the
    // description goes on.
    QString ComponentName(const QString& frnCompId) const override
    {
        QString name;
        try {
            ComplectNameOpt(frnCompId, name);
        } catch (const std::exception&) {
            name.clear();
        }
        return name;
    }
};

// A catalog name; a code without an entry, or a catalog that cannot answer, gives "".
template <class F>
QString NameOf(F lookup)
{
    // lookup is any callable returning QString; only std::exception is caught, and anything else
    // passes through.
    try {
        return lookup();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

TOrderForm::TOrderForm(TMainForm* main, QWidget* parent) : QWidget(parent), FMain(main), FOrder(std::make_unique<TvxfOrder>())
{
    setObjectName(QStringLiteral("OrderForm"));
    // Closing the window does not delete the form.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Doc points into FOrder, so both share the lifetime of this form.
    Doc.Order = FOrder.get();

    // The status bar stands at the top of the window.
    auto* statusBar = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(2);
    // Usual widths of the number, customer, object and total panels; the total (index 3) takes the
    // stretch.
    const int widths[4] = {70, 150, 150, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(statusBar);
        panel->setObjectName(QStringLiteral("OrderStatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Below its usual width a panel takes the room its text needs; the window may still
        // shrink below the texts, with the whole text in the tooltip.
        panel->setMinimumWidth(widths[i]);
        panel->setTextFormat(Qt::PlainText);
        statusLayout->addWidget(panel, i == 3 ? 1 : 0);
        StatusPanels[i] = panel;
    }

    ListView = new TRowDragList(this);
    // The callback gets the row indexes as they were before the move; ListViewDragDrop moves the
    // position in the order to match.
    ListView->OnDragDrop = [this](int source, int target) { ListViewDragDrop(source, target); };
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(ColumnCount);
    ListView->setHeaderLabels({QStringLiteral("[..]"), QStringLiteral("Позиция"), QStringLiteral("Ширина"),
                               QStringLiteral("Высота"), QStringLiteral("Кол-во"), QStringLiteral("Наименование"),
                               QStringLiteral("Цена"), QStringLiteral("Стоимость")});
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setItemsExpandable(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are never edited in place; Enter and a double-click open the position dialogs instead.
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSortingEnabled(false);
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setSectionsMovable(false);
    ListView->header()->setStretchLastSection(false);
    for (int c : {int(ColWidth), int(ColHeight), int(ColNum), int(ColPrice), int(ColCost)})
        ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    QFont listFont = ListView->font();
    listFont.setBold(true);
    listFont.setPixelSize(12);
    ListView->setFont(listFont);
    // Grid lines between the cells.
    ListView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; "
                                           "border-bottom: 1px solid #d4d4d4; padding: 1px 3px; }"
                                           "QTreeView::item:selected { background: palette(highlight); "
                                           "color: palette(highlighted-text); }"));
    ListView->setColumnWidth(ColName, 300);
    // The name takes the width the other columns leave; a long one shows whole in its tooltip.
    ListView->header()->setMinimumSectionSize(40);
    ListView->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    ListView->setColumnWidth(ColPrice, 120);
    ListView->setColumnWidth(ColCost, 150);
    // The filter turns a plain Enter on the list into EditPosition.
    ListView->installEventFilter(this);

    InfoPanel = new QWidget(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    QPalette panelPalette = InfoPanel->palette();
    panelPalette.setColor(QPalette::Window, QColor(255, 255, 225));
    InfoPanel->setPalette(panelPalette);
    // A press on the panel opens the order properties, through the same filter.
    InfoPanel->installEventFilter(this);
    PaintBox = new TSketchBox(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setParent(InfoPanel);
    PaintBox->setMinimumHeight(180);
    ConstructionInfo = new QPlainTextEdit(InfoPanel);
    ConstructionInfo->setObjectName(QStringLiteral("ConstructionInfo"));
    ConstructionInfo->setReadOnly(true);
    ConstructionInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ConstructionInfo->setMinimumHeight(100);
    auto* infoLayout = new QVBoxLayout(InfoPanel);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    infoLayout->setSpacing(2);
    // The sketch takes the larger share of a tall panel.
    infoLayout->addWidget(PaintBox, 3);
    infoLayout->addWidget(ConstructionInfo, 2);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(ListView);
    Splitter->addWidget(InfoPanel);
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    Splitter->setChildrenCollapsible(false);
    InfoPanel->setMinimumWidth(200);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(statusBar);
    layout->addWidget(Splitter, 1);
    // The list's columns fit beside a sketch of useful size; a larger window shares its extra
    // width between the two.
    resize(1060, 520);
    // Of the 1060-pixel width, the list starts with 800 and the info panel with 260.
    Splitter->setSizes({800, 260});

    CreateMenus();

    // Only check-box changes in ColActive count here, and only when the code is not writing the
    // rows itself.
    connect(ListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (!FFilling && column == ColActive)
            ListViewClick();
    });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FFilling)
            ListViewChange();
    });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { EditPosition(); });
    connect(ListView->header(), &QHeaderView::sectionClicked, this, &TOrderForm::ListViewColumnClick);

    // A new, empty order with the defaults of the settings.
    SetNewOrderDefaults(*FOrder);
    Doc.FileName = NewOrderFileName;
    Doc.IsNew = true;
    // Saved starts true, so an untouched new window closes without asking.
    Doc.Saved = true;
    FFocused = 0;
    // The columns up to ColNum fit their header texts while the list is still empty.
    for (int c = ColActive; c <= ColNum; ++c)
        ListView->resizeColumnToContents(c);
    UpdateStatusBar();
    UpdateCaption();
    UpdateOwnCommands();
}

TOrderForm::~TOrderForm() = default;

void TOrderForm::CreateMenus()
{
    // Adds an action with an optional shortcut to menu, connected to a member slot, and returns it
    // so the command can be enabled or hidden later.
    auto action = [this](QMenu* menu, const QString& text, void (TOrderForm::*slot)(), const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    EditMenu = new QMenu(QStringLiteral("&Редактировать"), this);
    CopyItem = action(EditMenu, QStringLiteral("&Копировать"), &TOrderForm::CopyItemClick, QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteItem = action(EditMenu, QStringLiteral("&Вставить"), &TOrderForm::PasteItemClick, QKeySequence(Qt::CTRL | Qt::Key_V));
    SelectAllItem = action(EditMenu, QStringLiteral("&Выделить все"), &TOrderForm::SelectAllItemClick,
                           QKeySequence(Qt::CTRL | Qt::Key_A));
    ClearOrderItem = action(EditMenu, QStringLiteral("Очистить "), &TOrderForm::ClearOrderItemClick);
    EditMenu->addSeparator();
    MergeItem = action(EditMenu, QStringLiteral("&Добавить из файла..."), &TOrderForm::MergeItemClick);

    OrderMenu = new QMenu(QStringLiteral("&Заказ"), this);
    PropertyItem = action(OrderMenu, QStringLiteral("&Реквизиты..."), &TOrderForm::PropertyItemClick);
    OrderMenu->addSeparator();
    NewPosItem = action(OrderMenu, QStringLiteral("Новая позиция..."), &TOrderForm::NewPosition, QKeySequence(Qt::Key_Insert));
    EditPosItem = action(OrderMenu, QStringLiteral("Изменить позицию ..."), &TOrderForm::EditPosition);
    DeletePosItem = action(OrderMenu, QStringLiteral("&Удалить позицию"), &TOrderForm::DeletePosition,
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    OrderMenu->addSeparator();
    RecalcItem = action(OrderMenu, QStringLiteral("Пересчитать"), &TOrderForm::RecalcItemClick, QKeySequence(Qt::CTRL | Qt::Key_R));
    RegistrateItem = action(OrderMenu, QStringLiteral("Зарегистрировать"), &TOrderForm::RegistrateItemClick);
    OrderMenu->addSeparator();
    SortPosMenu = OrderMenu->addMenu(QStringLiteral("Сортировать"));
    SortPosItem = action(SortPosMenu, QStringLiteral("По позициям"), &TOrderForm::SortPosItemClick);
    SortNameItem = action(SortPosMenu, QStringLiteral("По изделиям"), &TOrderForm::SortNameItemClick);

    ServiceMenu = new QMenu(QStringLiteral("Сервис"), this);
    SpecExportMenu = ServiceMenu->addMenu(QStringLiteral("Экспорт в специальном формате"));
    ExportTBMItem = action(SpecExportMenu, QStringLiteral("Формат \"ТБМ Навигатор\""), &TOrderForm::ExportTBMItemClick);
    ExportVorneItem = action(SpecExportMenu, QStringLiteral("Формат \"ВорнеБела\""), &TOrderForm::ExportVorneItemClick);
    ExportXMLItem = action(SpecExportMenu, QStringLiteral("Формат XML"), &TOrderForm::ExportXMLItemClick);
    // Only the XML export is shown; ChildMenus leaves the Service menu out when none of its
    // exports is visible.
    ExportTBMItem->setVisible(false);
    ExportVorneItem->setVisible(false);
    ExportXMLItem->setVisible(true);
}

QList<QMenu*> TOrderForm::ChildMenus()
{
    // Edit and Order always; Service only while one of its exports is visible.
    QList<QMenu*> menus{EditMenu, OrderMenu};
    if (ExportTBMItem->isVisible() || ExportVorneItem->isVisible() || ExportXMLItem->isVisible())
        menus.append(ServiceMenu);
    return menus;
}

QString TOrderForm::DefaultFileName() const
{
    return vx::DefaultFileName(*FOrder);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TOrderForm::UpdateOwnCommands()
{
    const bool selected = SelectedIndex() >= 0;
    CopyItem->setEnabled(selected);
    // Paste needs a non-empty set of copied positions held by the main window, which every order
    // window shares.
    PasteItem->setEnabled(FMain && FMain->CopiedPositions && !FMain->CopiedPositions->Records.isEmpty());
    SelectAllItem->setEnabled(FOrder->PositionCount() > 0);
    NewPosItem->setEnabled(true);
    EditPosItem->setEnabled(selected);
    DeletePosItem->setEnabled(selected);
    // Recalculation needs at least one active position.
    RecalcItem->setEnabled(FOrder->HasActive());
    MergeItem->setEnabled(FMain != nullptr);
}

TChildCommands TOrderForm::ChildCommands()
{
    // Asked whenever this window becomes the active one, and after its commands.
    UpdateCaption();
    PublishOrderContext(*FOrder);
    FCurrencySymbol = NameOf([&] { return CurrencyName(FOrder->Currency); });
    UpdateOwnCommands();
    TChildCommands commands;
    // Save only with unsaved changes, Save As always.
    commands.Save = !Doc.Saved;
    commands.SaveAs = true;
    commands.Print = FOrder->HasActive();
    commands.Properties = true;
    commands.NewPosition = NewPosItem->isEnabled();
    commands.EditPosition = EditPosItem->isEnabled();
    commands.DeletePosition = DeletePosItem->isEnabled();
    return commands;
}

void TOrderForm::UpdateCommands()
{
    // Every change to the order ends here, so the total follows each one.
    ShowOrderTotal();
    // Only the active window drives the main window's menus; a window in the background just
    // updates its own actions.
    if (FMain && FMain->ActiveChildWidget() == this)
        FMain->UpdateMenuItems();
    else
        UpdateOwnCommands();
}

void TOrderForm::ExecuteCommand(TChildCommand command)
{
    switch (command) {
    case TChildCommand::Properties: ShowOrderProperties(); break;
    case TChildCommand::NewPosition: NewPosition(); break;
    case TChildCommand::EditPosition: EditPosition(); break;
    case TChildCommand::DeletePosition: DeletePosition(); break;
    case TChildCommand::Print: PrintOrder(); break;
    default: break;
    }
}

void TOrderForm::PrintOrder()
{
    // Only active positions are printed; without one there is nothing to print.
    if (!FOrder->HasActive())
        return;
    TReportListDlg dialog(this);
    dialog.Execute(TReportDocument{FOrder.get(), nullptr});
}

void TOrderForm::SetModified()
{
    // Nothing is redrawn here; the callers follow up with UpdateCommands.
    Doc.Saved = false;
}

int TOrderForm::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> items = ListView->selectedItems();
    if (items.isEmpty())
        return -1;
    // Single selection, so the first selected item is the only one; -1 when there is none.
    return ListView->indexOfTopLevelItem(items.first());
}

void TOrderForm::SelectRow(int index)
{
    // An index out of range, such as -1 after the last row is deleted, clears the selection
    // instead.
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

QString TOrderForm::MoneyText(TMoney value) const
{
    // Without a currency name a single space is passed as the symbol.
    return FormatMoney(value, 4, FCurrencySymbol.isEmpty() ? QStringLiteral(" ") : FCurrencySymbol);
}

void TOrderForm::WriteRow(QTreeWidgetItem* row, int index)
{
    const TvxfConstruction* p = FOrder->Position(index);
    if (!p)
        return;
    // FFilling is saved and restored, so WriteRow can run inside a caller's own filling section
    // without ending it early.
    const bool filling = FFilling;
    FFilling = true;
    int32_t width = 0;
    int32_t height = 0;
    // A position whose size or total cost cannot be worked out shows 0 by 0 and an empty cost, and
    // the list is still filled.
    try {
        p->Size(width, height);
    } catch (const std::exception&) {
        width = height = 0;
    }
    QString cost;
    try {
        cost = MoneyText(p->TotalCost());
    } catch (const std::exception&) {
        cost.clear();
    }
    row->setCheckState(ColActive, p->Active ? Qt::Checked : Qt::Unchecked);
    row->setText(ColPosNo, p->PosNo);
    row->setText(ColWidth, QString::number(width));
    row->setText(ColHeight, QString::number(height));
    row->setText(ColNum, QString::number(p->Num));
    row->setText(ColName, p->Name);
    row->setToolTip(ColName, p->Name);
    // The price column shows the position's Cost field, and the cost column its TotalCost.
    row->setText(ColPrice, MoneyText(p->Cost));
    row->setText(ColCost, cost);
    FFilling = filling;
}

QTreeWidgetItem* TOrderForm::MakeRow(int index)
{
    auto* row = new QTreeWidgetItem;
    // The drag and drop flags let TRowDragList reorder the rows.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled
                  | Qt::ItemIsDropEnabled);
    for (int c : {int(ColWidth), int(ColHeight), int(ColNum), int(ColPrice), int(ColCost)})
        row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    WriteRow(row, index);
    return row;
}

void TOrderForm::FitMoneyColumns()
{
    // Amounts are never cut: the columns grow past their usual widths when a text needs it.
    const int widths[2][2] = {{ColPrice, 120}, {ColCost, 150}};
    const QFontMetrics metrics(ListView->font());
    for (const auto& [column, width] : widths) {
        int needed = 0;
        for (int i = 0; i < ListView->topLevelItemCount(); ++i)
            needed = qMax(needed, metrics.horizontalAdvance(ListView->topLevelItem(i)->text(column)));
        ListView->setColumnWidth(column, qMax(width, needed + 16));
    }
}

void TOrderForm::RewriteAllRows()
{
    // The currency name is looked up once and used by every MoneyText call of this rewrite.
    FCurrencySymbol = NameOf([&] { return CurrencyName(FOrder->Currency); });
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        WriteRow(ListView->topLevelItem(i), i);
    FitMoneyColumns();
    RepaintSketch();
}

// The list is rebuilt from scratch with updates off and FFilling raised, so no selection or check
// signal fires per row; FFocused is selected again if that row still exists.
void TOrderForm::RebuildList()
{
    FCurrencySymbol = NameOf([&] { return CurrencyName(FOrder->Currency); });
    FFilling = true;
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (int i = 0; i < FOrder->PositionCount(); ++i)
        ListView->addTopLevelItem(MakeRow(i));
    ListView->resizeColumnToContents(ColActive);
    FitMoneyColumns();
    if (FFocused >= 0 && FFocused < ListView->topLevelItemCount())
        SelectRow(FFocused);
    ListView->setUpdatesEnabled(true);
    FFilling = false;
    ListView->setFocus();
    RepaintSketch();
}

void TOrderForm::UpdateStatusBar()
{
    StatusPanels[0]->setText(FOrder->OrderNo);
    StatusPanels[1]->setText(FOrder->Customer);
    StatusPanels[2]->setText(FOrder->ObjectName);
    ShowOrderTotal();
}

void TOrderForm::ShowOrderTotal()
{
    // Fetched here on its own, so the total is right even before the first RewriteAllRows.
    const QString symbol = NameOf([&] { return CurrencyName(FOrder->Currency); });
    QString text;
    try {
        text = OrderTotalText(*FOrder, symbol);
    } catch (const std::exception& e) {
        // A total beyond the money range is no reason to stop editing.
        text = ExceptionText(e);
    }
    StatusPanels[3]->setText(text);
    StatusPanels[3]->setToolTip(text);
}

void TOrderForm::UpdateCaption()
{
    setWindowTitle(Doc.FileName);
}

void TOrderForm::ListViewChange()
{
    const int index = SelectedIndex();
    if (index >= 0)
        FFocused = index;
    RepaintSketch();
    UpdateCommands();
}

void TOrderForm::ListViewClick()
{
    // Applies only the first position whose Active flag differs from its check box, since one
    // click changes one box; the loop stops at the shorter of the list and the order.
    for (int i = 0; i < ListView->topLevelItemCount() && i < FOrder->PositionCount(); ++i) {
        const bool checked = ListView->topLevelItem(i)->checkState(ColActive) == Qt::Checked;
        TvxfConstruction* p = FOrder->Position(i);
        if (p->Active != checked) {
            p->Active = checked;
            SetModified();
            UpdateCommands();
            return;
        }
    }
}

void TOrderForm::ToggleAllChecks()
{
    if (ListView->topLevelItemCount() == 0)
        return;
    // The new state is the opposite of the first row's: a checked first row unchecks every row,
    // otherwise every row becomes checked.
    const bool state = ListView->topLevelItem(0)->checkState(ColActive) != Qt::Checked;
    FFilling = true;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        ListView->topLevelItem(i)->setCheckState(ColActive, state ? Qt::Checked : Qt::Unchecked);
        if (TvxfConstruction* p = FOrder->Position(i))
            p->Active = state;
    }
    FFilling = false;
    SetModified();
    UpdateCommands();
}

void TOrderForm::ListViewColumnClick(int column)
{
    switch (column) {
    case ColActive: ToggleAllChecks(); break;
    case ColPosNo: SortPosItemClick(); break;
    case ColName: SortNameItemClick(); break;
    default: break;
    }
}

void TOrderForm::ListViewDragDrop(int source, int target)
{
    const int count = FOrder->PositionCount();
    // Indexes out of range and a row dropped on itself are ignored.
    if (source < 0 || source >= count || target < 0 || target >= count || source == target)
        return;
    FFilling = true;
    std::unique_ptr<TvxfConstruction> moved = FOrder->TakePosition(source);
    // The old row is deleted and a new one made at the target; RewriteAllRows then writes every
    // row again from its position.
    delete ListView->takeTopLevelItem(source);
    // The target's index as it was before the removal.
    FOrder->InsertPosition(target, std::move(moved));
    ListView->insertTopLevelItem(target, MakeRow(target));
    FFocused = target;
    SelectRow(target);
    FFilling = false;
    RewriteAllRows();
    SetModified();
    UpdateCommands();
}

bool TOrderForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Enter; with a modifier the key goes on to the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            EditPosition();
            // Returning true consumes the key, so the list does not act on it as well.
            return true;
        }
    }
    if (watched == InfoPanel && event->type() == QEvent::MouseButtonPress) {
        PropertyItemClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The sketch and the description

void TOrderForm::PaintBoxPaint(QPainter& painter, const QRect& rect)
{
    const int index = SelectedIndex();
    const TvxfConstruction* p = index >= 0 ? FOrder->Position(index) : nullptr;
    if (!p)
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Dimension texts grow with the sketch, within what stays legible and in proportion.
    QFont font(QStringLiteral("Arial"));
    // The pixel size is a 22nd of the shorter side, kept within 11 to 16: a 300 by 200 box gives
    // 9, raised to 11; 400 by 380 gives 17, cut to 16.
    font.setPixelSize(qBound(11, qMin(rect.width(), rect.height()) / 22, 16));
    painter.setFont(font);
    try {
        DrawConstructionSketch(painter, rect, *p, AllSizeOptions);
    } catch (const std::exception&) {
        // A position the sketch cannot draw shows an empty box.
    }
}

void TOrderForm::FillConstructionInfo(const TvxfConstruction& p)
{
    QStringList lines;
    // Each name goes through NameOf, so an unknown code leaves an empty text after its label. With
    // two sashes both dorn names are shown, otherwise only the one of LeftFlugel.
    lines << QStringLiteral("Фурнитура: %1").arg(NameOf([&] { return SystemName(p.FurnSys); }))
          << QStringLiteral("Профиль: %1").arg(NameOf([&] { return ProfSysName(p.ProfSys); }))
          << QStringLiteral("Цвет: %1").arg(NameOf([&] { return ColorName(p.Color); }))
          << QStringLiteral("Фальц: %1").arg(NameOf([&] { return FalzName(p.Falz); }))
          << (p.HasTwoFlugels() ? QStringLiteral("Дорнмасс (ств 1 / ств 2): %1 / %2")
                                      .arg(NameOf([&] { return DornName(p.LeftFlugel->Dorn); }),
                                           NameOf([&] { return DornName(p.RightFlugel->Dorn); }))
                                : QStringLiteral("Дорнмасс: %1").arg(NameOf([&] { return DornName(p.LeftFlugel->Dorn); })))
          << QStringLiteral("Тип штульпа: %1").arg(NameOf([&] { return StulpName(p.StulpType); }))
          << QStringLiteral("Тип створки: %1").arg(NameOf([&] { return OpenName(p.OpenType); }));
    try {
        TServiceNames names;
        // InfoLines adds the construction's own lines after the fixed ones and names components
        // through TServiceNames.
        p.InfoLines(lines, names);
    } catch (const std::exception&) {
        // The description is a help; what could be written stays.
    }
    ConstructionInfo->setPlainText(lines.join(QLatin1Char('\n')));
    // Puts the cursor at the start, so the view opens at the first line.
    ConstructionInfo->moveCursor(QTextCursor::Start);
}

void TOrderForm::RepaintSketch()
{
    const int index = SelectedIndex();
    if (const TvxfConstruction* p = index >= 0 ? FOrder->Position(index) : nullptr)
        FillConstructionInfo(*p);
    else
        ConstructionInfo->clear();
    PaintBox->update();
}

// ---------------------------------------------------------------------------------------------
// Positions

void TOrderForm::NewPosition()
{
    // The position is made with FOrder as its order but joins the list only after both dialogs are
    // accepted; otherwise the unique_ptr frees it.
    auto position = std::make_unique<TvxfConstruction>(FOrder.get());
    position->Layout = 2;
    position->Active = true;
    position->Num = 0;
    bool ok = false;
    try {
        // Properties first, then the fittings; the fittings dialog runs only when the first is
        // accepted, and Cancel in either discards the position.
        ok = ExecuteSimplePosProp(this, *FOrder, position.get()) && EditFittings(*position);
    } catch (const std::exception& e) {
        // The dialogs show their own failures; anything else should not pass unseen.
        ShowError(ExceptionText(e));
        ok = false;
    }
    if (!ok) {
        UpdateCommands();
        return;
    }
    FOrder->AddPosition(std::move(position));
    // The new position is the last one, so its index is the count minus one.
    FFocused = FOrder->PositionCount() - 1;
    SetModified();
    FFilling = true;
    ListView->addTopLevelItem(MakeRow(FFocused));
    SelectRow(FFocused);
    FFilling = false;
    FitMoneyColumns();
    RepaintSketch();
    UpdateCommands();
}

void TOrderForm::EditPosition()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    try {
        // The edit works on a copy: Cancel in the fittings dialog leaves the position untouched,
        // and only OK puts the copy in its place.
        std::unique_ptr<TvxfConstruction> copy = FOrder->CopyPosition(*FOrder->Position(index));
        if (EditFittings(*copy)) {
            FOrder->ReplacePosition(index, std::move(copy));
            WriteRow(ListView->topLevelItem(index), index);
            SetModified();
            RepaintSketch();
        }
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    UpdateCommands();
}

void TOrderForm::DeletePosition()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    if (!Confirm(QStringLiteral("Удалить позицию?")))
        return;
    FFilling = true;
    FOrder->RemovePosition(index);
    delete ListView->takeTopLevelItem(index);
    const int count = ListView->topLevelItemCount();
    // The next row takes the deleted one's place; deleting the last row selects the new last one,
    // and an empty list leaves -1. Deleting index 4 of 5 rows leaves 4 and selects index 3.
    FFocused = count == 0 ? -1 : qMin(index, count - 1);
    SelectRow(FFocused);
    FFilling = false;
    SetModified();
    UpdateCommands();
    RepaintSketch();
}

void TOrderForm::ClearOrderItemClick()
{
    if (!Confirm(QStringLiteral("Удалить все позиции?")))
        return;
    FOrder->ClearPositions();
    FFilling = true;
    ListView->clear();
    FFilling = false;
    FFocused = -1;
    SetModified();
    RepaintSketch();
    UpdateCommands();
}

void TOrderForm::SelectAllItemClick()
{
    // One row is selected at a time: the last one ends up selected.
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        SelectRow(i);
}

void TOrderForm::SortPosItemClick()
{
    // Sorting reorders only FOrder; the rows stay where they are, and RewriteAllRows writes each
    // one from the position now at its index.
    FOrder->SortByPosNo();
    RewriteAllRows();
    SetModified();
    UpdateCommands();
}

void TOrderForm::SortNameItemClick()
{
    FOrder->SortByName();
    RewriteAllRows();
    SetModified();
    UpdateCommands();
}

// Takes the positions, adds them to the end of the order and the list, and selects the last one.
// An empty vector changes nothing and does not mark the order modified.
void TOrderForm::AppendPositions(std::vector<std::unique_ptr<TvxfConstruction>> positions)
{
    if (positions.empty())
        return;
    FFilling = true;
    for (auto& p : positions) {
        FOrder->AddPosition(std::move(p));
        ListView->addTopLevelItem(MakeRow(FOrder->PositionCount() - 1));
    }
    FFocused = FOrder->PositionCount() - 1;
    SelectRow(FFocused);
    FFilling = false;
    FitMoneyColumns();
    SetModified();
    RepaintSketch();
    UpdateCommands();
}

void TOrderForm::CopyItemClick()
{
    const int index = SelectedIndex();
    if (index < 0 || !FMain)
        return;
    try {
        TSpecStream s;
        // The position is written to bytes, so the copy holds no pointer into this order.
        WritePosition(s, *FOrder->Position(index));
        auto copied = std::make_shared<TCopiedPositions>();
        copied->Records.append(s.Data());
        // Currency and price group go with the records, so a paste can tell whether a
        // recalculation is needed.
        copied->Currency = FOrder->Currency;
        copied->PriceGrpNo = FOrder->PriceGrpNo;
        FMain->CopiedPositions = copied;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка копирования позиции!\r\n(%1)").arg(ExceptionText(e)));
    }
    // Every order window may paste now.
    if (FMain)
        for (QWidget* w : FMain->ChildWidgets())
            if (auto* form = qobject_cast<TOrderForm*>(w))
                form->UpdateCommands();
}

void TOrderForm::PasteItemClick()
{
    if (!FMain || !FMain->CopiedPositions)
        return;
    // A local shared_ptr keeps the records for the whole paste.
    const std::shared_ptr<TCopiedPositions> copied = FMain->CopiedPositions;
    std::vector<std::unique_ptr<TvxfConstruction>> positions;
    try {
        for (const QByteArray& record : copied->Records) {
            TSpecStream s(record);
            auto p = std::make_unique<TvxfConstruction>(FOrder.get());
            ReadPosition(s, *p, OrderFileVersion);
            positions.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка копирования позиции!\r\n(%1)").arg(ExceptionText(e)));
        return;
    }
    // A pasted position keeps its number unless this order has it already.
    int next = FOrder->PositionCount();
    for (auto& p : positions) {
        bool taken = FOrder->FindPosition(p->PosNo) != nullptr;
        for (const auto& q : positions)
            if (q.get() != p.get() && q.get() < p.get() && q->PosNo.compare(p->PosNo, Qt::CaseInsensitive) == 0)
                taken = true;
        if (taken) {
            QString number;
            do
                number = QStringLiteral("%1").arg(++next, 3, 10, QLatin1Char('0'));
            while (FOrder->FindPosition(number));
            p->PosNo = number;
        }
    }
    AppendPositions(std::move(positions));
    // Prices of another currency or price group are right only after a recalculation.
    if (copied->Currency != FOrder->Currency || copied->PriceGrpNo != FOrder->PriceGrpNo) {
        ShowWarning(QStringLiteral("Для корректной работы необходимо пересчитать заказ!"));
        // Posted, so the recalculation's confirmation comes after the warning and after this
        // handler returns.
        PostRecalcOrder();
    }
}

void TOrderForm::MergeItemClick()
{
    if (!FMain)
        return;
    const QString file = FMain->ChooseOrderFile();
    if (file.isEmpty())
        return;
    auto source = std::make_unique<TvxfOrder>();
    bool converted = false;
    {
        TWaitCursor wait;
        // A failed load ends the merge with nothing added.
        if (!source->LoadFromFile(file, &converted))
            return;
    }
    std::vector<std::unique_ptr<TvxfConstruction>> positions;
    try {
        // All or nothing: the positions are copied before the first one is added.
        for (int i = 0; i < source->PositionCount(); ++i)
            positions.push_back(FOrder->CopyPosition(*source->Position(i)));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка добаления изделий из файла [%1]!\r\n(%2)").arg(file, ExceptionText(e)));
        return;
    }
    const bool added = !positions.empty();
    AppendPositions(std::move(positions));
    if (added && FOrder->PositionCount() > 0) {
        ShowWarning(QStringLiteral("Для корректной работы необходимо пересчитать заказ!"));
        PostRecalcOrder();
    }
}

void TOrderForm::RecalcItemClick()
{
    RecalcOrder();
}

void TOrderForm::RecalcOrder()
{
    if (!Confirm(QStringLiteral("Пересчитать выделенные изделия с текущими установками?")))
        return;
    // Prices follow this order's currency and rates, whichever window is active.
    PublishOrderContext(*FOrder);
    TAniForm& ani = AniForm();
    ani.Start();
    // Lets the animation window paint before the recalculation holds the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        TWaitCursor wait;
        const TRecalcOutcome outcome = RecalcActivePositions(*FOrder);
        // A reported failure and a thrown one both close the animation before the message is
        // shown.
        if (outcome.Failed) {
            ani.Finish();
            ShowError(outcome.Message);
        }
    } catch (const std::exception& e) {
        ani.Finish();
        ShowError(ExceptionText(e));
    }
    // Positions before a failing one carry their new prices.
    if (FOrder->PositionCount() > 0)
        SetModified();
    ani.Finish();
    UpdateCommands();
    RewriteAllRows();
}

void TOrderForm::RegistrateItemClick()
{
    try {
        // Registers the order under its file name and the order number it was loaded with; an
        // exception is shown and editing goes on.
        RegisterOrder(*FOrder, Doc.FileName, Doc.LoadedNo, false);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TOrderForm::PropertyItemClick()
{
    ShowOrderProperties();
}

void TOrderForm::ShowOrderProperties()
{
    bool priceChanged = false;
    bool ok = false;
    try {
        // priceChanged matters only when the dialog was accepted.
        ok = ExecuteOrderProp(this, *FOrder, priceChanged);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        ok = false;
    }
    if (ok) {
        PublishOrderContext(*FOrder);
        SetModified();
        // An empty order has nothing to recalculate, so only the changed settings are kept.
        if (FOrder->PositionCount() > 0 && priceChanged) {
            ShowWarning(QStringLiteral("Были изменены настройки, влияющие на цену изделий.\r\nДля корректной работы "
                                       "необходимо пересчитать заказ!"));
            PostRecalcOrder();
        }
        RewriteAllRows();
    }
    // The status bar and the commands are updated even after Cancel.
    UpdateStatusBar();
    UpdateCommands();
}

bool TOrderForm::EditFittings(TvxfConstruction& position)
{
    return ExecuteSetFurn(this, &position);
}

void TOrderForm::ExportOrder(TExportKind kind)
{
    ExecuteExportDialog(this, kind, TExportDocument(FOrder.get()));
}

void TOrderForm::AskAndExport(const QString& question, TExportKind kind)
{
    // Without an active position there is nothing to export, and no question is asked.
    if (!FOrder->HasActive() || !Confirm(question))
        return;
    // With AlertIfNotFull set, an order that is only partly active asks once more before the
    // export.
    if (HasSetup() && Setup().AlertIfNotFull && FOrder->ActiveCount() < FOrder->PositionCount()
        && !Confirm(QStringLiteral("Заказ включен в расчет не полностью!\r\nПродолжать работу с выборкой?")))
        return;
    ExportOrder(kind);
}

void TOrderForm::ExportTBMItemClick()
{
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"ТБМ Навигатор\"?"), TExportKind::TBM);
}

void TOrderForm::ExportVorneItemClick()
{
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"Ворне Бела\"?"), TExportKind::Vorne);
}

void TOrderForm::ExportXMLItemClick()
{
    AskAndExport(QStringLiteral("Экспортировать данные в формат \"XML\"?"), TExportKind::VBH);
}

// ---------------------------------------------------------------------------------------------
// Files

bool TOrderForm::LoadOrder(const QString& fileName)
{
    bool converted = false;
    QString damage;
    bool loaded = false;
    {
        TWaitCursor wait;
        // On failure damage may say what was wrong; an empty damage text means nothing is offered.
        loaded = FOrder->LoadFromFile(fileName, &converted, &damage);
    }
    if (loaded) {
        // A declined conversion or a newer file ends the load after the file's header: such a
        // window would save an empty order over the file.
        if (!converted && FOrder->Version != OrderFileVersion)
            return false;
        Doc.FileName = QFileInfo(fileName).absoluteFilePath();
        Doc.IsNew = false;
        Doc.LoadedNo = FOrder->OrderNo;
        Doc.LoadedCustomer = FOrder->Customer;
        Doc.LoadedObject = FOrder->ObjectName;
        // A converted order is written in the current version at the next save.
        Doc.Saved = !converted;
    } else {
        // A failure without a damage text, or a declined partial open, returns false.
        if (damage.isEmpty()
            || !Confirm(damage + QStringLiteral("\r\nОткрыть то, что удалось прочитать?")))
            return false;
        // What was read becomes a new order with no file: saving it asks for a name, so the
        // damaged file is never replaced unasked.
        Doc.FileName = NewOrderFileName;
        Doc.IsNew = true;
        Doc.LoadedNo.clear();
        Doc.LoadedCustomer.clear();
        Doc.LoadedObject.clear();
        Doc.Saved = false;
    }
    PublishOrderContext(*FOrder);
    // The first position is selected after a load, none in an empty order.
    FFocused = FOrder->PositionCount() > 0 ? 0 : -1;
    RebuildList();
    UpdateStatusBar();
    UpdateCaption();
    UpdateCommands();
    if (!FOrder->Notes.isEmpty())
        QCoreApplication::postEvent(this, new QEvent(ShowNotesRequest));
    return true;
}

bool TOrderForm::SaveOrder(const QString& fileName)
{
    TOrderSaveHooks hooks;
    // The save logic asks for the order properties through a posted event and for a file name
    // through the main window; without a main window the name is empty.
    hooks.ShowOrderProperties = [this] { PostShowOrderProperties(); };
    hooks.ChooseFileName = [this](const QString& proposed, const QString& dir) {
        return FMain ? FMain->ChooseSaveFileName(false, proposed, dir) : QString();
    };
    // Qualified, so the free function is called and not this member.
    const bool saved = vx::SaveOrder(Doc, fileName, hooks);
    UpdateCaption();
    UpdateStatusBar();
    UpdateCommands();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Deferred requests, window events

void TOrderForm::PostShowOrderProperties()
{
    QCoreApplication::postEvent(this, new QEvent(ShowPropertiesRequest));
}

void TOrderForm::PostRecalcOrder()
{
    QCoreApplication::postEvent(this, new QEvent(RecalcRequest));
}

void TOrderForm::customEvent(QEvent* event)
{
    if (event->type() == ShowPropertiesRequest)
        ShowOrderProperties();
    else if (event->type() == RecalcRequest)
        RecalcOrder();
    else if (event->type() == ShowNotesRequest)
        ShowInfo(FOrder->Notes.join(QStringLiteral("\r\n")));
    else
        QWidget::customEvent(event);
}

void TOrderForm::closeEvent(QCloseEvent* event)
{
    if (!Doc.Saved) {
        switch (AskYesNoCancel(QStringLiteral("Сохранить заказ?"))) {
        case TYesNoCancel::Yes:
            // Yes saves through the main window when there is one; otherwise the order is saved in
            // place, which a new order without a name cannot be. A failed save keeps the window
            // open.
            if (!(FMain ? FMain->SaveChild(this) : !Doc.IsNew && SaveOrder(QString()))) {
                event->ignore();
                return;
            }
            break;
        case TYesNoCancel::No: break;
        case TYesNoCancel::Cancel: event->ignore(); return;
        }
    }
    if (FMain) {
        // The main window's status panels 2 and 3 are cleared as this window closes.
        FMain->StatusPanel(2)->clear();
        FMain->StatusPanel(3)->clear();
    }
    event->accept();
}

void TOrderForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FPlaced limits the move to the first show; later shows keep the place the user chose.
    if (FPlaced)
        return;
    FPlaced = true;
    // New windows start at the top left corner of the client area.
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && !window->isMaximized())
        window->move(0, 0);
}


} // namespace vx
