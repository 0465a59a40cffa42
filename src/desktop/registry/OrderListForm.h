#pragma once
#include "core/registry/OrderListLogic.h"
#include "desktop/common/MdiChild.h"
#include <QWidget>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace vx {

class TMainForm;
class TOrderListModel;
class TTable;

// The order registry window: the rows of the registry table in a grid with a multi-selection,
// the details of the current row with its editable file and note, and the registry's commands
// (register files, open, delete, archive, refresh, find, sort, clear). The work is the core's
// (OrderListLogic.h); the window chooses the rows and shows the outcome.
class TOrderListForm : public QWidget, public TMdiChild {
    Q_OBJECT
public:
    explicit TOrderListForm(TMainForm* main, QWidget* parent = nullptr);
    ~TOrderListForm() override;

    TChildKind ChildKind() const override { return TChildKind::Registry; }
    QList<QMenu*> ChildMenus() override;
    TChildCommands ChildCommands() override;
    void ExecuteCommand(TChildCommand command) override;
    int SelectedRowCount() const override;
    QList<TSelectedOrder> SelectedOrders() const override;
    void ClearSelectedRows() override;

    // The expanded order files of the selected rows in the table's order, or of the current
    // row when none is selected; empty for an empty registry.
    QStringList SelectedOrderFiles() const;
    // The numbers of the same rows.
    QStringList SelectedOrderNos() const;

    TTable& Table() const;
    TOrderListModel* Model() const { return FModel; }
    // Registers the files (what the register command does after its dialog).
    void RegisterFiles(const QStringList& files);
    // Deletes the selected rows, or the current one, with or without the question.
    void DeleteOrders(bool confirm);
    void SetSort(TOrderListSort sort);
    TOrderListSort Sort() const { return FSort; }
    // Selects the grid's row (the table's cursor follows).
    void SelectRow(int row, bool extend = false);

    QTabWidget* PageControl;
    QTableView* OrderGrid;
    QLineEdit* NoEdit;
    QLineEdit* CustomerEdit;
    QLineEdit* ObjectEdit;
    QLineEdit* AddressEdit;
    QLineEdit* PhoneEdit;
    QLineEdit* OrderFileEdit;
    QPlainTextEdit* NoteMemo;

    QMenu* RegistryMenu;
    QMenu* SortMenu;
    QAction* RegistrateOrderItem;
    QAction* OpenRegOrderItem;
    QAction* DeleteRegOrderItem;
    QAction* MoveToArchiveItem;
    QAction* RefreshLinkItem;
    QAction* ClearOrderListItem;
    QAction* FindOrderItem;
    QAction* SortNoItem;
    QAction* SortDateItem;
    QAction* SortCustomerItem;
    QAction* SortObjectItem;

public Q_SLOTS:
    void RegistrateOrderItemClick();
    // Posts the deferred opening of the current row's order.
    void OpenRegOrderItemClick();
    void DeleteRegOrderItemClick();
    void MoveToArchiveButClick();
    void RefreshLinkItemClick();
    void FindOrderItemClick();
    void ClearOrderListItemClick();
    void SortNoItemClick() { SetSort(TOrderListSort::No); }
    void SortDateItemClick() { SetSort(TOrderListSort::Date); }
    void SortCustomerItemClick() { SetSort(TOrderListSort::Customer); }
    void SortObjectItemClick() { SetSort(TOrderListSort::Object); }
    void OrderGridTitleButtonClick(int column);

Q_SIGNALS:
    // The deferred opening found no window to open the file in (no main window).
    void OpenRequested(const QString& fileName);

protected:
    // The files the user chooses to register; empty for Cancel.
    virtual QStringList ChooseOrderFiles();
    // The search text; false for Cancel.
    virtual bool AskFindText(const QString& prompt, QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateMenus();
    void CreatePages();
    void OpenOrderRequest();
    void TableChanged(int event);
    void ShowCurrentRow();
    void FollowCursor();
    void EditField(const QString& field, const QString& text);
    void UpdateCommands();
    void Navigate(TChildCommand command);
    QList<int> SelectedRows() const;

    TMainForm* FMain;
    TTable* FTable;   // the data module's registry table
    TOrderListModel* FModel = nullptr;
    QActionGroup* FSortGroup = nullptr;
    TOrderListSort FSort = TOrderListSort::No;
    int FObserver = 0;
    bool FSyncing = false;
    bool FPlaced = false;
    bool FOpened = false;
};

} // namespace vx
