/*
 * Builds the main window's menu bar, its three tool bars and its four-panel status bar. Each
 * command is a QAction kept in a TMainForm member, and its triggered signal goes either to a
 * TMainForm slot or, through a lambda, to RouteCommand with a TChildCommand. CreateMenus must run
 * before CreateToolBars, because the New tool button's drop-down reuses NewOrderItem and
 * NewOrderSelectionItem, which CreateMenus creates. Open requests pass a filter number to
 * OpenItemClick: -1 from the menu item and the Open button itself, 0 for its "Заказ" item and
 * SelectionOpenFilter for its "Выборка" item. The status panels are collected in Panels in
 * left-to-right order.
 */
#include "desktop/main/MainForm.h"
#include "desktop/common/AppPictures.h"
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// The main window's menus, tool bars and status bar.

namespace vx {

namespace {

// The hint becomes both the status tip, shown in the status bar while the item is hovered, and the
// tooltip. An empty hint leaves both unset. The parent owns the action, so it is deleted along
// with the parent.
QAction* MakeAction(QObject* parent, const QString& text, const QString& hint = QString())
{
    auto* a = new QAction(text, parent);
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    return a;
}

} // namespace


void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();

    // The ampersand in each title marks the Alt mnemonic letter that Qt underlines.
    FileMenu = bar->addMenu(QStringLiteral("&Файл"));
    NewMenu = new QMenu(QStringLiteral("&Новый"), this);
    // NewItem is the submenu's own action. Disabling it greys out the whole "Новый" submenu, and
    // it also silences Ctrl+N through the check below.
    NewItem = NewMenu->menuAction();
    NewItem->setStatusTip(QStringLiteral("Создать новый заказ или выборку"));
    NewOrderItem = MakeAction(this, QStringLiteral("Заказ"), QStringLiteral("Создать новый заказ"));
    NewOrderSelectionItem = MakeAction(this, QStringLiteral("Выборка"), QStringLiteral("Создать новую выборку"));
    NewMenu->addAction(NewOrderItem);
    NewMenu->addAction(NewOrderSelectionItem);
    FileMenu->addMenu(NewMenu);
    // Ctrl+N on "&Новый": a new document of the kind of the active window.
    auto* newShortcut = new QAction(this);
    // The shortcut lives on a separate, text-less action added to the form with addAction. It is
    // therefore never drawn in any menu, yet it fires while the main window is active.
    newShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(newShortcut);
    connect(newShortcut, &QAction::triggered, this, [this] {
        // Ctrl+N re-checks NewItem's enabled state, so it does nothing whenever the New submenu is
        // disabled. NewButClick is the same handler that the New tool button's body calls.
        if (NewItem->isEnabled())
            NewButClick();
    });

    OpenItem = MakeAction(this, QStringLiteral("&Открыть..."), QStringLiteral("Открыть заказ или выборку"));
    OpenItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveItem = MakeAction(this, QStringLiteral("Сохранить"), QStringLiteral("Сохранить активное окно"));
    SaveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAsItem = MakeAction(this, QStringLiteral("&Сохранить как..."), QStringLiteral("Сохранить под другим именем"));
    SaveAllItem = MakeAction(this, QStringLiteral("&Сохранить все"), QStringLiteral("Сохранить все заказы и выборки"));
    CloseItem = MakeAction(this, QStringLiteral("&Закрыть"), QStringLiteral("Закрыть активное окно"));
    CloseAllItem = MakeAction(this, QStringLiteral("З&акрыть все"), QStringLiteral("Закрыть все окна"));
    OrderListItem = MakeAction(this, QStringLiteral("Реестр заказов..."), QStringLiteral("Реестр заказов"));
    PrinterSetupItem = MakeAction(this, QStringLiteral("&Настройка принтера..."), QStringLiteral("Настройка принтера"));
    ReportDesignItem = MakeAction(this, QStringLiteral("Дизайнер отчетов..."), QStringLiteral("Дизайнер отчетов"));
    ExitItem = MakeAction(this, QStringLiteral("&Выход"), QStringLiteral("Завершить работу с программой"));
    // Alt+X is the only shortcut in this file that uses Alt instead of Ctrl.
    ExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    FileMenu->addAction(OpenItem);
    FileMenu->addAction(SaveItem);
    FileMenu->addAction(SaveAsItem);
    FileMenu->addAction(SaveAllItem);
    FileMenu->addSeparator();
    FileMenu->addAction(CloseItem);
    FileMenu->addAction(CloseAllItem);
    FileMenu->addSeparator();
    FileMenu->addAction(OrderListItem);
    FileMenu->addSeparator();
    FileMenu->addAction(PrinterSetupItem);
    FileMenu->addAction(ReportDesignItem);
    FileMenu->addSeparator();
    FileMenu->addAction(ExitItem);

    SetupMenu = bar->addMenu(QStringLiteral("&Установки"));
    CurrencyItem = MakeAction(this, QStringLiteral("Курсы валют на"), QStringLiteral("Курсы валют"));
    FirmNameItem = MakeAction(this, QStringLiteral("Реквизиты фирмы..."), QStringLiteral("Реквизиты фирмы"));
    PriceGrpItem = MakeAction(this, QStringLiteral("Ценовые группы..."), QStringLiteral("Ценовые группы"));
    OptionsItem = MakeAction(this, QStringLiteral("&Настройка параметров..."), QStringLiteral("Настройка параметров"));
    FTPItem = MakeAction(this, QStringLiteral("Настройка FTP..."), QStringLiteral("Настройка FTP"));
    CatalogItem = MakeAction(this, QStringLiteral("Справочник комплектующих..."), QStringLiteral("Справочник комплектующих"));
    DebugModeItem = MakeAction(this, QStringLiteral("Режим отладки"),
                               QStringLiteral("Не объединять одинаковые артикулы спецификации"));
    // Checkable, so the menu shows a tick that toggles on every trigger. Going by its hint, the
    // mode stops identical specification articles from being merged.
    DebugModeItem->setCheckable(true);
    SetupMenu->addAction(CurrencyItem);
    SetupMenu->addAction(FirmNameItem);
    SetupMenu->addAction(PriceGrpItem);
    SetupMenu->addSeparator();
    SetupMenu->addAction(OptionsItem);
    SetupMenu->addAction(FTPItem);
    SetupMenu->addAction(CatalogItem);
    SetupMenu->addSeparator();
    SetupMenu->addAction(DebugModeItem);

    WindowMenu = bar->addMenu(QStringLiteral("&Окно"));
    WindowCascadeItem = MakeAction(this, QStringLiteral("&Каскад"), QStringLiteral("Расположить окна каскадом"));
    WindowTileItem = MakeAction(this, QStringLiteral("&Мозайка"), QStringLiteral("Расположить окна мозаикой"));
    WindowArrangeItem = MakeAction(this, QStringLiteral("&Сортировать иконки"), QStringLiteral("Упорядочить значки окон"));
    WindowMinimizeItem = MakeAction(this, QStringLiteral("Минимизировать все"), QStringLiteral("Свернуть все окна"));
    WindowMenu->addAction(WindowCascadeItem);
    WindowMenu->addAction(WindowTileItem);
    WindowMenu->addAction(WindowArrangeItem);
    WindowMenu->addAction(WindowMinimizeItem);
    // FillWindowMenu is called every time just before the Window menu opens, so whatever it adds
    // reflects the windows open at that moment rather than at start-up.
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

    HelpMenu = bar->addMenu(QStringLiteral("&Помощь"));
    AboutUsItem = MakeAction(this, QStringLiteral("О Нас..."), QStringLiteral("О нас"));
    AboutItem = MakeAction(this, QStringLiteral("&О программе..."), QStringLiteral("О программе"));
    HelpMenu->addAction(AboutUsItem);
    HelpMenu->addAction(AboutItem);

    // All menu connections are made here, after every action exists; connecting a null action
    // pointer would fail.
    connect(NewOrderItem, &QAction::triggered, this, &TMainForm::NewOrderItemClick);
    connect(NewOrderSelectionItem, &QAction::triggered, this, &TMainForm::NewOrderSelectionItemClick);
    // -1 is the filter used for a plain open. The Open tool button's drop-down passes 0 or
    // SelectionOpenFilter to the same slot.
    connect(OpenItem, &QAction::triggered, this, [this] { OpenItemClick(-1); });
    connect(SaveItem, &QAction::triggered, this, &TMainForm::SaveItemClick);
    connect(SaveAsItem, &QAction::triggered, this, &TMainForm::SaveAsItemClick);
    connect(SaveAllItem, &QAction::triggered, this, &TMainForm::SaveAllItemClick);
    connect(CloseItem, &QAction::triggered, this, &TMainForm::CloseItemClick);
    connect(CloseAllItem, &QAction::triggered, this, &TMainForm::CloseAllItemClick);
    connect(OrderListItem, &QAction::triggered, this, &TMainForm::OrderListItemClick);
    connect(PrinterSetupItem, &QAction::triggered, this, &TMainForm::PrinterSetupClick);
    connect(ExitItem, &QAction::triggered, this, &TMainForm::ExitItemClick);
    connect(CurrencyItem, &QAction::triggered, this, &TMainForm::CurrencyItemClick);
    connect(FirmNameItem, &QAction::triggered, this, &TMainForm::FirmNameItemClick);
    connect(PriceGrpItem, &QAction::triggered, this, &TMainForm::PriceGrpItemClick);
    connect(CatalogItem, &QAction::triggered, this, &TMainForm::CatalogItemClick);
    connect(OptionsItem, &QAction::triggered, this, &TMainForm::OptionsItemClick);
    connect(FTPItem, &QAction::triggered, this, &TMainForm::FTPItemClick);
    // The lambda calls ReportDesignItemClick with no arguments, so the triggered signal's checked
    // flag is never passed on to it.
    connect(ReportDesignItem, &QAction::triggered, this, [this] { ReportDesignItemClick(); });
    connect(DebugModeItem, &QAction::triggered, this, &TMainForm::DebugModeItemClick);
    connect(WindowCascadeItem, &QAction::triggered, this, &TMainForm::WindowCascadeItemClick);
    connect(WindowTileItem, &QAction::triggered, this, &TMainForm::WindowTileItemClick);
    connect(WindowArrangeItem, &QAction::triggered, this, &TMainForm::WindowArrangeItemClick);
    connect(WindowMinimizeItem, &QAction::triggered, this, &TMainForm::WindowMinimizeItemClick);
    connect(AboutUsItem, &QAction::triggered, this, &TMainForm::AboutUsItemClick);
    connect(AboutItem, &QAction::triggered, this, &TMainForm::AboutItemClick);
}

// Must run after CreateMenus. It adds actions and tool buttons to the three bars and connects
// them; most of the order and registry buttons go through RouteCommand.
void TMainForm::CreateToolBars()
{
    MainToolBar = new QToolBar(QStringLiteral("Основная"), this);
    // QMainWindow::saveState and restoreState identify tool bars by their object names, so each
    // bar gets a distinct name.
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    OrderToolBar = new QToolBar(QStringLiteral("Заказ"), this);
    OrderToolBar->setObjectName(QStringLiteral("OrderToolBar"));
    RegistryToolBar = new QToolBar(QStringLiteral("Реестр"), this);
    RegistryToolBar->setObjectName(QStringLiteral("RegistryToolBar"));
    // All three bars get the same setup: text beside 16×16 icons, fixed in the top area, and
    // neither movable nor floatable. They appear in this order: main, order, registry.
    for (QToolBar* bar : {MainToolBar, OrderToolBar, RegistryToolBar}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(false);
        bar->setFloatable(false);
        addToolBar(Qt::TopToolBarArea, bar);
    }

    OrderListBut = MakeAction(this, QStringLiteral("Реестр"), QStringLiteral("Реестр заказов"));
    OrderListBut->setIcon(ToolIcon(TToolIcon::Registry));
    MainToolBar->addAction(OrderListBut);

    // The drop-down holds the very same action objects as the File > New submenu. Enabling,
    // disabling or triggering them therefore behaves identically in both places.
    auto* newButMenu = new QMenu(this);
    newButMenu->addAction(NewOrderItem);
    newButMenu->addAction(NewOrderSelectionItem);
    NewBut = new QToolButton(this);
    NewBut->setText(QStringLiteral("Новый"));
    NewBut->setToolTip(QStringLiteral("Создать новый документ"));
    NewBut->setStatusTip(QStringLiteral("Создать новый документ"));
    NewBut->setIcon(ToolIcon(TToolIcon::New));
    NewBut->setMenu(newButMenu);
    // With MenuButtonPopup, clicking the button's body emits clicked (connected to NewButClick),
    // while its arrow opens the menu.
    NewBut->setPopupMode(QToolButton::MenuButtonPopup);
    NewBut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MainToolBar->addWidget(NewBut);

    auto* openButMenu = new QMenu(this);
    // These two actions are created and owned by openButMenu. They have no member pointers and are
    // connected only further below.
    QAction* openOrder = openButMenu->addAction(QStringLiteral("Заказ"));
    QAction* openSelection = openButMenu->addAction(QStringLiteral("Выборка"));
    OpenBut = new QToolButton(this);
    OpenBut->setText(QStringLiteral("Открыть"));
    OpenBut->setToolTip(QStringLiteral("Открыть заказ или выборку"));
    OpenBut->setStatusTip(QStringLiteral("Открыть заказ или выборку"));
    OpenBut->setIcon(ToolIcon(TToolIcon::Open));
    OpenBut->setMenu(openButMenu);
    OpenBut->setPopupMode(QToolButton::MenuButtonPopup);
    OpenBut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MainToolBar->addWidget(OpenBut);

    SaveBut = MakeAction(this, QStringLiteral("Сохранить "), QStringLiteral("Сохранить активное окно"));
    SaveBut->setIcon(ToolIcon(TToolIcon::Save));
    PrintBut = MakeAction(this, QStringLiteral("Печать"), QStringLiteral("Печать документов"));
    PrintBut->setIcon(ToolIcon(TToolIcon::Print));
    MainToolBar->addAction(SaveBut);
    MainToolBar->addAction(PrintBut);

    OrderPropBut = MakeAction(this, QStringLiteral("Реквизиты"), QStringLiteral("Реквизиты"));
    OrderPropBut->setIcon(ToolIcon(TToolIcon::Properties));
    NewPosBut = MakeAction(this, QStringLiteral("Добавить"), QStringLiteral("Добавить позицию"));
    NewPosBut->setIcon(ToolIcon(TToolIcon::Add));
    EditPosBut = MakeAction(this, QStringLiteral("Изменить"), QStringLiteral("Изменить позицию"));
    EditPosBut->setIcon(ToolIcon(TToolIcon::Edit));
    DeletePosBut = MakeAction(this, QStringLiteral("Удалить"), QStringLiteral("Удалить позицию"));
    DeletePosBut->setIcon(ToolIcon(TToolIcon::Delete));
    OrderToolBar->addAction(OrderPropBut);
    OrderToolBar->addAction(NewPosBut);
    OrderToolBar->addAction(EditPosBut);
    OrderToolBar->addAction(DeletePosBut);

    RegistrateOrderBut = MakeAction(this, QStringLiteral("Регистрация"), QStringLiteral("Зарегистрировать файлы заказов"));
    RegistrateOrderBut->setIcon(ToolIcon(TToolIcon::Register));
    OpenRegOrderBut = MakeAction(this, QStringLiteral("Открыть"), QStringLiteral("Открыть заказ"));
    OpenRegOrderBut->setIcon(ToolIcon(TToolIcon::Open));
    DeleteRegOrderBut = MakeAction(this, QStringLiteral("Удалить"), QStringLiteral("Удалить заказы из реестра"));
    DeleteRegOrderBut->setIcon(ToolIcon(TToolIcon::Delete));
    MoveToArchiveBut = MakeAction(this, QStringLiteral("В архив"), QStringLiteral("Переместить заказы в архив"));
    MoveToArchiveBut->setIcon(ToolIcon(TToolIcon::Archive));
    RegistryToolBar->addAction(RegistrateOrderBut);
    RegistryToolBar->addAction(OpenRegOrderBut);
    RegistryToolBar->addAction(DeleteRegOrderBut);
    RegistryToolBar->addAction(MoveToArchiveBut);
    RegistryToolBar->addSeparator();
    // Each row holds a button caption, its hint and the command it sends, giving eight
    // record-navigation buttons on the registry bar after the separator.
    const struct {
        const char* Text;
        const char* Hint;
        TChildCommand Command;
    } navigator[] = {
        {"|<", "Первая", TChildCommand::NavFirst},          {"<", "Предыдущая", TChildCommand::NavPrior},
        {">", "Следующая", TChildCommand::NavNext},         {">|", "Последняя", TChildCommand::NavLast},
        {"✎", "Редактировать", TChildCommand::NavEdit},      {"✓", "Записать изменения", TChildCommand::NavPost},
        {"✗", "Отменить изменения", TChildCommand::NavCancel}, {"↻", "Обновить данные", TChildCommand::NavRefresh},
    };
    for (const auto& n : navigator) {
        QAction* a = MakeAction(this, QString::fromUtf8(n.Text), QString::fromUtf8(n.Hint));
        // The command is copied into a local so the lambda captures it by value; n refers into an
        // array that ceases to exist when this function returns.
        const TChildCommand command = n.Command;
        connect(a, &QAction::triggered, this, [this, command] { RouteCommand(command); });
        RegistryToolBar->addAction(a);
        // NavigatorActions keeps the eight actions in table order, from first to refresh.
        NavigatorActions.append(a);
        // widgetForAction returns the button Qt created for the action, or null. The check
        // overrides the bar-wide TextBesideIcon style so these buttons show only their symbol
        // text.
        if (QWidget* w = RegistryToolBar->widgetForAction(a))
            if (auto* b = qobject_cast<QToolButton*>(w))
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    connect(OrderListBut, &QAction::triggered, this, &TMainForm::OrderListItemClick);
    // The New button's body and Ctrl+N reach the same handler, but only Ctrl+N checks NewItem's
    // enabled state first.
    connect(NewBut, &QToolButton::clicked, this, &TMainForm::NewButClick);
    connect(OpenBut, &QToolButton::clicked, this, [this] { OpenItemClick(-1); });
    // 0 opens with the order filter and SelectionOpenFilter with the selection filter, while the
    // button body passes -1.
    connect(openOrder, &QAction::triggered, this, [this] { OpenItemClick(0); });
    connect(openSelection, &QAction::triggered, this, [this] { OpenItemClick(SelectionOpenFilter); });
    connect(SaveBut, &QAction::triggered, this, &TMainForm::SaveItemClick);
    connect(PrintBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::Print); });
    connect(OrderPropBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::Properties); });
    connect(NewPosBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::NewPosition); });
    // Unlike its neighbours, Edit bypasses RouteCommand. It calls ExecuteCommand directly, and
    // only when an active child exists and its ChildKind is Order; otherwise the click does
    // nothing.
    connect(EditPosBut, &QAction::triggered, this, [this] {
        if (TMdiChild* c = ActiveChild(); c && c->ChildKind() == TChildKind::Order)
            c->ExecuteCommand(TChildCommand::EditPosition);
    });
    connect(DeletePosBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::DeletePosition); });
    connect(RegistrateOrderBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::RegisterOrders); });
    connect(OpenRegOrderBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::OpenRegOrder); });
    connect(DeleteRegOrderBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::DeleteRegOrders); });
    connect(MoveToArchiveBut, &QAction::triggered, this, [this] { RouteCommand(TChildCommand::MoveToArchive); });

    // These commands open windows and dialogs this build does not have; they stay disabled.
    CommandsWithoutWindow = {};
}

// Adds four sunken label panels to the status bar and appends them to Panels, so Panels[i] is the
// panel with widths[i].
void TMainForm::CreateStatusBar()
{
    // Widths in pixels. Panels 0–2 get the same value as both minimum and maximum, which fixes
    // them at 290, 135 and 135. Panel 3 only has a minimum of 50.
    const int widths[4] = {290, 135, 135, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        if (i < 3)
            panel->setMaximumWidth(widths[i]);
        // Only the last panel has stretch 1, so it alone absorbs the spare width. At a status-bar
        // width of 800 px, the first three panels take 560 px and the rest goes to panel 3, apart
        // from spacing and the size grip.
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        Panels.append(panel);
    }
    // Shows the resize grip at the status bar's right end.
    statusBar()->setSizeGripEnabled(true);
}

} // namespace vx
